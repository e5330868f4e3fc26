#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"
#include "thread/threadpool.h"

namespace corvin_nmt {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using translating::offline::DecodeOut;
using Writer = RecurrentModelWriter;

// Zero weights with the output bias on "<unk>": every sentence answers with
// copies of its last word, which tells the results apart.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Writer model(2, 8, 8);
    model.values(Writer::kSoftmaxB)[2] = 0.5f;
    graph_ = model.Serialize();
    vocab_ = Writer::VocabText({"<s>", "</s>", "<unk>", "a", "b", "c", "d", "e"});
    OfflineBatchDecoderSpec spec(model.Options());
    spec.graph_data = graph_.data();
    spec.graph_size = graph_.size();
    spec.src_vocab_data = vocab_.data();
    spec.src_vocab_size = vocab_.size();
    spec.trg_vocab_data = vocab_.data();
    spec.trg_vocab_size = vocab_.size();
    auto decoder = OfflineBatchDecoderEigen::Create(spec);
    ASSERT_TRUE(decoder.ok()) << decoder.status();
    decoder_ = *std::move(decoder);
  }

  std::string graph_;
  std::string vocab_;
  std::unique_ptr<OfflineBatchDecoderEigen> decoder_;
};

TEST_F(BatchTest, LengthsDoubleFromBucketToBucket) {
  const std::vector<std::pair<int, int>> cases = {
      {1, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 2}, {1000, 2}};
  for (const auto& [length, bucket] : cases) {
    EXPECT_EQ(decoder_->CalculateBatchIdx(length), bucket) << length;
  }
}

TEST_F(BatchTest, BatchesFillInInputOrderUpToTheirSize) {
  std::vector<std::vector<OfflineBatchDecoderEigen::Batch>> batches = {{}};
  int32_t count = -1;
  decoder_->GenerateBatches({"a b c", "b c d", "a", "c d e"}, &batches,
                            &count);
  EXPECT_EQ(count, 3);
  ASSERT_THAT(batches, SizeIs(3));
  EXPECT_THAT(batches[0], SizeIs(1));
  ASSERT_THAT(batches[1], SizeIs(2));
  EXPECT_THAT(batches[1][0].out_indices, ElementsAre(0, 1));
  EXPECT_THAT(batches[1][1].out_indices, ElementsAre(3));
  EXPECT_THAT(batches[1][1].inputs[0], ElementsAre("e", "d", "c", "</s>"));
  EXPECT_THAT(batches[0][0].out_indices, ElementsAre(2));
  EXPECT_THAT(batches[2], IsEmpty());
}

TEST_F(BatchTest, ResultsLandInInputOrderWithAndWithoutAPool) {
  // Buckets 2, 0, 1.
  const std::vector<std::string> inputs = {"a b c d e a b", "c", "d e a"};
  ThreadPool pool("decode", 3);
  pool.StartWorkers();
  for (ThreadPool* with : {static_cast<ThreadPool*>(nullptr), &pool}) {
    std::vector<std::unique_ptr<DecodeOut>> outs(5);
    decoder_->Decode(inputs, with, &outs);
    ASSERT_THAT(outs, SizeIs(3));
    EXPECT_EQ(outs[0]->tokens[0], "b");
    EXPECT_EQ(outs[1]->tokens[0], "c");
    EXPECT_EQ(outs[2]->tokens[0], "a");
    EXPECT_THAT(outs[0]->align_prob, SizeIs(8));
    // The first bucket's limit comes from its own longest source.
    EXPECT_THAT(outs[0]->tokens, SizeIs(15));
    EXPECT_THAT(outs[1]->tokens, SizeIs(9));

    decoder_->Decode({}, with, &outs);
    EXPECT_THAT(outs, IsEmpty());
  }
}

TEST_F(BatchTest, OneInputRunsOnTheCallingThread) {
  ThreadPool pool("decode", 2);
  pool.StartWorkers();
  absl::CaptureLogSink log;
  absl::SetGlobalVLogLevel(1);
  std::vector<std::unique_ptr<DecodeOut>> outs;
  decoder_->Decode({"a b"}, &pool, &outs);
  absl::SetGlobalVLogLevel(0);
  ASSERT_THAT(outs, SizeIs(1));
  EXPECT_EQ(outs[0]->tokens[0], "b");
  const auto lines = log.Lines();
  EXPECT_THAT(log.Messages(), Contains("Translating single input."));
  EXPECT_THAT(log.Messages(), Contains("Steps = 1"));
  // The search's lines come from this thread's calls, before Decode
  // returned; no batch line was written.
  for (const std::string& message : log.Messages()) {
    EXPECT_EQ(message.find("Batch translating"), std::string::npos);
  }
}

TEST_F(BatchTest, SeveralInputsLogTheirBatches) {
  absl::CaptureLogSink log;
  absl::SetGlobalVLogLevel(1);
  std::vector<std::unique_ptr<DecodeOut>> outs;
  decoder_->Decode({"a b c", "b c d", "a"}, nullptr, &outs);
  absl::SetGlobalVLogLevel(0);
  EXPECT_THAT(log.Messages(),
              Contains("Batch translating 1 sentences in bucket 0"));
  EXPECT_THAT(log.Messages(),
              Contains("Batch translating 2 sentences in bucket 1"));
}

TEST(BatchSeamTest, TheRealDecoderIsRegistered) {
  OfflineBatchDecoderSpec spec{nlp::NMTDecoderOptions()};
  EXPECT_EQ(CreateOfflineBatchDecoder(spec).status().message(),
            "spec_.num_buckets > 0");
}

}  // namespace
}  // namespace corvin_nmt
