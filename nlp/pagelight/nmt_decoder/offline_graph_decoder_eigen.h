// The recurrent translation network over a block of fifteen 8-bit weight
// blocks: a bidirectional LSTM encoder layer and a second encoder layer,
// additive attention, a two-layer LSTM decoder and a linear output layer
// whose integer arg-max gives the next target id.
//
//   OfflineGraphDecoderEigen::State state(src_len, batch, n, 2, bytes, ints,
//                                         floats);
//   network->Init(source_ids, &state);
//   network->Predict(last_ids, &state);   // state.predict_prob_argmax
//
// The network is immutable and keeps pointing into the model block; every
// search owns its State, so searches may run on several threads at once.
#ifndef NLP_PAGELIGHT_NMT_DECODER_OFFLINE_GRAPH_DECODER_EIGEN_H_
#define NLP_PAGELIGHT_NMT_DECODER_OFFLINE_GRAPH_DECODER_EIGEN_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "nlp/pagelight/nmt_decoder/offline_decoder_spec.h"
#include "nlp/pagelight/nmt_decoder/offline_inference_util.h"

namespace corvin_nmt {

class OfflineGraphDecoderEigen {
 public:
  // Everything one search computes, for a batch of B sentences whose
  // longest source has T ids.
  struct State {
    // Scratch sizes count elements; an array exists only when its size is
    // above 0.
    State(int64_t src_len, int64_t batch_size, int32_t num_nodes,
          int32_t num_lstms, int64_t byte_scratch_size,
          int64_t int_scratch_size, int64_t float_scratch_size);
    ~State();

    nlp::nmt::FloatMatrix paddings;  // T x B, 1.0 past a sentence's end
    nlp::nmt::FloatMatrix keys;      // T*B x n, row t*B + b, transformed
    nlp::nmt::FloatMatrix values;    // B*T x n, row b*T + t
    std::vector<nlp::nmt::FloatMatrix> m_states;  // per decoder layer, B x n
    std::vector<nlp::nmt::FloatMatrix> c_states;
    nlp::nmt::FloatMatrix m_out;
    nlp::nmt::FloatMatrix c_out;
    nlp::nmt::FloatMatrix context;  // B x n
    std::vector<int32_t> predict_prob_argmax;
    nlp::nmt::FloatMatrix atten_probs;  // B x T
    std::vector<int32_t> atten_prob_argmax;
    std::unique_ptr<gemmlowp::GemmContext> gemm_context;
    std::vector<uint8_t> byte_scratch;
    std::vector<int32_t> int_scratch;
    std::vector<float> float_scratch;
  };

  // Stops the process on a bad specification or model.
  explicit OfflineGraphDecoderEigen(const OfflineGraphDecoderSpec& spec);
  // The same checks as INVALID_ARGUMENT statuses carrying the condition.
  static absl::StatusOr<std::unique_ptr<OfflineGraphDecoderEigen>> Create(
      const OfflineGraphDecoderSpec& spec);
  ~OfflineGraphDecoderEigen();

  // Reads the block at `address` with `remain_size` bytes left; false when
  // it does not fit (or announces a negative size).
  static bool ReadGraphDataBlock(const uint8_t* address, uint64_t remain_size,
                                 float* min, float* max, int32_t* size,
                                 const uint8_t** data, uint64_t* block_size);
  // One row of 4n accumulators per embedding row: entry (v, g) is
  // sum over k of (w(g, k) - w_zero_point) * (emb(v, k) - emb_zero_point).
  static void InitQuantEmbFeat(const uint8_t* emb_data, int emb_rows,
                               int emb_cols, uint8_t emb_zero_point,
                               const uint8_t* w_trans_data, int w_trans_rows,
                               int w_trans_cols, uint8_t w_trans_zero_point,
                               nlp::nmt::Int32Matrix* emb_feat);

  // Runs the encoder and the first attention over at least one sentence.
  void Init(const std::vector<std::vector<int32_t>>& srcs, State* state) const;
  // One decoder step from the previous target id of every sentence.
  void Predict(const std::vector<int32_t>& last, State* state) const;

  int32_t num_lstms() const { return num_lstms_; }
  int32_t num_nodes() const { return num_nodes_; }
  int32_t src_vocab_size() const { return src_vocab_size_; }
  int32_t trg_vocab_size() const { return trg_vocab_size_; }

 private:
  OfflineGraphDecoderEigen() = default;
  absl::Status Load(const OfflineGraphDecoderSpec& spec);

  int32_t num_lstms_ = 0;
  int32_t num_nodes_ = 0;
  int32_t src_vocab_size_ = 0;
  int32_t trg_vocab_size_ = 0;
  float clamp_min_ = 0;
  float clamp_max_ = 0;
  nlp::nmt::Int32Matrix enc_lstm_0_b_emb_feat_quant_;
  nlp::nmt::Int32Matrix enc_lstm_0_f_emb_feat_quant_;
  nlp::nmt::Int32Matrix dec_lstm_0_emb_feat_quant_;
  std::unique_ptr<nlp::nmt::QuantLSTM> enc_lstm_0_b_;
  std::unique_ptr<nlp::nmt::QuantLSTM> enc_lstm_0_f_;
  std::unique_ptr<nlp::nmt::QuantLSTM> enc_lstm_1_;
  std::unique_ptr<nlp::nmt::QuantLSTM> dec_lstm_0_;
  std::unique_ptr<nlp::nmt::QuantLSTM> dec_lstm_1_;
  std::unique_ptr<nlp::nmt::AdditiveAtten> atten_;
  const uint8_t* softmax_w_trans_ = nullptr;
  uint8_t softmax_w_zero_point_ = 0;
  float softmax_w_scale_ = 0;
  std::vector<int32_t> softmax_b_;
  uint8_t act_zero_point_ = 0;
  float act_scale_ = 0;
};

}  // namespace corvin_nmt

#endif  // NLP_PAGELIGHT_NMT_DECODER_OFFLINE_GRAPH_DECODER_EIGEN_H_
