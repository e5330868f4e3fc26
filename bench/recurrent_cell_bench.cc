// The recurrent decoder's 8-bit LSTM cell (gemmlowp) beside its float twin
// (Eigen) on the same weights, for a state of 256 and batches of 1 and 8:
// one step each, as the decoder runs them.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "gemmlowp/public/gemmlowp.h"
#include "nlp/pagelight/nmt_decoder/offline_inference_util.h"

namespace {

using nlp::nmt::FloatMatrix;

constexpr int kN = 256;
// A second-layer cell: two inputs and the previous output.
constexpr int kK = 3 * kN;

struct Cells {
  Cells() {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> w_trans(4 * kN * kK);
    for (float& w : w_trans) w = value(random);
    nlp::nmt::GetEightBitQuantParams(-1, 1, true, &zero_point, &scale);
    codes.resize(w_trans.size());
    nlp::nmt::QuantizeFloatsToUint8(w_trans.data(), w_trans.size(), zero_point,
                                    scale, true, codes.data());
    FloatMatrix w(kK, 4 * kN);
    for (int g = 0; g < 4 * kN; ++g) {
      for (int k = 0; k < kK; ++k) w(k, g) = w_trans[g * kK + k];
    }
    float_cell = std::make_unique<nlp::nmt::LSTM>(w);
    quant_cell = std::make_unique<nlp::nmt::QuantLSTM>(
        codes.data(), kK, 4 * kN, zero_point, scale, true);
  }

  std::vector<uint8_t> codes;
  uint8_t zero_point;
  float scale;
  std::unique_ptr<nlp::nmt::LSTM> float_cell;
  std::unique_ptr<nlp::nmt::QuantLSTM> quant_cell;
};

const Cells& SharedCells() {
  static const Cells* cells = new Cells();
  return *cells;
}

// A step's inputs: two inputs, the previous output and cell.
struct StepInputs {
  explicit StepInputs(int batch)
      : in_1(Random(batch)), in_2(Random(batch)), m(Random(batch)),
        c(Random(batch)) {}
  static FloatMatrix Random(int batch) {
    return FloatMatrix::Random(batch, kN) * 0.9f;
  }
  FloatMatrix in_1, in_2, m, c;
};

void BM_QuantLSTM(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  const Cells& cells = SharedCells();
  const StepInputs in(batch);
  FloatMatrix m_out, c_out;
  std::vector<uint8_t> bytes(batch * kK);
  std::vector<int32_t> ints(batch * 4 * kN);
  std::vector<float> floats(batch * 4 * kN);
  gemmlowp::GemmContext context;
  for (auto _ : state) {
    cells.quant_cell->Run(&in.in_1, &in.in_2, in.m, in.c, nullptr, nullptr,
                          -1, 1, &m_out, &c_out, bytes.data(), ints.data(),
                          floats.data(), &context);
    benchmark::DoNotOptimize(m_out.data());
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_QuantLSTM)->Arg(1)->Arg(8);

void BM_FloatLSTM(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  const Cells& cells = SharedCells();
  const StepInputs in(batch);
  FloatMatrix m_out, c_out;
  std::vector<float> floats(batch * 4 * kN);
  for (auto _ : state) {
    cells.float_cell->Run(&in.in_1, &in.in_2, in.m, in.c, nullptr, nullptr,
                          -1, 1, &m_out, &c_out, floats.data());
    benchmark::DoNotOptimize(m_out.data());
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_FloatLSTM)->Arg(1)->Arg(8);

}  // namespace
