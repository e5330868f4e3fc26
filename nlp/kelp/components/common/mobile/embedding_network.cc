#include "nlp/kelp/components/common/mobile/embedding_network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "absl/strings/str_cat.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using Matrix = EmbeddingNetworkParams::Matrix;

// Bytes per row of a matrix of type `type`; -1 for an unknown type.
int RowSizeInBytes(int cols, QuantizationType type) {
  switch (type) {
    case NONE:
      return 4 * cols;
    case UINT8:
      return cols;
    case UINT4:
      return cols / 2;
    case FLOAT16:
      return 2 * cols;
  }
  return -1;
}

// out[k] += v0 * r0[k] + ... + v3 * r3[k], added left to right, the same
// with one row, and with one row of bytes b decoded as scale * (b - 128);
// and whether no value is infinite or NaN, by the exponent bits. Each
// output is its own chain of multiplies and adds, so wider vectors give
// the same bits; no fused multiply-add is allowed, which would round
// differently (AVX-512 brings FMA with it: Clang is told not to contract;
// GCC contracts only with GNU extensions, which the build turns off).
#if defined(__clang__)
#define KELPM_NO_CONTRACTION _Pragma("clang fp contract(off)")
#else
#define KELPM_NO_CONTRACTION
#endif
#define KELPM_DEFINE_ROW_KERNELS(suffix, attributes)                          \
  attributes void AddFourRows##suffix(                                        \
      int cols, float v0, float v1, float v2, float v3,                       \
      const float* __restrict r0, const float* __restrict r1,                 \
      const float* __restrict r2, const float* __restrict r3,                 \
      float* __restrict out) {                                                \
    KELPM_NO_CONTRACTION                                                      \
    for (int k = 0; k < cols; ++k) {                                          \
      out[k] = out[k] + v0 * r0[k] + v1 * r1[k] + v2 * r2[k] + v3 * r3[k];    \
    }                                                                         \
  }                                                                           \
  attributes void AddOneRow##suffix(int cols, float value,                    \
                                    const float* __restrict row,              \
                                    float* __restrict out) {                  \
    KELPM_NO_CONTRACTION                                                      \
    for (int k = 0; k < cols; ++k) out[k] += value * row[k];                  \
  }                                                                           \
  attributes void AddByteRow##suffix(int cols, float scale,                   \
                                     const uint8_t* __restrict bytes,         \
                                     float* __restrict out) {                 \
    KELPM_NO_CONTRACTION                                                      \
    for (int k = 0; k < cols; ++k) {                                          \
      out[k] += scale * (static_cast<int>(bytes[k]) - 128);                   \
    }                                                                         \
  }                                                                           \
  attributes void AddByteRows##suffix(                                        \
      int cols, int count, const uint8_t* const* rows, const float* scales,   \
      float* const* outs) {                                                   \
    KELPM_NO_CONTRACTION                                                      \
    for (int i = 0; i < count; ++i) {                                         \
      const uint8_t* __restrict bytes = rows[i];                              \
      float* __restrict out = outs[i];                                        \
      const float scale = scales[i];                                          \
      for (int k = 0; k < cols; ++k) {                                        \
        out[k] += scale * (static_cast<int>(bytes[k]) - 128);                 \
      }                                                                       \
    }                                                                         \
  }                                                                           \
  attributes bool AllFinite##suffix(const float* values, int n) {             \
    uint32_t non_finite = 0;                                                  \
    for (int j = 0; j < n; ++j) {                                             \
      uint32_t bits;                                                          \
      std::memcpy(&bits, values + j, sizeof(bits));                           \
      non_finite |= (bits & 0x7F800000u) == 0x7F800000u;                      \
    }                                                                         \
    return non_finite == 0;                                                   \
  }

// The same rows added to a batch of kBatch outputs at once: for each row
// j of `rows` in order and each batch item b, out[b][k] = out[b][k] +
// in[b][j] * w[j][k] for k < cols. With `relu`, an input that is not
// positive adds zero instead, which leaves every output as it was (but for
// the sign of a zero) as long as the weights are finite, and spares the
// unpredictable branch. Each output is still its own chain of multiplies
// and adds in row order, so the bits are those of one item at a time; the
// items' independent chains keep the adders busy. Vectors of `lanes`
// floats hold the outputs while all rows pass.
constexpr int kBatch = 8;
#define KELPM_DEFINE_BATCH_KERNEL(suffix, attributes, lanes)                 \
  attributes void AddRowsBatch##suffix(                                     \
      int cols, const std::vector<int>& rows, const float* w, int stride,   \
      const float* const* in, bool relu, float* const* out) {               \
    KELPM_NO_CONTRACTION                                                    \
    typedef float Vec __attribute__((vector_size(lanes * sizeof(float))));  \
    auto input = [&](int b, int j) {                                        \
      const float value = in[b][j];                                         \
      return !relu || value > 0 ? value : 0.0f;                             \
    };                                                                      \
    int c = 0;                                                              \
    for (; c + (lanes) <= cols; c += (lanes)) {                             \
      Vec acc[kBatch];                                                      \
      for (int b = 0; b < kBatch; ++b) {                                    \
        std::memcpy(&acc[b], out[b] + c, sizeof(Vec));                      \
      }                                                                     \
      for (const int j : rows) {                                            \
        Vec row;                                                            \
        std::memcpy(&row, w + int64_t{j} * stride + c, sizeof(Vec));        \
        for (int b = 0; b < kBatch; ++b) acc[b] = acc[b] + input(b, j) * row; \
      }                                                                     \
      for (int b = 0; b < kBatch; ++b) {                                    \
        std::memcpy(out[b] + c, &acc[b], sizeof(Vec));                      \
      }                                                                     \
    }                                                                       \
    for (; c < cols; ++c) {                                                 \
      float acc[kBatch];                                                    \
      for (int b = 0; b < kBatch; ++b) acc[b] = out[b][c];                  \
      for (const int j : rows) {                                            \
        const float weight = w[int64_t{j} * stride + c];                    \
        for (int b = 0; b < kBatch; ++b) {                                  \
          acc[b] = acc[b] + input(b, j) * weight;                           \
        }                                                                   \
      }                                                                     \
      for (int b = 0; b < kBatch; ++b) out[b][c] = acc[b];                  \
    }                                                                       \
  }

KELPM_DEFINE_ROW_KERNELS(Baseline, )
KELPM_DEFINE_BATCH_KERNEL(Baseline, , 4)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__FMA__)
#define KELPM_HAVE_AVX_ROWS 1
KELPM_DEFINE_ROW_KERNELS(Avx, __attribute__((target("avx"))))
KELPM_DEFINE_BATCH_KERNEL(Avx, __attribute__((target("avx"))), 8)
#if defined(__clang__) || defined(__STRICT_ANSI__)
#define KELPM_HAVE_AVX512_ROWS 1
KELPM_DEFINE_ROW_KERNELS(Avx512, __attribute__((target("avx512f"))))
KELPM_DEFINE_BATCH_KERNEL(Avx512, __attribute__((target("avx512f"))), 16)
#endif
#endif
#undef KELPM_DEFINE_ROW_KERNELS
#undef KELPM_DEFINE_BATCH_KERNEL
#undef KELPM_NO_CONTRACTION

using AddFourRowsFn = void (*)(int, float, float, float, float, const float*,
                               const float*, const float*, const float*,
                               float*);
using AddOneRowFn = void (*)(int, float, const float*, float*);
using AddByteRowFn = void (*)(int, float, const uint8_t*, float*);
using AddByteRowsFn = void (*)(int, int, const uint8_t* const*, const float*,
                               float* const*);
using AllFiniteFn = bool (*)(const float*, int);
using AddRowsBatchFn = void (*)(int, const std::vector<int>&, const float*,
                                int, const float* const*, bool,
                                float* const*);

struct RowKernels {
  AddFourRowsFn four;
  AddOneRowFn one;
  AddByteRowFn bytes;
  AddByteRowsFn byte_rows;
  AllFiniteFn all_finite;
  AddRowsBatchFn batch;
};

// Sixteen floats at a time where the processor has AVX-512, eight where it
// has AVX.
const RowKernels& GetRowKernels() {
  static const RowKernels kernels = [] {
#ifdef KELPM_HAVE_AVX512_ROWS
    if (__builtin_cpu_supports("avx512f")) {
      return RowKernels{&AddFourRowsAvx512,  &AddOneRowAvx512,
                        &AddByteRowAvx512,   &AddByteRowsAvx512,
                        &AllFiniteAvx512,    &AddRowsBatchAvx512};
    }
#endif
#ifdef KELPM_HAVE_AVX_ROWS
    if (__builtin_cpu_supports("avx")) {
      return RowKernels{&AddFourRowsAvx,  &AddOneRowAvx,  &AddByteRowAvx,
                        &AddByteRowsAvx,  &AllFiniteAvx,  &AddRowsBatchAvx};
    }
#endif
    return RowKernels{&AddFourRowsBaseline, &AddOneRowBaseline,
                      &AddByteRowBaseline,  &AddByteRowsBaseline,
                      &AllFiniteBaseline,   &AddRowsBatchBaseline};
  }();
  return kernels;
}

void CheckNoQuantization(const Matrix& matrix) {
  KELPM_CHECK_EQ(static_cast<int>(NONE), static_cast<int>(matrix.quant_type))
      << "Quantization not allowed here";
}

// Adds `weight` times row `row` of `matrix` (n = cols values) to `out`.
void AddEmbedding(const Matrix& matrix, int row_size_in_bytes, int row,
                  float weight, float* out) {
  const int n = matrix.cols;
  const char* row_start = static_cast<const char*>(matrix.elements) +
                          static_cast<int64_t>(row) * row_size_in_bytes;
  switch (matrix.quant_type) {
    case NONE: {
      const float* values = reinterpret_cast<const float*>(row_start);
      for (int c = 0; c < n; ++c) out[c] += weight * values[c];
      break;
    }
    case UINT8: {
      const float scale = weight * Float16To32(matrix.quant_scales[row]);
      GetRowKernels().bytes(n, scale,
                            reinterpret_cast<const uint8_t*>(row_start), out);
      break;
    }
    case UINT4: {
      if (n < 2) break;
      const float scale = weight * Float16To32(matrix.quant_scales[row]);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(row_start);
      for (int k = 0; k < n / 2; ++k) {
        const int byte = bytes[k];
        out[2 * k] += scale * (16 * (byte >> 4) - 120);
        out[2 * k + 1] += scale * (16 * (byte & 0xF) - 120);
      }
      break;
    }
    case FLOAT16:
      // No model stores its embeddings so; they contribute nothing.
      break;
  }
}

absl::Status Refuse(absl::string_view condition) {
  return absl::InvalidArgumentError(condition);
}

// The model check's conditions for one bias.
absl::Status CheckBias(const Matrix& bias, const char* cols_condition) {
  if (bias.cols != 1) return Refuse(cols_condition);
  if (bias.quant_type != NONE) return Refuse("Quantization not allowed here");
  return absl::OkStatus();
}

}  // namespace

absl::Status CheckEmbeddingNetworkModel(
    const EmbeddingNetworkParams& params,
    const std::vector<std::vector<const FeatureType*>>& feature_types) {
  const int num_spaces = params.embedding_num_features_size();
  if (num_spaces > params.embeddings_size()) {
    return Refuse("(index) < (size): embedding matrix");
  }
  if (static_cast<int>(feature_types.size()) != num_spaces) {
    return Refuse("(feature_types.size()) == (embedding_num_features_size())");
  }
  int64_t concat_size = 0;
  for (int i = 0; i < num_spaces; ++i) {
    const Matrix matrix = params.GetEmbeddingMatrix(i);
    if (matrix.quant_type != NONE && matrix.quant_type != UINT8 &&
        matrix.quant_type != UINT4) {
      return Refuse(absl::StrCat("Unsupported embedding quantization type: ",
                                 static_cast<int>(matrix.quant_type)));
    }
    if (matrix.rows < 0 || matrix.cols < 0) {
      return Refuse("(embedding_matrix.rows) >= (0)");
    }
    if (matrix.quant_type != NONE && matrix.quant_scales == nullptr) {
      return Refuse("(embedding_matrix.quant_scales) != (nullptr)");
    }
    if (params.embedding_num_features(i) !=
        static_cast<int>(feature_types[i].size())) {
      return Refuse("(embedding_num_features(i)) == (feature_types(i))");
    }
    for (const FeatureType* type : feature_types[i]) {
      if (type->GetDomainSize() > matrix.rows) {
        return Refuse("(feature_id) < (embedding_matrix.rows)");
      }
    }
    concat_size +=
        static_cast<int64_t>(matrix.cols) * params.embedding_num_features(i);
  }
  if (params.hidden_size() != params.hidden_bias_size()) {
    return Refuse("(model_->hidden_size()) == (model_->hidden_bias_size())");
  }
  if (!params.HasSoftmax()) return Refuse("No softmax layer.");

  int64_t x_size = concat_size;
  for (int j = 0; j <= params.hidden_size(); ++j) {
    const bool output_layer = j == params.hidden_size();
    const Matrix weights = output_layer ? params.GetSoftmaxMatrix()
                                        : params.GetHiddenLayerMatrix(j);
    const Matrix bias =
        output_layer ? params.GetSoftmaxBias() : params.GetHiddenLayerBias(j);
    const absl::Status bias_status = CheckBias(
        bias, output_layer ? "(1) == (softmax_bias.cols)" : "(1) == (bias.cols)");
    if (!bias_status.ok()) return bias_status;
    if (weights.quant_type != NONE && weights.quant_type != FLOAT16) {
      return Refuse(absl::StrCat("Unsupported weights quantization type: ",
                                 static_cast<int>(weights.quant_type)));
    }
    if (weights.rows != x_size) return Refuse("(weights.rows) == (x_size)");
    if (weights.cols != bias.rows) return Refuse("(weights.cols) == (y_size)");
    x_size = bias.rows;
  }
  return absl::OkStatus();
}

EmbeddingNetwork::EmbeddingNetwork(const EmbeddingNetworkParams* params)
    : model_(params) {
  for (int i = 0; i < model_->embedding_num_features_size(); ++i) {
    concat_offset_.push_back(concat_size_);
    const Matrix matrix = model_->GetEmbeddingMatrix(i);
    const int row_size = RowSizeInBytes(matrix.cols, matrix.quant_type);
    if (row_size < 0) {
      KELPM_LOG(FATAL) << "Unknown quant type: "
                       << static_cast<int>(matrix.quant_type);
    }
    embedding_matrices_.push_back(matrix);
    embedding_row_size_in_bytes_.push_back(row_size);
    concat_size_ += matrix.cols * model_->embedding_num_features(i);
  }

  // UINT8 rows whose scales keep every decoded value and any sum of a
  // million of them finite: their inputs need no scan for infinities.
  for (const Matrix& matrix : embedding_matrices_) {
    bool bounded = matrix.quant_type == UINT8;
    for (int r = 0; bounded && r < matrix.rows; ++r) {
      bounded = std::fabs(Float16To32(matrix.quant_scales[r])) <= 0x1p90f;
    }
    bounded_byte_rows_.push_back(bounded);
  }

  KELPM_CHECK_EQ(model_->hidden_size(), model_->hidden_bias_size());
  for (int j = 0; j < model_->hidden_size(); ++j) {
    layer_weights_.push_back(model_->GetHiddenLayerMatrix(j));
    const Matrix bias = model_->GetHiddenLayerBias(j);
    KELPM_CHECK_EQ(1, bias.cols);
    CheckNoQuantization(bias);
    layer_bias_.push_back(bias);
  }

  KELPM_CHECK(model_->HasSoftmax());
  layer_weights_.push_back(model_->GetSoftmaxMatrix());
  const Matrix softmax_bias = model_->GetSoftmaxBias();
  KELPM_CHECK_EQ(1, softmax_bias.cols);
  CheckNoQuantization(softmax_bias);
  layer_bias_.push_back(softmax_bias);
  for (const Matrix& bias : layer_bias_) {
    const float* values = static_cast<const float*>(bias.elements);
    bias_finite_.push_back(std::all_of(
        values, values + bias.rows, [](float v) { return std::isfinite(v); }));
  }

  for (const Matrix& weights : layer_weights_) {
    std::vector<int>& rows = rows_with_weights_.emplace_back();
    SparseRows& sparse = sparse_rows_.emplace_back();
    int& live = live_columns_.emplace_back(weights.cols);
    if (weights.quant_type != NONE) continue;
    const float* w = static_cast<const float*>(weights.elements);
    live = 0;
    for (int j = 0; j < weights.rows; ++j) {
      const float* row = w + int64_t{j} * weights.cols;
      for (int k = weights.cols - 1; k >= live; --k) {
        if (row[k] != 0) {
          live = k + 1;
          break;
        }
      }
    }
    sparse.begin.push_back(0);
    for (int j = 0; j < weights.rows; ++j) {
      const float* row = w + int64_t{j} * weights.cols;
      const int non_zero = std::count_if(
          row, row + live, [](float value) { return value != 0; });
      if (non_zero > 0) rows.push_back(j);
      // Few enough that adding them one by one beats a vector pass over
      // the live columns.
      if (non_zero > 0 && non_zero * 8 <= live) {
        for (int k = 0; k < live; ++k) {
          if (row[k] != 0) sparse.columns.push_back(k);
        }
      }
      sparse.begin.push_back(sparse.columns.size());
    }
  }
  // A hidden layer's outputs that its own weights or the next layer's rows
  // touch; the rest are the bias, finite or not, and read by no one.
  for (size_t l = 0; l < layer_weights_.size(); ++l) {
    int needed = layer_bias_[l].rows;
    if (l + 1 < layer_weights_.size()) {
      needed = live_columns_[l];
      if (!rows_with_weights_[l + 1].empty()) {
        needed = std::max(needed, rows_with_weights_[l + 1].back() + 1);
      }
    }
    needed_outputs_.push_back(std::min(needed, layer_bias_[l].rows));
  }
  // Per embedding space, the leading columns that some row of the first
  // layer reads; the others only matter when they are not finite.
  for (size_t i = 0; i < embedding_matrices_.size(); ++i) {
    const int cols = embedding_matrices_[i].cols;
    int live = cols;
    if (!layer_weights_.empty() && layer_weights_[0].quant_type == NONE) {
      live = 0;
      for (const int j : rows_with_weights_[0]) {
        const int column = j - concat_offset_[i];
        if (column >= 0 && column < cols * model_->embedding_num_features(i)) {
          live = std::max(live, column % cols + 1);
        }
      }
    }
    live_embedding_columns_.push_back(live);
  }
  // Batches add zero for inputs the activation stops, which needs finite
  // weights.
  batchable_ = std::all_of(
      layer_weights_.begin(), layer_weights_.end(), [](const Matrix& weights) {
        const float* w = static_cast<const float*>(weights.elements);
        return weights.quant_type == NONE &&
               std::all_of(w, w + int64_t{weights.rows} * weights.cols,
                           [](float value) { return std::isfinite(value); });
      });
  for (const SparseRows& sparse : sparse_rows_) {
    batchable_ = batchable_ && sparse.columns.empty();
  }
}

// Inlined: the batch path places every feature of every character.
__attribute__((always_inline)) inline EmbeddingNetwork::FeaturePlace
EmbeddingNetwork::PlaceFeature(
    int space, const FeatureVector& vector, int k,
    const std::vector<float>* concat) const {
  const Matrix& embedding_matrix = embedding_matrices_[space];
  const int embedding_dim = embedding_matrix.cols;
  const FeatureType* type = vector.type(k);
  const int64_t feature_offset =
      concat_offset_[space] + int64_t{embedding_dim} * type->base();
  KELPM_CHECK_LE(feature_offset + embedding_dim,
                 static_cast<int64_t>(concat->size()));
  FeaturePlace place;
  place.offset = feature_offset;
  const FeatureValue value = vector.value(k);
  place.continuous = type->is_continuous();
  if (place.continuous) {
    const uint32_t high = static_cast<uint64_t>(value) >> 32;
    std::memcpy(&place.weight, &high, sizeof(place.weight));
  }
  const int32_t feature_id = static_cast<int32_t>(value & 0xFFFFFFFF);
  KELPM_CHECK_GE(feature_id, 0);
  KELPM_CHECK_LT(feature_id, embedding_matrix.rows);
  place.id = feature_id;
  return place;
}

void EmbeddingNetwork::ConcatEmbeddings(
    const std::vector<FeatureVector>& features,
    std::vector<float>* concat) const {
  concat->resize(concat_size_);
  for (size_t i = 0; i < embedding_matrices_.size(); ++i) {
    const FeatureVector& feature_vector = features[i];
    for (int k = 0; k < feature_vector.size(); ++k) {
      const FeaturePlace place = PlaceFeature(i, feature_vector, k, concat);
      AddEmbedding(embedding_matrices_[i], embedding_row_size_in_bytes_[i],
                   place.id, place.weight, concat->data() + place.offset);
    }
  }
}

bool EmbeddingNetwork::ConcatEmbeddingsOfBatch(
    const std::vector<const std::vector<FeatureVector>*>& features, int start,
    int count, std::vector<float>* inputs) const {
  const RowKernels& kernels = GetRowKernels();
  for (int b = 0; b < count; ++b) inputs[b].assign(concat_size_, 0.0f);
  bool known_finite = true;
  // Decoded together, a space at a time.
  constexpr int kMaxRows = 64;
  const uint8_t* rows[kMaxRows];
  float scales[kMaxRows];
  float* outs[kMaxRows];
  for (size_t i = 0; i < embedding_matrices_.size(); ++i) {
    const Matrix& matrix = embedding_matrices_[i];
    const bool bounded = bounded_byte_rows_[i];
    const int row_size = embedding_row_size_in_bytes_[i];
    const int live_columns = live_embedding_columns_[i];
    const uint8_t* const elements =
        static_cast<const uint8_t*>(matrix.elements);
    int pending = 0;
    for (int b = 0; b < count; ++b) {
      const FeatureVector& vector = (*features[start + b])[i];
      float* const data = inputs[b].data();
      for (int k = 0; k < vector.size(); ++k) {
        const FeaturePlace place = PlaceFeature(i, vector, k, &inputs[b]);
        if (!bounded || place.continuous) {
          // Added alone, as ConcatEmbeddings does, and scanned below.
          known_finite = false;
          AddEmbedding(matrix, row_size, place.id, place.weight,
                       data + place.offset);
          continue;
        }
        if (pending == kMaxRows) {
          kernels.byte_rows(live_columns, pending, rows, scales, outs);
          pending = 0;
        }
        rows[pending] = elements + int64_t{place.id} * row_size;
        scales[pending] = Float16To32(matrix.quant_scales[place.id]);
        outs[pending] = data + place.offset;
        ++pending;
      }
    }
    // Bounded rows decode finite values, so the columns no weight reads
    // may stay zero.
    if (pending > 0) {
      kernels.byte_rows(live_columns, pending, rows, scales, outs);
    }
  }
  for (int b = 0; b < count && !known_finite; ++b) {
    if (!kernels.all_finite(inputs[b].data(), inputs[b].size())) return false;
  }
  return true;
}

void EmbeddingNetwork::ComputeFinalScores(
    const std::vector<FeatureVector>& features,
    std::vector<float>* scores) const {
  ComputeFinalScores(features, {}, scores);
}

void EmbeddingNetwork::ComputeFinalScores(
    const std::vector<FeatureVector>& features,
    const std::vector<float>& extra_inputs, std::vector<float>* scores) const {
  // Kept per thread: the network is shared, and a segmenter calls it once
  // per character.
  thread_local std::vector<float> input;
  thread_local std::vector<float> scratch[2];
  thread_local std::vector<int> active;
  input.clear();
  ConcatEmbeddings(features, &input);
  input.insert(input.end(), extra_inputs.begin(), extra_inputs.end());

  const std::vector<float>* x = &input;
  const size_t num_layers = layer_weights_.size();
  const RowKernels& kernels = GetRowKernels();
  // Whether every input of the layer is finite: scanned for the first;
  // after a layer of sparse rows alone, known from its bias and the
  // outputs those rows touched.
  bool finite = kernels.all_finite(input.data(), input.size());
  for (size_t l = 0; l < num_layers; ++l) {
    std::vector<float>* y = l + 1 == num_layers ? scores : &scratch[l % 2];
    const Matrix& bias = layer_bias_[l];
    const float* bias_values = static_cast<const float*>(bias.elements);
    y->assign(bias_values, bias_values + bias.rows);

    const Matrix& weights = layer_weights_[l];
    const int y_size = y->size();
    const int x_size = x->size();
    KELPM_CHECK_EQ(weights.cols, y_size);
    KELPM_CHECK_EQ(weights.rows, x_size);
    // Inputs, weights and outputs never overlap: saying so lets the inner
    // loops vectorise.
    float* __restrict out = y->data();
    const float* __restrict in = x->data();
    if (weights.quant_type == NONE) {
      // Past the live columns a finite input adds only zeros.
      const int cols = weights.cols;
      const int dense_cols = finite ? live_columns_[l] : cols;
      const float* w = static_cast<const float*>(weights.elements);
      // Rectified-linear activation of the previous layer: non-positive
      // (and NaN) inputs contribute nothing. Nor does a finite input whose
      // row is all zeros: adding its zero products leaves every output as
      // it was (but for the sign of a zero), so the row is skipped. The
      // inputs that contribute are added four rows at a time, in input
      // order, so that each output is loaded and stored once per four rows
      // with the same rounding as one by one.
      // Likewise a finite input's zero weights within a row: a row with
      // few weights adds those alone.
      active.clear();
      if (finite) {
        for (const int j : rows_with_weights_[l]) {
          if (l == 0 || in[j] > 0) active.push_back(j);
        }
      } else {
        for (int j = 0; j < x_size; ++j) {
          if (l == 0 || in[j] > 0) active.push_back(j);
        }
      }
      const SparseRows& sparse = sparse_rows_[l];
      int dense[4];
      int num_dense = 0;
      bool only_sparse = true;
      auto add_dense_one_by_one = [&] {
        for (int d = 0; d < num_dense; ++d) {
          kernels.one(dense_cols, in[dense[d]], w + int64_t{dense[d]} * cols,
                      out);
        }
        num_dense = 0;
      };
      for (const int j : active) {
        const int* column = sparse.columns.data() + sparse.begin[j];
        const int* const end = sparse.columns.data() + sparse.begin[j + 1];
        if (finite && column != end) {
          add_dense_one_by_one();
          const float value = in[j];
          const float* row = w + int64_t{j} * cols;
          for (; column != end; ++column) {
            // Two statements, so that nothing is fused.
            const float product = value * row[*column];
            out[*column] = out[*column] + product;
          }
          continue;
        }
        only_sparse = false;
        dense[num_dense++] = j;
        if (num_dense == 4) {
          kernels.four(
              dense_cols, in[dense[0]], in[dense[1]], in[dense[2]],
              in[dense[3]],
              w + int64_t{dense[0]} * cols, w + int64_t{dense[1]} * cols,
              w + int64_t{dense[2]} * cols, w + int64_t{dense[3]} * cols, out);
          num_dense = 0;
        }
      }
      add_dense_one_by_one();
      if (only_sparse && bias_finite_[l]) {
        finite = true;
        for (const int j : active) {
          for (int c = sparse.begin[j]; c < sparse.begin[j + 1]; ++c) {
            finite = finite && std::isfinite(out[sparse.columns[c]]);
          }
        }
      } else {
        finite = kernels.all_finite(out, y_size);
      }
    } else if (weights.quant_type == FLOAT16) {
      const int cols = weights.cols;
      const uint16_t* __restrict w =
          static_cast<const uint16_t*>(weights.elements);
      for (int j = 0; j < x_size; ++j) {
        const float value = in[j];
        if (l > 0 && !(value > 0)) continue;
        const uint16_t* __restrict row = w + static_cast<int64_t>(j) * cols;
        for (int k = 0; k < cols; ++k) out[k] += value * Float16To32(row[k]);
      }
      finite = kernels.all_finite(out, y_size);
    } else {
      KELPM_LOG(FATAL) << "Unsupported weights quantization type: "
                       << static_cast<int>(weights.quant_type);
    }
    x = y;
  }
}

void EmbeddingNetwork::ComputeFinalScoresBatch(
    const std::vector<const std::vector<FeatureVector>*>& features,
    std::vector<std::vector<float>>* scores) const {
  const int count = features.size();
  scores->resize(count);
  // Kept per thread, as for one item.
  thread_local std::vector<float> items[3][kBatch];
  const RowKernels& kernels = GetRowKernels();
  int start = 0;
  for (; batchable_ && start + 1 < count; start += kBatch) {
    const int n = std::min(kBatch, count - start);
    const float* in[kBatch];
    float* out[kBatch];
    bool finite = ConcatEmbeddingsOfBatch(features, start, n, items[0]);
    for (int b = 0; b < n; ++b) in[b] = items[0][b].data();
    // Missing items read the first's input; their scores are dropped.
    for (int b = n; b < kBatch; ++b) in[b] = in[0];
    if (!finite) break;
    const size_t num_layers = layer_weights_.size();
    for (size_t l = 0; l < num_layers && finite; ++l) {
      const Matrix& weights = layer_weights_[l];
      const Matrix& bias = layer_bias_[l];
      const float* bias_values = static_cast<const float*>(bias.elements);
      const int x_size = l == 0 ? concat_size_ : layer_bias_[l - 1].rows;
      KELPM_CHECK_EQ(weights.cols, bias.rows);
      KELPM_CHECK_EQ(weights.rows, x_size);
      for (int b = 0; b < kBatch; ++b) {
        std::vector<float>& y = items[1 + l % 2][b];
        y.assign(bias_values, bias_values + needed_outputs_[l]);
        out[b] = y.data();
      }
      kernels.batch(live_columns_[l], rows_with_weights_[l],
                    static_cast<const float*>(weights.elements), weights.cols,
                    in, l > 0, out);
      // Past the live columns the outputs are the bias.
      finite = bias_finite_[l];
      for (int b = 0; b < n; ++b) {
        finite = finite && kernels.all_finite(out[b], live_columns_[l]);
      }
      for (int b = 0; b < kBatch; ++b) in[b] = out[b];
    }
    if (!finite) break;
    for (int b = 0; b < n; ++b) {
      (*scores)[start + b].assign(in[b], in[b] + layer_bias_.back().rows);
    }
  }
  // One at a time: what is left, and batches with values that are not
  // finite, whose skipping rules differ.
  for (int i = start; i < count; ++i) {
    ComputeFinalScores(*features[i], &(*scores)[i]);
  }
}

}  // namespace mobile
}  // namespace nlp_kelp
