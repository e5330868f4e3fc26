// The toolkit's feed-forward network: feature embeddings summed into fixed
// slots of one input vector, rectified-linear hidden layers and a linear
// output layer. Quantised embedding rows are decoded as features touch
// them; nothing is expanded at load.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_H_

#include <cstdint>
#include <vector>

#include "absl/status/status.h"
#include "nlp/kelp/components/common/mobile/embedding_network_params.h"

namespace nlp_kelp {
namespace mobile {

class FeatureType;
class FeatureVector;

// Whether a network over `params` can be built and run on the features of
// extractors whose feature types, per embedding space, are
// `feature_types`: an error naming the first failed condition otherwise.
// Owners of models that come from outside the program run it before they
// build their network, whose own checks end the process.
absl::Status CheckEmbeddingNetworkModel(
    const EmbeddingNetworkParams& params,
    const std::vector<std::vector<const FeatureType*>>& feature_types);

class EmbeddingNetwork {
 public:
  using Matrix = EmbeddingNetworkParams::Matrix;

  // `params` must outlive the network. An inconsistent model is a FATAL
  // report.
  explicit EmbeddingNetwork(const EmbeddingNetworkParams* params);
  virtual ~EmbeddingNetwork() = default;
  EmbeddingNetwork(const EmbeddingNetwork&) = delete;
  EmbeddingNetwork& operator=(const EmbeddingNetwork&) = delete;

  // `features` holds one vector per embedding space, in order. `scores`
  // receives the output layer's raw values.
  void ComputeFinalScores(const std::vector<FeatureVector>& features,
                          std::vector<float>* scores) const;
  // The same with `extra_inputs` appended after the embeddings.
  void ComputeFinalScores(const std::vector<FeatureVector>& features,
                          const std::vector<float>& extra_inputs,
                          std::vector<float>* scores) const;

  // The scores of several feature sets, (*scores)[i] exactly as
  // ComputeFinalScores gives them for *features[i]; faster than one by one
  // for unquantised layers whose rows are not sparse.
  void ComputeFinalScoresBatch(
      const std::vector<const std::vector<FeatureVector>*>& features,
      std::vector<std::vector<float>>* scores) const;

  // The input layer alone; `concat` is expected empty.
  void ConcatEmbeddings(const std::vector<FeatureVector>& features,
                        std::vector<float>* concat) const;

  int concat_size() const { return concat_size_; }

 private:
  // Where feature k of vector `vector` of space `space` goes in `concat`
  // (the consistency checks are fatal).
  struct FeaturePlace {
    int64_t offset;  // in the concatenation
    int32_t id;      // the embedding row
    float weight = 1.0f;
    bool continuous = false;
  };
  FeaturePlace PlaceFeature(int space, const FeatureVector& vector, int k,
                            const std::vector<float>* concat) const;
  // ConcatEmbeddings of *features[start] ... *features[start + count - 1]
  // into inputs[0] ... inputs[count - 1]; whether every value is finite.
  bool ConcatEmbeddingsOfBatch(
      const std::vector<const std::vector<FeatureVector>*>& features, int start,
      int count, std::vector<float>* inputs) const;

  const EmbeddingNetworkParams* model_;
  std::vector<Matrix> embedding_matrices_;
  std::vector<int> embedding_row_size_in_bytes_;
  std::vector<int> concat_offset_;
  // Per embedding space: UINT8 rows with scales small enough that no
  // decoded value, nor a sum of them, overflows.
  std::vector<bool> bounded_byte_rows_;
  // Per embedding space, one more than the last column whose inputs the
  // first layer weighs.
  std::vector<int> live_embedding_columns_;
  int concat_size_ = 0;
  // Hidden layers in order, then the output layer.
  std::vector<Matrix> layer_weights_;
  std::vector<Matrix> layer_bias_;
  // Per layer, whether its bias is finite.
  std::vector<bool> bias_finite_;
  // Per layer of unquantised weights, the inputs whose rows hold a weight
  // other than zero, in order: a finite input's all-zero row adds only
  // zeros.
  std::vector<std::vector<int>> rows_with_weights_;
  // Per layer of unquantised weights, one more than the last column that
  // holds a weight other than zero: with finite inputs the outputs past it
  // keep their bias, so the dense rows are added only up to it.
  std::vector<int> live_columns_;
  // Per layer of unquantised weights, the rows with few weights other than
  // zero within the live columns, and those weights' columns: with finite
  // inputs such a row adds to those outputs alone.
  struct SparseRows {
    std::vector<int> begin;    // per row and one more; an empty range: dense
    std::vector<int> columns;  // ascending within a row
  };
  std::vector<SparseRows> sparse_rows_;
  // Whether ComputeFinalScoresBatch may interleave items: every layer
  // unquantised, no sparse rows.
  bool batchable_ = false;
  // Per layer, the outputs a batch computes: the live columns and the
  // inputs the next layer reads (all of the output layer's).
  std::vector<int> needed_outputs_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_H_
