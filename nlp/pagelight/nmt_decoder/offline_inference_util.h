// Numeric building blocks of the recurrent decoder: 8-bit quantisation and
// integer products, an 8-bit LSTM cell with its float twin, additive
// attention, a row softmax and a row gather. Matrices are row-major.
//
// Gate layout of both cells: the 4n pre-activations of a row are the
// candidate, input, forget and output gates, n values each. The cells have
// no bias, and their output is not passed through tanh.
//
// The objects are immutable; concurrent calls with distinct outputs,
// scratch and contexts are safe.
#ifndef NLP_PAGELIGHT_NMT_DECODER_OFFLINE_INFERENCE_UTIL_H_
#define NLP_PAGELIGHT_NMT_DECODER_OFFLINE_INFERENCE_UTIL_H_

#include <cstdint>
#include <vector>

#include "Eigen/Core"
#include "absl/status/status.h"

namespace gemmlowp {
class GemmContext;
}  // namespace gemmlowp

namespace nlp {
namespace nmt {

using FloatMatrix =
    Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Int32Matrix =
    Eigen::Matrix<int32_t, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using ConstUint8MatrixMap = Eigen::Map<const Eigen::Matrix<
    uint8_t, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;
using FloatVector = Eigen::VectorXf;

// Quantisation of [real_min, real_max] (widened to hold 0) to the codes
// 0-255, or 1-255 when `nonzero` is set. Equal ends stop the process.
void GetEightBitQuantParams(float real_min, float real_max, bool nonzero,
                            uint8_t* zero_point, float* scale);
// The same conditions as an INVALID_ARGUMENT status, for ranges read from
// outside data: also refuses ends that are not finite and ranges too narrow
// to give a positive scale.
absl::Status CheckEightBitQuantRange(float real_min, float real_max,
                                     bool nonzero);

// out[i] = round(values[i] / dequant_factor) + zero_point, clamped to the
// code range.
void QuantizeFloatsToUint8(const float* values, int64_t count,
                           uint8_t zero_point, float dequant_factor,
                           bool nonzero, uint8_t* out);
// out[i] = values[i] * factor.
void DequantizeIntsToFloat(const int32_t* values, int64_t count, float factor,
                           float* out);

// c(i, j) = sum over l of (a(i, l) + a_offset) * (b(l, j) + b_offset)
// [+ bias(i)], in int32. `a` is m x k row-major; `b` holds each of its n
// columns' k values consecutively, and so does `c` with its m values.
// `nonzero` promises that `a` has no code 0.
void EightBitIntGemmInt32(int m, int n, int k, const uint8_t* a,
                          int32_t a_offset, const uint8_t* b, int32_t b_offset,
                          const int32_t* bias, bool nonzero,
                          gemmlowp::GemmContext* context, int32_t* c);

// Row-wise softmax of `logits` into `probs` (resized).
void Softmax(const FloatMatrix& logits, FloatMatrix* probs);

// Copies table row ids[i] to dest row i; false at the first id outside the
// table (earlier rows stay copied).
bool Gather(const Int32Matrix& table, const std::vector<int32_t>& ids,
            Int32Matrix* dest);

// An LSTM cell over 8-bit transposed weights (4n rows, K columns) that stay
// in the caller's memory. Inputs are quantised with the clamp range.
class QuantLSTM {
 public:
  QuantLSTM(const uint8_t* w_trans, int w_rows, int w_cols, uint8_t zero_point,
            float scale, bool nonzero);

  // Inputs 1 and 2, the additive input and the paddings may be null. Rows
  // whose padding is exactly 1.0 keep their previous output and cell.
  // Scratch: bytes >= B*K, int32 >= B*4n, floats >= B*max(K, 4n).
  void Run(const FloatMatrix* input_1, const FloatMatrix* input_2,
           const FloatMatrix& prev_m_state, const FloatMatrix& prev_c_state,
           const Int32Matrix* additive_input, const FloatVector* paddings,
           float clamp_min, float clamp_max, FloatMatrix* m_output,
           FloatMatrix* c_output, uint8_t* byte_scratch, int32_t* int_scratch,
           float* float_scratch, gemmlowp::GemmContext* context) const;

  int state_dim() const { return state_dim_; }

 private:
  ConstUint8MatrixMap quant_w_trans_;
  uint8_t zero_point_;
  float scale_;
  bool nonzero_;
  int state_dim_;
};

// The float twin of QuantLSTM, over K x 4n weights it copies.
class LSTM {
 public:
  explicit LSTM(const FloatMatrix& w);

  void Run(const FloatMatrix* input_1, const FloatMatrix* input_2,
           const FloatMatrix& prev_m_state, const FloatMatrix& prev_c_state,
           const FloatMatrix* additive_input, const FloatVector* paddings,
           float clamp_min, float clamp_max, FloatMatrix* m_output,
           FloatMatrix* c_output, float* float_scratch) const;

 private:
  FloatMatrix w_;
  int state_dim_;
};

// Additive attention: score(t, q) = v . tanh(keys_t + query_q * w), where
// the keys were transformed by u once per source.
class AdditiveAtten {
 public:
  AdditiveAtten(const FloatMatrix& u, const FloatMatrix& w,
                const FloatVector& v);

  void TransformKeys(const FloatMatrix& keys, FloatMatrix* output) const;
  // `keys` are time-major (row t*B + b), `values` batch-major (row b*T + t),
  // `paddings` T x B; query row q belongs to batch entry q % B. Positions
  // with padding 1.0 get weight 0. Scratch: at least Q*n + T*Q*n + T*Q.
  void Attend(const FloatMatrix& keys, const FloatMatrix& values,
              const FloatMatrix& queries, const FloatMatrix& paddings,
              FloatMatrix* context, FloatMatrix* probs, float* scratch) const;

 private:
  FloatMatrix u_;
  FloatMatrix w_;
  FloatVector v_;
};

}  // namespace nmt
}  // namespace nlp

#endif  // NLP_PAGELIGHT_NMT_DECODER_OFFLINE_INFERENCE_UTIL_H_
