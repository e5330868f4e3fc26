// The engine end to end: the small model package enrolled through its
// scheme files, an engine from the factory, and the host's calls.
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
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

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
