#include "nlp/pagelight/nmt_decoder/offline_inference_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "gemmlowp/public/gemmlowp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nlp {
namespace nmt {
namespace {

using FloatArrayMap = Eigen::Map<Eigen::ArrayXf>;

// Widens the range to hold 0.
void WidenToZero(float* real_min, float* real_max) {
  *real_min = std::min(*real_min, 0.0f);
  *real_max = std::max(*real_max, 0.0f);
}

template <typename BitDepthParams, typename Pipeline>
void RunGemm(int m, int n, int k, const uint8_t* a, int32_t a_offset,
             const uint8_t* b, int32_t b_offset, int32_t* c,
             gemmlowp::GemmContext* context, const Pipeline& pipeline) {
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::RowMajor> lhs(
      a, m, k);
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::ColMajor> rhs(
      b, k, n);
  gemmlowp::MatrixMap<int32_t, gemmlowp::MapOrder::ColMajor> result(c, m, n);
  gemmlowp::GemmWithOutputPipeline<uint8_t, int32_t, BitDepthParams>(
      context, lhs, rhs, &result, a_offset, b_offset, pipeline);
}

template <typename BitDepthParams>
void GemmWithOptionalBias(int m, int n, int k, const uint8_t* a,
                          int32_t a_offset, const uint8_t* b, int32_t b_offset,
                          const int32_t* bias, gemmlowp::GemmContext* context,
                          int32_t* c) {
  if (bias == nullptr) {
    RunGemm<BitDepthParams>(m, n, k, a, a_offset, b, b_offset, c, context,
                            std::make_tuple());
    return;
  }
  using BiasVector =
      gemmlowp::VectorMap<const int32_t, gemmlowp::VectorShape::Col>;
  gemmlowp::OutputStageBiasAddition<BiasVector> bias_stage;
  bias_stage.bias_vector = BiasVector(bias, m);
  RunGemm<BitDepthParams>(m, n, k, a, a_offset, b, b_offset, c, context,
                          std::make_tuple(bias_stage));
}

// Offsets for which EightBitGemv's 16-bit lanes hold every code plus the
// offset.
bool IsEightBitOffset(int32_t offset) {
  return offset >= -255 && offset <= 255;
}

// c(i) = sum over l of (a(i, l) + a_offset) * (b(l) + b_offset) [+ bias(i)]
// for the m x k row-major `a`, exact in int32 with wrap-around, as
// gemmlowp's sums are: any order of the additions gives the same result.
void EightBitGemv(int m, int k, const uint8_t* a, int32_t a_offset,
                  const uint8_t* b, int32_t b_offset, const int32_t* bias,
                  int32_t* c) {
  // The column with its offset, once, as 16-bit values.
  std::vector<int16_t> column(k);
  for (int l = 0; l < k; ++l) column[l] = static_cast<int16_t>(b[l] + b_offset);
  int i = 0;
#if defined(__SSE2__)
  // Four rows at a time share the loads of the column; 16 codes a step,
  // widened to 16 bits, offset, and multiplied in pairs into 32-bit lanes.
  const int k16 = k - k % 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(a_offset));
  const auto row_step = [&](const uint8_t* row, __m128i low, __m128i high,
                            __m128i* sum) {
    const __m128i codes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i row_low = _mm_add_epi16(_mm_unpacklo_epi8(codes, zero), offset);
    const __m128i row_high =
        _mm_add_epi16(_mm_unpackhi_epi8(codes, zero), offset);
    *sum = _mm_add_epi32(*sum, _mm_add_epi32(_mm_madd_epi16(row_low, low),
                                             _mm_madd_epi16(row_high, high)));
  };
  const auto lanes_total = [](__m128i sum) {
    uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sum);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
  };
  for (; i + 4 <= m; i += 4) {
    const uint8_t* rows = a + static_cast<int64_t>(i) * k;
    __m128i sums[4] = {zero, zero, zero, zero};
    for (int l = 0; l < k16; l += 16) {
      const __m128i low =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(&column[l]));
      const __m128i high =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(&column[l + 8]));
      for (int r = 0; r < 4; ++r) row_step(rows + r * k + l, low, high, &sums[r]);
    }
    for (int r = 0; r < 4; ++r) {
      uint32_t total = lanes_total(sums[r]);
      const uint8_t* row = rows + static_cast<int64_t>(r) * k;
      for (int l = k16; l < k; ++l) {
        total += static_cast<uint32_t>((row[l] + a_offset) * column[l]);
      }
      if (bias != nullptr) total += static_cast<uint32_t>(bias[i + r]);
      c[i + r] = static_cast<int32_t>(total);
    }
  }
#endif
  for (; i < m; ++i) {
    const uint8_t* row = a + static_cast<int64_t>(i) * k;
    uint32_t total = bias == nullptr ? 0 : static_cast<uint32_t>(bias[i]);
    for (int l = 0; l < k; ++l) {
      total += static_cast<uint32_t>((row[l] + a_offset) * column[l]);
    }
    c[i] = static_cast<int32_t>(total);
  }
}

// The shape checks both cells start with; returns the inputs' width. The
// parameter carries the member's name so that the check texts name it.
int64_t CheckStateAndInputs(int64_t state_dim_, const FloatMatrix* input_1,
                            const FloatMatrix* input_2,
                            const FloatMatrix& prev_m_state,
                            const FloatMatrix& prev_c_state) {
  const int64_t batch_size = prev_m_state.rows();
  CHECK_EQ(state_dim_, prev_m_state.cols());
  CHECK_EQ(batch_size, prev_c_state.rows());
  CHECK_EQ(state_dim_, prev_c_state.cols());
  int64_t input_dim = 0;
  if (input_1 != nullptr) {
    CHECK_EQ(batch_size, input_1->rows());
    CHECK_EQ(state_dim_, input_1->cols());
    input_dim += state_dim_;
  }
  if (input_2 != nullptr) {
    CHECK_EQ(batch_size, input_2->rows());
    CHECK_EQ(state_dim_, input_2->cols());
    input_dim += state_dim_;
  }
  return input_dim;
}

// Writes the rows of the given inputs and the previous output side by side
// into `concat` (B x K, row-major); returns K.
int Concatenate(const FloatMatrix* input_1, const FloatMatrix* input_2,
                const FloatMatrix& prev_m_state, float* concat) {
  const int64_t batch_size = prev_m_state.rows();
  const int64_t n = prev_m_state.cols();
  const int k = static_cast<int>(n * (1 + (input_1 != nullptr) +
                                      (input_2 != nullptr)));
  for (int64_t b = 0; b < batch_size; ++b) {
    float* row = concat + b * k;
    for (const FloatMatrix* part : {input_1, input_2, &prev_m_state}) {
      if (part == nullptr) continue;
      std::copy(part->row(b).data(), part->row(b).data() + n, row);
      row += n;
    }
  }
  return k;
}

// Steps 7-9 of both cells: activations, the clamped cell update and the
// padding hold. `gates` holds B rows of 4n pre-activations.
void FinishCell(float* gates, const FloatMatrix& prev_m_state,
                const FloatMatrix& prev_c_state, const FloatVector* paddings,
                float clamp_min, float clamp_max, FloatMatrix* m_output,
                FloatMatrix* c_output) {
  const int64_t batch_size = prev_m_state.rows();
  const int64_t n = prev_m_state.cols();
  m_output->resize(batch_size, n);
  c_output->resize(batch_size, n);
  const auto clamp = [clamp_min, clamp_max](const auto& x) {
    return x.min(clamp_max).max(clamp_min);
  };
  for (int64_t b = 0; b < batch_size; ++b) {
    float* row = gates + b * 4 * n;
    FloatArrayMap candidate(row, n);
    FloatArrayMap input(row + n, n);
    FloatArrayMap forget(row + 2 * n, n);
    FloatArrayMap output(row + 3 * n, n);
    if (paddings != nullptr && (*paddings)(b) == 1.0f) {
      m_output->row(b) = prev_m_state.row(b);
      c_output->row(b) = prev_c_state.row(b);
      continue;
    }
    candidate = candidate.tanh();
    input = input.logistic();
    forget = forget.logistic();
    output = output.logistic();
    const Eigen::ArrayXf cell =
        clamp(clamp(forget * prev_c_state.row(b).transpose().array()) +
              clamp(input * candidate));
    c_output->row(b) = cell.transpose();
    m_output->row(b) = clamp(output * cell).transpose();
  }
}

}  // namespace

void GetEightBitQuantParams(float real_min, float real_max, bool nonzero,
                            uint8_t* zero_point, float* scale) {
  WidenToZero(&real_min, &real_max);
  CHECK(real_min != real_max);
  const float qmin = nonzero ? 1.0f : 0.0f;
  *scale = (real_max - real_min) / (nonzero ? 254.0f : 255.0f);
  const float z = qmin - real_min / *scale;
  if (z < qmin) {
    *zero_point = static_cast<uint8_t>(qmin);
  } else if (z > 255.0f) {
    *zero_point = 255;
  } else {
    *zero_point = static_cast<uint8_t>(std::round(z));
  }
}

absl::Status CheckEightBitQuantRange(float real_min, float real_max,
                                     bool nonzero) {
  if (!std::isfinite(real_min) || !std::isfinite(real_max)) {
    return absl::InvalidArgumentError("std::isfinite(real_min) && "
                                      "std::isfinite(real_max)");
  }
  WidenToZero(&real_min, &real_max);
  if (real_min == real_max) {
    return absl::InvalidArgumentError("real_min != real_max");
  }
  const float scale = (real_max - real_min) / (nonzero ? 254.0f : 255.0f);
  if (!(scale > 0.0f) || !std::isfinite(scale)) {
    return absl::InvalidArgumentError("dequant_factor > 0.0");
  }
  return absl::OkStatus();
}

void QuantizeFloatsToUint8(const float* values, int64_t count,
                           uint8_t zero_point, float dequant_factor,
                           bool nonzero, uint8_t* out) {
  CHECK(dequant_factor > 0.0);
  const float low = nonzero ? 1.0f : 0.0f;
  for (int64_t i = 0; i < count; ++i) {
    float code = std::round(values[i] / dequant_factor) + zero_point;
    // Clamped in float: a value far outside the range must not overflow
    // the conversion, and NaN takes the lowest code.
    if (!(code >= low)) code = low;
    if (code > 255.0f) code = 255.0f;
    out[i] = static_cast<uint8_t>(code);
  }
}

void DequantizeIntsToFloat(const int32_t* values, int64_t count, float factor,
                           float* out) {
  for (int64_t i = 0; i < count; ++i) out[i] = values[i] * factor;
}

void EightBitIntGemmInt32(int m, int n, int k, const uint8_t* a,
                          int32_t a_offset, const uint8_t* b, int32_t b_offset,
                          const int32_t* bias, bool nonzero,
                          gemmlowp::GemmContext* context, int32_t* c) {
  // One column (a decoder step of batch 1): gemmlowp packs all of `a` on
  // every call, which costs more than the products themselves.
  if (n == 1 && IsEightBitOffset(a_offset) && IsEightBitOffset(b_offset)) {
    EightBitGemv(m, k, a, a_offset, b, b_offset, bias, c);
    return;
  }
  if (nonzero) {
    GemmWithOptionalBias<gemmlowp::L8R8WithLhsNonzeroBitDepthParams>(
        m, n, k, a, a_offset, b, b_offset, bias, context, c);
  } else {
    GemmWithOptionalBias<gemmlowp::DefaultL8R8BitDepthParams>(
        m, n, k, a, a_offset, b, b_offset, bias, context, c);
  }
}

void Softmax(const FloatMatrix& logits, FloatMatrix* probs) {
  CHECK(probs != nullptr) << "probs";
  probs->resize(logits.rows(), logits.cols());
  for (int64_t r = 0; r < logits.rows(); ++r) {
    const auto row = logits.row(r).array();
    // std::exp, not Eigen's vectorised one: that one clamps its input near
    // -88, so a masked logit would keep a weight of about 1e-39.
    probs->row(r) =
        (row - row.maxCoeff()).unaryExpr([](float x) { return std::exp(x); });
    probs->row(r) *= 1.0f / probs->row(r).sum();
  }
}

bool Gather(const Int32Matrix& table, const std::vector<int32_t>& ids,
            Int32Matrix* dest) {
  CHECK(dest != nullptr) << "dest";
  dest->resize(static_cast<int64_t>(ids.size()), table.cols());
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] < 0 || ids[i] >= table.rows()) return false;
    dest->row(i) = table.row(ids[i]);
  }
  return true;
}

QuantLSTM::QuantLSTM(const uint8_t* w_trans, int w_rows, int w_cols,
                     uint8_t zero_point, float scale, bool nonzero)
    : quant_w_trans_(w_trans, w_cols, w_rows),
      zero_point_(zero_point),
      scale_(scale),
      nonzero_(nonzero),
      state_dim_(w_cols / 4) {
  CHECK(w_cols % 4 == 0);
}

void QuantLSTM::Run(const FloatMatrix* input_1, const FloatMatrix* input_2,
                    const FloatMatrix& prev_m_state,
                    const FloatMatrix& prev_c_state,
                    const Int32Matrix* additive_input,
                    const FloatVector* paddings, float clamp_min,
                    float clamp_max, FloatMatrix* m_output,
                    FloatMatrix* c_output, uint8_t* byte_scratch,
                    int32_t* int_scratch, float* float_scratch,
                    gemmlowp::GemmContext* context) const {
  const int64_t batch_size = prev_m_state.rows();
  const int64_t input_dim = CheckStateAndInputs(state_dim_, input_1, input_2,
                                                prev_m_state, prev_c_state);
  if (additive_input != nullptr) {
    CHECK_EQ(batch_size, additive_input->rows());
    CHECK_EQ(quant_w_trans_.rows(), additive_input->cols());
  }
  if (paddings != nullptr) CHECK_EQ(batch_size, paddings->rows());
  CHECK_EQ(quant_w_trans_.cols(), input_dim + state_dim_);

  const int k = Concatenate(input_1, input_2, prev_m_state, float_scratch);
  uint8_t act_zero_point;
  float act_scale;
  GetEightBitQuantParams(clamp_min, clamp_max, false, &act_zero_point,
                         &act_scale);
  QuantizeFloatsToUint8(float_scratch, batch_size * k, act_zero_point,
                        act_scale, false, byte_scratch);
  const int gate_count = 4 * state_dim_;
  EightBitIntGemmInt32(gate_count, static_cast<int>(batch_size), k,
                       quant_w_trans_.data(), -zero_point_, byte_scratch,
                       -act_zero_point, nullptr, nonzero_, context,
                       int_scratch);
  const int64_t total = batch_size * gate_count;
  Eigen::Map<Eigen::ArrayXi> accumulators(int_scratch, total);
  if (additive_input != nullptr) {
    accumulators += Eigen::Map<const Eigen::ArrayXi>(additive_input->data(),
                                                     total);
  }
  FloatArrayMap(float_scratch, total) =
      (act_scale * scale_) * accumulators.cast<float>();
  FinishCell(float_scratch, prev_m_state, prev_c_state, paddings, clamp_min,
             clamp_max, m_output, c_output);
}

LSTM::LSTM(const FloatMatrix& w) : w_(w), state_dim_(w.cols() / 4) {
  const int64_t cols = w.cols();
  CHECK(cols % 4 == 0);
}

void LSTM::Run(const FloatMatrix* input_1, const FloatMatrix* input_2,
               const FloatMatrix& prev_m_state,
               const FloatMatrix& prev_c_state,
               const FloatMatrix* additive_input, const FloatVector* paddings,
               float clamp_min, float clamp_max, FloatMatrix* m_output,
               FloatMatrix* c_output, float* float_scratch) const {
  const int64_t batch_size = prev_m_state.rows();
  const int64_t input_dim = CheckStateAndInputs(state_dim_, input_1, input_2,
                                                prev_m_state, prev_c_state);
  if (additive_input != nullptr) {
    CHECK_EQ(batch_size, additive_input->rows());
    CHECK_EQ(w_.cols(), additive_input->cols());
  }
  if (paddings != nullptr) CHECK_EQ(batch_size, paddings->rows());
  CHECK_EQ(w_.rows(), input_dim + state_dim_);

  const int k = Concatenate(input_1, input_2, prev_m_state, float_scratch);
  FloatMatrix gates =
      Eigen::Map<const FloatMatrix>(float_scratch, batch_size, k) * w_;
  if (additive_input != nullptr) gates += *additive_input;
  FinishCell(gates.data(), prev_m_state, prev_c_state, paddings, clamp_min,
             clamp_max, m_output, c_output);
}

AdditiveAtten::AdditiveAtten(const FloatMatrix& u, const FloatMatrix& w,
                             const FloatVector& v)
    : u_(u), w_(w), v_(v) {}

void AdditiveAtten::TransformKeys(const FloatMatrix& keys,
                                  FloatMatrix* output) const {
  CHECK(output != nullptr) << "output";
  *output = keys * u_;
}

void AdditiveAtten::Attend(const FloatMatrix& keys, const FloatMatrix& values,
                           const FloatMatrix& queries,
                           const FloatMatrix& paddings, FloatMatrix* context,
                           FloatMatrix* probs, float* scratch) const {
  const int64_t batch_size = paddings.cols();
  const int64_t src_len = paddings.rows();
  const int64_t num_queries = queries.rows();
  const int64_t dim = values.cols();
  CHECK(queries.rows() % batch_size == 0);
  CHECK_EQ(src_len * batch_size, keys.rows());
  CHECK_EQ(batch_size * src_len, values.rows());
  CHECK_EQ(dim, queries.cols());
  CHECK_EQ(queries.cols(), w_.rows());

  const int64_t n = w_.cols();
  Eigen::Map<FloatMatrix> transformed(scratch, num_queries, n);
  transformed.noalias() = queries * w_;
  const int64_t hidden_dim = keys.cols();
  CHECK_EQ(hidden_dim, v_.rows());
  Eigen::Map<FloatMatrix> scores(scratch + num_queries * n, num_queries,
                                 src_len);
  Eigen::Map<Eigen::RowVectorXf> hidden(
      scratch + num_queries * n + num_queries * src_len, hidden_dim);
  for (int64_t q = 0; q < num_queries; ++q) {
    const int64_t b = q % batch_size;
    for (int64_t t = 0; t < src_len; ++t) {
      hidden = (keys.row(t * batch_size + b) + transformed.row(q))
                   .array()
                   .tanh()
                   .matrix();
      scores(q, t) = hidden.dot(v_.transpose()) + paddings(t, b) * -1e30f;
    }
  }
  Softmax(scores, probs);

  CHECK(context != nullptr) << "context";
  context->setZero(num_queries, dim);
  for (int64_t q = 0; q < num_queries; ++q) {
    const int64_t b = q % batch_size;
    context->row(q).noalias() =
        probs->row(q) * values.middleRows(b * src_len, src_len);
  }
}

}  // namespace nmt
}  // namespace nlp
