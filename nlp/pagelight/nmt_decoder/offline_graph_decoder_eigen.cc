#include "nlp/pagelight/nmt_decoder/offline_graph_decoder_eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "gemmlowp/public/gemmlowp.h"

namespace corvin_nmt {
namespace {

using nlp::nmt::FloatMatrix;
using nlp::nmt::FloatVector;
using nlp::nmt::Int32Matrix;

constexpr int kNumBlocks = 15;

// Which quantisation range a block must share.
enum class RangeRule {
  kDefinesActivation,  // block 1: the activation (clamp) range
  kDefinesLstm,        // block 2: the range of every LSTM weight block
  kLstm,
  kDefinesAtten,  // block 7: the range of the attention blocks
  kAtten,
  kActivation,  // the target embedding shares the source embedding's range
  kOwn,
};

struct BlockLayout {
  const char* name;
  RangeRule rule;
  int64_t expected_size;
  std::string size_expression;
};

struct Block {
  float min = 0;
  float max = 0;
  int32_t size = 0;
  const uint8_t* data = nullptr;
};

// A cell's int32 accumulator sums at most 3n products (inputs, state and
// embedding features), each of two 8-bit code differences, so at most 255²
// in size: larger cells could overflow it.
constexpr int32_t kMaxNumNodes =
    std::numeric_limits<int32_t>::max() / (3 * 255 * 255);

absl::Status Invalid(absl::string_view condition) {
  return absl::InvalidArgumentError(condition);
}

// The fifteen blocks in model order, with their sizes in 64 bits.
std::vector<BlockLayout> Layout(int64_t n, int64_t vs, int64_t vt) {
  const std::string lstm = "spec_.num_nodes * 4 * spec_.num_nodes";
  return {
      {"enc_emb", RangeRule::kDefinesActivation, vs * n,
       "spec_.src_vocab_size * spec_.num_nodes"},
      {"enc_lstm_0_b_upper_trans", RangeRule::kDefinesLstm, 4 * n * n, lstm},
      {"enc_lstm_0_b_lower_trans", RangeRule::kLstm, 4 * n * n, lstm},
      {"enc_lstm_0_f_upper_trans", RangeRule::kLstm, 4 * n * n, lstm},
      {"enc_lstm_0_f_lower_trans", RangeRule::kLstm, 4 * n * n, lstm},
      {"enc_lstm_1_trans", RangeRule::kLstm, 12 * n * n, "3 * " + lstm},
      {"atten_u", RangeRule::kDefinesAtten, n * n,
       "spec_.num_nodes * spec_.num_nodes"},
      {"atten_w", RangeRule::kAtten, n * n, "spec_.num_nodes * spec_.num_nodes"},
      {"atten_v", RangeRule::kAtten, n, "spec_.num_nodes"},
      {"dec_emb", RangeRule::kActivation, vt * n,
       "spec_.trg_vocab_size * spec_.num_nodes"},
      {"dec_lstm_0_upper_trans", RangeRule::kLstm, 4 * n * n, lstm},
      {"dec_lstm_0_lower_trans", RangeRule::kLstm, 8 * n * n, "2 * " + lstm},
      {"dec_lstm_1_trans", RangeRule::kLstm, 12 * n * n, "3 * " + lstm},
      {"softmax_w_trans", RangeRule::kOwn, vt * n,
       "spec_.trg_vocab_size * spec_.num_nodes"},
      {"softmax_b", RangeRule::kOwn, vt, "spec_.trg_vocab_size"},
  };
}

// The read call as the condition text names it; the split weight blocks
// have a space after the parenthesis.
std::string ReadCondition(absl::string_view name) {
  const bool split = name.find("upper") != absl::string_view::npos ||
                     name.find("lower") != absl::string_view::npos;
  return absl::StrCat("ReadGraphDataBlock(", split ? " " : "",
                      "current_address, remain_size, &", name, "_min, &", name,
                      "_max, &", name, "_size, &", name, "_data, &", name,
                      "_block_size)");
}

// `value` = scale * (code - zero point) for each code.
void Dequantize(const uint8_t* codes, int64_t count, uint8_t zero_point,
                float scale, float* out) {
  for (int64_t i = 0; i < count; ++i) {
    out[i] = scale * (static_cast<int32_t>(codes[i]) - zero_point);
  }
}

// Lowest index of the largest entry among those `eligible` allows.
template <typename Row, typename Eligible>
int32_t ArgMax(const Row& row, int64_t count, Eligible eligible) {
  int64_t best = -1;
  for (int64_t i = 0; i < count; ++i) {
    if (!eligible(i)) continue;
    if (best < 0 || row(i) > row(best)) best = i;
  }
  return static_cast<int32_t>(best < 0 ? 0 : best);
}

// The scratch a step needs: the widest cell input (3n) in bytes, the gate
// accumulators or the logits in int32, the gates or the attention's
// transformed queries, scores and one hidden row in floats.
void CheckScratch(const OfflineGraphDecoderEigen::State& state, int64_t n,
                  int64_t trg_vocab_size) {
  const int64_t batch_size = state.paddings.cols();
  const int64_t src_len = state.paddings.rows();
  CHECK(static_cast<int64_t>(state.byte_scratch.size()) >= batch_size * 3 * n);
  CHECK(static_cast<int64_t>(state.int_scratch.size()) >=
        batch_size * std::max(4 * n, trg_vocab_size));
  CHECK(static_cast<int64_t>(state.float_scratch.size()) >=
        std::max(batch_size * 4 * n, batch_size * (n + src_len) + n));
}

}  // namespace

OfflineGraphDecoderSpec::OfflineGraphDecoderSpec(
    const nlp::NMTDecoderOptions& options)
    : num_lstms(options.num_lstms()),
      num_nodes(options.num_nodes()),
      src_vocab_size(options.src_vocab_size()),
      trg_vocab_size(options.trg_vocab_size()) {}

OfflineGraphDecoderEigen::State::State(int64_t src_len, int64_t batch_size,
                                       int32_t num_nodes, int32_t num_lstms,
                                       int64_t byte_scratch_size,
                                       int64_t int_scratch_size,
                                       int64_t float_scratch_size)
    : paddings(src_len, batch_size),
      keys(src_len * batch_size, num_nodes),
      values(batch_size * src_len, num_nodes),
      m_states(num_lstms, FloatMatrix::Zero(batch_size, num_nodes)),
      c_states(num_lstms, FloatMatrix::Zero(batch_size, num_nodes)),
      m_out(batch_size, num_nodes),
      c_out(batch_size, num_nodes),
      context(batch_size, num_nodes),
      predict_prob_argmax(batch_size),
      atten_probs(batch_size, src_len),
      atten_prob_argmax(batch_size),
      gemm_context(std::make_unique<gemmlowp::GemmContext>()) {
  if (byte_scratch_size > 0) byte_scratch.assign(byte_scratch_size, 0);
  if (int_scratch_size > 0) int_scratch.assign(int_scratch_size, 0);
  if (float_scratch_size > 0) float_scratch.assign(float_scratch_size, 0);
}

OfflineGraphDecoderEigen::State::~State() = default;

OfflineGraphDecoderEigen::OfflineGraphDecoderEigen(
    const OfflineGraphDecoderSpec& spec) {
  CHECK_OK(Load(spec));
}

absl::StatusOr<std::unique_ptr<OfflineGraphDecoderEigen>>
OfflineGraphDecoderEigen::Create(const OfflineGraphDecoderSpec& spec) {
  std::unique_ptr<OfflineGraphDecoderEigen> decoder(
      new OfflineGraphDecoderEigen());
  const absl::Status loaded = decoder->Load(spec);
  if (!loaded.ok()) return loaded;
  return decoder;
}

OfflineGraphDecoderEigen::~OfflineGraphDecoderEigen() = default;

bool OfflineGraphDecoderEigen::ReadGraphDataBlock(
    const uint8_t* address, uint64_t remain_size, float* min, float* max,
    int32_t* size, const uint8_t** data, uint64_t* block_size) {
  if (remain_size < 16) return false;
  std::memcpy(min, address, 4);
  std::memcpy(max, address + 4, 4);
  std::memcpy(size, address + 8, 4);
  // A negative size would move the next block backwards.
  if (*size < 0) return false;
  const uint64_t data_size = static_cast<uint64_t>(*size);
  const uint64_t padding = data_size % 16 == 0 ? 0 : 16 - data_size % 16;
  if (remain_size < 16 + data_size + padding) return false;
  *data = address + 16;
  *block_size = 16 + data_size + padding;
  return true;
}

void OfflineGraphDecoderEigen::InitQuantEmbFeat(
    const uint8_t* emb_data, int emb_rows, int emb_cols,
    uint8_t emb_zero_point, const uint8_t* w_trans_data, int w_trans_rows,
    int w_trans_cols, uint8_t w_trans_zero_point, Int32Matrix* emb_feat) {
  CHECK_EQ(emb_cols, w_trans_cols);
  emb_feat->resize(emb_rows, w_trans_rows);
  gemmlowp::GemmContext context;
  nlp::nmt::EightBitIntGemmInt32(w_trans_rows, emb_rows, emb_cols, w_trans_data,
                                 -w_trans_zero_point, emb_data,
                                 -emb_zero_point, nullptr, true, &context,
                                 emb_feat->data());
}

absl::Status OfflineGraphDecoderEigen::Load(
    const OfflineGraphDecoderSpec& spec) {
  num_lstms_ = spec.num_lstms;
  num_nodes_ = spec.num_nodes;
  src_vocab_size_ = spec.src_vocab_size;
  trg_vocab_size_ = spec.trg_vocab_size;
  if (num_lstms_ != 2) return Invalid("spec_.num_lstms == 2");
  if (num_nodes_ <= 0) return Invalid("spec_.num_nodes > 0");
  if (num_nodes_ > kMaxNumNodes) {
    return Invalid(absl::StrCat("spec_.num_nodes <= ", kMaxNumNodes));
  }
  if (src_vocab_size_ <= 0) return Invalid("spec_.src_vocab_size > 0");
  if (trg_vocab_size_ <= 0) return Invalid("spec_.trg_vocab_size > 0");

  const int64_t n = num_nodes_;
  const std::vector<BlockLayout> layout =
      Layout(n, src_vocab_size_, trg_vocab_size_);
  Block blocks[kNumBlocks];
  const uint8_t* current_address = static_cast<const uint8_t*>(spec.graph_data);
  uint64_t remain_size = current_address == nullptr ? 0 : spec.graph_size;
  uint64_t block_size = 0;
  float lstm_min = 0, lstm_max = 0, atten_min = 0, atten_max = 0;
  for (int i = 0; i < kNumBlocks; ++i) {
    const BlockLayout& info = layout[i];
    Block& block = blocks[i];
    if (i > 0) {
      current_address += block_size;
      remain_size -= block_size;
    }
    if (!ReadGraphDataBlock(current_address, remain_size, &block.min,
                            &block.max, &block.size, &block.data,
                            &block_size)) {
      return Invalid(ReadCondition(info.name));
    }
    const auto same_range = [&](absl::string_view prefix, float min,
                                float max) -> absl::Status {
      if (block.min != min) {
        return Invalid(absl::StrCat(info.name, "_min == ", prefix, "_min"));
      }
      if (block.max != max) {
        return Invalid(absl::StrCat(info.name, "_max == ", prefix, "_max"));
      }
      return absl::OkStatus();
    };
    absl::Status range = absl::OkStatus();
    switch (info.rule) {
      case RangeRule::kDefinesActivation:
        clamp_min_ = block.min;
        clamp_max_ = block.max;
        break;
      case RangeRule::kDefinesLstm:
        lstm_min = block.min;
        lstm_max = block.max;
        break;
      case RangeRule::kLstm:
        range = same_range("lstm", lstm_min, lstm_max);
        break;
      case RangeRule::kDefinesAtten:
        atten_min = block.min;
        atten_max = block.max;
        break;
      case RangeRule::kAtten:
        range = same_range("atten", atten_min, atten_max);
        break;
      case RangeRule::kActivation:
        if (clamp_min_ != block.min) range = Invalid("clamp_min_ == dec_emb_min");
        else if (clamp_max_ != block.max) range = Invalid("clamp_max_ == dec_emb_max");
        break;
      case RangeRule::kOwn:
        break;
    }
    if (!range.ok()) return range;
    if (block.size != info.expected_size) {
      return Invalid(
          absl::StrCat(info.name, "_size == ", info.size_expression));
    }
  }
  if (remain_size != block_size) {
    return Invalid("remain_size == softmax_b_block_size");
  }
  const Block& enc_emb = blocks[0];
  const Block& softmax_w = blocks[13];
  const Block& softmax_b = blocks[14];

  // Every range the network quantises with must give a usable scale.
  const std::pair<const Block*, bool> quantised[] = {
      {&enc_emb, false}, {&blocks[1], true},  {&blocks[6], false},
      {&softmax_w, true}, {&softmax_b, false}};
  for (const auto& [block, nonzero] : quantised) {
    absl::Status usable =
        nlp::nmt::CheckEightBitQuantRange(block->min, block->max, nonzero);
    if (!usable.ok()) return usable;
  }

  nlp::nmt::GetEightBitQuantParams(clamp_min_, clamp_max_, false,
                                   &act_zero_point_, &act_scale_);
  uint8_t lstm_zero_point;
  float lstm_scale;
  nlp::nmt::GetEightBitQuantParams(lstm_min, lstm_max, true, &lstm_zero_point,
                                   &lstm_scale);

  const int n32 = num_nodes_;
  InitQuantEmbFeat(enc_emb.data, src_vocab_size_, n32, act_zero_point_,
                   blocks[1].data, 4 * n32, n32, lstm_zero_point,
                   &enc_lstm_0_b_emb_feat_quant_);
  InitQuantEmbFeat(enc_emb.data, src_vocab_size_, n32, act_zero_point_,
                   blocks[3].data, 4 * n32, n32, lstm_zero_point,
                   &enc_lstm_0_f_emb_feat_quant_);
  InitQuantEmbFeat(blocks[9].data, trg_vocab_size_, n32, act_zero_point_,
                   blocks[10].data, 4 * n32, n32, lstm_zero_point,
                   &dec_lstm_0_emb_feat_quant_);

  const auto lstm = [&](const Block& block, int inputs) {
    return std::make_unique<nlp::nmt::QuantLSTM>(
        block.data, inputs * n32, 4 * n32, lstm_zero_point, lstm_scale, true);
  };
  enc_lstm_0_b_ = lstm(blocks[2], 1);
  enc_lstm_0_f_ = lstm(blocks[4], 1);
  enc_lstm_1_ = lstm(blocks[5], 3);
  dec_lstm_0_ = lstm(blocks[11], 2);
  dec_lstm_1_ = lstm(blocks[12], 3);

  uint8_t atten_zero_point;
  float atten_scale;
  nlp::nmt::GetEightBitQuantParams(atten_min, atten_max, false,
                                   &atten_zero_point, &atten_scale);
  FloatMatrix u(n, n), w(n, n);
  FloatVector v(n);
  Dequantize(blocks[6].data, n * n, atten_zero_point, atten_scale, u.data());
  Dequantize(blocks[7].data, n * n, atten_zero_point, atten_scale, w.data());
  Dequantize(blocks[8].data, n, atten_zero_point, atten_scale, v.data());
  atten_ = std::make_unique<nlp::nmt::AdditiveAtten>(u, w, v);

  softmax_w_trans_ = softmax_w.data;
  nlp::nmt::GetEightBitQuantParams(softmax_w.min, softmax_w.max, true,
                                   &softmax_w_zero_point_, &softmax_w_scale_);
  uint8_t bias_zero_point;
  float bias_scale;
  nlp::nmt::GetEightBitQuantParams(softmax_b.min, softmax_b.max, false,
                                   &bias_zero_point, &bias_scale);
  std::vector<float> bias(trg_vocab_size_);
  Dequantize(softmax_b.data, trg_vocab_size_, bias_zero_point, bias_scale,
             bias.data());
  softmax_b_.resize(trg_vocab_size_);
  const float accumulator_scale = softmax_w_scale_ * act_scale_;
  for (int32_t i = 0; i < trg_vocab_size_; ++i) {
    const float converted = std::round(bias[i] / accumulator_scale);
    // The bias is added to int32 accumulators: it must leave them room.
    if (!(std::fabs(converted) <= float{1 << 30})) {
      return Invalid("softmax_b_ fits the int32 accumulators");
    }
    softmax_b_[i] = static_cast<int32_t>(converted);
  }
  return absl::OkStatus();
}

void OfflineGraphDecoderEigen::Init(
    const std::vector<std::vector<int32_t>>& srcs, State* state) const {
  CHECK(!srcs.empty());
  const int64_t batch_size = static_cast<int64_t>(srcs.size());
  int64_t src_len = 0;
  for (const auto& src : srcs) {
    src_len = std::max<int64_t>(src_len, static_cast<int64_t>(src.size()));
  }
  const int64_t n = num_nodes_;
  CHECK_EQ(state->paddings.rows(), src_len);
  CHECK_EQ(state->paddings.cols(), batch_size);
  CheckScratch(*state, n, trg_vocab_size_);

  std::vector<FloatVector> pads(src_len, FloatVector(batch_size));
  std::vector<Int32Matrix> src_emb_b_feat_quant(src_len);
  std::vector<Int32Matrix> src_emb_f_feat_quant(src_len);
  std::vector<int32_t> id(batch_size);
  for (int64_t i = 0; i < src_len; ++i) {
    for (int64_t b = 0; b < batch_size; ++b) {
      const bool inside = i < static_cast<int64_t>(srcs[b].size());
      id[b] = inside ? srcs[b][i] : 0;
      pads[i](b) = inside ? 0.0f : 1.0f;
      state->paddings(i, b) = pads[i](b);
    }
    CHECK(nlp::nmt::Gather(enc_lstm_0_b_emb_feat_quant_, id,
                           &src_emb_b_feat_quant[i]));
    CHECK(nlp::nmt::Gather(enc_lstm_0_f_emb_feat_quant_, id,
                           &src_emb_f_feat_quant[i]));
  }

  uint8_t* bytes = state->byte_scratch.data();
  int32_t* ints = state->int_scratch.data();
  float* floats = state->float_scratch.data();
  gemmlowp::GemmContext* context = state->gemm_context.get();
  const auto run = [&](const nlp::nmt::QuantLSTM& cell, const FloatMatrix* in_1,
                       const FloatMatrix* in_2, const Int32Matrix* additive,
                       const FloatVector& pad, FloatMatrix* m, FloatMatrix* c) {
    cell.Run(in_1, in_2, *m, *c, additive, &pad, clamp_min_, clamp_max_,
             &state->m_out, &state->c_out, bytes, ints, floats, context);
    std::swap(*m, state->m_out);
    std::swap(*c, state->c_out);
  };

  std::vector<FloatMatrix> backward(src_len);
  FloatMatrix m = FloatMatrix::Zero(batch_size, n);
  FloatMatrix c = FloatMatrix::Zero(batch_size, n);
  for (int64_t t = src_len - 1; t >= 0; --t) {
    run(*enc_lstm_0_b_, nullptr, nullptr, &src_emb_b_feat_quant[t], pads[t], &m,
        &c);
    backward[t] = m;
  }

  FloatMatrix forward_m = FloatMatrix::Zero(batch_size, n);
  FloatMatrix forward_c = FloatMatrix::Zero(batch_size, n);
  m.setZero();
  c.setZero();
  FloatMatrix time_major(src_len * batch_size, n);
  for (int64_t t = 0; t < src_len; ++t) {
    run(*enc_lstm_0_f_, nullptr, nullptr, &src_emb_f_feat_quant[t], pads[t],
        &forward_m, &forward_c);
    run(*enc_lstm_1_, &forward_m, &backward[t], nullptr, pads[t], &m, &c);
    for (int64_t b = 0; b < batch_size; ++b) {
      state->values.row(b * src_len + t) = m.row(b);
      time_major.row(t * batch_size + b) = m.row(b);
    }
  }
  atten_->TransformKeys(time_major, &state->keys);
  atten_->Attend(state->keys, state->values,
                 FloatMatrix::Zero(batch_size, n), state->paddings,
                 &state->context, &state->atten_probs, floats);
}

void OfflineGraphDecoderEigen::Predict(const std::vector<int32_t>& last,
                                       State* state) const {
  const int64_t batch_size = state->paddings.cols();
  const int64_t src_len = state->paddings.rows();
  CHECK_EQ(static_cast<int64_t>(last.size()), batch_size);
  CheckScratch(*state, num_nodes_, trg_vocab_size_);
  Int32Matrix trg_emb_feat_quant;
  CHECK(nlp::nmt::Gather(dec_lstm_0_emb_feat_quant_, last,
                         &trg_emb_feat_quant));

  uint8_t* bytes = state->byte_scratch.data();
  int32_t* ints = state->int_scratch.data();
  float* floats = state->float_scratch.data();
  gemmlowp::GemmContext* context = state->gemm_context.get();
  dec_lstm_0_->Run(&state->context, nullptr, state->m_states[0],
                   state->c_states[0], &trg_emb_feat_quant, nullptr,
                   clamp_min_, clamp_max_, &state->m_out, &state->c_out, bytes,
                   ints, floats, context);
  std::swap(state->m_states[0], state->m_out);
  std::swap(state->c_states[0], state->c_out);
  dec_lstm_1_->Run(&state->m_states[0], &state->context, state->m_states[1],
                   state->c_states[1], nullptr, nullptr, clamp_min_, clamp_max_,
                   &state->m_out, &state->c_out, bytes, ints, floats, context);
  std::swap(state->m_states[1], state->m_out);
  std::swap(state->c_states[1], state->c_out);
  atten_->Attend(state->keys, state->values, state->m_states[0],
                 state->paddings, &state->context, &state->atten_probs,
                 floats);

  state->atten_prob_argmax.resize(batch_size);
  for (int64_t b = 0; b < batch_size; ++b) {
    // Only the sentence's own positions: their weights are the positive
    // ones, and a copied word must come from inside the sentence.
    state->atten_prob_argmax[b] = ArgMax(
        [&](int64_t t) { return state->atten_probs(b, t); }, src_len,
        [&](int64_t t) { return state->paddings(t, b) != 1.0f; });
  }

  const int64_t n = num_nodes_;
  nlp::nmt::QuantizeFloatsToUint8(state->m_states[1].data(), batch_size * n,
                                  act_zero_point_, act_scale_, false, bytes);
  nlp::nmt::EightBitIntGemmInt32(trg_vocab_size_, static_cast<int>(batch_size),
                                 num_nodes_, softmax_w_trans_,
                                 -softmax_w_zero_point_, bytes,
                                 -act_zero_point_, softmax_b_.data(), true,
                                 context, ints);
  state->predict_prob_argmax.resize(batch_size);
  for (int64_t b = 0; b < batch_size; ++b) {
    const int32_t* logits = ints + b * trg_vocab_size_;
    state->predict_prob_argmax[b] = ArgMax(
        [logits](int64_t i) { return logits[i]; }, trg_vocab_size_,
        [](int64_t) { return true; });
  }
}

}  // namespace corvin_nmt
