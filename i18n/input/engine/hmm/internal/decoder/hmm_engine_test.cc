// The engine end to end: the small model package enrolled through its
// scheme files, an engine from the factory, and the host's calls.
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/segment.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"
#include "keyboard/decoder/touch.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using engine_model_testing::EngineModelOptions;
using engine_model_testing::kEngineId;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Range = lib::lattice::Range;

constexpr char kEngineUser[] = "u";
constexpr int kLast = HmmEngine::kLastVertex;

std::vector<std::string> ErrorLines(const absl::CaptureLogSink& sink) {
  std::vector<std::string> errors;
  for (const absl::CaptureLogSink::Line& line : sink.Lines()) {
    if (line.severity >= absl::LogSeverity::kError) {
      errors.push_back(line.message);
    }
  }
  return errors;
}

ScoredInput TextInput(const std::string& text) {
  ScoredInput input;
  input.text = text;
  return input;
}

class HmmEngineTest : public engine_testing::EngineTempDirTest {
 protected:
  // Writes and enrols the model; the engine comes from the factory.
  std::unique_ptr<HmmEngineInterface> Engine(
      const EngineModelOptions& options = EngineModelOptions()) {
    return EngineIn(dir_, options, &factory_);
  }
  // The same in a directory and factory of the caller's, which outlives
  // the engine.
  static std::unique_ptr<HmmEngineInterface> EngineIn(
      const std::string& directory, const EngineModelOptions& options,
      HmmEngineFactory* factory) {
    EXPECT_TRUE(engine_model_testing::WriteEngineModel(directory, options));
    EXPECT_TRUE(EnrollDataSchemeFromFile(
        directory + "/" + engine_model_testing::kDataSchemeFile,
        AUTOMATIC_SCHEME_FILE, directory, factory));
    EXPECT_TRUE(EnrollSettingSchemeFromFile(
        directory + "/" + engine_model_testing::kSettingSchemeFile,
        AUTOMATIC_SCHEME_FILE, "", kEngineUser, factory));
    return factory->CreateEngine(kEngineId, kEngineUser);
  }
  // The host's sequence: the best candidate of the text, or "".
  static std::string Transliterate(HmmEngineInterface* engine,
                                   const std::string& text) {
    engine->Reset();
    const int end = engine->Append({TextInput(text)}, 4);
    if (!engine->FillCandidateList({0, end})) return "";
    return engine->GetCandidateCount() == 0 ? ""
                                            : engine->GetCandidateString(0);
  }

  HmmEngineFactory factory_;
};

TEST_F(HmmEngineTest, HostSequenceGivesTheBestCandidate) {
  const auto engine = Engine();
  ASSERT_NE(engine, nullptr);
  engine->Reset();
  EXPECT_EQ(engine->Append({TextInput("ab c")}, 4), 3);
  EXPECT_EQ(engine->GetSeparator(0), WORD_SEPARATOR);
  EXPECT_EQ(engine->GetSeparator(2), WORD_SEPARATOR);
  EXPECT_EQ(engine->GetSeparator(1), NO_SEPARATOR);
  ASSERT_TRUE(engine->FillCandidateList({0, 3}));
  EXPECT_GE(engine->GetCandidateCount(), 1);
  EXPECT_EQ(engine->GetCandidateString(0), "AB C");
  // The same text again after a reset.
  EXPECT_EQ(Transliterate(engine.get(), "ab c"), "AB C");
  EXPECT_EQ(Transliterate(engine.get(), "c"), "C");
}

TEST_F(HmmEngineTest, WordTagsAreInputAndStrippedFromResults) {
  EngineModelOptions options;
  options.word_boundary_tags = true;
  options.extra_words = {{{"{", "a", "b", "}"}, "{AB}"}};
  const auto engine = Engine(options);
  engine->Reset();
  EXPECT_EQ(engine->Append({TextInput("ab c")}, 4), 7);
  ASSERT_TRUE(engine->FillCandidateList({0, 4}));
  EXPECT_EQ(engine->GetCandidateString(0), "AB");
}

TEST_F(HmmEngineTest, TagsStayWithoutBothTagFields) {
  EngineModelOptions options;
  options.extra_words = {{{"a"}, "{A}"}};
  const auto engine = Engine(options);
  EXPECT_EQ(Transliterate(engine.get(), "a"), "{A}");
}

TEST_F(HmmEngineTest, SelectTokensStopsAtTheFirstFailure) {
  const auto engine = Engine();
  engine->Reset();
  ASSERT_EQ(engine->Append({TextInput("ab")}, 4), 2);
  Token unknown;
  unknown.range = {5, 7};
  EXPECT_EQ(engine->SelectTokens({}), 0);
  EXPECT_EQ(engine->SelectTokens({unknown}), 0);
  ASSERT_TRUE(engine->FillCandidateList({0, 2}));
  EXPECT_EQ(engine->GetCandidateString(0), "AB");
}

TEST_F(HmmEngineTest, AppendRefusesWhatItCannotTake) {
  const auto engine = Engine();
  engine->Reset();
  EXPECT_EQ(engine->Append({TextInput("   ")}, 4), 0);
  EXPECT_EQ(engine->Append({}, 0), -1);
  EXPECT_EQ(engine->Append({TextInput("a"), TextInput("b")}, 4), -1);
  // The last input vertex, whatever its number.
  EXPECT_EQ(engine->Append({TextInput("a")}, 0), 1);
  EXPECT_TRUE(engine->SetTokenSeparator(1));
  EXPECT_TRUE(engine->HasTokenSeparator(kLast));
  EXPECT_FALSE(engine->HasTokenSeparator(2));
  // Only a suffix may be deleted.
  EXPECT_EQ(engine->Append({TextInput("b")}, 0), 2);
  EXPECT_FALSE(engine->Delete({0, 1}));
  EXPECT_EQ(engine->GetDecodingRange().end, 2);
  EXPECT_TRUE(engine->Delete({1, kLast}));
  EXPECT_EQ(engine->GetDecodingRange().end, 1);
}

TEST_F(HmmEngineTest, InputLimitDropsTheWordThatExceedsIt) {
  EngineModelOptions options;
  options.max_input_length = 3;
  const auto engine = Engine(options);
  engine->Reset();
  // "abcc" needs four vertices: what the call added goes, and "c" follows.
  EXPECT_EQ(engine->Append({TextInput("abcc c")}, 4), 1);
  ASSERT_TRUE(engine->FillCandidateList({0, kLast}));
  EXPECT_EQ(engine->GetCandidateString(0), "C");
}

TEST_F(HmmEngineTest, FillCandidateListChecksItsRange) {
  const auto engine = Engine();
  engine->Reset();
  ASSERT_EQ(engine->Append({TextInput("ab c")}, 4), 3);
  EXPECT_FALSE(engine->FillCandidateList({1, 1}));
  EXPECT_EQ(engine->GetCandidateCount(), 0);
  EXPECT_EQ(engine->GetCandidateString(0), "");
  ASSERT_TRUE(engine->FillCandidateList({0, kLast}));
  EXPECT_EQ(engine->GetCandidateString(0), "AB C");
  EXPECT_EQ(engine->GetCandidateRange(0).end, 3);
  for (int feature : {0, 8}) {
    EXPECT_EQ(engine->GetCandidateTokenFeatureCount(0, feature), 0) << feature;
  }
  EXPECT_EQ(engine->GetCandidateString(-1), "");
  EXPECT_EQ(engine->GetCandidateString(engine->GetCandidateCount()), "");
}

TEST_F(HmmEngineTest, WithoutViterbiCandidatesComeFromStates) {
  EngineModelOptions options;
  options.viterbi_nodes_per_vertex = 0;
  const auto engine = Engine(options);
  engine->Reset();
  ASSERT_EQ(engine->Append({TextInput("ab")}, 4), 2);
  ASSERT_TRUE(engine->FillCandidateList({0, 2}));
  EXPECT_EQ(engine->GetCandidateString(0), "AB");
  EXPECT_NE(engine->GetCandidateType(0), proto::CandidateStatus::VITERBI);
}

TEST_F(HmmEngineTest, UnregisteredTokenDecoderLeavesTheEngineNeutral) {
  EngineModelOptions options;
  options.token_decoder_name.clear();
  absl::CaptureLogSink sink;
  const auto engine = Engine(options);
  EXPECT_THAT(ErrorLines(sink), Contains(HasSubstr("\"TokenDecoder\"")));
  EXPECT_THAT(
      ErrorLines(sink),
      Contains("Engine not initialized. Check whether decoder settings are "
               "specified completely."));
  engine->Reset();
  EXPECT_EQ(engine->Append({TextInput("ab c")}, 4), -1);
  EXPECT_FALSE(engine->FillCandidateList({0, 3}));
  EXPECT_EQ(engine->GetCandidateCount(), 0);
  EXPECT_EQ(engine->GetCandidateString(0), "");
  EXPECT_EQ(engine->AppendTouchPoint(keyboard::decoder::TouchPoint()), -1);
}

TEST_F(HmmEngineTest, LaterDecoderSettingBuildsTheChain) {
  EngineModelOptions options;
  options.token_decoder_name.clear();
  const auto engine = Engine(options);
  EXPECT_EQ(Transliterate(engine.get(), "ab c"), "");
  ASSERT_TRUE(EnrollSettingSchemeFromBuffer(
      engine_model_testing::kSettingSchemeFile,
      engine_model_testing::EngineModelSettingScheme(EngineModelOptions())
          .SerializeAsString(),
      AUTOMATIC_SCHEME_FILE, "", kEngineUser, &factory_));
  engine->RefreshData();
  EXPECT_EQ(Transliterate(engine.get(), "ab c"), "AB C");
}

TEST_F(HmmEngineTest, TouchPointsAddNothingWithoutKeys) {
  const auto engine = Engine();
  engine->Reset();
  EXPECT_EQ(engine->AppendTouchPoint(keyboard::decoder::TouchPoint()), -1);
  EXPECT_EQ(engine->GetDecodingRange().end, 0);
}

TEST_F(HmmEngineTest, UnknownInputNormalizerLeavesInputAsItIs) {
  EngineModelOptions options;
  options.input_normalizer = "NoSuchNormalizer";
  absl::CaptureLogSink sink;
  const auto engine = Engine(options);
  EXPECT_THAT(ErrorLines(sink), Contains(HasSubstr("\"NoSuchNormalizer\"")));
  EXPECT_EQ(Transliterate(engine.get(), "ab c"), "AB C");
}

TEST_F(HmmEngineTest, SettingsThatDoNotParse) {
  const auto engine = Engine();
  SettingManager* const settings = factory_.GetSettingManager();
  absl::CaptureLogSink sink;
  ASSERT_TRUE(settings->EnrollSetting(kEngineId, kEngineUser, proto::DECODER_SETTING,
                                      "\xff\xff"));
  engine->RefreshData();
  EXPECT_THAT(ErrorLines(sink), Contains("Parse decoder setting failed."));
  // The old setting stays.
  EXPECT_EQ(Transliterate(engine.get(), "ab c"), "AB C");
}

// "a" reads as "P" or, at a higher cost, as "Q"; the language model knows
// P as word 3 and Q as word 4 with these unigram codes.
EngineModelOptions TwoReadingsOfA(uint8_t p_code, uint8_t q_code) {
  EngineModelOptions options;
  options.extra_words = {{{"a"}, "P", 0, 3}, {{"a"}, "Q", 40, 4}};
  language_model_testing::ArrayBigramModelDescription model;
  model.words = language_model_testing::SmallWordIdTable();
  model.unigram_codes = {{3, p_code}, {4, q_code}};
  options.language_model = model;
  return options;
}

// All candidates of "a", best first.
std::vector<std::string> CandidatesOfA(HmmEngineInterface* engine) {
  std::vector<std::string> strings;
  engine->Reset();
  if (engine->Append({TextInput("a")}, 4) != 1 ||
      !engine->FillCandidateList({0, 1})) {
    return strings;
  }
  for (int i = 0; i < engine->GetCandidateCount(); ++i) {
    strings.push_back(engine->GetCandidateString(i));
  }
  return strings;
}

TEST_F(HmmEngineTest, LanguageModelOrdersTheViterbiCandidates) {
  // Either way the dictionary prefers P; the model's scores decide.
  const struct {
    uint8_t p_code;
    uint8_t q_code;
    std::vector<std::string> expected;
  } cases[] = {{200, 0, {"Q", "P"}}, {0, 200, {"P", "Q"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected));
    const std::string directory = PathOf(c.expected.front());
    ASSERT_TRUE(std::filesystem::create_directory(directory));
    HmmEngineFactory factory;
    const auto engine =
        EngineIn(directory, TwoReadingsOfA(c.p_code, c.q_code), &factory);
    EXPECT_EQ(CandidatesOfA(engine.get()), c.expected);
  }
}

TEST_F(HmmEngineTest, UnparsableLanguageModelSettingDropsTheModel) {
  const auto engine = Engine(TwoReadingsOfA(200, 0));
  ASSERT_THAT(CandidatesOfA(engine.get()), ElementsAre("Q", "P"));

  SettingManager* const settings = factory_.GetSettingManager();
  absl::CaptureLogSink sink;
  ASSERT_TRUE(settings->EnrollSetting(kEngineId, kEngineUser,
                                      proto::LANGUAGE_MODEL_DATA_SETTING,
                                      "\xff\xff"));
  engine->RefreshData();
  EXPECT_THAT(ErrorLines(sink),
              Contains("Parsing language model setting failed."));
  // Without the model the dictionary's costs order them.
  EXPECT_THAT(CandidatesOfA(engine.get()), ElementsAre("P", "Q"));

  // A sound setting takes the model up again.
  proto::DataIdList ids;
  ids.add_data_id(engine_model_testing::kLanguageModelId);
  ASSERT_TRUE(settings->EnrollSetting(kEngineId, kEngineUser,
                                      proto::LANGUAGE_MODEL_DATA_SETTING,
                                      ids.SerializeAsString()));
  engine->RefreshData();
  EXPECT_THAT(CandidatesOfA(engine.get()), ElementsAre("Q", "P"));
}

TEST_F(HmmEngineTest, ViterbiWithoutLanguageModelSettingIsReported) {
  absl::CaptureLogSink sink;
  const auto engine = Engine();
  EXPECT_THAT(ErrorLines(sink),
              Contains("Unable to get language model data setting"));
}

// Accepts the states whose word score is 1.
class WordScoreFilter : public StateCompatibleFilterInterface {
 public:
  bool IsStateCompatible(const DecodingState& state, bool exact) override {
    return state.word_score == 1.0f;
  }
  bool IsStateCompatible(const DecodingState& state) override {
    return IsStateCompatible(state, false);
  }
  std::string GetStateCompatibleString(const DecodingState& state) override {
    return "";
  }
  void SetIgnoreOverlappedRangeString(bool ignore) override {}
  std::string GetSelectedCompatibleStringInRange(const Range& range) override {
    return "";
  }
};

TEST(StatesForViterbiTest, FlagLimitAndSelection) {
  constexpr uint16_t kPass = 0x004;
  // Start vertex, flags, word score (1: compatible with the selection).
  const struct {
    int16_t start;
    uint16_t flags;
    float word_score;
  } rows[] = {{2, 0, 0}, {2, kPass, 0}, {0, kPass, 0}, {0, kPass, 1},
              {3, kPass | 0x1, 0}, {2, kPass, 0}};
  std::vector<DecodingState> states;
  for (const auto& row : rows) {
    DecodingState state;
    state.start_vertex = row.start;
    state.end_vertex = 4;
    state.flags = row.flags;
    state.word_score = row.word_score;
    states.push_back(state);
  }
  WordScoreFilter filter;
  const auto chosen = [&](int limit, int selected_end, bool admit) {
    std::vector<int> indices;
    for (const DecodingState* state : hmm_engine_internal::StatesForViterbi(
             states.data(), states.size(), limit, selected_end, admit,
             &filter)) {
      indices.push_back(static_cast<int>(state - states.data()));
    }
    return indices;
  };
  // No flag: never; the skipped ones do not count towards the limit.
  EXPECT_THAT(chosen(8, 0, false), ::testing::ElementsAre(1, 2, 3, 4, 5));
  EXPECT_THAT(chosen(2, 0, false), ::testing::ElementsAre(1, 2));
  // States from before the selection's end only when admitted and
  // compatible.
  EXPECT_THAT(chosen(8, 1, false), ::testing::ElementsAre(1, 4, 5));
  EXPECT_THAT(chosen(8, 1, true), ::testing::ElementsAre(1, 3, 4, 5));
  EXPECT_THAT(chosen(0, 0, false), IsEmpty());
}

TEST(HmmEngineWithoutSettingsTest, RefreshOnlyReportsAndResetDoesNothing) {
  HmmEngineFactory factory;
  absl::CaptureLogSink sink;
  const auto engine = factory.CreateEngine("E", "u");
  ASSERT_NE(engine, nullptr);
  EXPECT_THAT(
      ErrorLines(sink),
      Contains("Engine not initialized. Check whether decoder settings are "
               "specified completely."));
  engine->Reset();
  EXPECT_EQ(engine->GetSegmentCount(), 0);
  EXPECT_EQ(engine->Append({TextInput("a")}, 0), -1);
  EXPECT_FALSE(engine->SetSeparator(0, 1));
}

// The engine's operations as a host calls them, one session each. "abc"
// reads as "AB C" (best), "A BC" and "A B C"; "A" and "B" cost more than
// "AB", "BC" less than "B C".
class HmmEngineOperationsTest : public HmmEngineTest {
 protected:
  static EngineModelOptions OperationsModel() {
    EngineModelOptions options;
    options.extra_words = {{{"a"}, "A", 10}, {{"b"}, "B", 10},
                           {{"b", "c"}, "BC", 5}};
    options.predicts_from_system_dictionary = true;
    return options;
  }

  void SetUp() override {
    HmmEngineTest::SetUp();
    engine_ = Engine(OperationsModel());
    ASSERT_NE(engine_, nullptr);
    engine_->Reset();
  }

  // Types the letters one step each.
  void Type(const std::string& letters, InputType type = 0) {
    for (char letter : letters) {
      const int last = engine_->GetDecodingRange().end;
      ASSERT_EQ(engine_->Append({TextInput(std::string(1, letter))}, type),
                last + 1);
    }
  }

  std::vector<std::string> Candidates() {
    std::vector<std::string> texts;
    for (int i = 0; i < engine_->GetCandidateCount(); ++i) {
      texts.push_back(engine_->GetCandidateString(i));
    }
    return texts;
  }
  int IndexOf(const std::string& text) {
    const std::vector<std::string> texts = Candidates();
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? -1 : static_cast<int>(found - texts.begin());
  }

  // Each segment as "text(start,end)", with "*" when converted.
  std::vector<std::string> Composition() {
    std::vector<std::string> segments;
    for (int i = 0; i < engine_->GetSegmentCount(); ++i) {
      const Range range = engine_->GetSegmentRange(i);
      segments.push_back(absl::StrCat(
          engine_->GetSegmentConvertedString(i), "(", range.start, ",",
          range.end, ")", engine_->IsSegmentConverted(i) ? "*" : ""));
    }
    return segments;
  }
  int ConvertedEnd() {
    const Range converted = engine_->GetConvertedSegmentsRange();
    EXPECT_EQ(converted.start, 0);
    return converted.end;
  }

  // The composition's tokens as "text(start,end)", with "*" when selected.
  std::vector<std::string> CompositionTokens() {
    std::vector<std::string> tokens;
    for (int i = 0; i < engine_->GetSegmentCount(); ++i) {
      for (int j = 0; j < engine_->GetSegmentTokenCount(i); ++j) {
        const Token* token = engine_->GetSegmentToken(i, j);
        const Range range = engine_->GetTokenRange(token);
        tokens.push_back(absl::StrCat(engine_->GetTokenString(token), "(",
                                      range.start, ",", range.end, ")",
                                      engine_->IsTokenSelected(token) ? "*"
                                                                      : ""));
      }
    }
    return tokens;
  }

  std::unique_ptr<HmmEngineInterface> engine_;
};

TEST_F(HmmEngineOperationsTest, TypingComposesAndFillsCandidates) {
  Type("abc");
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)", "C(2,3)"));
  EXPECT_TRUE(engine_->IsSegmentConvertible(0));
  EXPECT_TRUE(engine_->IsSegmentTokenFullyMatched(0));
  EXPECT_EQ(engine_->GetSegment(2), nullptr);

  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_THAT(Candidates(), ElementsAre("AB C", "A BC", "AB", "A"));
  EXPECT_EQ(engine_->GetHighlightedCandidate(), 0);
  const struct {
    int type;
    Range range;
    int segments;
  } expected[] = {{proto::CandidateStatus::VITERBI, {0, 3}, 2},
                  {proto::CandidateStatus::VITERBI, {0, 3}, 2},
                  {proto::CandidateStatus::STATE, {0, 2}, 1},
                  {proto::CandidateStatus::STATE, {0, 1}, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(engine_->GetCandidateType(i), expected[i].type);
    EXPECT_EQ(engine_->GetCandidateRange(i).start, expected[i].range.start);
    EXPECT_EQ(engine_->GetCandidateRange(i).end, expected[i].range.end);
    EXPECT_EQ(engine_->GetCandidateSegmentCount(i), expected[i].segments);
  }
  // "A BC": its second segment and its last token.
  ASSERT_NE(engine_->GetCandidateSegment(1, 1), nullptr);
  EXPECT_EQ(engine_->GetCandidateSegment(1, 1)->converted_string(), "BC");
  ASSERT_EQ(engine_->GetCandidateTokenCount(1), 3);
  EXPECT_EQ(engine_->GetTokenString(engine_->GetCandidateToken(1, 2)), "c");
  EXPECT_EQ(engine_->GetCandidateToken(1, 3), nullptr);
  EXPECT_EQ(engine_->GetCandidateSegment(1, 2), nullptr);
}

TEST_F(HmmEngineOperationsTest, TokensAndInputUnitsOfTheComposition) {
  Type("a");
  const ScoredInput b = {"b", 0.0f, 0.0f};
  const ScoredInput x = {"x", -1.0f, 0.0f};
  ASSERT_EQ(engine_->Append({b, x}, 0), 2);
  ASSERT_THAT(CompositionTokens(), ElementsAre("a(0,1)", "b(1,2)"));
  const Token* token = engine_->GetSegmentToken(0, 1);
  EXPECT_EQ(engine_->GetTokenInputType(token), 0);
  EXPECT_EQ(engine_->GetTokenNormalizedString(token), "b");
  EXPECT_EQ(engine_->GetTokenConfidentString(token), "b");
  EXPECT_EQ(engine_->GetTokenLanguage(token),
            engine_model_testing::kTokenLanguage);
  ASSERT_EQ(engine_->GetTokenInputUnitCount(token), 1);
  const InputUnit* unit = engine_->GetTokenInputUnit(token, 0);
  EXPECT_EQ(engine_->GetInputUnitRange(unit).start, 1);
  EXPECT_EQ(engine_->GetInputUnitRange(unit).end, 2);
  EXPECT_EQ(engine_->GetInputUnitString(unit), "b");
  // The best of the step's alternatives.
  EXPECT_TRUE(engine_->IsInputUnitConfident(unit));
  EXPECT_EQ(engine_->GetInputUnitConfidentString(unit), "b");
  EXPECT_FALSE(engine_->IsInputUnitEmpty(unit));
  // Nothing beyond the ends.
  EXPECT_EQ(engine_->GetTokenInputUnit(token, 1), nullptr);
  EXPECT_EQ(engine_->GetSegmentToken(0, 2), nullptr);
  EXPECT_EQ(engine_->GetInputUnitString(nullptr), "");
  EXPECT_TRUE(engine_->IsInputUnitEmpty(nullptr));
}

TEST_F(HmmEngineOperationsTest, HighlightComposesTheRestBehindTheCandidate) {
  Type("abc");
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  const struct {
    const char* highlighted;
    std::vector<std::string> composition;
  } cases[] = {
      // A state candidate shorter than the range: the Viterbi pass runs
      // again behind it.
      {"A", {"A(0,1)", "BC(1,3)"}},
      {"AB", {"AB(0,2)", "C(2,3)"}},
      {"A BC", {"A(0,1)", "BC(1,3)"}},
      {"AB C", {"AB(0,2)", "C(2,3)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.highlighted);
    const int index = IndexOf(c.highlighted);
    ASSERT_TRUE(engine_->HighlightCandidate(index));
    EXPECT_EQ(engine_->GetHighlightedCandidate(), index);
    EXPECT_EQ(Composition(), c.composition);
    // The selection behind the candidate was only for the pass.
    EXPECT_EQ(ConvertedEnd(), 0);
    EXPECT_THAT(Candidates(), ElementsAre("AB C", "A BC", "AB", "A"));
  }
  EXPECT_TRUE(engine_->HighlightCandidate(engine_->GetHighlightedCandidate()));
  for (int invalid : {-1, 4}) {
    EXPECT_FALSE(engine_->HighlightCandidate(invalid)) << invalid;
  }
  EXPECT_EQ(engine_->GetHighlightedCandidate(), 0);
}

TEST_F(HmmEngineOperationsTest, SelectCandidateConvertsItsRange) {
  const struct {
    const char* selected;
    int converted_end;
    std::vector<std::string> composition;
    // The candidates of the rest, when any.
    std::vector<std::string> rest;
  } cases[] = {
      {"A", 1, {"A(0,1)*", "BC(1,3)"}, {"BC", "B C", "B"}},
      {"AB", 2, {"AB(0,2)*", "C(2,3)"}, {"C"}},
      // Selected by its state paths.
      {"A BC", 3, {"A(0,1)*", "BC(1,3)*"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    engine_->Reset();
    Type("abc");
    ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
    ASSERT_TRUE(engine_->SelectCandidate(IndexOf(c.selected)));
    EXPECT_EQ(engine_->GetCandidateCount(), 0);
    EXPECT_EQ(ConvertedEnd(), c.converted_end);
    EXPECT_EQ(Composition(), c.composition);
    EXPECT_EQ(engine_->FillCandidateList({c.converted_end, kLast}),
              !c.rest.empty());
    EXPECT_EQ(Candidates(), c.rest);
  }
  EXPECT_FALSE(engine_->SelectCandidate(-1));
  EXPECT_FALSE(engine_->SelectCandidate(engine_->GetCandidateCount()));
}

TEST_F(HmmEngineOperationsTest, FillingOverTheSelectionKeepsIt) {
  Type("abc");
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  ASSERT_TRUE(engine_->SelectCandidate(IndexOf("A")));
  // From the start again: the selected candidate comes first, and the list
  // is filled once more after the selection has been made again by its
  // text.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
    EXPECT_EQ(engine_->GetCandidateString(0), "A");
    EXPECT_EQ(ConvertedEnd(), 1);
  }
  // A fill that starts after the selection selects the gap first.
  engine_->Reset();
  Type("abc");
  ASSERT_TRUE(engine_->FillCandidateList({1, kLast}));
  EXPECT_EQ(ConvertedEnd(), 1);
  EXPECT_EQ(engine_->GetCandidateString(0), "BC");
}

TEST_F(HmmEngineOperationsTest, UnconvertTakesBackTheLastSelection) {
  Type("abc");
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  ASSERT_TRUE(engine_->SelectCandidate(IndexOf("A")));
  ASSERT_TRUE(engine_->FillCandidateList({1, kLast}));
  ASSERT_TRUE(engine_->SelectCandidate(IndexOf("B C")));
  ASSERT_EQ(Composition(), (std::vector<std::string>{"A(0,1)*", "B(1,2)*",
                                                     "C(2,3)*"}));
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  // Only the last selection, and only to its end.
  EXPECT_FALSE(engine_->UnconvertSegments({0, 1}));
  EXPECT_FALSE(engine_->UnconvertSegments({-1, 3}));
  EXPECT_TRUE(engine_->UnconvertSegments({2, 2}));
  EXPECT_EQ(ConvertedEnd(), 3);
  ASSERT_TRUE(engine_->UnconvertSegments({1, 3}));
  EXPECT_EQ(ConvertedEnd(), 1);
  EXPECT_THAT(Composition(), ElementsAre("A(0,1)*", "BC(1,3)"));
  // A fill over what is left selects "A" again by its text, not by the
  // text the whole selection had.
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_EQ(ConvertedEnd(), 1);
  ASSERT_TRUE(engine_->UnconvertSegments({0, 1}));
  EXPECT_EQ(ConvertedEnd(), 0);
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)", "C(2,3)"));
}

TEST_F(HmmEngineOperationsTest, SelectRangeAndItsText) {
  Type("abc");
  ASSERT_TRUE(engine_->SelectRange({0, 2}));
  EXPECT_EQ(ConvertedEnd(), 2);
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)*", "C(2,3)"));
  EXPECT_FALSE(engine_->SelectRange({2, 1}));
  EXPECT_FALSE(engine_->SelectRange({2, 4}));

  // Words join without separators: both "AB C" and "A BC" spell the text.
  ASSERT_TRUE(engine_->SelectRangeText({0, kLast}, "ABC"));
  EXPECT_EQ(ConvertedEnd(), 3);
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)*", "C(2,3)*"));
  ASSERT_TRUE(engine_->SelectRangeText({0, 1}, "A"));
  EXPECT_THAT(Composition(), ElementsAre("A(0,1)*", "BC(1,3)"));

  // A text no chain spells drops the selection after the range's start, and
  // the composition follows.
  EXPECT_FALSE(engine_->SelectRangeText({0, kLast}, "CBA"));
  EXPECT_EQ(ConvertedEnd(), 0);
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)", "C(2,3)"));
}

TEST_F(HmmEngineOperationsTest, DeleteCandidateDecodesAgain) {
  Type("abc");
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  ASSERT_TRUE(engine_->SelectCandidate(IndexOf("A")));
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_FALSE(engine_->DeleteCandidate(engine_->GetCandidateCount()));
  // The states from vertex 1 are made again; the selection, "A", keeps.
  ASSERT_TRUE(engine_->DeleteCandidate(0));
  EXPECT_EQ(engine_->GetCandidateCount(), 0);
  EXPECT_EQ(ConvertedEnd(), 1);
  EXPECT_THAT(Composition(), ElementsAre("A(0,1)*", "BC(1,3)"));
  ASSERT_TRUE(engine_->FillCandidateList({1, kLast}));
  EXPECT_EQ(engine_->GetCandidateString(0), "BC");
}

TEST_F(HmmEngineOperationsTest, SelectAndUnselectTokens) {
  Type("abc");
  std::vector<Token> tokens;
  for (int i = 0; i < engine_->GetSegmentTokenCount(0); ++i) {
    tokens.push_back(*engine_->GetSegmentToken(0, i));
  }
  ASSERT_EQ(engine_->SelectTokens(tokens), 2);
  EXPECT_THAT(CompositionTokens(), ElementsAre("a(0,1)*", "b(1,2)*", "c(2,3)"));
  // Tokens already selected count without being selected again.
  EXPECT_EQ(engine_->SelectTokens(tokens), 2);

  EXPECT_FALSE(engine_->UnselectTokens({2, 1}));
  EXPECT_FALSE(engine_->UnselectTokens({0, 4}));
  EXPECT_TRUE(engine_->UnselectTokens({1, 1}));
  ASSERT_TRUE(engine_->UnselectTokens({0, 1}));
  EXPECT_THAT(CompositionTokens(), ElementsAre("a(0,1)", "b(1,2)*", "c(2,3)"));
  ASSERT_TRUE(engine_->UnselectTokens({0, kLast}));
  EXPECT_THAT(CompositionTokens(), ElementsAre("a(0,1)", "b(1,2)", "c(2,3)"));
  EXPECT_FALSE(engine_->UnselectTokens({0, kLast}));
}

TEST_F(HmmEngineOperationsTest, TokenSelectionInsideTheConversionKeepsIt) {
  Type("abc");
  ASSERT_TRUE(engine_->SelectRange({0, 2}));
  ASSERT_EQ(engine_->SelectTokens({*engine_->GetSegmentToken(0, 0)}), 1);
  EXPECT_EQ(ConvertedEnd(), 2);
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)*", "C(2,3)"));
}

TEST_F(HmmEngineOperationsTest, PredictionCompletesTypedWords) {
  // Words typed as target tokens are completed up to a word boundary.
  const struct {
    const char* name;
    InputType type;
    bool boundary_after;
    bool filled;
    std::vector<std::string> predictions;
  } cases[] = {
      {"target tokens", 2, false, true, {"B"}},
      {"a boundary after the word", 2, true, true, {}},
      {"single steps", 0, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_->Reset();
    ASSERT_EQ(engine_->Append({TextInput("A")}, c.type), 1);
    if (c.boundary_after) ASSERT_TRUE(engine_->SetSeparator(1, WORD_SEPARATOR));
    EXPECT_EQ(engine_->FillPredictionCandidateList(), c.filled);
    std::vector<std::string> predictions;
    for (int i = 0; i < engine_->GetPredictionCandidateCount(); ++i) {
      predictions.push_back(engine_->GetPredictionCandidateString(i));
    }
    EXPECT_EQ(predictions, c.predictions);
  }
  EXPECT_EQ(engine_->GetPredictionCandidateString(-1), "");
}

// Two readings of "ab", "abc" the better one, from one bulk input.
std::vector<ScoredTokenSequence> TwoReadings() {
  ScoredTokenSequence abc;
  abc.tokens = {{"a"}, {"b"}, {"c"}};
  ScoredTokenSequence ab;
  ab.tokens = {{"a"}, {"b"}};
  ab.score = -1.0f;
  return {abc, ab};
}

TEST_F(HmmEngineOperationsTest, BulkInputOfAlternativeReadings) {
  const Range opened = engine_->BulkInput(TwoReadings(), {0, 0});
  // Nodes a, b, c at 1 to 3, both readings closing at 4.
  EXPECT_EQ(opened.start, 0);
  EXPECT_EQ(opened.end, 4);
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_THAT(Candidates(), ElementsAre("AB C", "AB", "A"));
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)", "C(2,4)"));

  // The same range again replaces the readings: "c" becomes a node at 4
  // beside the old branch, which no longer leads to the new closing vertex.
  ScoredTokenSequence c;
  c.tokens = {{"c"}};
  const Range replaced = engine_->BulkInput({c}, opened);
  EXPECT_EQ(replaced.start, 0);
  EXPECT_EQ(replaced.end, 5);
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_THAT(Candidates(), ElementsAre("C"));

  // Typing ends the bulk input, and the old branch goes.
  Type("c");
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_THAT(Composition(), ElementsAre("C(0,5)", "C(5,6)"));
  EXPECT_FALSE(engine_->FillCandidateList({0, 2}));

  // Refused: nothing to input, a range that is not the input's end.
  EXPECT_EQ(engine_->BulkInput({}, {kLast, kLast}).start, -1);
  EXPECT_EQ(engine_->BulkInput(TwoReadings(), {0, 1}).start, -1);
}

TEST_F(HmmEngineOperationsTest, BulkInputOfTargetTokens) {
  const Range range = engine_->BulkInputTargetTokens(TwoReadings(), {0, 0});
  ASSERT_EQ(range.end, 4);
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_EQ(engine_->GetCandidateString(0), "AB C");
  // The tokens read input of the target-token type; the closing edges are
  // plain steps.
  ASSERT_GT(engine_->GetSegmentCount(), 0);
  EXPECT_EQ(engine_->GetTokenInputType(engine_->GetSegmentToken(0, 0)), 2);
}

TEST_F(HmmEngineOperationsTest, BatchEditingDecodesAtItsEnd) {
  engine_->BeginBatchEditing();
  Type("abc");
  // Nothing is decoded yet: no segments, no candidates.
  EXPECT_EQ(engine_->GetSegmentCount(), 0);
  EXPECT_FALSE(engine_->FillCandidateList({0, kLast}));
  EXPECT_EQ(engine_->GetSegmentCount(), 0);
  engine_->EndBatchEditing();
  EXPECT_THAT(Composition(), ElementsAre("AB(0,2)", "C(2,3)"));
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_EQ(engine_->GetCandidateString(0), "AB C");

  // A separator set in a batch edit counts from its end; the candidates
  // over the changed input go at once.
  engine_->BeginBatchEditing();
  ASSERT_TRUE(engine_->SetSeparator(1, WORD_SEPARATOR));
  EXPECT_EQ(engine_->GetCandidateCount(), 0);
  engine_->EndBatchEditing();
  ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
  EXPECT_EQ(engine_->GetCandidateString(0), "A BC");
}

TEST_F(HmmEngineOperationsTest, ResetUserIdFollowsTheUsersSettings) {
  // User "v" runs no Viterbi pass: only dictionary candidates.
  EngineModelOptions other = OperationsModel();
  other.viterbi_nodes_per_vertex = 0;
  ASSERT_TRUE(EnrollSettingSchemeFromBuffer(
      engine_model_testing::kSettingSchemeFile,
      engine_model_testing::EngineModelSettingScheme(other)
          .SerializeAsString(),
      AUTOMATIC_SCHEME_FILE, "", "v", &factory_));
  const struct {
    const char* user;
    std::vector<std::string> candidates;
  } cases[] = {{"v", {"AB", "A"}}, {kEngineUser, {"AB C", "A BC", "AB", "A"}}};
  Type("abc");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    engine_->ResetUserId(c.user);
    // The switch starts from empty input.
    EXPECT_EQ(engine_->GetDecodingRange().end, 0);
    Type("abc");
    ASSERT_TRUE(engine_->FillCandidateList({0, kLast}));
    EXPECT_EQ(Candidates(), c.candidates);
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
