// The buffered reader over untrusted bytes, and the memfile path rule over
// untrusted paths. The line forms must give back exactly the bytes, with
// any buffer size; varint reads stay inside the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "file/base/inputbuffer.h"
#include "file/memfile/memfile.h"
#include "fuzz/init_quillon_once.h"

namespace {

void InitOnce() { lw_fuzz::InitQuillonOnce("inputbuffer_fuzzer"); }

File* Over(absl::string_view bytes) {
  return StringFile("/fuzz/input", bytes, kDisallowMMap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitOnce();
  if (size == 0) return 0;
  const int buffer = 1 + data[0] % 64;
  const absl::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                                size - 1);

  {  // Lines without their feeds.
    InputBuffer reader(Over(bytes), buffer);
    std::vector<std::string> expected = absl::StrSplit(bytes, '\n');
    if (expected.back().empty()) expected.pop_back();
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(&line)) lines.push_back(line);
    CHECK(lines == expected);
    CHECK(reader.eof());
  }
  {  // Bounded lines, and lines with their feeds, give back every byte.
    InputBuffer bounded(Over(bytes), buffer);
    InputBuffer whole(Over(bytes), buffer);
    std::string from_bounded, from_whole;
    char chunk[7];
    while (const char* piece = bounded.ReadLine(chunk, sizeof(chunk))) {
      from_bounded += piece;
    }
    for (std::string s; !(s = whole.ReadLineAsString(0)).empty();) {
      from_whole += s;
    }
    // NUL bytes end a bounded piece early as a C string; compare up to them.
    if (bytes.find('\0') == absl::string_view::npos) {
      CHECK(from_bounded == bytes);
    }
    CHECK(from_whole == bytes);
  }
  {  // Varints, seeks and reads stay inside the file.
    InputBuffer reader(Over(bytes), buffer);
    uint32_t value;
    while (reader.ReadVarint32(&value)) CHECK_LE(reader.Tell(), bytes.size());
    CHECK_EQ(reader.Tell(), static_cast<int64_t>(bytes.size()));
    const int64_t at = data[0] % (bytes.size() + 1);
    CHECK(reader.Seek(at));
    std::string rest;
    reader.ReadToString(&rest, -1);
    CHECK(rest == bytes.substr(at));
  }
  {  // The memfile path rule keeps paths under "/memfile".
    const std::string cleaned =
        file::memfile::CleanMemFilePath(absl::StrCat("/memfile", bytes));
    CHECK(absl::StartsWith(cleaned, "/memfile"));
    CHECK(!absl::StrContains(cleaned, "//"));
  }
  return 0;
}
