// Model descriptions and damaged pipeline files through the embedded model:
// the input sets the description's numbers and overwrites bytes of one
// pipeline file of the copy model. Creation either fails with a status or
// gives a model whose runs give one entry per sentence, or fail and leave
// the result empty.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/embedded_copy_model.h"
#include "wordferry/device/mt/embedded/model.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace {

namespace embedded = ::wordferry::device::mt::embedded;

const std::map<std::string, std::string>& PipelineFiles() {
  static const auto* const files = new std::map<std::string, std::string>(
      embedded::testing::CopyModelPipelineFiles(
          embedded::testing::CopyModelOptions()));
  return *files;
}

// Small values around the interesting bounds, negatives included.
int32_t Small(lw_fuzz::FuzzInput& input) {
  return static_cast<int32_t>(input.Below(8)) - 2;
}

void RunBatch(embedded::Model& model, int sequence_length_ub,
              int batch_size_ub, bool reverse,
              const std::vector<std::vector<int32_t>>& sentences) {
  embedded::Batch batch(sequence_length_ub, batch_size_ub, reverse, true);
  int added = 0;
  for (const auto& ids : sentences) {
    added += batch.AddSequence(std::vector<std::string>(ids.size(), "w"), ids);
  }
  std::vector<std::vector<embedded::DecodedSequence>> results(1);
  const absl::Status status = model.Run(batch, &results);
  if (added == 0) {
    CHECK(status.ok());
    CHECK_EQ(results.size(), 1u);
  } else if (status.ok()) {
    CHECK_EQ(results.size(), static_cast<size_t>(added));
  } else {
    CHECK_LE(results.size(), 1u);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  translating::offline::translator::wnmtv2::RegisterTfliteDriver(1);
  lw_fuzz::FuzzInput input(data, size);
  const embedded::testing::CopyModelOptions options;
  embedded::TranslationModelSpec spec =
      embedded::testing::CopyModelSpec(options);
  auto* params = spec.mutable_model_params();
  if (input.Bool()) params->set_max_batch_size(Small(input));
  if (input.Bool()) params->set_max_sequence_length(Small(input) + 4);
  if (input.Bool()) params->set_keep_source_order(input.Bool());
  if (input.Bool()) {
    params->mutable_encoder_params()->set_num_layers(Small(input));
  }
  if (input.Bool()) {
    params->mutable_decoder_params()->set_max_length_multiplier(Small(input));
  }
  auto* search = params->mutable_beam_search_params();
  if (input.Bool()) search->set_batch_size(Small(input));
  if (input.Bool()) search->set_num_hyps_per_beam(Small(input));
  if (input.Bool()) search->set_eos_score_margin(Small(input));
  if (input.Bool()) search->set_start_id(Small(input));
  if (input.Bool()) search->set_eos_id(Small(input));

  std::map<std::string, std::string> files = PipelineFiles();
  const uint32_t damaged_index = input.Below(files.size() + 1);
  if (damaged_index < files.size()) {
    auto it = files.begin();
    std::advance(it, damaged_index);
    std::string& damaged = it->second;
    for (int i = 0; i < 8 && !input.empty(); ++i) {
      const uint32_t offset =
          input.Below(static_cast<uint32_t>(damaged.size()));
      damaged[offset] = static_cast<char>(input.Byte());
    }
  }
  embedded::ModelFileMap handles;
  for (const auto& [name, bytes] : files) {
    handles[name] = embedded::StringFileHandle::Create(bytes);
  }
  auto model = embedded::Model::Create(
      std::make_shared<wordferry::device::inference::Scheduler>(), spec,
      handles);
  if (!model.ok()) return 0;
  const int length = params->max_sequence_length();
  const int batch_size = params->max_batch_size();
  const bool reverse = !params->keep_source_order();
  RunBatch(**model, length, batch_size, reverse, {{3, 4, 5, 2}, {7, 2}});
  RunBatch(**model, length, batch_size, reverse, {{6, 2}});
  RunBatch(**model, length, batch_size + 1, reverse, {{6, 2}});
  return 0;
}
