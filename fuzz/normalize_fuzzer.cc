// Normalisation of untrusted text and HTML character references: valid
// input gives valid output, offset maps span both texts, and references
// are read inside their bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "util/utf8/internal/htmlutils.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/unilib.h"

namespace {

// The map takes the whole of `in` to the whole of `out`.
void CheckMap(OffsetMap* map, const std::string& in, const std::string& out) {
  CHECK_EQ(static_cast<int64_t>(out.size()) - static_cast<int64_t>(in.size()),
           map->edits().lengthDelta());
  CHECK_EQ(map->MapBack(static_cast<int>(out.size())),
           static_cast<int>(in.size()));
  CHECK_EQ(map->MapForward(static_cast<int>(in.size())),
           static_cast<int>(out.size()));
  const int back = map->MapBackAligned(static_cast<int>(out.size() / 2), in,
                                       out);
  CHECK(back >= 0 && back <= static_cast<int>(in.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = UniLib::CoerceToStructurallyValid(
      raw.data(), static_cast<int>(raw.size()), ' ');

  std::string out;
  OffsetMap map;
  NormalizeUTF8::NormalizeForMatch(text, &out, &map);
  CHECK(UniLib::IsStructurallyValid(out));
  CheckMap(&map, text, out);
  CHECK_EQ(NormalizeUTF8::NormalizeForMatch(text), out);

  NormalizeUTF8::NormalizeForMatchHtml(text, &out, &map);
  CHECK(UniLib::IsStructurallyValid(out));
  CheckMap(&map, text, out);
  for (const bool plain : {true, false}) {
    NormalizeUTF8::NormalizeToGNFC(text, plain, &out, &map);
    CHECK(UniLib::IsStructurallyValid(out));
    CheckMap(&map, text, out);
    NormalizeUTF8::NormalizeForDisplay(text, plain, &out, &map);
    CHECK(UniLib::IsStructurallyValid(out));
    CheckMap(&map, text, out);
  }
  NormalizeUTF8::NormalizeDecimalDigits(text, &out, &map);
  CHECK(UniLib::IsStructurallyValid(out));
  CheckMap(&map, text, out);
  NormalizeUTF8::IsNormalizedForMatch(text);

  // Ill-formed input is left to ICU: it must still come back as text.
  NormalizeUTF8::NormalizeForMatch(raw, &out, nullptr);
  NormalizeUTF8::NormalizeToGNFC(raw, false, &out, nullptr);

  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') continue;
    const int n = static_cast<int>(raw.size() - i);
    // A copy of the exact bytes, so that reads past them are seen.
    const std::string rest = raw.substr(i);
    int consumed = -1;
    const int c = utf8::HtmlUtils::ReadEntity(rest.data(), n, &consumed);
    CHECK(consumed >= 0 && consumed <= n) << consumed;
    if (c < 0) {
      CHECK_EQ(c, -1);
      CHECK_EQ(consumed, 1);
    } else {
      CHECK(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) << c;
      CHECK_GE(consumed, 2);
    }
  }
  return 0;
}
