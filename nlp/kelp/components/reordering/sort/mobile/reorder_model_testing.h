// Reorder models written by hand, for tests and fuzz seeds: nothing is
// trained. Header only.
#ifndef NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDER_MODEL_TESTING_H_
#define NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDER_MODEL_TESTING_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/embedding_network_params.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"

namespace nlp_kelp {
namespace mobile {
namespace reorder_model_testing {

// What a reorder memory image holds; an empty string leaves its input out.
struct ReorderModelFiles {
  // Task parameters, e.g. the "tovan_parser" features.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string network;      // "network": EmbeddingNetworkProto bytes
  std::string pos_network;  // "pos-network"
  std::string tag_map;      // "tag-map": a term-frequency map
  std::string clusters;     // "approx-map-clusters": a string approx map
};

// A term-frequency map of `tags`, in that order.
inline std::string TermFrequencyMapOf(const std::vector<std::string>& tags) {
  std::string text = std::to_string(tags.size()) + "\n";
  for (const std::string& tag : tags) text += tag + " 1\n";
  return text;
}

inline std::string WriteReorderModel(const ReorderModelFiles& files) {
  TaskSpec spec;
  std::map<std::string, std::string> blobs;
  const std::pair<const char*, const std::string*> inputs[] = {
      {"network", &files.network},
      {"pos-network", &files.pos_network},
      {"tag-map", &files.tag_map},
      {"approx-map-clusters", &files.clusters},
  };
  for (const auto& [name, bytes] : inputs) {
    if (bytes->empty()) continue;
    TaskInput* input = spec.add_input();
    input->set_name(name);
    const std::string file_name = std::string(name) + ".bin";
    input->add_part()->set_file_name(file_name);
    blobs[file_name] = *bytes;
  }
  for (const auto& [name, value] : files.parameters) {
    TaskSpec::Parameter* parameter = spec.add_parameter();
    parameter->set_name(name);
    parameter->set_value(value);
  }
  return writer::WriteInMemoryModel(spec, blobs);
}

// An embedding matrix of `rows` x `cols` zeros stored as `quant_type`
// (NONE, UINT8 or UINT4; the quantised forms through zero scales).
inline void ZeroEmbedding(int rows, int cols, QuantizationType quant_type,
                          MatrixParams* matrix) {
  matrix->set_rows(rows);
  matrix->set_cols(cols);
  if (quant_type == NONE) {
    for (int i = 0; i < rows * cols; ++i) matrix->add_value(0.0f);
    return;
  }
  matrix->set_quant_type(quant_type);
  const int row_bytes = quant_type == UINT8 ? cols : (cols + 1) / 2;
  matrix->set_quant_weights(std::string(rows * row_bytes, '\x80'));
  matrix->set_col_scales(std::string(2 * rows, '\0'));
}

// A network over `num_spaces` spaces of one feature each, with domains up
// to `rows`, no hidden layer, zero weights and the output bias `bias`
// (one score per action: shift, swap, append). Space i is stored as
// quant_types[i % size].
inline EmbeddingNetworkProto BiasOnlyNetwork(
    const std::vector<float>& bias, int num_spaces, int rows,
    const std::vector<QuantizationType>& quant_types = {NONE}) {
  constexpr int kCols = 2;
  EmbeddingNetworkProto network;
  for (int i = 0; i < num_spaces; ++i) {
    ZeroEmbedding(rows, kCols, quant_types[i % quant_types.size()],
                  network.add_embeddings());
    network.add_embedding_num_features(1);
  }
  MatrixParams* softmax = network.mutable_softmax();
  softmax->set_rows(kCols * num_spaces);
  softmax->set_cols(bias.size());
  for (size_t i = 0; i < kCols * num_spaces * bias.size(); ++i) {
    softmax->add_value(0.0f);
  }
  MatrixParams* softmax_bias = network.mutable_softmax_bias();
  softmax_bias->set_rows(bias.size());
  softmax_bias->set_cols(1);
  for (float value : bias) softmax_bias->add_value(value);
  return network;
}

// Prefers swap, then append, then shift.
inline std::vector<float> SwapPreferringBias() { return {0.0f, 1.0f, 0.5f}; }

// The "tovan_parser" parameters of `features` (";"-separated spaces), each
// space of dimension 2, with "hashed_word_dimension" `hashed_dimension`.
inline std::vector<std::pair<std::string, std::string>> ParserParameters(
    const std::string& features, int num_spaces, int hashed_dimension = 16) {
  std::string names;
  std::string dims;
  for (int i = 0; i < num_spaces; ++i) {
    if (i > 0) {
      names += ";";
      dims += ";";
    }
    names += "space" + std::to_string(i);
    dims += "2";
  }
  return {{"tovan_parser_features", features},
          {"tovan_parser_embedding_names", names},
          {"tovan_parser_embedding_dims", dims},
          {"hashed_word_dimension", std::to_string(hashed_dimension)}};
}

// A reorder model whose network has the output bias `bias` over the
// features "stack.hashed-word;stack(1).hashed-word" (16 buckets).
inline std::string WriteBiasOnlyReorderModel(
    const std::vector<float>& bias,
    const std::vector<QuantizationType>& quant_types = {NONE, UINT8}) {
  ReorderModelFiles files;
  files.parameters =
      ParserParameters("stack.hashed-word;stack(1).hashed-word", 2);
  files.network = BiasOnlyNetwork(bias, 2, 16, quant_types).SerializeAsString();
  return WriteReorderModel(files);
}

}  // namespace reorder_model_testing
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_REORDERING_SORT_MOBILE_REORDER_MODEL_TESTING_H_
