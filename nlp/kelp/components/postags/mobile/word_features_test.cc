#include "nlp/kelp/components/postags/mobile/word_features.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/hash.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/workspace.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

Sentence FeatureWords(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) sentence.add_token()->set_word(word);
  return sentence;
}

// The values the feature expression `fel` gives at `position`, through an
// extractor that creates its functions by name.
std::vector<FeatureValue> Values(const std::string& fel,
                                 const Sentence& sentence, int position) {
  TaskContext context;
  context.SetParameter("t_features", fel);
  context.SetParameter("t_embedding_names", "x");
  context.SetParameter("t_embedding_dims", "1");
  EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> extractor("t");
  EXPECT_TRUE(extractor.Setup(&context)) << fel;
  EXPECT_TRUE(extractor.Init(&context)) << fel;
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.Preprocess(&workspaces, &sentence);
  std::vector<FeatureVector> features(1);
  extractor.ExtractFeatures(workspaces, sentence, position, &features);
  std::vector<FeatureValue> values;
  for (int k = 0; k < features[0].size(); ++k) {
    values.push_back(features[0].value(k));
  }
  return values;
}

FeatureValue Hash(const std::string& ngram, uint32_t id_dim) {
  return utils::Hash32(ngram.data(), ngram.size(), 0xBEEF) % id_dim;
}

TEST(CapitalizationTest, Categories) {
  const struct {
    std::vector<std::string> words;
    int position;
    int category;
  } cases[] = {
      {{"Hello"}, 0, 3},  {{"hello"}, 0, 0},        {{"HELLO"}, 0, 1},
      {{"hello2"}, 0, 0}, {{"123"}, 0, 4},          {{"a", "Hello"}, 1, 2},
      {{"Hello"}, -1, 5}, {{"Hello"}, 1, 5},        {{"\xc3\x89" "a"}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(Values("capitalization", FeatureWords(c.words), c.position),
                ElementsAre(c.category))
        << c.words.back() << " at " << c.position;
  }
  Sentence broken = FeatureWords({"a", "Hello"});
  broken.mutable_token(1)->set_break_level(Token::SENTENCE_BREAK);
  EXPECT_THAT(Values("capitalization", broken, 1), ElementsAre(3));
  // Unicode case, also for a character cut off at the word's end.
  EXPECT_THAT(Values("capitalization(utf8=true)",
                     FeatureWords({"a", "\xc3\x89" "a"}), 1),
              ElementsAre(2));
  EXPECT_THAT(Values("capitalization(utf8=true)", FeatureWords({"\xc3\x89"}), 0),
              ElementsAre(1));
  EXPECT_THAT(Values("capitalization(utf8=true)", FeatureWords({"a\xc3"}), 0),
              ElementsAre(0));
}

TEST(HashedCharNgramsTest, HashesCharacterNgrams) {
  const Sentence sentence = FeatureWords({"ab", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97"});
  EXPECT_THAT(Values("hashed-char-ngrams", sentence, 0), IsEmpty());
  EXPECT_THAT(Values("hashed-char-ngrams(include_terminators=true)", sentence,
                     0),
              ElementsAre(Hash("^ab", 10000), Hash("ab$", 10000)));
  EXPECT_THAT(Values("hashed-char-ngrams(size=2,id_dim=7)", sentence, 1),
              ElementsAre(Hash("\xe4\xb8\xad\xe6\x96\x87", 7),
                          Hash("\xe6\x96\x87\xe5\xad\x97", 7)));
  EXPECT_THAT(Values("hashed-char-ngrams", sentence, 2), IsEmpty());
  EXPECT_THAT(Values("hashed-char-ngrams(use_outside=true,id_dim=7)",
                     sentence, -1),
              ElementsAre(7));
}

TEST(HashedCharNgramsTest, SetupRefusesUnusableSizes) {
  for (const char* fel : {"hashed-char-ngrams(size=0)",
                          "hashed-char-ngrams(id_dim=0)",
                          "hashed-char-ngrams(id_dim=-3)"}) {
    TaskContext context;
    context.SetParameter("t_features", fel);
    context.SetParameter("t_embedding_names", "x");
    context.SetParameter("t_embedding_dims", "1");
    EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> extractor("t");
    CaptureStderr();
    EXPECT_FALSE(extractor.Setup(&context)) << fel;
    EXPECT_THAT(GetCapturedStderr(), ::testing::HasSubstr("needs")) << fel;
  }
}

TEST(CharNgramExtractorTest, StaysInsideTheWord) {
  std::vector<std::string> ngrams;
  const auto collect = [&](absl::string_view ngram) {
    ngrams.emplace_back(ngram);
  };
  CharNgramExtractor(2).ProcessWord("abc", collect);
  EXPECT_THAT(ngrams, ElementsAre("ab", "bc"));
  ngrams.clear();
  // A word cut inside its last character: that part counts as one.
  const std::string cut("a\xe4\xb8", 3);
  CharNgramExtractor(2).ProcessWord(cut, collect);
  EXPECT_THAT(ngrams, ElementsAre(cut));
  ngrams.clear();
  CharNgramExtractor(1).ProcessWord("", collect);
  EXPECT_THAT(ngrams, IsEmpty());
  EXPECT_EXIT(CharNgramExtractor(0), ::testing::ExitedWithCode(1),
              "ngram_size > 0");
}

TEST(WordByteTest, BytesFromEitherEnd) {
  const Sentence sentence = FeatureWords({"abc"});
  EXPECT_THAT(Values("word-byte(-1)", sentence, 0), ElementsAre(99));
  EXPECT_THAT(Values("word-byte", sentence, 0), ElementsAre(97));
  EXPECT_THAT(Values("word-byte(3)", sentence, 0), ElementsAre(256));
  EXPECT_THAT(Values("word-byte(-4)", sentence, 0), ElementsAre(256));
  EXPECT_THAT(Values("word-byte", sentence, 1), ElementsAre(256));
  const ByteFeatureType type("b");
  EXPECT_EQ(type.GetDomainSize(), 257);
  EXPECT_EQ(type.GetFeatureValueName(256), "<NULL>");
  EXPECT_EQ(type.GetFeatureValueName(97), "a");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
