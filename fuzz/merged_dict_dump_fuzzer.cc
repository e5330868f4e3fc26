// The dictionary dumps over merged dictionary files that pass the file and
// segment checks (checksums stored again first, as most mutants fail them):
// the whole dump runs in place, and every segment's detail and hex dump runs
// again on a copy in a buffer of exactly its length, so that a printer that
// reads past its segment is a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/merged_dict_reseal.h"
#include "translating/native_app/dictionary/mergeddictdump.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

// Number ranges the dumps walk one line at a time; larger ones only cost
// time.
constexpr uint64_t kMaxNumbers = 1 << 14;

using ::lw_fuzz::Reseal;

FILE* Sink() {
  static FILE* const sink = std::fopen("/dev/null", "w");
  return sink;
}

// The state lists as the state builder fills them for side A to side B.
void Wire(md::MergedDictState* state) {
  int encodings = 0;
  for (const md::SegmentArea& area : state->segments) {
    auto* segment = reinterpret_cast<const md::GenericSegment*>(area.data);
    const uint16_t kind = md::LoadU16(area.data, 0);
    const bool side_a = (kind & 1) == 0;
    if (kind == md::kSegEncoding) {
      auto* enc = reinterpret_cast<const md::EncodingSegment*>(area.data);
      if (encodings++ == 0) state->src_encoding = enc;
      state->trg_encoding = enc;
    } else if (kind >= 4 && kind <= 9) {
      if (side_a && kind <= 7) state->src_word_segments.push_back(segment);
      if (!side_a && kind != 7) state->trg_segments.push_back(segment);
    } else if (!side_a && kind >= 12 && kind <= 15) {
      state->trg_segments.push_back(segment);
    } else if (side_a && kind == md::kSegTranslatesLangA) {
      state->translates_segments.push_back(segment);
    }
  }
}

void Check(const std::string& input) {
  std::vector<uint64_t> buffer((input.size() + 7) / 8);
  if (!input.empty()) std::memcpy(buffer.data(), input.data(), input.size());
  const uint8_t* file = reinterpret_cast<const uint8_t*>(buffer.data());
  const uint32_t size = static_cast<uint32_t>(input.size());
  md::MergedDictState state;
  state.files.push_back(md::MemoryArea{file, size});
  if (!md::SanityCheckFiles(state.files) ||
      !md::ExtractSegments(state.files, &state.segments) ||
      !md::SanityCheckSegments(state.segments) ||
      !md::SanityCrossCheckSegments(state.segments)) {
    return;
  }
  uint64_t numbers = 0;
  for (const md::SegmentArea& area : state.segments) {
    if (area.length >= 32) {
      const uint32_t first = md::LoadU32(area.data, 24);
      const uint32_t next = md::LoadU32(area.data, 28);
      if (next > first) numbers += next - first;
    }
  }
  if (numbers > kMaxNumbers) return;
  Wire(&state);
  md::DumpDictionary(Sink(), state, 0xF);
  for (size_t i = 0; i < state.segments.size(); ++i) {
    const md::SegmentArea& area = state.segments[i];
    std::vector<uint32_t> alone(area.length / 4);
    std::memcpy(alone.data(), area.data, area.length);
    md::PrintOneSegmentDetail(
        Sink(), state, reinterpret_cast<const md::GenericSegment*>(alone.data()),
        static_cast<int>(i), md::kDumpDetail | md::kDumpHex);
  }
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
