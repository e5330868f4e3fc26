// OffsetMap::Parse of untrusted bytes: what parses serialises to a text
// that parses to the same spans, and mapping stays inside the texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/offsetmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Both with the header the input may lack and as it stands.
  for (const std::string& text : {bytes, "OffEdits1" + bytes}) {
    absl::StatusOr<OffsetMap> map = OffsetMap::Parse(text);
    if (!map.ok()) continue;
    const std::string serialized = map->Serialize();
    absl::StatusOr<OffsetMap> again = OffsetMap::Parse(serialized);
    CHECK(again.ok()) << again.status();
    CHECK_EQ(again->Serialize(), serialized);
    CHECK_EQ(again->DebugString(), map->DebugString());

    int64_t old_length = 0, new_length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu::Edits::Iterator it = map->edits().getFineIterator();
    while (it.next(status)) {
      old_length += it.oldLength();
      new_length += it.newLength();
    }
    CHECK(U_SUCCESS(status));
    CHECK_EQ(new_length - old_length, map->edits().lengthDelta());
    if (old_length > (1 << 20) || new_length > (1 << 20)) continue;
    for (int offset :
         {0, static_cast<int>(new_length / 2), static_cast<int>(new_length)}) {
      const int back = map->MapBack(offset);
      CHECK(back >= 0 && back <= old_length) << back;
    }
    for (int offset :
         {0, static_cast<int>(old_length / 2), static_cast<int>(old_length)}) {
      const int forward = map->MapForward(offset);
      CHECK(forward >= 0 && forward <= new_length) << forward;
    }
  }
  return 0;
}
