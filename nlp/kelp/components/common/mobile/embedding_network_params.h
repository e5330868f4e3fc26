// The weights of the toolkit's feed-forward networks, behind one abstract
// interface that every model format implements, and their quantisation.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_H_

#include <cstdint>
#include <cstring>
#include <string>

namespace nlp_kelp {

namespace mobile {
class TaskContext;
class TaskSpec;
}  // namespace mobile

enum QuantizationType : int32_t {
  NONE = 0,     // 32-bit IEEE floats
  UINT8 = 1,    // scale(row) * (byte - 128)
  UINT4 = 2,    // two columns per byte: scale(row) * (16 * nibble - 120)
  FLOAT16 = 3,  // the upper 16 bits of a float
};

// "NONE", "UINT8", "UINT4" or "FLOAT16"; anything else is a FATAL report.
QuantizationType ParseQuantizationType(const std::string& text);

// The float whose upper 16 bits are `value`.
inline float Float16To32(uint16_t value) {
  const uint32_t bits = static_cast<uint32_t>(value) << 16;
  float result;
  std::memcpy(&result, &bits, sizeof(result));
  return result;
}

// Owned by the model that uses it; every pointer it hands out points into
// memory that lives as long as it does.
class EmbeddingNetworkParams {
 public:
  // A view of one weight matrix, stored row by row.
  struct Matrix {
    int rows = 0;
    int cols = 0;
    QuantizationType quant_type = NONE;
    const void* elements = nullptr;
    // One 16-bit float per row; null for unquantised matrices.
    const uint16_t* quant_scales = nullptr;
  };

  virtual ~EmbeddingNetworkParams() = default;

  virtual bool is_valid() const = 0;
  virtual bool UpdateTaskContextParameters(mobile::TaskContext* context) = 0;

  virtual int embeddings_size() const = 0;
  virtual int embeddings_num_rows(int i) const = 0;
  virtual int embeddings_num_cols(int i) const = 0;
  virtual const void* embeddings_weights(int i) const = 0;
  virtual QuantizationType embeddings_quant_type(int i) const = 0;
  virtual const uint16_t* embeddings_quant_scales(int i) const = 0;

  virtual int hidden_size() const = 0;
  virtual int hidden_num_rows(int i) const = 0;
  virtual int hidden_num_cols(int i) const = 0;
  virtual QuantizationType hidden_weights_quant_type(int i) const {
    return NONE;
  }
  virtual const void* hidden_weights(int i) const = 0;

  virtual int hidden_bias_size() const = 0;
  virtual int hidden_bias_num_rows(int i) const = 0;
  virtual int hidden_bias_num_cols(int i) const = 0;
  virtual const void* hidden_bias_weights(int i) const = 0;

  virtual int softmax_size() const = 0;
  virtual int softmax_num_rows(int i) const = 0;
  virtual int softmax_num_cols(int i) const = 0;
  virtual QuantizationType softmax_weights_quant_type(int i) const {
    return NONE;
  }
  virtual const void* softmax_weights(int i) const = 0;

  virtual int softmax_bias_size() const = 0;
  virtual int softmax_bias_num_rows(int i) const = 0;
  virtual int softmax_bias_num_cols(int i) const = 0;
  virtual const void* softmax_bias_weights(int i) const = 0;

  virtual int embedding_num_features_size() const = 0;
  // The number of feature types of embedding space i.
  virtual int embedding_num_features(int i) const = 0;

  virtual bool has_is_precomputed() const = 0;
  virtual bool is_precomputed() const = 0;

  // Null when the model carries no task specification.
  virtual mobile::TaskSpec* GetTaskSpec() = 0;

  // The accessors below check their index first (a failed check is FATAL).
  Matrix GetEmbeddingMatrix(int i) const;
  Matrix GetHiddenLayerMatrix(int i) const;
  Matrix GetHiddenLayerBias(int i) const;
  bool HasSoftmax() const { return softmax_size() == 1; }
  Matrix GetSoftmaxMatrix() const;
  Matrix GetSoftmaxBias() const;

 protected:
  // A FATAL check failure "Out-of-range index for <description>: <index>"
  // when index is outside 0 .. size - 1.
  static void CheckIndex(int index, int size, const std::string& description);
};

// Fills a task context from the specification the weights carry.
class EmbeddingNetworkParamsWithSpec : public EmbeddingNetworkParams {
 public:
  // Every parameter of GetTaskSpec(), in order; false after the error
  // "Unable to get TaskSpec" when there is none.
  bool UpdateTaskContextParameters(mobile::TaskContext* context) override;
};

}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_H_
