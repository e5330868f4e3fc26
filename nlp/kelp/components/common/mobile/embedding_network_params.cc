#include "nlp/kelp/components/common/mobile/embedding_network_params.h"

#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp {

QuantizationType ParseQuantizationType(const std::string& text) {
  if (text == "NONE") return NONE;
  if (text == "UINT8") return UINT8;
  if (text == "UINT4") return UINT4;
  if (text == "FLOAT16") return FLOAT16;
  KELPM_LOG(FATAL) << "Unsupported quantization type: " << text;
  return NONE;
}

void EmbeddingNetworkParams::CheckIndex(int index, int size,
                                        const std::string& description) {
  KELPM_CHECK_GE(index, 0) << "Out-of-range index for " << description
                           << ": " << index;
  KELPM_CHECK_LT(index, size) << "Out-of-range index for " << description
                              << ": " << index;
}

EmbeddingNetworkParams::Matrix EmbeddingNetworkParams::GetEmbeddingMatrix(
    int i) const {
  CheckIndex(i, embeddings_size(), "embedding matrix");
  Matrix matrix;
  matrix.rows = embeddings_num_rows(i);
  matrix.cols = embeddings_num_cols(i);
  matrix.quant_type = embeddings_quant_type(i);
  matrix.elements = embeddings_weights(i);
  matrix.quant_scales = embeddings_quant_scales(i);
  return matrix;
}

EmbeddingNetworkParams::Matrix EmbeddingNetworkParams::GetHiddenLayerMatrix(
    int i) const {
  CheckIndex(i, hidden_size(), "hidden layer");
  Matrix matrix;
  matrix.rows = hidden_num_rows(i);
  matrix.cols = hidden_num_cols(i);
  matrix.quant_type = hidden_weights_quant_type(i);
  matrix.elements = hidden_weights(i);
  return matrix;
}

EmbeddingNetworkParams::Matrix EmbeddingNetworkParams::GetHiddenLayerBias(
    int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden layer bias");
  Matrix matrix;
  matrix.rows = hidden_bias_num_rows(i);
  matrix.cols = hidden_bias_num_cols(i);
  matrix.elements = hidden_bias_weights(i);
  return matrix;
}

EmbeddingNetworkParams::Matrix EmbeddingNetworkParams::GetSoftmaxMatrix()
    const {
  KELPM_CHECK(HasSoftmax()) << "No softmax layer.";
  Matrix matrix;
  matrix.rows = softmax_num_rows(0);
  matrix.cols = softmax_num_cols(0);
  matrix.quant_type = softmax_weights_quant_type(0);
  matrix.elements = softmax_weights(0);
  return matrix;
}

EmbeddingNetworkParams::Matrix EmbeddingNetworkParams::GetSoftmaxBias() const {
  KELPM_CHECK(HasSoftmax()) << "No softmax layer.";
  Matrix matrix;
  matrix.rows = softmax_bias_num_rows(0);
  matrix.cols = softmax_bias_num_cols(0);
  matrix.elements = softmax_bias_weights(0);
  return matrix;
}

bool EmbeddingNetworkParamsWithSpec::UpdateTaskContextParameters(
    mobile::TaskContext* context) {
  const mobile::TaskSpec* spec = GetTaskSpec();
  if (spec == nullptr) {
    KELPM_LOG(ERROR) << "Unable to get TaskSpec";
    return false;
  }
  for (const auto& parameter : spec->parameter()) {
    context->SetParameter(parameter.name(), parameter.value());
  }
  return true;
}

}  // namespace nlp_kelp
