#include "nlp/pagelight/nmt_decoder/offline_greedy_decoder_eigen.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"

namespace corvin_nmt {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using translating::offline::DecodeOut;
using Writer = RecurrentModelWriter;

// Ids: <s> 0, </s> 1, <unk> 2, a 3, b 4, c 5.
const std::string kGreedyVocab =
    Writer::VocabText({"<s>", "</s>", "<unk>", "a", "b", "c"});

// All weights zero, so every source position gets the same attention and
// the output bias alone chooses the id.
std::unique_ptr<OfflineGreedyDecoderEigen> ZeroModelFavouring(
    int id, std::string* graph) {
  Writer model(2, 6, 6);
  model.values(Writer::kSoftmaxB)[id] = 0.5f;
  *graph = model.Serialize();
  OfflineGreedyDecoderSpec spec(model.Options());
  spec.graph_data = graph->data();
  spec.graph_size = graph->size();
  spec.src_vocab_data = kGreedyVocab.data();
  spec.src_vocab_size = kGreedyVocab.size();
  auto decoder = OfflineGreedyDecoderEigen::Create(spec);
  EXPECT_TRUE(decoder.ok()) << decoder.status();
  return decoder.ok() ? *std::move(decoder) : nullptr;
}

TEST(GreedyTest, ToWordsReversesAndEnds) {
  EXPECT_THAT(OfflineGreedyDecoderEigen::ToWords("a b c"),
              ElementsAre("c", "b", "a", "</s>"));
  EXPECT_THAT(OfflineGreedyDecoderEigen::ToWords(" a  b\tc \t </s>"),
              ElementsAre("b\tc", "a", "</s>"));
  EXPECT_THAT(OfflineGreedyDecoderEigen::ToWords(""), ElementsAre("</s>"));
}

TEST(GreedyTest, UnknownIdsCopyTheAttendedSourceWord) {
  std::string graph;
  auto decoder = ZeroModelFavouring(2, &graph);
  ASSERT_NE(decoder, nullptr);
  std::vector<std::unique_ptr<DecodeOut>> outs;
  decoder->Search(std::vector<std::string>{"a b c", "a b"}, &outs);
  ASSERT_THAT(outs, SizeIs(2));
  // The longest source has four ids: ten steps, nine tokens, each the word
  // at reversed position 0 (ties go to the lowest position).
  EXPECT_THAT(outs[0]->tokens, ElementsAre("c", "c", "c", "c", "c", "c", "c",
                                           "c", "c"));
  ASSERT_THAT(outs[0]->align_prob, SizeIs(4));
  for (const auto& row : outs[0]->align_prob) {
    EXPECT_THAT(row, SizeIs(9));
    EXPECT_THAT(row, Each(FloatEq(0.25f)));
  }
  EXPECT_THAT(outs[1]->tokens, SizeIs(9));
  EXPECT_EQ(outs[1]->tokens[0], "b");
  ASSERT_THAT(outs[1]->align_prob, SizeIs(3));
  EXPECT_THAT(outs[1]->align_prob[0], Each(FloatEq(1.0f / 3)));

  decoder->Search(std::vector<std::string>{}, &outs);
  EXPECT_THAT(outs, IsEmpty());
}

TEST(GreedyTest, TheEndTokenEndsASentenceAndEmitsNothing) {
  std::string graph;
  auto decoder = ZeroModelFavouring(1, &graph);
  ASSERT_NE(decoder, nullptr);
  std::vector<std::unique_ptr<DecodeOut>> outs;
  decoder->Search(std::vector<std::vector<std::string>>{{"c", "b", "a", "</s>"}},
                  &outs);
  ASSERT_THAT(outs, SizeIs(1));
  EXPECT_THAT(outs[0]->tokens, IsEmpty());
  EXPECT_THAT(outs[0]->align_prob, ElementsAre(IsEmpty(), IsEmpty(), IsEmpty(),
                                               IsEmpty()));
}

TEST(GreedyTest, ASentenceEndsWhenTheModelSaysSo) {
  const Writer model = Writer::CopyLastWord(6, 2, 1);
  const std::string graph = model.Serialize();
  OfflineGreedyDecoderSpec spec(model.Options());
  spec.graph_data = graph.data();
  spec.graph_size = graph.size();
  spec.src_vocab_data = kGreedyVocab.data();
  spec.src_vocab_size = kGreedyVocab.size();
  auto decoder = OfflineGreedyDecoderEigen::Create(spec);
  ASSERT_TRUE(decoder.ok()) << decoder.status();
  std::vector<std::unique_ptr<DecodeOut>> outs;
  (*decoder)->Search(std::vector<std::string>{"a b c", "x"}, &outs);
  EXPECT_THAT(outs[0]->tokens, ElementsAre("c"));
  EXPECT_THAT(outs[0]->align_prob, Each(ElementsAre(FloatEq(0.25f))));
  EXPECT_THAT(outs[1]->tokens, ElementsAre("x"));
  EXPECT_THAT(outs[1]->align_prob, ElementsAre(ElementsAre(FloatEq(0.5f)),
                                               ElementsAre(FloatEq(0.5f))));
}

TEST(GreedyTest, OrdinaryIdsGiveTheirWords) {
  std::string graph;
  auto decoder = ZeroModelFavouring(4, &graph);
  ASSERT_NE(decoder, nullptr);
  std::vector<std::unique_ptr<DecodeOut>> outs;
  decoder->Search(std::vector<std::string>{"x"}, &outs);
  EXPECT_THAT(outs[0]->tokens, SizeIs(9));
  EXPECT_THAT(outs[0]->tokens, Each(std::string("b")));
}

}  // namespace
}  // namespace corvin_nmt
