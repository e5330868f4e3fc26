// Merged dictionary files through the file and segment checks, as read and
// with their checksums stored again (most mutants fail the checksums
// first). A file that passes has a segment chain inside it that ends with
// End at its length; every segment gets the same verdict in place and
// alone in a buffer of exactly its length (so a check that reads past the
// segment is a sanitizer report), and word-read tables of what passes are
// 4-aligned; the dependency checks run on what passes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/merged_dict_reseal.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

using ::lw_fuzz::Load32;
using ::lw_fuzz::Reseal;

// The readers take side tables and bit-packed data blocks as 32-bit words:
// a segment that passes has them 4-aligned.
void CheckWordAligned(const md::SegmentArea& area) {
  const uint32_t kind = md::LoadU16(area.data, 0);
  const bool side_table = (kind >= 4 && kind <= 9) ||
                          (kind >= 12 && kind <= 15) || kind == 24 ||
                          kind == 25;
  const bool data_block = (kind >= 12 && kind <= 17) || kind == 28 ||
                          kind == 29;
  if (side_table) CHECK_EQ(md::LoadU32(area.data, 32) % 4, 0u) << kind;
  if (data_block) CHECK_EQ(md::LoadU32(area.data, 36) % 4, 0u) << kind;
}

void Check(const std::string& input) {
  // 8-aligned, as the engine's file buffers are.
  std::vector<uint64_t> buffer((input.size() + 7) / 8);
  if (!input.empty()) std::memcpy(buffer.data(), input.data(), input.size());
  const uint8_t* file = reinterpret_cast<const uint8_t*>(buffer.data());
  const uint32_t size = static_cast<uint32_t>(input.size());
  if (!md::SanityCheckFile(file, size)) return;
  const uint32_t length = Load32(input, 8);
  CHECK_LE(length, size);
  CHECK(md::SanityCrossCheckTwoFiles(file, file));

  std::vector<md::SegmentArea> segments;
  const bool chained = md::AddSegments(file, &segments);
  uint64_t next = md::kFileHeaderSize;
  for (const md::SegmentArea& area : segments) {
    CHECK_EQ(area.data, file + area.file_offset);
    CHECK_EQ(area.file_offset, next);
    CHECK_LE(uint64_t{area.file_offset} + area.length, length);
    next += area.length;
  }
  if (!chained) return;
  CHECK_EQ(next, length);
  CHECK(!segments.empty());
  CHECK_EQ(md::LoadU16(segments.back().data, 0), md::kSegEnd);
  std::vector<md::SegmentArea> extracted;
  CHECK(md::ExtractSegments({md::MemoryArea{file, size}}, &extracted));
  CHECK_EQ(extracted.size(), segments.size());

  bool all_ok = true;
  for (const md::SegmentArea& area : segments) {
    const bool in_place = md::SanityCheckSegment(area.data, area.length);
    // malloc's alignment covers the 8 the readers need.
    std::unique_ptr<uint8_t, decltype(&std::free)> alone(
        static_cast<uint8_t*>(std::malloc(area.length == 0 ? 1 : area.length)),
        &std::free);
    std::memcpy(alone.get(), area.data, area.length);
    CHECK_EQ(md::SanityCheckSegment(alone.get(), area.length), in_place);
    if (in_place) CheckWordAligned(area);
    all_ok = all_ok && in_place;
  }
  CHECK_EQ(md::SanityCheckSegments(segments), all_ok);
  if (all_ok) md::SanityCrossCheckSegments(segments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  Check(input);
  Reseal(&input);
  Check(input);
  return 0;
}
