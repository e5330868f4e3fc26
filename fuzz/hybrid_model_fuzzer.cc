// Damaged networks through the hybrid model: the input picks one of the
// copy networks and overwrites bytes of it. Creation and every run either
// fail with a status or give one entry per sentence; a failed run adds
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "platform/tflite/writer/copy_networks.h"
#include "translating/offline/translator/hybrid/model.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace {

namespace cn = ::tflite::copy_networks;
namespace hybrid = ::translating::offline::translator::hybrid;
using ::wordferry::device::mt::embedded::Batch;
using ::wordferry::device::mt::embedded::DecodedSequence;
using ::wordferry::device::mt::embedded::StringFileHandle;

const std::vector<std::string>& Networks(bool time_major) {
  static const auto* const networks = [] {
    auto* all = new std::vector<std::string>;
    for (bool tm : {false, true}) {
      cn::Variant variant;
      variant.time_major = tm;
      all->push_back(cn::EncoderModel(variant));
      all->push_back(cn::DecoderInitModel(variant));
      all->push_back(cn::DecoderStepModel(variant));
    }
    return all;
  }();
  static const std::vector<std::string> batch_major(networks->begin(),
                                                    networks->begin() + 3);
  static const std::vector<std::string> time_major_networks(
      networks->begin() + 3, networks->end());
  return time_major ? time_major_networks : batch_major;
}

void RunBatch(hybrid::Model& model, int sequence_length_ub, int batch_size_ub,
              const std::vector<std::vector<int32_t>>& sentences) {
  Batch batch(sequence_length_ub, batch_size_ub, false, false);
  for (const auto& ids : sentences) {
    CHECK(batch.AddSequence(std::vector<std::string>(ids.size(), "w"), ids));
  }
  std::vector<std::vector<DecodedSequence>> results(1);
  if (model.Run(batch, &results).ok()) {
    CHECK_EQ(results.size(), sentences.size() + 1);
  } else {
    CHECK_EQ(results.size(), 1u);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const bool time_major = input.Bool();
  std::vector<std::string> networks = Networks(time_major);
  std::string& damaged = networks[input.Below(3)];
  while (!input.empty()) {
    const uint32_t offset = input.Below(static_cast<uint32_t>(damaged.size()));
    damaged[offset] = static_cast<char>(input.Byte());
  }
  hybrid::HybridModelParams params;
  const char* names[] = {"encoder_0", "decoder_init_0", "decoder_step_0"};
  hybrid::FileMap files;
  for (int i = 0; i < 3; ++i) {
    (*params.mutable_tflite_model_paths())[names[i]] = names[i];
    files[names[i]] = StringFileHandle::Create(networks[i]);
  }
  auto* decoder = params.mutable_decoder_params();
  decoder->set_max_length_multiplier(2);
  auto* search = decoder->mutable_beam_search_params();
  search->set_num_hyps_per_beam(2);
  search->set_start_id(1);
  search->set_eos_id(2);
  search->set_masked_end_id(-1);
  search->set_eos_score_margin(1.0f);
  params.mutable_inference_params()->set_batch_major(!time_major);
  auto model = hybrid::Model::Create(files, params);
  if (!model.ok()) return 0;
  RunBatch(**model, 4, 2, {{5, 3, 6, 2}, {4, 2}});
  RunBatch(**model, 3, 1, {{7, 2}});
  return 0;
}
