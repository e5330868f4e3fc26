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

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tflite {

// From platform/tflite/schema_generated.h, which is heavy to compile.
enum TensorType : int8_t;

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

// Changes to the networks above, for tests of their consumers. The default
// writes the same bytes as the functions without arguments.
struct Variant {
  // Source tensors time-major: the encoder returns [S, B, E] encodings and
  // "fetches:src_enc_paddings:00" [S, B]; the initial network takes them and
  // returns "atten_init:source_contexts:00" [B, S, E]; the step network
  // takes its padding [S, B] and source vectors [S, B, 1].
  bool time_major = false;
  // Signature key in place of the network's own (empty: its own).
  std::string signature_key;
  // Signature names left out (the tensors stay in the graph).
  std::set<std::string> omit_inputs;
  std::set<std::string> omit_outputs;
  // Signature inputs that name a new input tensor of this type and shape,
  // which no operator reads.
  struct Replacement {
    TensorType type = static_cast<TensorType>(0);  // TensorType_FLOAT32
    std::vector<int> shape;
  };
  std::map<std::string, Replacement> replace_inputs;
  // Step network only: further state names, each an input [R, 1] returned
  // plus one under the same name.
  std::vector<std::string> extra_states;
};
std::string EncoderModel(const Variant& variant);
std::string DecoderInitModel(const Variant& variant);
std::string DecoderStepModel(const Variant& variant);

}  // namespace copy_networks
}  // namespace tflite

#endif  // PLATFORM_TFLITE_WRITER_COPY_NETWORKS_H_
