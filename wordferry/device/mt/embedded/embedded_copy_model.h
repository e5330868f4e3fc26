// A small deterministic embedded model for tests: pipeline files whose
// networks are interpreter models, written with the pipeline-file writer
// and the interpreter's model writer, never stored in the repository.
//
// The networks share the copy networks' vocabulary (8 ids: 0 padding,
// 1 start, 2 end, 3 to 7 words) and their permutation P
// (tflite::copy_networks::Translate). The encoder embeds ids one-hot by a
// gather (id 0 one-hot at the end id) and has one layer that passes its
// input through. The decoder's init network fetches the encodings, batch-
// major and tiled over the beam rows, and a zero step counter; its step
// network attends to source position t at step t and emits P(source id t)
// with log-probability close to 0 (the other ids about -20); state edges
// carry the encodings and the counter (+1 per step).
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_EMBEDDED_COPY_MODEL_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_EMBEDDED_COPY_MODEL_H_

#include <map>
#include <string>
#include <vector>

#include "wordferry/device/mt/embedded/translation_model.pb.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace testing {

constexpr int kCopyModelVocabularySize = 8;
constexpr int kCopyModelDim = 8;

struct CopyModelOptions {
  int max_batch_size = 2;       // B
  int max_sequence_length = 6;  // T
  int num_hyps_per_beam = 2;
  bool keep_source_order = true;
  int max_length_multiplier = 2;
  float eos_score_margin = 5.0f;
  // Device type of every executable's target.
  std::string device_type = "tflite";
  // When set (T values), the step network reports this attention row for
  // every beam row in place of its one-hot row; decoding is unchanged.
  std::vector<float> attention_row;
};

// Pipeline file name -> pipeline file bytes ("WFPE"), for the four
// pipelines "encoder_embed_ids_0", "encoder_swizzled_birnn_0",
// "decoder_init_0", "decoder_step_embed_ids_0" and "decoder_step_0".
std::map<std::string, std::string> CopyModelPipelineFiles(
    const CopyModelOptions& options);

// The model description naming those files ("<pipeline>.wfp"), with beam
// batch_size = max_batch_size, num_layers 0 and start id 1, end id 2.
TranslationModelSpec CopyModelSpec(const CopyModelOptions& options);

// The id the model emits for source id `id`.
int CopyModelTranslate(int id);

}  // namespace testing
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_EMBEDDED_COPY_MODEL_H_
