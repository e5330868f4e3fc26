// Weights built by hand in memory, for tests, fuzz targets and
// benchmarks of the embedding network. Header only; not part of the
// library.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_TESTING_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_TESTING_H_

#include <cstdint>
#include <cstring>
#include <vector>

#include "nlp/kelp/components/common/mobile/embedding_network_params.h"

namespace nlp_kelp {
namespace mobile {
namespace network_testing {

// A matrix with its bytes.
struct HandBuiltMatrix {
  int rows = 0;
  int cols = 0;
  QuantizationType type = NONE;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> scales;
};

inline HandBuiltMatrix Floats(int rows, int cols, const std::vector<float>& values) {
  HandBuiltMatrix m{rows, cols, NONE, {}, {}};
  m.bytes.resize(values.size() * 4);
  std::memcpy(m.bytes.data(), values.data(), m.bytes.size());
  return m;
}

inline HandBuiltMatrix Bias(const std::vector<float>& values) {
  return Floats(values.size(), 1, values);
}

// Hand-built weights: embedding spaces with their feature counts, hidden
// layers and an optional output layer.
class HandBuiltParams : public EmbeddingNetworkParamsWithSpec {
 public:
  std::vector<HandBuiltMatrix> embeddings;
  std::vector<int> num_features;
  std::vector<HandBuiltMatrix> hidden, hidden_bias, softmax, softmax_bias;
  TaskSpec* spec = nullptr;

  bool is_valid() const override { return true; }
  int embeddings_size() const override { return embeddings.size(); }
  int embeddings_num_rows(int i) const override { return embeddings[i].rows; }
  int embeddings_num_cols(int i) const override { return embeddings[i].cols; }
  const void* embeddings_weights(int i) const override {
    return embeddings[i].bytes.data();
  }
  QuantizationType embeddings_quant_type(int i) const override {
    return embeddings[i].type;
  }
  const uint16_t* embeddings_quant_scales(int i) const override {
    return embeddings[i].scales.empty() ? nullptr : embeddings[i].scales.data();
  }
  int hidden_size() const override { return hidden.size(); }
  int hidden_num_rows(int i) const override { return hidden[i].rows; }
  int hidden_num_cols(int i) const override { return hidden[i].cols; }
  QuantizationType hidden_weights_quant_type(int i) const override {
    return hidden[i].type;
  }
  const void* hidden_weights(int i) const override {
    return hidden[i].bytes.data();
  }
  int hidden_bias_size() const override { return hidden_bias.size(); }
  int hidden_bias_num_rows(int i) const override { return hidden_bias[i].rows; }
  int hidden_bias_num_cols(int i) const override { return hidden_bias[i].cols; }
  const void* hidden_bias_weights(int i) const override {
    return hidden_bias[i].bytes.data();
  }
  int softmax_size() const override { return softmax.size(); }
  int softmax_num_rows(int i) const override { return softmax[i].rows; }
  int softmax_num_cols(int i) const override { return softmax[i].cols; }
  QuantizationType softmax_weights_quant_type(int i) const override {
    return softmax[i].type;
  }
  const void* softmax_weights(int i) const override {
    return softmax[i].bytes.data();
  }
  int softmax_bias_size() const override { return softmax_bias.size(); }
  int softmax_bias_num_rows(int i) const override {
    return softmax_bias[i].rows;
  }
  int softmax_bias_num_cols(int i) const override {
    return softmax_bias[i].cols;
  }
  const void* softmax_bias_weights(int i) const override {
    return softmax_bias[i].bytes.data();
  }
  int embedding_num_features_size() const override {
    return num_features.size();
  }
  int embedding_num_features(int i) const override { return num_features[i]; }
  bool has_is_precomputed() const override { return false; }
  bool is_precomputed() const override { return false; }
  TaskSpec* GetTaskSpec() override { return spec; }
};

}  // namespace network_testing
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_TESTING_H_
