#include "nlp/kelp/components/common/mobile/embedding_network_params_from_proto.h"

#include <limits>
#include <string>
#include <utility>

#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/little_endian_data.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

// Whether the matrix's size can be used as it stands: no negative side and
// at most 2^31 - 1 values, so that products of 32-bit sizes stay exact.
bool CheckShape(const MatrixParams& matrix, const char* kind, int index) {
  const int64_t num_values =
      static_cast<int64_t>(matrix.rows()) * matrix.cols();
  if (matrix.rows() < 0 || matrix.cols() < 0 ||
      num_values > std::numeric_limits<int32_t>::max()) {
    KELPM_LOG(ERROR) << "Bad shape of " << kind << " #" << index << ": "
                     << matrix.rows() << " x " << matrix.cols();
    return false;
  }
  return true;
}

// Whether an unquantised matrix holds exactly rows x cols values.
bool CheckValueCount(const MatrixParams& matrix, const char* kind, int index) {
  if (matrix.value_size() != matrix.rows() * matrix.cols()) {
    KELPM_LOG(ERROR) << "Wrong number of values for " << kind << " #" << index
                     << ": " << matrix.value_size() << " vs expected "
                     << matrix.rows() << " x " << matrix.cols();
    return false;
  }
  return true;
}

// The checks of a matrix that is never quantised.
bool CheckUnquantized(const MatrixParams& matrix, const char* kind,
                      int index) {
  if (!CheckShape(matrix, kind, index)) return false;
  const QuantizationType type = GetQuantizationType(matrix);
  if (type != NONE) {
    KELPM_LOG(ERROR) << "Unsupported quantization type: "
                     << static_cast<int>(type);
    return false;
  }
  return CheckValueCount(matrix, kind, index);
}

// The type of a matrix that must be unquantised; FATAL otherwise.
QuantizationType UnquantizedType(const MatrixParams& matrix) {
  const QuantizationType type = GetQuantizationType(matrix);
  if (type != NONE) {
    KELPM_LOG(FATAL) << "Unsupported quantization type: "
                     << static_cast<int>(type);
  }
  return NONE;
}

const void* Values(const MatrixParams& matrix) {
  return matrix.value().data();
}

}  // namespace

QuantizationType GetQuantizationType(const MatrixParams& matrix) {
  if (matrix.has_quant_type()) {
    return static_cast<QuantizationType>(matrix.quant_type());
  }
  return matrix.is_quantized() ? UINT8 : NONE;
}

EmbeddingNetworkParamsFromProto::EmbeddingNetworkParamsFromProto(
    std::unique_ptr<EmbeddingNetworkProto> proto)
    : proto_(std::move(proto)) {
  const int num_embeddings = proto_->embeddings_size();
  col_scales_.resize(num_embeddings);
  quant_weights_.resize(num_embeddings);
  for (int i = 0; i < num_embeddings; ++i) {
    if (!DecodeEmbedding(i)) return;
  }
  for (int i = 0; i < proto_->hidden_size(); ++i) {
    if (!CheckUnquantized(proto_->hidden(i), "hidden", i)) return;
  }
  for (int i = 0; i < proto_->hidden_bias_size(); ++i) {
    if (!CheckUnquantized(proto_->hidden_bias(i), "hidden bias", i)) return;
  }
  if (proto_->has_softmax() &&
      !CheckUnquantized(proto_->softmax(), "softmax", 0)) {
    return;
  }
  if (proto_->has_softmax_bias() &&
      !CheckUnquantized(proto_->softmax_bias(), "softmax bias", 0)) {
    return;
  }
  valid_ = true;
}

EmbeddingNetworkParamsFromProto::~EmbeddingNetworkParamsFromProto() = default;

bool EmbeddingNetworkParamsFromProto::DecodeEmbedding(int i) {
  MatrixParams* matrix = proto_->mutable_embeddings(i);
  if (!CheckShape(*matrix, "embeddings", i)) return false;
  const QuantizationType type = GetQuantizationType(*matrix);
  int num_bytes;
  switch (type) {
    case NONE:
      return CheckValueCount(*matrix, "embeddings", i);
    case UINT8:
      num_bytes = matrix->rows() * matrix->cols();
      break;
    case UINT4:
      if (matrix->cols() % 2 != 0) {
        KELPM_LOG(ERROR) << "UINT4 quantization with odd #cols";
        return false;
      }
      num_bytes = matrix->rows() * matrix->cols() / 2;
      break;
    default:
      KELPM_LOG(ERROR) << "Unsupported quantization type: "
                       << static_cast<int>(type);
      return false;
  }
  if (!FillVectorFromDataBytesInLittleEndian(matrix->quant_weights(),
                                             num_bytes, &quant_weights_[i])) {
    KELPM_LOG(ERROR) << "Problem decoding quant_weights for embeddings #" << i;
    return false;
  }
  // The decoded copy is the only one kept.
  matrix->clear_quant_weights();
  if (!FillVectorFromDataBytesInLittleEndian(matrix->col_scales(),
                                             matrix->rows(), &col_scales_[i])) {
    KELPM_LOG(ERROR) << "Problem decoding col_scales for embeddings #" << i;
    return false;
  }
  matrix->clear_col_scales();
  return true;
}

int EmbeddingNetworkParamsFromProto::embeddings_size() const {
  return proto_->embeddings_size();
}

int EmbeddingNetworkParamsFromProto::embeddings_num_rows(int i) const {
  CheckIndex(i, embeddings_size(), "embedding num rows");
  return proto_->embeddings(i).rows();
}

int EmbeddingNetworkParamsFromProto::embeddings_num_cols(int i) const {
  CheckIndex(i, embeddings_size(), "embedding num cols");
  return proto_->embeddings(i).cols();
}

const void* EmbeddingNetworkParamsFromProto::embeddings_weights(int i) const {
  CheckIndex(i, embeddings_size(), "embeddings weights");
  const QuantizationType type = GetQuantizationType(proto_->embeddings(i));
  switch (type) {
    case NONE:
      return Values(proto_->embeddings(i));
    case UINT8:
    case UINT4:
      return quant_weights_[i].data();
    default:
      KELPM_LOG(FATAL) << "Unsupported quantization type: "
                       << static_cast<int>(type);
      return nullptr;
  }
}

QuantizationType EmbeddingNetworkParamsFromProto::embeddings_quant_type(
    int i) const {
  CheckIndex(i, embeddings_size(), "embeddings quant type");
  return GetQuantizationType(proto_->embeddings(i));
}

const uint16_t* EmbeddingNetworkParamsFromProto::embeddings_quant_scales(
    int i) const {
  CheckIndex(i, embeddings_size(), "embeddings quant scale");
  const QuantizationType type = GetQuantizationType(proto_->embeddings(i));
  switch (type) {
    case NONE:
      return nullptr;
    case UINT8:
    case UINT4:
      return col_scales_[i].data();
    default:
      KELPM_LOG(FATAL) << "Unsupported quantization type: "
                       << static_cast<int>(type);
      return nullptr;
  }
}

int EmbeddingNetworkParamsFromProto::hidden_size() const {
  return proto_->hidden_size();
}

int EmbeddingNetworkParamsFromProto::hidden_num_rows(int i) const {
  CheckIndex(i, hidden_size(), "hidden num rows");
  return proto_->hidden(i).rows();
}

int EmbeddingNetworkParamsFromProto::hidden_num_cols(int i) const {
  CheckIndex(i, hidden_size(), "hidden num cols");
  return proto_->hidden(i).cols();
}

QuantizationType EmbeddingNetworkParamsFromProto::hidden_weights_quant_type(
    int i) const {
  CheckIndex(i, hidden_size(), "hidden weights quant type");
  return UnquantizedType(proto_->hidden(i));
}

const void* EmbeddingNetworkParamsFromProto::hidden_weights(int i) const {
  CheckIndex(i, hidden_size(), "hidden weights");
  return Values(proto_->hidden(i));
}

int EmbeddingNetworkParamsFromProto::hidden_bias_size() const {
  return proto_->hidden_bias_size();
}

int EmbeddingNetworkParamsFromProto::hidden_bias_num_rows(int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden bias num rows");
  return proto_->hidden_bias(i).rows();
}

int EmbeddingNetworkParamsFromProto::hidden_bias_num_cols(int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden bias num cols");
  return proto_->hidden_bias(i).cols();
}

const void* EmbeddingNetworkParamsFromProto::hidden_bias_weights(int i) const {
  CheckIndex(i, hidden_bias_size(), "hidden bias weights");
  return Values(proto_->hidden_bias(i));
}

int EmbeddingNetworkParamsFromProto::softmax_size() const {
  return proto_->has_softmax() ? 1 : 0;
}

int EmbeddingNetworkParamsFromProto::softmax_num_rows(int i) const {
  CheckIndex(i, 1, "softmax rows");
  return proto_->has_softmax() ? proto_->softmax().rows() : 0;
}

int EmbeddingNetworkParamsFromProto::softmax_num_cols(int i) const {
  CheckIndex(i, 1, "softmax cols");
  return proto_->has_softmax() ? proto_->softmax().cols() : 0;
}

QuantizationType EmbeddingNetworkParamsFromProto::softmax_weights_quant_type(
    int i) const {
  CheckIndex(i, 1, "softmax weights quant type");
  return proto_->has_softmax() ? UnquantizedType(proto_->softmax()) : NONE;
}

const void* EmbeddingNetworkParamsFromProto::softmax_weights(int i) const {
  CheckIndex(i, 1, "softmax weights");
  return proto_->has_softmax() ? Values(proto_->softmax()) : nullptr;
}

int EmbeddingNetworkParamsFromProto::softmax_bias_size() const {
  return proto_->has_softmax_bias() ? 1 : 0;
}

int EmbeddingNetworkParamsFromProto::softmax_bias_num_rows(int i) const {
  CheckIndex(i, 1, "softmax bias rows");
  return proto_->has_softmax_bias() ? proto_->softmax_bias().rows() : 0;
}

int EmbeddingNetworkParamsFromProto::softmax_bias_num_cols(int i) const {
  CheckIndex(i, 1, "softmax bias cols");
  return proto_->has_softmax_bias() ? proto_->softmax_bias().cols() : 0;
}

const void* EmbeddingNetworkParamsFromProto::softmax_bias_weights(
    int i) const {
  CheckIndex(i, 1, "softmax bias weights");
  return proto_->has_softmax_bias() ? Values(proto_->softmax_bias()) : nullptr;
}

int EmbeddingNetworkParamsFromProto::embedding_num_features_size() const {
  return proto_->embedding_num_features_size();
}

int EmbeddingNetworkParamsFromProto::embedding_num_features(int i) const {
  CheckIndex(i, embedding_num_features_size(), "embedding num features");
  return proto_->embedding_num_features(i);
}

bool EmbeddingNetworkParamsFromProto::has_is_precomputed() const {
  return proto_->has_is_precomputed();
}

bool EmbeddingNetworkParamsFromProto::is_precomputed() const {
  return proto_->is_precomputed();
}

TaskSpec* EmbeddingNetworkParamsFromProto::GetTaskSpec() {
  if (!proto_->HasExtension(task_spec_in_embedding_network_proto)) {
    KELPM_LOG(ERROR) << "Unable to get TaskSpec from EmbeddingNetworkProto";
    return nullptr;
  }
  return proto_->MutableExtension(task_spec_in_embedding_network_proto);
}

}  // namespace mobile
}  // namespace nlp_kelp
