// A merged dictionary file built into a translation state with the linked
// decoders and models (the phrase-based decoders check the package's options
// and model): segments sorted, update patches, compound splitter texts,
// model views. A state that builds keeps every view
// inside its file or the patched copy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/merged_dict_reseal.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

using ::lw_fuzz::Reseal;

void CheckInside(const void* p, uint64_t size, const uint8_t* begin,
                 uint64_t length, const md::MergedDictState& state) {
  if (p == nullptr) return;
  const auto* bytes = static_cast<const uint8_t*>(p);
  const bool in_file = bytes >= begin && bytes + size <= begin + length;
  const uint8_t* patched = state.patched_translates.get();
  CHECK(in_file || (patched != nullptr && bytes >= patched));
}

void Build(const std::string& input) {
  std::vector<uint64_t> buffer((input.size() + 7) / 8);
  if (!input.empty()) std::memcpy(buffer.data(), input.data(), input.size());
  const auto* file = reinterpret_cast<const uint8_t*>(buffer.data());
  md::MergedDictState state;
  md::InitMergedDict("de", "en", "", "", "", "", "", "", &state);
  state.files.push_back(
      md::MemoryArea{file, static_cast<uint32_t>(input.size())});
  md::InitAndCrosscheckLoadedDict(&state);
  const uint64_t length = input.size();
  CheckInside(state.compound_splitter_data, state.compound_splitter_size,
              file, length, state);
  CheckInside(state.lm_data, state.lm_size, file, length, state);
  CheckInside(state.decoder_options_data, state.decoder_options_size, file,
              length, state);
  CheckInside(state.reorder_model_data, state.reorder_model_size, file,
              length, state);
  CheckInside(state.src_wpm_model_data, state.src_wpm_model_size, file,
              length, state);
  CheckInside(state.nmt_graph_data, state.nmt_graph_size, file, length, state);
  for (const md::GenericSegment* segment : state.translates_segments) {
    CheckInside(segment, 48, file, length, state);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  Reseal(&input);
  Build(input);
  return 0;
}
