// Network weights read from a stored EmbeddingNetworkProto. The quantised
// embedding matrices are decoded once, at construction, out of the message's
// byte fields (which are then emptied); every other array is served straight
// from the message.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_FROM_PROTO_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_FROM_PROTO_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/kelp/components/common/mobile/embedding_network_params.h"

namespace nlp_kelp {
namespace mobile {

class EmbeddingNetworkProto;
class MatrixParams;

// Field 9 when present, whatever number it holds; otherwise UINT8 when the
// older flag is set, else NONE.
QuantizationType GetQuantizationType(const MatrixParams& matrix);

class EmbeddingNetworkParamsFromProto : public EmbeddingNetworkParamsWithSpec {
 public:
  // Takes the message over and checks it; the owner must ask is_valid()
  // and never give an invalid object to a network. Invalid: an embedding
  // matrix of an unsupported type or with quantised bytes or scales of the
  // wrong length; a hidden, hidden-bias, softmax or softmax-bias matrix that
  // is quantised; a matrix with a negative size or more than 2^31 - 1
  // values; an unquantised matrix without exactly rows x cols values.
  explicit EmbeddingNetworkParamsFromProto(
      std::unique_ptr<EmbeddingNetworkProto> proto);
  ~EmbeddingNetworkParamsFromProto() override;

  bool is_valid() const override { return valid_; }

  // Every indexed accessor ends the process for an index out of range.
  int embeddings_size() const override;
  int embeddings_num_rows(int i) const override;
  int embeddings_num_cols(int i) const override;
  const void* embeddings_weights(int i) const override;
  QuantizationType embeddings_quant_type(int i) const override;
  const uint16_t* embeddings_quant_scales(int i) const override;

  int hidden_size() const override;
  int hidden_num_rows(int i) const override;
  int hidden_num_cols(int i) const override;
  QuantizationType hidden_weights_quant_type(int i) const override;
  const void* hidden_weights(int i) const override;

  int hidden_bias_size() const override;
  int hidden_bias_num_rows(int i) const override;
  int hidden_bias_num_cols(int i) const override;
  const void* hidden_bias_weights(int i) const override;

  // The softmax accessors take index 0 only; an absent matrix has 0 rows,
  // 0 columns, type NONE and no weights.
  int softmax_size() const override;
  int softmax_num_rows(int i) const override;
  int softmax_num_cols(int i) const override;
  QuantizationType softmax_weights_quant_type(int i) const override;
  const void* softmax_weights(int i) const override;

  int softmax_bias_size() const override;
  int softmax_bias_num_rows(int i) const override;
  int softmax_bias_num_cols(int i) const override;
  const void* softmax_bias_weights(int i) const override;

  int embedding_num_features_size() const override;
  int embedding_num_features(int i) const override;

  bool has_is_precomputed() const override;
  bool is_precomputed() const override;

  // The task_spec_in_embedding_network_proto extension; null, after an
  // error, when the message has none.
  TaskSpec* GetTaskSpec() override;

 private:
  // Decodes embedding matrix i; false after an error.
  bool DecodeEmbedding(int i);

  std::unique_ptr<EmbeddingNetworkProto> proto_;
  bool valid_ = false;
  // Per embedding matrix; empty for an unquantised one.
  std::vector<std::vector<uint16_t>> col_scales_;
  std::vector<std::vector<uint8_t>> quant_weights_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_PARAMS_FROM_PROTO_H_
