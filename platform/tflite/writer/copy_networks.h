// Small deterministic translation networks for tests and demo data: a
// "copy" model in the hybrid model's signature contract (batch-major) that
// translates each source id through a fixed permutation, then ends.
//
// Vocabulary V = 8 (0 padding, 1 start, 2 end, 3 to 7 words); model
// dimension E = 8 with one-hot embeddings (row 0 one-hot at 2); the
// permutation maps 3→4, 4→5, 5→6, 6→7, 7→3 and keeps 0, 1 and 2. Step t
// attends to source position t only, so decoding emits the mapped source
// ids in turn and then the end id.
#ifndef PLATFORM_TFLITE_WRITER_COPY_NETWORKS_H_
#define PLATFORM_TFLITE_WRITER_COPY_NETWORKS_H_

#include <string>

namespace tflite {
namespace copy_networks {

constexpr int kVocabularySize = 8;
constexpr int kModelDim = 8;

// The id the networks translate `id` to.
int Translate(int id);

// Model bytes of the signatures "encoder_0", "decoder_init_0" and
// "decoder_step_0".
std::string EncoderModel();
std::string DecoderInitModel();
std::string DecoderStepModel();

}  // namespace copy_networks
}  // namespace tflite

#endif  // PLATFORM_TFLITE_WRITER_COPY_NETWORKS_H_
