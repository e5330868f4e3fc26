#include "i18n/input/engine/hmm/internal/decoder/prediction_candidate_list.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/sensitive_word_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/fast_math.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::BlacklistOf;
using decoder_testing::ScriptedViterbiDecoder;
using decoder_testing::TableStateProvider;
using static_dictionary_testing::TestDictionaryOptions;
using static_dictionary_testing::TestEntry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using Context = PredictionCandidateList::Context;

constexpr uint16_t kWholeWord = 0x010;

// Next words scripted for every history; word ids are positions in the
// vocabulary, which grows with every word named. Records the histories.
class NextWordModel : public decoder_testing::LanguageModelStub {
 public:
  static constexpr uint32_t kUnknown = 0;
  static constexpr uint32_t kSentenceEnd = 1;
  static constexpr uint32_t kNone = 2;

  std::string WordID2String(uint32_t id) override {
    return id < vocabulary_.size() ? vocabulary_[id] : std::string();
  }
  uint32_t SentenceStartID() const override { return 3; }
  uint32_t SentenceEndID() const override { return kSentenceEnd; }
  uint32_t UnkID() const override { return kUnknown; }
  uint32_t NoneID() const override { return kNone; }
  uint64_t SentenceStartHistory() const override { return 0; }
  float LookupNGram(const uint32_t*, int, uint64_t*, int*) override {
    return -10.0f;
  }
  bool has_lookup_nextwords() const override { return true; }
  uint32_t StringPiece2WordID(absl::string_view word) override {
    for (size_t id = 4; id < vocabulary_.size(); ++id) {
      if (vocabulary_[id] == word) return static_cast<uint32_t>(id);
    }
    return kUnknown;
  }
  void LookupNGramNextWordsContinuedBackoff(
      const uint32_t* words, int nwords, int max_results, int* num_results,
      std::vector<uint32_t>* next_words, std::vector<float>* scores,
      std::vector<int>* orders) override {
    std::vector<std::string> history;
    for (int i = 0; i < nwords; ++i) history.push_back(WordID2String(words[i]));
    histories.push_back(history);
    next_words->clear();
    scores->clear();
    for (const auto& [id, score] : next) {
      if (static_cast<int>(next_words->size()) == max_results) break;
      next_words->push_back(id);
      scores->push_back(score);
    }
    *num_results = static_cast<int>(next_words->size());
  }

  uint32_t Id(const std::string& word) {
    const uint32_t id = StringPiece2WordID(word);
    if (id != kUnknown) return id;
    vocabulary_.push_back(word);
    return static_cast<uint32_t>(vocabulary_.size() - 1);
  }
  void Know(const std::vector<std::string>& words) {
    for (const std::string& word : words) Id(word);
  }
  void Predict(const std::vector<std::pair<std::string, float>>& words) {
    next.clear();
    for (const auto& [word, score] : words) next.emplace_back(Id(word), score);
  }

  std::vector<std::pair<uint32_t, float>> next;
  std::vector<std::vector<std::string>> histories;

 private:
  std::vector<std::string> vocabulary_ = {"<unk>", "</s>", "<none>", "<s>"};
};

// A prediction LSTM model over a scripted raw model (so that it counts as
// loaded) whose predictions are scripted by word.
class ScriptedLstmModel : public PredictionLstmModel {
 public:
  using PredictionLstmModel::PredictionLstmModel;

  void Predict(const std::vector<std::string>& context,
               std::vector<std::string>* words, std::vector<float>* scores,
               int count) const override {
    contexts.push_back(context);
    for (const auto& [word, score] : next) {
      if (static_cast<int>(words->size()) == count) break;
      words->push_back(word);
      scores->push_back(score);
    }
  }

  std::vector<std::pair<std::string, float>> next;
  mutable std::vector<std::vector<std::string>> contexts;
};

// An emoji dictionary value payload: the rank, little-endian.
std::string RankPayload(uint32_t rank) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(rank >> (8 * i));
  return bytes;
}

class PredictionCandidateListTest : public ::testing::Test {
 protected:
  PredictionCandidateListTest()
      : input_lattice_(10),
        words_(proto::PREDICTION_DICTIONARY_DATA_SETTING),
        list_(input_lattice_, &viterbi_, &words_.model(), &separators_,
              &recorder_, nullptr) {}

  void SetWords(const std::vector<std::pair<std::string, uint8_t>>& words) {
    words_.SetWords(words);
  }
  float WordScore(const std::string& word) const {
    return words_.WordScore(word);
  }

  // Emoji by key, each (emoji, rank) in dictionary order.
  void SetEmoji(
      const std::vector<std::pair<std::string,
                                  std::vector<std::pair<std::string, int>>>>&
          keys) {
    std::vector<TestEntry> entries;
    TestDictionaryOptions options;
    for (const auto& [key, values] : keys) {
      for (const auto& [emoji, rank] : values) {
        entries.push_back({key, emoji});
        options.value_payloads[emoji] = RankPayload(rank);
      }
    }
    emoji_ = static_dictionary_testing::MakeSingleTrieStaticDictionary(entries,
                                                                      options);
    ASSERT_NE(emoji_, nullptr);
    list_.set_emoji_dictionary(emoji_.get());
  }

  void AddEdge(int start, int end, const std::string& text,
               InputType type = 2) {
    input_lattice_.AddEdge(InputEdge(0.0f, 0.0f, type, text,
                                     static_cast<int16_t>(start),
                                     static_cast<int16_t>(end)));
  }
  // One bulk edge per character from the last vertex on.
  void Type(absl::string_view text) {
    int vertex = std::max(input_lattice_.vertex_count() - 1, 0);
    for (char c : text) {
      AddEdge(vertex, vertex + 1, std::string(1, c));
      ++vertex;
    }
  }

  const DecodingState* State(int start, int end, const std::string& word,
                             uint16_t flags = kWholeWord) {
    states_.push_back(decoder_testing::MakeTestState(start, end, 0.0f, 0.0f,
                                                     &provider_, 10, flags));
    provider_.words[&states_.back()] = word;
    return &states_.back();
  }
  // A best path to the last input vertex through the words, one vertex
  // each, ending there.
  void AddPath(float score, const std::vector<std::string>& words) {
    const int last = input_lattice_.vertex_count() - 1;
    ViterbiDecoder::Path path;
    path.score = score;
    int vertex = last - static_cast<int>(words.size());
    for (const std::string& word : words) {
      path.states.push_back(State(vertex, vertex + 1, word));
      ++vertex;
    }
    viterbi_.paths[last].push_back(path);
  }

  // The LSTM model, loaded over a scripted raw model.
  ScriptedLstmModel* Lstm() {
    if (lstm_ == nullptr) {
      lstm_ = std::make_unique<ScriptedLstmModel>(
          lstm_data_.data_manager(), lstm_data_.setting_manager(),
          data_model_testing::LoadedLstmData::kLstmEngine,
          data_model_testing::LoadedLstmData::kLstmUser);
      lstm_->RefreshData();
      EXPECT_TRUE(lstm_->Initialized());
    }
    return lstm_.get();
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < list_.GetPredictionCandidateCount(); ++i) {
      texts.push_back(list_.GetPredictionCandidateString(i));
    }
    return texts;
  }
  // (text, score) of every candidate.
  std::vector<std::pair<std::string, float>> Scored() const {
    std::vector<std::pair<std::string, float>> scored;
    for (int i = 0; i < list_.GetPredictionCandidateCount(); ++i) {
      scored.emplace_back(list_.GetPredictionCandidateString(i),
                          list_.GetPredictionCandidateScore(i));
    }
    return scored;
  }

  InputLattice input_lattice_;
  SeparatorManager separators_;
  LatticeBestPathFromStartRecorder recorder_;
  ScriptedViterbiDecoder viterbi_;
  TableStateProvider provider_;
  std::deque<DecodingState> states_;
  generation_model_testing::WordModel words_;
  std::unique_ptr<DictionaryInterface> emoji_;
  data_model_testing::LoadedLstmData lstm_data_;
  std::unique_ptr<ScriptedLstmModel> lstm_;
  NextWordModel ngram_;
  PredictionCandidateList list_;
};

TEST_F(PredictionCandidateListTest, PredictsOnlyFromOneChainOfBulkEdges) {
  SetWords({{"word", 0}});
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> edges;  // (end vertex, input type)
    bool filled;
  } cases[] = {
      {"empty lattice", {}, true},
      {"two edges into vertex 2", {{1, 2}, {2, 2}, {2, 2}}, false},
      {"a single-step edge", {{1, 2}, {2, 0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A filled list first, which a refused lattice must empty.
    input_lattice_.ResetFrom(0);
    Type("wor");
    ASSERT_TRUE(list_.Fill());
    ASSERT_EQ(Texts(), std::vector<std::string>{"d"});

    input_lattice_.ResetFrom(0);
    for (const auto& [end, type] : c.edges) {
      AddEdge(end - 1, end, end == 2 && type == 2 ? "o" : "w", type);
    }
    EXPECT_EQ(list_.Fill(), c.filled);
    EXPECT_THAT(Texts(), IsEmpty());
  }
}

TEST_F(PredictionCandidateListTest, MergesOneWordOfBothModels) {
  SetWords({{"cat", 0}});
  Type("the big");
  AddPath(-2.0f, {"the", "big"});
  ngram_.Know({"the", "big"});
  ngram_.order = 2;
  ngram_.Predict({{"cat", -1.0f}});
  list_.set_ngram_model(&ngram_, 0.0f);
  Lstm()->next = {{"cat", -0.5f}};
  list_.set_lstm_model(Lstm(), 0, 0.0f);

  ASSERT_TRUE(list_.Fill());
  ASSERT_EQ(list_.GetPredictionCandidateCount(), 1);
  EXPECT_EQ(list_.GetPredictionCandidateString(0), "cat");
  EXPECT_EQ(list_.GetPredictionCandidateDataSourceMask(0), 0x8000800u);
  // The LSTM prediction scores higher than the interpolated one and gives
  // its counts: both words, not the one-word n-gram history.
  const float interpolated =
      -2.0f + FastLogAdd(std::log(0.1f) + WordScore("cat"),
                            std::log(0.9f) - 1.0f);
  ASSERT_LT(interpolated, -2.5f);
  EXPECT_FLOAT_EQ(list_.GetPredictionCandidateScore(0), -2.5f);
  EXPECT_EQ(list_.GetPredictionCandidateContextWordCount(0), 2u);
  EXPECT_EQ(list_.GetPredictionCandidateContextLength(0), 6u);
  EXPECT_THAT(ngram_.histories, ElementsAre(ElementsAre("big")));
  EXPECT_THAT(Lstm()->contexts, ElementsAre(ElementsAre("the", "big")));
}

TEST_F(PredictionCandidateListTest, InterpolationWeightDecidesWhetherTheDictionaryMustKnowTheWord) {
  // A barred word is vetoed whatever the weight.
  SetWords({{"cat", 0}, {"bad", 1}});
  Type("the");
  AddPath(-2.0f, {"the"});
  ngram_.Know({"the"});
  ngram_.Predict({{"zebra", -1.5f}, {"bad", -1.0f}});
  list_.set_ngram_model(&ngram_, 0.0f);
  for (const float lambda : {0.0f, 0.1f}) {
    SCOPED_TRACE(lambda);
    proto::DecoderSetting setting;
    setting.set_segment_by_viterbi(true);
    setting.set_prediction_interpolation_weight(lambda);
    list_.ResetDecoderSetting(setting);
    ASSERT_TRUE(list_.Fill());
    if (lambda == 0.0f) {
      EXPECT_THAT(Scored(), ElementsAre(Pair("zebra", -3.5f)));
      EXPECT_EQ(list_.GetPredictionCandidateDataSourceMask(0), 0x2u);
      EXPECT_EQ(list_.GetPredictionCandidateContextWordCount(0), 1u);
    } else {
      EXPECT_THAT(Texts(), IsEmpty());
    }
  }
}

TEST_F(PredictionCandidateListTest, NgramThresholdActsOnTheModelScoreOnly) {
  Type("the");
  AddPath(-3.0f, {"the"});
  ngram_.Know({"the"});
  ngram_.Predict({{"near", -4.0f}, {"far", -6.0f}});
  proto::DecoderSetting setting;
  setting.set_segment_by_viterbi(true);
  setting.set_prediction_interpolation_weight(0.0f);
  list_.ResetDecoderSetting(setting);
  const struct {
    float threshold;
    std::vector<std::string> texts;
  } cases[] = {{0.0f, {"near", "far"}}, {-5.0f, {"near"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    list_.set_ngram_model(&ngram_, c.threshold);
    ASSERT_TRUE(list_.Fill());
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(PredictionCandidateListTest, MinimumLstmContextSplitsContextsBetweenModels) {
  ngram_.Know({"a", "b", "c"});
  ngram_.Predict({{"ngram", -1.0f}});
  proto::DecoderSetting setting;
  setting.set_segment_by_viterbi(true);
  setting.set_prediction_interpolation_weight(0.0f);
  list_.ResetDecoderSetting(setting);
  list_.set_ngram_model(&ngram_, 0.0f);
  Lstm()->next = {{"lstm", -1.0f}};
  list_.set_lstm_model(Lstm(), 3, 0.0f);
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> texts;
  } cases[] = {{{"b", "c"}, {"ngram"}}, {{"a", "b", "c"}, {"lstm"}}};
  for (const auto& c : cases) {
    input_lattice_.ResetFrom(0);
    viterbi_.paths.clear();
    Type("abc");
    AddPath(0.0f, c.words);
    ASSERT_TRUE(list_.Fill());
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(PredictionCandidateListTest, NgramModelOfTooHighAnOrderPredictsNothing) {
  Type("a");
  AddPath(0.0f, {"a"});
  ngram_.Know({"a"});
  ngram_.Predict({{"b", -1.0f}});
  ngram_.order = 11;
  list_.set_ngram_model(&ngram_, 0.0f);
  absl::CaptureLogSink capture;
  ASSERT_TRUE(list_.Fill());
  EXPECT_THAT(Texts(), IsEmpty());
  EXPECT_THAT(ngram_.histories, IsEmpty());
  bool logged = false;
  for (const auto& line : capture.Lines()) {
    logged |= line.severity == absl::LogSeverity::kError &&
              line.message.find("kLSTMMaxOrder > ngram_context_word_count") !=
                  std::string::npos &&
              line.message.find("lstm should procceed longer context") !=
                  std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(PredictionCandidateListTest, CompletesTheTypedSuffixesSinceTheLastBoundary) {
  SetWords({{"word", 0}, {"world", 0}, {"wor", 0}, {"wordsmiths", 0},
            {"ore", 0}, {"worse", 1}});
  Type("wor");
  recorder_.AddEdge({0, 1, -0.5f});
  recorder_.AddEdge({1, 2, -0.25f});
  recorder_.AddEdge({2, 3, -0.25f});
  const float d = std::log(3.0 / 4.0) + WordScore("word");
  const float ld = std::log(3.0 / 5.0) + WordScore("world");
  const float e = std::log(2.0 / 3.0) + (WordScore("ore") - 0.5f);

  ASSERT_TRUE(list_.Fill());
  // "wordsmiths" is 7 code points longer than "wor", "worse" is barred.
  EXPECT_THAT(Scored(), ::testing::UnorderedElementsAre(
                            Pair("d", d), Pair("ld", ld), Pair("e", e)));
  for (int i = 0; i < list_.GetPredictionCandidateCount(); ++i) {
    EXPECT_EQ(list_.GetPredictionCandidateDataSourceMask(i), 0x2u);
    EXPECT_EQ(list_.GetPredictionCandidateContextLength(i), 0u);
  }

  // Without Viterbi contexts only the whole input is completed, and
  // nothing after a word boundary.
  list_.ResetDecoderSettingforTest(false);
  ASSERT_TRUE(list_.Fill());
  EXPECT_THAT(Texts(), ::testing::UnorderedElementsAre("d", "ld"));
  separators_.set_separator_at(3, WORD_SEPARATOR);
  ASSERT_TRUE(list_.Fill());
  EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(PredictionCandidateListTest, CompletionsTryTheShortestTypedSuffixFirst) {
  state_decoder_testing::TableGenerationModel words;
  const std::map<std::string, float> scores = {
      {"word", -2.0f}, {"world", -3.0f}, {"wor", -1.0f}, {"wordsmiths", -1.0f}};
  for (const auto& [word, score] : scores) {
    words.prefix_words[word].word_score = score;
  }
  PredictionCandidateList list(input_lattice_, &viterbi_, &words, &separators_,
                               &recorder_, nullptr);
  Type("wor");
  const float d = std::log(3.0 / 4.0) - 2.0f;
  const float ld = std::log(3.0 / 5.0) - 3.0f;
  const struct {
    const char* name;
    bool viterbi_contexts;
    bool boundary_at_the_end;
    std::vector<std::string> pushed;
    std::vector<std::pair<std::string, float>> completions;
  } cases[] = {
      {"Viterbi contexts", true, false, {"r", "or", "wor"},
       {{"d", d}, {"ld", ld}}},
      {"separator contexts", false, false, {"wor"}, {{"d", d}, {"ld", ld}}},
      {"a boundary at the last vertex", true, true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.ResetDecoderSettingforTest(c.viterbi_contexts);
    separators_.set_separator_at(3, c.boundary_at_the_end ? WORD_SEPARATOR
                                                       : NO_SEPARATOR);
    words.pushed_words.clear();
    ASSERT_TRUE(list.Fill());
    EXPECT_EQ(words.pushed_words, c.pushed);
    std::vector<std::pair<std::string, float>> completions;
    for (int i = 0; i < list.GetPredictionCandidateCount(); ++i) {
      completions.emplace_back(list.GetPredictionCandidateString(i),
                               list.GetPredictionCandidateScore(i));
    }
    EXPECT_EQ(completions, c.completions);
  }
}

TEST_F(PredictionCandidateListTest, SeparatorContextsCutTheInputAtWordBoundaries) {
  list_.ResetDecoderSettingforTest(false);
  Type("ab");
  separators_.set_separator_at(2, WORD_SEPARATOR);
  Type("cd");
  recorder_.AddEdge({0, 4, -1.5f});
  const struct {
    int n;
    std::vector<std::string> words;
  } cases[] = {{1, {"cd"}}, {2, {"ab", "cd"}}, {5, {"ab", "cd"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const std::vector<Context> contexts = list_.SegmentContext(c.n);
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0].words, c.words);
    EXPECT_EQ(contexts[0].score, -1.5f);
  }

  // An edge of several characters keeps them in order; of two in-edges
  // the better one is read, though the list keeps the worse one first.
  input_lattice_.ResetFrom(0);
  input_lattice_.AddEdge(InputEdge(-5.0f, 0.0f, 2, "xy", 0, 1));
  input_lattice_.AddEdge(InputEdge(-1.0f, 0.0f, 2, "ab", 0, 1));
  AddEdge(1, 2, "cd");
  const std::vector<Context> contexts = list_.SegmentContext(3);
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_THAT(contexts[0].words, ElementsAre("abcd"));
}

TEST_F(PredictionCandidateListTest, BracketContextsCutTheWordsAtOpeningBrackets) {
  list_.ResetDecoderSettingforTest(true, true);
  Type("helloworld");
  AddPath(-3.0f, {"{hello}", "{world}"});
  AddPath(-1.0f, {"{hello}{world}"});
  AddPath(-2.0f, {"ab{cd}"});
  const std::vector<Context> contexts = list_.SegmentContext(5);
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_THAT(contexts[0].words, ElementsAre("ab", "{cd}"));
  EXPECT_EQ(contexts[0].score, -2.0f);
  EXPECT_THAT(contexts[1].words, ElementsAre("{hello}", "{world}"));
  EXPECT_EQ(contexts[1].score, -1.0f);
  EXPECT_THAT(list_.SegmentContext(1)[1].words, ElementsAre("{world}"));
}

TEST_F(PredictionCandidateListTest, ViterbiContextsNeedWholeWordsToTheEnd) {
  Type("abc");
  AddPath(-1.0f, {"a", "b", "c"});
  // Not a whole word at the end, nor within the words asked for.
  AddPath(-2.0f, {"x", "y"});
  viterbi_.paths[3].back().states.back() = State(2, 3, "y", 0);
  AddPath(-3.0f, {"p", "q"});
  viterbi_.paths[3].back().states.front() = State(1, 2, "p", 0);
  // Ending in an auto-completion.
  AddPath(-4.0f, {"z"});
  provider_.types[viterbi_.paths[3].back().states.back()] =
      proto::CandidateStatus::AUTO_COMPLETION;

  std::vector<Context> contexts = list_.SegmentContext(2);
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_THAT(contexts[0].words, ElementsAre("b", "c"));
  EXPECT_EQ(contexts[0].score, -1.0f);
  // One word of the third path is enough.
  contexts = list_.SegmentContext(1);
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_THAT(contexts[1].words, ElementsAre("q"));
}

TEST_F(PredictionCandidateListTest, EmojiOfTheLongestLastWordsWithTheBestRank) {
  Type("bcde");
  AddPath(-1.0f, {"b", "c", "d", "e"});
  AddPath(-0.5f, {"x"});
  viterbi_.paths[4].back().states.back() = State(3, 4, "x", 0);
  SetEmoji({{"e", {{"E", 1}}},
            {"cde", {{"five", 5}, {"two", 2}, {"second two", 2}}},
            {"de", {{"D", 1}}}});
  ASSERT_TRUE(list_.Fill());
  EXPECT_THAT(Scored(), ElementsAre(Pair("two", 1.0f)));
  EXPECT_EQ(list_.GetPredictionCandidateDataSourceMask(0), 0x20000u);
  EXPECT_EQ(list_.GetPredictionCandidateContextWordCount(0), 0u);
}

TEST_F(PredictionCandidateListTest, EmojiTakesTheSecondPlaceOfTwenty) {
  Type("a");
  AddPath(0.0f, {"a"});
  SetEmoji({{"a", {{"A", 1}}}});
  ngram_.Know({"a"});
  std::vector<std::pair<std::string, float>> words;
  std::vector<std::string> expected = {"w0", "A"};
  for (int i = 0; i < 20; ++i) {
    words.emplace_back("w" + std::to_string(i), -1.0f - i);
    if (i > 0 && i < 19) expected.push_back(words.back().first);
  }
  ngram_.Predict(words);
  proto::DecoderSetting setting;
  setting.set_segment_by_viterbi(true);
  setting.set_prediction_interpolation_weight(0.0f);
  list_.ResetDecoderSetting(setting);
  list_.set_ngram_model(&ngram_, 0.0f);
  ASSERT_TRUE(list_.Fill());
  EXPECT_EQ(Texts(), expected);
}

TEST_F(PredictionCandidateListTest, FilteredWordsTakeNoneOfTheTwentyPlaces) {
  // The filter judges words the prediction dictionary holds.
  SetWords({{"n0", 0}, {"n1", 0}});
  const std::unique_ptr<BloomFilterBlacklist> blacklist =
      BlacklistOf({{"n0", 2}, {"n1", 2}});
  SensitiveWordFilter filter(&input_lattice_, &viterbi_, &words_.model(),
                             &separators_);
  filter.set_blacklist(blacklist.get());
  PredictionCandidateList list(input_lattice_, &viterbi_, &words_.model(),
                               &separators_, &recorder_, &filter);
  proto::DecoderSetting setting;
  setting.set_segment_by_viterbi(true);
  setting.set_prediction_interpolation_weight(0.0f);
  list.ResetDecoderSetting(setting);
  Type("a");
  AddPath(0.0f, {"a"});
  ngram_.Know({"a"});
  std::vector<std::pair<std::string, float>> ngram_words;
  std::vector<std::pair<std::string, float>> lstm_words;
  for (int i = 0; i < 20; ++i) {
    ngram_words.emplace_back("n" + std::to_string(i), -1.0f - i);
    lstm_words.emplace_back("l" + std::to_string(i), -1.5f - i);
  }
  ngram_.Predict(ngram_words);
  list.set_ngram_model(&ngram_, 0.0f);
  Lstm()->next = lstm_words;
  list.set_lstm_model(Lstm(), 0, 0.0f);

  ASSERT_TRUE(list.Fill());
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetPredictionCandidateCount(); ++i) {
    texts.push_back(list.GetPredictionCandidateString(i));
  }
  // The best twenty of the others: l0, l1, then n2, l2 up to n10, l10.
  std::vector<std::string> expected = {"l0", "l1"};
  for (int i = 2; i <= 10; ++i) {
    expected.push_back("n" + std::to_string(i));
    expected.push_back("l" + std::to_string(i));
  }
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
