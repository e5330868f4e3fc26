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
  attributes bool AllFinite##suffix(const float* values, int n) {             \
    uint32_t non_finite = 0;                                                  \
    for (int j = 0; j < n; ++j) {                                             \
      uint32_t bits;                                                          \
      std::memcpy(&bits, values + j, sizeof(bits));                           \
      non_finite |= (bits & 0x7F800000u) == 0x7F800000u;                      \
    }                                                                         \
    return non_finite == 0;                                                   \
  }

KELPM_DEFINE_ROW_KERNELS(Baseline, )
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__FMA__)
#define KELPM_HAVE_AVX_ROWS 1
KELPM_DEFINE_ROW_KERNELS(Avx, __attribute__((target("avx"))))
#if defined(__clang__) || defined(__STRICT_ANSI__)
#define KELPM_HAVE_AVX512_ROWS 1
KELPM_DEFINE_ROW_KERNELS(Avx512, __attribute__((target("avx512f"))))
#endif
#endif
#undef KELPM_DEFINE_ROW_KERNELS
#undef KELPM_NO_CONTRACTION

using AddFourRowsFn = void (*)(int, float, float, float, float, const float*,
                               const float*, const float*, const float*,
                               float*);
using AddOneRowFn = void (*)(int, float, const float*, float*);
using AddByteRowFn = void (*)(int, float, const uint8_t*, float*);
using AllFiniteFn = bool (*)(const float*, int);

struct RowKernels {
  AddFourRowsFn four;
  AddOneRowFn one;
  AddByteRowFn bytes;
  AllFiniteFn all_finite;
};

// Sixteen floats at a time where the processor has AVX-512, eight where it
// has AVX.
const RowKernels& GetRowKernels() {
  static const RowKernels kernels = [] {
#ifdef KELPM_HAVE_AVX512_ROWS
    if (__builtin_cpu_supports("avx512f")) {
      return RowKernels{&AddFourRowsAvx512, &AddOneRowAvx512, &AddByteRowAvx512,
                        &AllFiniteAvx512};
    }
#endif
#ifdef KELPM_HAVE_AVX_ROWS
    if (__builtin_cpu_supports("avx")) {
      return RowKernels{&AddFourRowsAvx, &AddOneRowAvx, &AddByteRowAvx,
                        &AllFiniteAvx};
    }
#endif
    return RowKernels{&AddFourRowsBaseline, &AddOneRowBaseline,
                      &AddByteRowBaseline, &AllFiniteBaseline};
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
    if (weights.quant_type != NONE) continue;
    const float* w = static_cast<const float*>(weights.elements);
    sparse.begin.push_back(0);
    for (int j = 0; j < weights.rows; ++j) {
      const float* row = w + int64_t{j} * weights.cols;
      const int non_zero = std::count_if(
          row, row + weights.cols, [](float value) { return value != 0; });
      if (non_zero > 0) rows.push_back(j);
      // Few enough that adding them one by one beats a vector pass over
      // the whole row.
      if (non_zero > 0 && non_zero * 8 <= weights.cols) {
        for (int k = 0; k < weights.cols; ++k) {
          if (row[k] != 0) sparse.columns.push_back(k);
        }
      }
      sparse.begin.push_back(sparse.columns.size());
    }
  }
}

void EmbeddingNetwork::ConcatEmbeddings(
    const std::vector<FeatureVector>& features,
    std::vector<float>* concat) const {
  concat->resize(concat_size_);
  for (size_t i = 0; i < embedding_matrices_.size(); ++i) {
    const FeatureVector& feature_vector = features[i];
    if (feature_vector.size() == 0) continue;
    const Matrix& embedding_matrix = embedding_matrices_[i];
    const int embedding_dim = embedding_matrix.cols;
    for (int k = 0; k < feature_vector.size(); ++k) {
      const FeatureType* type = feature_vector.type(k);
      const int64_t feature_offset =
          concat_offset_[i] + embedding_dim * type->base();
      KELPM_CHECK_LE(feature_offset + embedding_dim,
                     static_cast<int64_t>(concat->size()));
      const FeatureValue value = feature_vector.value(k);
      float weight = 1.0f;
      if (type->is_continuous()) {
        const uint32_t high = static_cast<uint64_t>(value) >> 32;
        std::memcpy(&weight, &high, sizeof(weight));
      }
      const int32_t feature_id = static_cast<int32_t>(value & 0xFFFFFFFF);
      KELPM_CHECK_GE(feature_id, 0);
      KELPM_CHECK_LT(feature_id, embedding_matrix.rows);
      AddEmbedding(embedding_matrix, embedding_row_size_in_bytes_[i],
                   feature_id, weight, concat->data() + feature_offset);
    }
  }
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
    const int cols = weights.cols;
    if (weights.quant_type == NONE) {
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
          kernels.one(cols, in[dense[d]], w + int64_t{dense[d]} * cols, out);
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
              cols, in[dense[0]], in[dense[1]], in[dense[2]], in[dense[3]],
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

}  // namespace mobile
}  // namespace nlp_kelp
