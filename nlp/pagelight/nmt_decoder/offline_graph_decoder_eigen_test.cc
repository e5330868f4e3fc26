#include "nlp/pagelight/nmt_decoder/offline_graph_decoder_eigen.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"
#include "util/task/status_matchers.h"

namespace corvin_nmt {
namespace {

using ::util::testing::StatusIs;
using Writer = RecurrentModelWriter;

const std::string kVocab =
    Writer::VocabText({"<s>", "</s>", "<unk>", "a", "b", "c"});

// Creates the batch decoder over the given model bytes and options.
absl::Status CreateStatus(const std::string& graph,
                          const nlp::NMTDecoderOptions& options,
                          const std::string& vocab = kVocab) {
  OfflineBatchDecoderSpec spec(options);
  spec.graph_data = graph.data();
  spec.graph_size = graph.size();
  spec.src_vocab_data = vocab.data();
  spec.src_vocab_size = vocab.size();
  return OfflineBatchDecoderEigen::Create(spec).status();
}

TEST(GraphLoadTest, BlocksArePaddedToSixteenBytes) {
  // One node and seventeen target rows: the output bias takes 17 bytes.
  Writer model(1, 6, 17);
  const std::string graph = model.Serialize();
  std::vector<std::string> words = {"<s>", "</s>", "<unk>"};
  const std::string vocab = Writer::VocabText(words);
  EXPECT_TRUE(CreateStatus(graph, model.Options(), vocab).ok());

  const uint8_t* last = reinterpret_cast<const uint8_t*>(graph.data()) +
                        graph.size() - 48;
  float min, max;
  int32_t size;
  const uint8_t* data;
  uint64_t block_size;
  ASSERT_TRUE(OfflineGraphDecoderEigen::ReadGraphDataBlock(
      last, 48, &min, &max, &size, &data, &block_size));
  EXPECT_EQ(size, 17);
  EXPECT_EQ(block_size, 48u);
  EXPECT_FALSE(OfflineGraphDecoderEigen::ReadGraphDataBlock(
      last, 47, &min, &max, &size, &data, &block_size));
  EXPECT_FALSE(OfflineGraphDecoderEigen::ReadGraphDataBlock(
      last, 15, &min, &max, &size, &data, &block_size));
}

TEST(GraphLoadTest, PackageDataErrorsAreStatuses) {
  Writer model(2, 6, 6);
  const nlp::NMTDecoderOptions options = model.Options();
  const std::string graph = model.Serialize();
  ASSERT_TRUE(CreateStatus(graph, options).ok());

  Writer other_range(2, 6, 6);
  other_range.SetRange(Writer::kDecEmb, -2, 1);
  Writer other_max(2, 6, 6);
  other_max.SetRange(Writer::kDecEmb, -1, 2);
  Writer lstm_range(2, 6, 6);
  lstm_range.SetRange(Writer::kDecLstm1, -1, 3);
  Writer atten_range(2, 6, 6);
  atten_range.SetRange(Writer::kAttenV, -3, 1);
  Writer empty_range(2, 6, 6);
  empty_range.SetRange(Writer::kSoftmaxW, 0, 0);
  Writer huge_bias(2, 6, 6);
  huge_bias.SetRange(Writer::kSoftmaxB, -1e30f, 1e30f);
  huge_bias.values(Writer::kSoftmaxB)[0] = 1e30f;

  std::string infinite = graph;
  const float inf = INFINITY;
  std::memcpy(&infinite[infinite.size() - 32 + 4], &inf, 4);
  std::string negative = graph;
  const int32_t minus_one = -1;
  std::memcpy(&negative[8], &minus_one, 4);

  nlp::NMTDecoderOptions three_lstms = options;
  three_lstms.set_num_lstms(3);
  nlp::NMTDecoderOptions no_factor = options;
  no_factor.clear_max_length_factor();
  nlp::NMTDecoderOptions one_bucket_less = options;
  one_bucket_less.set_min_length(1);
  nlp::NMTDecoderOptions no_width = options;
  no_width.set_log_length_factor(0);
  nlp::NMTDecoderOptions wider = options;
  wider.set_num_nodes(3);
  // Cells this wide could overflow their int32 accumulators; one node
  // fewer is refused only for its missing data.
  nlp::NMTDecoderOptions too_wide = options;
  too_wide.set_num_nodes(11009);
  nlp::NMTDecoderOptions widest = options;
  widest.set_num_nodes(11008);
  nlp::NMTDecoderOptions fewer_rows = options;
  fewer_rows.set_src_vocab_size(5);

  const struct {
    std::string graph;
    nlp::NMTDecoderOptions options;
    std::string vocab;
    std::string message;
  } cases[] = {
      {graph + "x", options, kVocab, "remain_size == softmax_b_block_size"},
      {graph.substr(0, graph.size() - 1), options, kVocab,
       "ReadGraphDataBlock(current_address, remain_size, &softmax_b_min, "
       "&softmax_b_max, &softmax_b_size, &softmax_b_data, "
       "&softmax_b_block_size)"},
      {graph.substr(0, 40), options, kVocab,
       "ReadGraphDataBlock( current_address, remain_size, "
       "&enc_lstm_0_b_upper_trans_min, &enc_lstm_0_b_upper_trans_max, "
       "&enc_lstm_0_b_upper_trans_size, &enc_lstm_0_b_upper_trans_data, "
       "&enc_lstm_0_b_upper_trans_block_size)"},
      {"", options, kVocab,
       "ReadGraphDataBlock(current_address, remain_size, &enc_emb_min, "
       "&enc_emb_max, &enc_emb_size, &enc_emb_data, &enc_emb_block_size)"},
      {negative, options, kVocab,
       "ReadGraphDataBlock(current_address, remain_size, &enc_emb_min, "
       "&enc_emb_max, &enc_emb_size, &enc_emb_data, &enc_emb_block_size)"},
      {other_range.Serialize(), options, kVocab, "clamp_min_ == dec_emb_min"},
      {other_max.Serialize(), options, kVocab, "clamp_max_ == dec_emb_max"},
      {lstm_range.Serialize(), options, kVocab,
       "dec_lstm_1_trans_max == lstm_max"},
      {atten_range.Serialize(), options, kVocab, "atten_v_min == atten_min"},
      {empty_range.Serialize(), options, kVocab, "real_min != real_max"},
      {huge_bias.Serialize(), options, kVocab,
       "softmax_b_ fits the int32 accumulators"},
      {infinite, options, kVocab,
       "std::isfinite(real_min) && std::isfinite(real_max)"},
      {"", three_lstms, kVocab, "spec_.num_lstms == 2"},
      {"", nlp::NMTDecoderOptions(), kVocab, "spec_.num_buckets > 0"},
      {graph, one_bucket_less, kVocab, "spec_.min_length > 1"},
      {graph, no_width, kVocab, "spec_.log_length_factor > 0.0"},
      {graph, no_factor, kVocab, "0.0 < max_length_factor_"},
      {graph, wider, kVocab,
       "enc_emb_size == spec_.src_vocab_size * spec_.num_nodes"},
      {graph, too_wide, kVocab, "spec_.num_nodes <= 11008"},
      {graph, widest, kVocab,
       "enc_emb_size == spec_.src_vocab_size * spec_.num_nodes"},
      {graph, options, Writer::VocabText({"<s>", "</s>", "a"}),
       "-1 != unk_id_"},
      {graph, options, "", "decoder_spec.src_vocab_size > 0"},
      {graph, options,
       Writer::VocabText({"<s>", "</s>", "<unk>", "a", "b", "c", "d"}),
       "source vocabulary entries <= spec_.src_vocab_size"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(CreateStatus(c.graph, c.options, c.vocab),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.message;
  }
  // Five rows: the sixth entry of the same vocabulary has no row.
  Writer five_rows(2, 5, 6);
  EXPECT_THAT(CreateStatus(five_rows.Serialize(), fewer_rows),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "source vocabulary entries <= spec_.src_vocab_size"));
}

TEST(GraphLoadTest, TheConstructorStopsNamingTheCondition) {
  OfflineBatchDecoderSpec spec{nlp::NMTDecoderOptions()};
  EXPECT_DEATH(OfflineBatchDecoderEigen decoder(spec), "spec_.num_buckets > 0");
}

// A batch of a two-id and a four-id sentence: the short one's encoder
// outputs hold after its end and it gives its padded positions no weight.
TEST(GraphRunTest, PaddedPositionsHoldAndGetNoAttention) {
  Writer model(2, 6, 6);
  // Non-zero weights so that the encoder's outputs move.
  for (int block : {Writer::kEncEmb, Writer::kEncLstm0BUpper,
                    Writer::kEncLstm0FUpper, Writer::kEncLstm0FLower,
                    Writer::kEncLstm1, Writer::kAttenU, Writer::kAttenW,
                    Writer::kAttenV, Writer::kEncLstm0BLower}) {
    std::vector<float>& values = model.values(block);
    for (size_t i = 0; i < values.size(); ++i) {
      values[i] = std::sin(0.7f * i + block) * 0.9f;
    }
  }
  const std::string graph = model.Serialize();
  OfflineGraphDecoderSpec spec(model.Options());
  spec.graph_data = graph.data();
  spec.graph_size = graph.size();
  auto network = OfflineGraphDecoderEigen::Create(spec);
  ASSERT_TRUE(network.ok()) << network.status();
  const int n = 2, batch = 2, src_len = 4;
  OfflineGraphDecoderEigen::State state(src_len, batch, n, 2, 4 * n * batch,
                                        batch * 6 * 4, batch * 64);
  (*network)->Init({{3, 1}, {4, 5, 3, 1}}, &state);
  for (int t : {2, 3}) {
    EXPECT_EQ(state.values.row(t), state.values.row(1));
    EXPECT_EQ(state.paddings(t, 0), 1.0f);
    EXPECT_EQ(state.atten_probs(0, t), 0.0f);
  }
  EXPECT_NE(state.values.row(4), state.values.row(5));
  EXPECT_GT(state.atten_probs(1, 3), 0.0f);
  (*network)->Predict({0, 0}, &state);
  EXPECT_EQ(state.atten_probs(0, 2), 0.0f);
  EXPECT_LT(state.atten_prob_argmax[0], 2);
  EXPECT_DEATH((*network)->Predict({0, 6}, &state),
               "nlp::nmt::Gather\\(dec_lstm_0_emb_feat_quant_, last, "
               "&trg_emb_feat_quant\\)");
}

}  // namespace
}  // namespace corvin_nmt
