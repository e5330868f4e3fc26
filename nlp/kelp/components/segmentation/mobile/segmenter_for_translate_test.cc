#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/workspace.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_testing.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/components/segmentation/mobile/word_segmenter.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "security/util/sha256.h"
#include "util/registration/registerer.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;
using segmenter_testing::Word;

const segmenter::ModelProvider& StoredModel() {
  return *segmenter::GetModelProvider(
      segmenter::RegisterModelProviderFromStaticData());
}

// The stored model's features, set up as a segmenter over it sets them up.
class StoredModelExtractor
    : public EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> {
 public:
  StoredModelExtractor() : EmbeddingFeatureExtractor("bin_segmenter") {}

  bool SetUp() {
    TaskContext context = *StoredModel().GetTaskContext();
    context.SetParameter(
        segmenter::ModelProvider::GetTaskContextParameterName(),
        segmenter::RegisterModelProviderFromStaticData());
    return Setup(&context) && Init(&context);
  }
};

std::vector<Word> Segment(const std::string& text) {
  static const SegmenterForTranslate* const segmenter =
      new SegmenterForTranslate;
  return segmenter_testing::Segment(*segmenter, text);
}

TEST(SegmenterForTranslateTest, RegistersOneProvider) {
  const std::string name = segmenter::RegisterModelProviderFromStaticData();
  EXPECT_EQ(name, "model-provider-from-static-data");
  const segmenter::ModelProvider* provider = segmenter::GetModelProvider(name);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(segmenter::RegisterModelProviderFromStaticData(), name);
  EXPECT_EQ(segmenter::GetModelProvider(name), provider);
  EXPECT_TRUE(SegmenterForTranslate().is_valid());
}

TEST(SegmenterForTranslateTest, StoredConfiguration) {
  const TaskContext& context = *StoredModel().GetTaskContext();
  EXPECT_EQ(context.Get("language", ""), "zh");
  EXPECT_EQ(context.Get("bin_segmenter_embedding_names", ""), "bigrams;chars");
  // Only the segmenter's own copy names the provider.
  EXPECT_EQ(context.Get(segmenter::ModelProvider::GetTaskContextParameterName(),
                        "absent"),
            "absent");

  SegmenterParams params;
  const TaskSpec* spec = params.GetTaskSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(params.GetTaskSpec(), spec);
  std::vector<std::pair<std::string, std::string>> parameters;
  for (const auto& parameter : spec->parameter()) {
    parameters.emplace_back(parameter.name(), parameter.value());
  }
  EXPECT_THAT(
      parameters,
      ElementsAre(
          Pair("bin_segmenter_embedding_dims", "16;32"),
          Pair("bin_segmenter_embedding_names", "bigrams;chars"),
          Pair("bin_segmenter_features",
               "offset(-2).char-bigram offset(-1).char-bigram char-bigram "
               "offset(1).char-bigram; offset(-3).char offset(-2).char "
               "offset(-1).char offset.char offset(1).char offset(2).char "
               "offset(3).char"),
          Pair("bin_segmenter_features_predicate_maps", "none;none"),
          Pair("language", "zh"), Pair("tessaly_feature_syntax_version", "2"),
          Pair("space_as_unk", "false"), Pair("use_embedding_network", "true"),
          Pair("document_analyzer", "kelp")));
}

TEST(SegmenterForTranslateTest, StoredVocabularies) {
  const CJKTCharacterMap& chars = *StoredModel().GetCharMap();
  const CJKTCharBigramMap& bigrams = *StoredModel().GetCharBigramMap();
  EXPECT_EQ(chars.size(), 6000u);
  EXPECT_EQ(bigrams.size(), 15000u);
  const std::vector<std::string> first_chars = {
      "，", "的", "。", "า", "一", "น", "国", "ร", "是", "、"};
  const std::vector<std::string> first_bigrams = {
      "中国", "าร", "อง", "ี่", "กา", "ที", "我们", "่า", "这个", "่อ"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(chars.at(first_chars[i]), i);
    EXPECT_EQ(bigrams.at(first_bigrams[i]), i);
  }
  // Ids are the list positions.
  std::vector<int> ids;
  for (const auto& entry : chars) ids.push_back(entry.second);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.front(), 0);
  EXPECT_EQ(ids.back(), 5999);
}

TEST(SegmenterForTranslateTest, StoredWeights) {
  const EmbeddingNetworkParams& params = *StoredModel().GetNnParams();
  ASSERT_TRUE(params.is_valid());
  ASSERT_EQ(params.embeddings_size(), 2);
  std::vector<std::tuple<int, int, QuantizationType>> embeddings;
  for (int i = 0; i < 2; ++i) {
    embeddings.emplace_back(params.embeddings_num_rows(i),
                            params.embeddings_num_cols(i),
                            params.embeddings_quant_type(i));
  }
  EXPECT_THAT(embeddings, ElementsAre(std::make_tuple(15002, 16, UINT8),
                                      std::make_tuple(6003, 32, UINT8)));
  ASSERT_EQ(params.hidden_size(), 2);
  EXPECT_EQ(params.hidden_num_rows(0), 288);
  EXPECT_EQ(params.hidden_num_cols(0), 256);
  EXPECT_EQ(params.hidden_num_rows(1), 256);
  EXPECT_EQ(params.hidden_num_cols(1), 256);
  EXPECT_EQ(params.hidden_bias_num_rows(1), 256);
  EXPECT_EQ(params.softmax_num_rows(0), 256);
  EXPECT_EQ(params.softmax_num_cols(0), 2);
  EXPECT_EQ(params.softmax_bias_num_rows(0), 2);
  EXPECT_EQ(params.embedding_num_features(0), 4);
  EXPECT_EQ(params.embedding_num_features(1), 7);
  EXPECT_FALSE(params.is_precomputed());

  // The features the stored expression makes fit the weights.
  StoredModelExtractor extractor;
  ASSERT_TRUE(extractor.SetUp());
  EXPECT_TRUE(
      CheckEmbeddingNetworkModel(params, extractor.FeatureTypesPerSpace())
          .ok());
}

// The digests the training wrote beside the tables.
constexpr char kTrainedDigests[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/tables_sha256.inc"
    '\0'};

// Bytes up to and including the empty entry that ends a merged list.
size_t MergedListSize(const uint8_t* list) {
  const char* entry = reinterpret_cast<const char*>(list);
  while (*entry != '\0') entry += std::strlen(entry) + 1;
  return entry + 1 - reinterpret_cast<const char*>(list);
}

// An edited table, or tables written without their digests, differ here.
TEST(SegmenterForTranslateTest, TablesAreTheTrainedOnes) {
  using P = SegmenterParams;
  const SegmenterModelTables& t = BuiltInSegmenterModelTables();
  const std::vector<std::tuple<std::string, const uint8_t*, size_t>> tables = {
      {"char_tokens", t.char_tokens, MergedListSize(t.char_tokens)},
      {"bigram_tokens", t.bigram_tokens, MergedListSize(t.bigram_tokens)},
      {"embeddings_quant_scales_0", t.embeddings_quant_scales[0],
       2 * P::kEmbeddingsNumRows[0]},
      {"embeddings_weights_0", t.embeddings_weights[0],
       P::kEmbeddingsNumRows[0] * P::kEmbeddingsNumCols[0]},
      {"embeddings_quant_scales_1", t.embeddings_quant_scales[1],
       2 * P::kEmbeddingsNumRows[1]},
      {"embeddings_weights_1", t.embeddings_weights[1],
       P::kEmbeddingsNumRows[1] * P::kEmbeddingsNumCols[1]},
      {"hidden_weights_0", t.hidden_weights[0],
       4 * P::kHiddenNumRows[0] * P::kHiddenNumCols[0]},
      {"hidden_weights_1", t.hidden_weights[1],
       4 * P::kHiddenNumRows[1] * P::kHiddenNumCols[1]},
      {"hidden_bias_weights_0", t.hidden_bias_weights[0],
       4 * P::kHiddenBiasNumRows[0]},
      {"hidden_bias_weights_1", t.hidden_bias_weights[1],
       4 * P::kHiddenBiasNumRows[1]},
      {"softmax_weights_0", t.softmax_weights,
       4 * P::kSoftmaxNumRows[0] * P::kSoftmaxNumCols[0]},
      {"softmax_bias_weights_0", t.softmax_bias_weights,
       4 * P::kSoftmaxBiasNumRows[0]},
      {"task_spec", t.task_spec, static_cast<size_t>(t.task_spec_size)},
  };
  std::string digests;
  for (const auto& [name, data, size] : tables) {
    security::SHA256 sha;
    sha.Update(data, size);
    absl::StrAppend(&digests, absl::BytesToHexString(sha.Digest()), "  ", name,
                    ".bin\n");
  }
  EXPECT_EQ(digests, kTrainedDigests);
}

// The words as one network evaluation per character gives them, in the
// order the segmenter's algorithm states: what the segmenter's batches and
// its memo of labels must not change.
std::vector<Word> WordsOneCharacterAtATime(const std::string& text) {
  StoredModelExtractor extractor;
  EXPECT_TRUE(extractor.SetUp());
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  const EmbeddingNetwork network(StoredModel().GetNnParams());

  Sentence sentence;
  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  SegmenterUtils::SetCharsAsTokens(text, chars, &sentence);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.Preprocess(&workspaces, &sentence);
  std::vector<Word> words;
  for (int i = 0; i < sentence.token_size(); ++i) {
    const Token& ch = sentence.token(i);
    if (SegmenterUtils::IsBreakChar(ch.word())) continue;
    bool starts = i == 0 || SegmenterUtils::IsBreakChar(
                                sentence.token(i - 1).word());
    if (!starts) {
      std::vector<FeatureVector> features(extractor.NumEmbeddings());
      extractor.ExtractFeatures(workspaces, sentence, i, &features);
      std::vector<float> scores;
      network.ComputeFinalScores(features, &scores);
      starts = scores[1] > scores[0];
    }
    if (starts) {
      words.emplace_back(ch.word(), ch.start(), ch.end());
    } else {
      std::get<0>(words.back()) += ch.word();
      std::get<2>(words.back()) = ch.end();
    }
  }
  return words;
}

TEST(SegmenterForTranslateTest, BatchesAndMemoKeepEveryLabel) {
  // Sentences that repeat, which the memo answers, and then characters
  // drawn from the vocabulary, which seldom repeat a window, in batches
  // that end anywhere.
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += "我们今天在北京学习中文，ภาษาไทยเป็นภาษา ファイルを保存します。";
  }
  std::mt19937 random(20240202);
  const CJKTCharacterMap& chars = *StoredModel().GetCharMap();
  std::vector<absl::string_view> vocabulary;
  for (const auto& entry : chars) vocabulary.push_back(entry.first);
  std::sort(vocabulary.begin(), vocabulary.end());
  for (int i = 0; i < 3000; ++i) {
    text += std::string(vocabulary[random() % vocabulary.size()]);
    if (i % 97 == 0) text += " ";
  }
  const std::vector<Word> expected = WordsOneCharacterAtATime(text);
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_THAT(Segment(text), ElementsAreArray(expected));
}

// The trained model's words, recorded: a new model may cut differently.
TEST(SegmenterForTranslateTest, Segments) {
  EXPECT_THAT(Segment("我们，中国"),
              ElementsAre(Word{"我们", 0, 5}, Word{"，", 6, 8},
                          Word{"中国", 9, 14}));
  EXPECT_THAT(Segment("한국어 공부"),
              ElementsAre(Word{"한국어", 0, 8}, Word{"공부", 10, 15}));
  EXPECT_THAT(Segment("abc123，ＡＢ１"),
              ElementsAre(Word{"abc123", 0, 5}, Word{"，", 6, 8},
                          Word{"ＡＢ", 9, 14}, Word{"１", 15, 17}));
  // As MeCab with ipadic and libthai cut them.
  EXPECT_THAT(Segment("ファイルを保存します"),
              ElementsAre(Word{"ファイル", 0, 11}, Word{"を", 12, 14},
                          Word{"保存", 15, 20}, Word{"し", 21, 23},
                          Word{"ます", 24, 29}));
  EXPECT_THAT(
      Segment("ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรค"),
      ElementsAre(Word{"ภาษา", 0, 11}, Word{"ไทย", 12, 20},
                  Word{"เป็น", 21, 32}, Word{"ภาษา", 33, 44},
                  Word{"ที่", 45, 53}, Word{"ไม่", 54, 62}, Word{"มี", 63, 68},
                  Word{"การ", 69, 77}, Word{"เว้น", 78, 89},
                  Word{"วรรค", 90, 101}));
  EXPECT_THAT(Segment(""), ElementsAre());
}

TEST(SegmenterForTranslateTest, RegisteredForThePreprocessor) {
  auto* registry = util_registration::internal::GetRegistry<
      WordSegmenterRegisterer::Creator>();
  EXPECT_THAT(registry->GetNames(), ElementsAre("SegmenterForTranslate"));
  const std::unique_ptr<WordSegmenterInterface> segmenter =
      NewSegmenterForTranslate();
  ASSERT_NE(segmenter, nullptr);
  EXPECT_TRUE(segmenter->is_valid());
  std::vector<std::string> words = {"kept"};
  segmenter->Tokenize("我们，中国", &words);
  EXPECT_THAT(words, ElementsAre("kept", "我们", "，", "中国"));
}

TEST(SegmenterForTranslateDeathTest, RepeatedVocabularyEntryStops) {
  static const char kList[] = "a\0b\0a\0";
  EXPECT_DEATH(CJKTCharacterMap{kList}, "duplicate key: a");
  EXPECT_DEATH(CJKTCharBigramMap{kList}, "duplicate key: a");
  const CJKTCharacterMap small(kList + 2);  // "b", "a"
  EXPECT_THAT(small, testing::UnorderedElementsAre(Pair("b", 0), Pair("a", 1)));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
