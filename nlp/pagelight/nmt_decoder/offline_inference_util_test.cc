#include "nlp/pagelight/nmt_decoder/offline_inference_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gemmlowp/public/gemmlowp.h"
#include "gtest/gtest.h"

namespace nlp {
namespace nmt {
namespace {

TEST(QuantizationTest, ParamsOfRanges) {
  const struct {
    float min, max;
    bool nonzero;
    uint8_t zero_point;
    float scale;
  } cases[] = {
      {-1, 1, false, 127, 2.0f / 255.0f},
      {-1, 1, true, 128, 2.0f / 254.0f},
      {0.5f, 2, false, 0, 2.0f / 255.0f},
      {-2, -0.5f, false, 255, 2.0f / 255.0f},
      {0.5f, 2, true, 1, 2.0f / 254.0f},
  };
  for (const auto& c : cases) {
    uint8_t zero_point = 0;
    float scale = 0;
    GetEightBitQuantParams(c.min, c.max, c.nonzero, &zero_point, &scale);
    EXPECT_EQ(zero_point, c.zero_point) << c.min << " " << c.max;
    EXPECT_FLOAT_EQ(scale, c.scale) << c.min << " " << c.max;
    EXPECT_TRUE(CheckEightBitQuantRange(c.min, c.max, c.nonzero).ok());
  }
  uint8_t zero_point;
  float scale;
  GetEightBitQuantParams(-1, 1, false, &zero_point, &scale);
  EXPECT_EQ(scale, 0.0078431377f);
}

TEST(QuantizationTest, UnusableRangesAreRefusedOrStop) {
  EXPECT_EQ(CheckEightBitQuantRange(0, 0, false).message(),
            "real_min != real_max");
  EXPECT_FALSE(CheckEightBitQuantRange(0, INFINITY, true).ok());
  EXPECT_FALSE(CheckEightBitQuantRange(NAN, 1, true).ok());
  EXPECT_EQ(CheckEightBitQuantRange(0, 1e-44f, false).message(),
            "dequant_factor > 0.0");
  uint8_t zero_point;
  float scale;
  EXPECT_DEATH(GetEightBitQuantParams(0, 0, true, &zero_point, &scale),
               "real_min != real_max");
}

TEST(QuantizationTest, CodesStayInTheirRange) {
  const std::vector<float> values = {-100, -1, -0.004f, 0, 0.5f, 1, 100, NAN};
  std::vector<uint8_t> codes(values.size());
  uint8_t zero_point;
  float scale;
  GetEightBitQuantParams(-1, 1, true, &zero_point, &scale);
  QuantizeFloatsToUint8(values.data(), values.size(), zero_point, scale, true,
                        codes.data());
  for (uint8_t code : codes) EXPECT_NE(code, 0);
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(codes[3], 128);
  EXPECT_EQ(codes[6], 255);
  GetEightBitQuantParams(-1, 1, false, &zero_point, &scale);
  QuantizeFloatsToUint8(values.data(), values.size(), zero_point, scale, false,
                        codes.data());
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[3], 127);

  std::vector<float> floats(2);
  const int32_t ints[] = {3, -4};
  DequantizeIntsToFloat(ints, 2, 0.5f, floats.data());
  EXPECT_EQ(floats, (std::vector<float>{1.5f, -2.0f}));
}

// Several columns go through gemmlowp, one column through the decoder's own
// product; both must give the plain loop's exact sums. Shapes with rows
// beyond a multiple of four and depths beyond a multiple of sixteen, and
// the extreme codes and offsets.
TEST(GemmTest, MatchesAPlainLoop) {
  struct Case {
    int m, n, k;
    int32_t a_offset, b_offset;
    bool extreme_codes;
  };
  const Case cases[] = {
      {5, 3, 7, -120, -127, false},  {5, 1, 7, -120, -127, false},
      {9, 1, 37, -120, -127, false}, {8, 1, 48, -1, 0, false},
      {7, 1, 300, -255, -255, true}, {6, 1, 35, 255, 255, true},
      {3, 1, 5, -256, 0, false},     {2, 2, 40, 0, -255, true},
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> code(0, 255);
  gemmlowp::GemmContext context;
  for (const Case& test : cases) {
    const int m = test.m, n = test.n, k = test.k;
    std::vector<uint8_t> a(m * k), b(k * n);
    for (auto& v : a) v = static_cast<uint8_t>(code(random));
    for (auto& v : b) v = static_cast<uint8_t>(code(random));
    if (test.extreme_codes) {
      for (size_t i = 0; i < a.size(); i += 2) a[i] = 255;
      for (size_t i = 0; i < b.size(); i += 3) b[i] = 0;
      for (size_t i = 1; i < b.size(); i += 3) b[i] = 255;
    }
    std::vector<int32_t> bias(m);
    for (int i = 0; i < m; ++i) bias[i] = (i % 2 ? -1 : 1) * (1000 * i + 1);
    for (const int32_t* with_bias : {static_cast<const int32_t*>(nullptr),
                                     static_cast<const int32_t*>(bias.data())}) {
      for (bool nonzero : {false, true}) {
        if (nonzero) {
          for (auto& v : a) v = std::max<uint8_t>(v, 1);
        }
        std::vector<int32_t> c(m * n);
        EightBitIntGemmInt32(m, n, k, a.data(), test.a_offset, b.data(),
                             test.b_offset, with_bias, nonzero, &context,
                             c.data());
        for (int i = 0; i < m; ++i) {
          for (int j = 0; j < n; ++j) {
            int32_t expected = with_bias == nullptr ? 0 : bias[i];
            for (int l = 0; l < k; ++l) {
              expected += (a[i * k + l] + test.a_offset) *
                          (b[j * k + l] + test.b_offset);
            }
            EXPECT_EQ(c[j * m + i], expected)
                << "m=" << m << " n=" << n << " k=" << k << " at " << i << ","
                << j;
          }
        }
      }
    }
  }
}

TEST(GatherTest, CopiesRowsAndStopsAtAnIdOutsideTheTable) {
  Int32Matrix table(3, 2);
  table << 1, 2, 3, 4, 5, 6;
  Int32Matrix dest;
  ASSERT_TRUE(Gather(table, {2, 0}, &dest));
  EXPECT_EQ(dest(0, 0), 5);
  EXPECT_EQ(dest(1, 1), 2);
  EXPECT_FALSE(Gather(table, {1, 3}, &dest));
  EXPECT_EQ(dest(0, 1), 4);
  EXPECT_FALSE(Gather(table, {-1}, &dest));
}

TEST(SoftmaxTest, RowsSumToOne) {
  FloatMatrix logits(2, 3);
  logits << 1, 2, 3, 1000, 1000, 1000;
  FloatMatrix probs;
  Softmax(logits, &probs);
  EXPECT_NEAR(probs.row(0).sum(), 1.0f, 1e-6);
  EXPECT_GT(probs(0, 2), probs(0, 1));
  EXPECT_FLOAT_EQ(probs(1, 0), 1.0f / 3);
}

// A random cell of state size n over inputs of size n (K = 2n), with its
// weights quantised for QuantLSTM and dequantised for LSTM, so that only the
// activations' quantisation tells the two apart.
class CellTest : public ::testing::Test {
 protected:
  static constexpr int kN = 4;
  static constexpr int kK = 2 * kN;
  static constexpr int kBatch = 3;

  void SetUp() override {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> w_trans(4 * kN * kK);
    for (float& w : w_trans) w = value(random);
    GetEightBitQuantParams(-1, 1, true, &w_zero_point_, &w_scale_);
    codes_.resize(w_trans.size());
    QuantizeFloatsToUint8(w_trans.data(), w_trans.size(), w_zero_point_,
                          w_scale_, true, codes_.data());
    FloatMatrix w(kK, 4 * kN);
    for (int g = 0; g < 4 * kN; ++g) {
      for (int k = 0; k < kK; ++k) {
        w(k, g) = w_scale_ * (codes_[g * kK + k] - w_zero_point_);
      }
    }
    float_cell_ = std::make_unique<LSTM>(w);
    quant_cell_ = std::make_unique<QuantLSTM>(codes_.data(), kK, 4 * kN,
                                              w_zero_point_, w_scale_, true);
    input_ = FloatMatrix(kBatch, kN);
    prev_m_ = FloatMatrix(kBatch, kN);
    prev_c_ = FloatMatrix(kBatch, kN);
    for (FloatMatrix* m : {&input_, &prev_m_, &prev_c_}) {
      for (int i = 0; i < m->size(); ++i) m->data()[i] = value(random);
    }
  }

  void RunQuant(const FloatVector* paddings, FloatMatrix* m, FloatMatrix* c) {
    quant_cell_->Run(&input_, nullptr, prev_m_, prev_c_, nullptr, paddings, -1,
                     1, m, c, bytes_.data(), ints_.data(), floats_.data(),
                     &context_);
  }

  std::vector<uint8_t> codes_;
  uint8_t w_zero_point_;
  float w_scale_;
  std::unique_ptr<LSTM> float_cell_;
  std::unique_ptr<QuantLSTM> quant_cell_;
  FloatMatrix input_, prev_m_, prev_c_;
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kBatch * kK);
  std::vector<int32_t> ints_ = std::vector<int32_t>(kBatch * 4 * kN);
  std::vector<float> floats_ = std::vector<float>(kBatch * 4 * kN);
  gemmlowp::GemmContext context_;
};

TEST_F(CellTest, QuantAndFloatCellsAgreeWithinTheQuantisationStep) {
  FloatMatrix quant_m, quant_c, float_m, float_c;
  RunQuant(nullptr, &quant_m, &quant_c);
  float_cell_->Run(&input_, nullptr, prev_m_, prev_c_, nullptr, nullptr, -1, 1,
                   &float_m, &float_c, floats_.data());
  // Each input moves by at most half an activation step; a gate by at most
  // K of those times the largest weight.
  const float tolerance = kK * (2.0f / 255.0f) / 2;
  EXPECT_LT((quant_m - float_m).cwiseAbs().maxCoeff(), tolerance);
  EXPECT_LT((quant_c - float_c).cwiseAbs().maxCoeff(), tolerance);
  EXPECT_GT(quant_c.cwiseAbs().maxCoeff(), 0.01f);
  EXPECT_LE(quant_c.maxCoeff(), 1.0f);
  EXPECT_GE(quant_m.minCoeff(), -1.0f);
}

TEST_F(CellTest, OnlyAPaddingOfExactlyOneHoldsTheState) {
  FloatVector paddings(kBatch);
  paddings << 1.0f, 0.5f, 0.0f;
  FloatMatrix m, c;
  RunQuant(&paddings, &m, &c);
  EXPECT_EQ(m.row(0), prev_m_.row(0));
  EXPECT_EQ(c.row(0), prev_c_.row(0));
  EXPECT_NE(m.row(1), prev_m_.row(1));
  EXPECT_NE(c.row(1), prev_c_.row(1));

  paddings.setOnes();
  RunQuant(&paddings, &m, &c);
  EXPECT_EQ(m, prev_m_);
  EXPECT_EQ(c, prev_c_);
  FloatMatrix float_m, float_c;
  float_cell_->Run(&input_, nullptr, prev_m_, prev_c_, nullptr, &paddings, -1,
                   1, &float_m, &float_c, floats_.data());
  EXPECT_EQ(float_m, prev_m_);
}

TEST_F(CellTest, ShapeMismatchesStop) {
  FloatMatrix m, c;
  FloatMatrix wide(kBatch, kN + 1);
  EXPECT_DEATH(quant_cell_->Run(&wide, nullptr, prev_m_, prev_c_, nullptr,
                                nullptr, -1, 1, &m, &c, bytes_.data(),
                                ints_.data(), floats_.data(), &context_),
               "state_dim_ == input_1->cols()");
  EXPECT_DEATH(quant_cell_->Run(nullptr, nullptr, prev_m_, prev_c_, nullptr,
                                nullptr, -1, 1, &m, &c, bytes_.data(),
                                ints_.data(), floats_.data(), &context_),
               "quant_w_trans_.cols\\(\\) == input_dim \\+ state_dim_");
}

TEST(AttentionTest, PaddedPositionsGetNoWeight) {
  const int n = 2, batch = 2, src_len = 3;
  FloatMatrix u(n, n), w(n, n);
  u << 1, 0.5f, -0.5f, 1;
  w << 0.3f, 0, 0, 0.3f;
  FloatVector v(n);
  v << 1, -1;
  const AdditiveAtten atten(u, w, v);
  FloatMatrix encoder(src_len * batch, n);
  for (int i = 0; i < encoder.size(); ++i) encoder.data()[i] = 0.1f * i - 0.4f;
  FloatMatrix keys;
  atten.TransformKeys(encoder, &keys);
  FloatMatrix values(batch * src_len, n);
  for (int t = 0; t < src_len; ++t) {
    for (int b = 0; b < batch; ++b) {
      values.row(b * src_len + t) = encoder.row(t * batch + b);
    }
  }
  FloatMatrix paddings = FloatMatrix::Zero(src_len, batch);
  paddings(2, 0) = 1.0f;  // sentence 0 has two positions
  FloatMatrix queries(batch, n);
  queries << 0.2f, -0.1f, 0.4f, 0.3f;
  FloatMatrix context, probs;
  std::vector<float> scratch(batch * n + src_len * batch * n + src_len * batch);
  atten.Attend(keys, values, queries, paddings, &context, &probs,
               scratch.data());
  EXPECT_EQ(probs(0, 2), 0.0f);
  EXPECT_GT(probs(1, 2), 0.0f);
  EXPECT_NEAR(probs.row(0).sum(), 1.0f, 1e-6);
  const FloatMatrix expected =
      probs(0, 0) * values.row(0) + probs(0, 1) * values.row(1);
  EXPECT_NEAR((context.row(0) - expected).norm(), 0, 1e-6);
}

}  // namespace
}  // namespace nmt
}  // namespace nlp
