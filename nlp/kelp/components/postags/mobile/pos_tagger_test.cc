#include "nlp/kelp/components/postags/mobile/pos_tagger.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/postags/mobile/pos_tagger_testing.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using pos_tagger_testing::FirstLetterNetwork;
using pos_tagger_testing::WriteTaggerModel;

constexpr char kTags[] = "3\nDT 3\nNN 2\nVB 1\n";

Sentence Words(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) sentence.add_token()->set_word(word);
  return sentence;
}

std::vector<std::string> Tags(const Sentence& sentence) {
  std::vector<std::string> tags;
  for (const Token& token : sentence.token()) tags.push_back(token.tag());
  return tags;
}

TEST(SimplePOSTaggerTest, TagsEveryToken) {
  const std::string model =
      WriteTaggerModel(kTags, FirstLetterNetwork(3).SerializeAsString(), 3);
  ScopedInMemoryModel context("pos", model);
  const SimplePOSTagger tagger(&context);
  ASSERT_TRUE(tagger.IsValid());
  Sentence sentence = Words({"cat", "bat", "ant"});
  EXPECT_TRUE(tagger.Analyze(&sentence));
  EXPECT_THAT(Tags(sentence), ElementsAre("VB", "NN", "DT"));
  Sentence empty;
  EXPECT_TRUE(tagger.Analyze(&empty));
  EXPECT_FALSE(tagger.Analyze(nullptr));
}

TEST(SimplePOSTaggerTest, StopsAtAnOutputWithoutTag) {
  const std::string model =
      WriteTaggerModel(kTags, FirstLetterNetwork(4).SerializeAsString(), 4);
  ScopedInMemoryModel context("pos", model);
  const SimplePOSTagger tagger(&context);
  ASSERT_TRUE(tagger.IsValid());
  Sentence sentence = Words({"ant", "dog", "bat"});
  absl::CaptureLogSink capture;
  EXPECT_FALSE(tagger.Analyze(&sentence));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Invalid POS tag index 3 not in [0, 3)"));
  EXPECT_THAT(Tags(sentence), ElementsAre("DT", "", ""));
}

TEST(SimplePOSTaggerTest, RefusesUnusableModels) {
  const std::string network = FirstLetterNetwork(3).SerializeAsString();
  EmbeddingNetworkProto misfit = FirstLetterNetwork(3);
  misfit.mutable_softmax()->set_rows(2);
  misfit.mutable_softmax()->mutable_value()->Truncate(6);
  EmbeddingNetworkProto quantised = FirstLetterNetwork(3);
  quantised.mutable_softmax()->set_quant_type(1);
  const struct {
    const char* name;
    std::string model;
    const char* message;
  } cases[] = {
      {"tag map", WriteTaggerModel("x\nDT 3\n", network, 3),
       "Unable to parse term frequency map"},
      {"no network", WriteTaggerModel(kTags, "", 3),
       "Unable to find pos-network TaskInput bytes"},
      {"unparsable network", WriteTaggerModel(kTags, "\xff", 3),
       "Unable to parse EmbeddingNetworkProto for pos-network"},
      {"quantised softmax",
       WriteTaggerModel(kTags, quantised.SerializeAsString(), 3),
       "Unable to create EmbeddingNetworkParamsFromProto for simple pos tagger"},
      {"misfit", WriteTaggerModel(kTags, misfit.SerializeAsString(), 3),
       "Null or invalid nn_params: (weights.rows) == (x_size)"},
      {"unknown feature", WriteTaggerModel(kTags, network, 3, "no-such"),
       "Unable to initialize POS taggers feature extractors"},
  };
  for (const auto& c : cases) {
    ScopedInMemoryModel context("pos", c.model);
    absl::CaptureLogSink capture;
    const SimplePOSTagger tagger(&context);
    EXPECT_FALSE(tagger.IsValid()) << c.name;
    EXPECT_THAT(capture.Messages(), Contains(c.message)) << c.name;
    Sentence sentence = Words({"ant"});
    EXPECT_FALSE(tagger.Analyze(&sentence)) << c.name;
    EXPECT_EQ(sentence.token(0).tag(), "") << c.name;
  }
  absl::CaptureLogSink capture;
  EXPECT_FALSE(SimplePOSTagger(nullptr).IsValid());
  TaskContext unbound;
  EXPECT_FALSE(SimplePOSTagger(&unbound).IsValid());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("null context", "No file name for TaskInput tag-map",
                          "Unable to find tag-map TaskInput bytes"));
}

TEST(PosTaggerImplTest, RefusesMissingPieces) {
  TaskContext context;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(PosTaggerImpl(&context, nullptr, nullptr).is_valid());
  const std::vector<std::string> tags = {"DT"};
  EXPECT_FALSE(PosTaggerImpl(nullptr, nullptr, &tags).is_valid());
  context.SetParameter("tovan_simple_pos_features", "word-byte");
  context.SetParameter("tovan_simple_pos_embedding_names", "bytes");
  context.SetParameter("tovan_simple_pos_embedding_dims", "1");
  EXPECT_FALSE(PosTaggerImpl(&context, nullptr, &tags).is_valid());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Null pos_tags",
                          "Unable to initialize POS taggers feature extractors",
                          "Null or invalid nn_params"));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
