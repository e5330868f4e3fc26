#include "nlp/pagelight/decoder/pagelight_decoder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/ff_spec.pb.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/writer/language_model_testing.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Tokens = std::vector<std::pair<int, std::string>>;

DecoderOptions FrontOptions() {
  DecoderModeOptions mode;
  mode.pt_weight = -1;
  mode.ngram_order = 3;
  mode.beamsize_cardinality = 100;
  mode.beamsize_coverage = 100;
  DecoderOptions options;
  options.source_language = i18n::languages::ENGLISH;
  options.target_language = i18n::languages::GERMAN;
  options.mode_options[pagelight::TEXT] = mode;
  return options;
}

Tokens Numbered(const std::vector<std::string>& words) {
  Tokens tokens;
  for (const std::string& word : words) {
    tokens.emplace_back(static_cast<int>(tokens.size()), word);
  }
  return tokens;
}

// (start, length, text) of each entry.
std::vector<std::tuple<int, int, std::string>> Pieces(
    const std::vector<TranslationEntry>& entries) {
  std::vector<std::tuple<int, int, std::string>> pieces;
  for (const TranslationEntry& entry : entries) {
    pieces.emplace_back(entry.src_start, entry.src_length, entry.target);
  }
  return pieces;
}

// A trigram-order model knowing only the sentence end.
struct FrontModel {
  explicit FrontModel(const std::string& fingerprinting_function = "Thumbprint",
                      int fingerprint_bits = 0)
      : opened({{{1}, 0.5f}},
               [&] {
                 nlp::LanguageModelOptions options;
                 options.fingerprinting_function = fingerprinting_function;
                 options.fingerprint_bits = fingerprint_bits;
                 options.map.seed = 3;
                 return options;
               }(),
               17),
        lm(opened.lm.get()) {}

  nlp::OpenedLanguageModel opened;
  OfflineLMApproxMap* lm;
};

TEST(PagelightDecoderTest, WordByWordKeepsTheGivenPositions) {
  PagelightDecoder decoder(FrontOptions());
  const Tokens tokens = {{5, "a"}, {6, "b"}, {9, "c"}};
  const auto expected = ElementsAre(std::make_tuple(5, 1, "a"),
                                    std::make_tuple(6, 1, "b"),
                                    std::make_tuple(9, 1, "c"));
  EXPECT_THAT(Pieces(decoder.Decode2(tokens, {}, false)), expected);
  EXPECT_THAT(Pieces(decoder.Decode2(tokens, {{"a", {{"A", 1}}}}, true)),
              expected);
  EXPECT_TRUE(decoder.Decode2({}, {{"a", {{"A", 1}}}}, false).empty());
}

TEST(PagelightDecoderTest, FeatureLayout) {
  DecoderOptions options = FrontOptions();
  options.mode_options[pagelight::TEXT].pt_weight = -2;
  options.mode_options[pagelight::TEXT].lm_weight = {-1, -0.4f, -5};
  {
    PagelightDecoder decoder(options);
    ASSERT_EQ(decoder.feature_messages().size(), 2u);
    EXPECT_EQ(decoder.feature_messages()[0].name(), "OFFLINE_CDEFAULT");
    EXPECT_EQ(decoder.feature_messages()[1].name(), "OFFLINE_PHRASE");
    EXPECT_THAT(decoder.weights(), ElementsAre(-100, -2));
  }
  FrontModel model;
  options.lm = model.lm;
  options.mode_options[pagelight::TEXT].monotone_weight = -0.5f;
  PagelightDecoder decoder(options);
  std::vector<std::string> names;
  for (const corvin_mt::FF& ff : decoder.feature_messages()) {
    names.push_back(ff.name());
  }
  EXPECT_THAT(names, ElementsAre("OFFLINE_CDEFAULT", "OFFLINE_PHRASE",
                                 "OFFLINE_LM", "OFFLINE_DISTORTION"));
  EXPECT_THAT(decoder.weights(),
              ElementsAre(-100, -2, -1, static_cast<double>(-0.4f), -5, -0.5));
  EXPECT_EQ(&decoder.GetModeOptions(),
            &decoder.GetOptions().mode_options.at(pagelight::TEXT));
  // The model takes part in the search.
  EXPECT_THAT(Pieces(decoder.Decode2(Numbered({"a", "b"}),
                                     {{"a b", {{"x", 1}}}}, false)),
              ElementsAre(std::make_tuple(0, 2, "x")));
}

TEST(PagelightDecoderTest, CandidatesAndCopyThrough) {
  PagelightDecoder decoder(FrontOptions());
  // "x  y" comes first in set order and keeps its cost 4, so "z" (2) wins;
  // had "x y" (1) replaced it, "x y" would win.
  EXPECT_THAT(
      Pieces(decoder.Decode2(Numbered({"a"}),
                             {{"a", {{"x  y", 4}, {"x y", 1}, {"z", 2}}}},
                             false)),
      ElementsAre(std::make_tuple(0, 1, "z")));
  // "a" is a key and gets no copy-through (which would score -100 over
  // "A"'s -200); "b" lies only inside a longer key and gets one.
  EXPECT_THAT(Pieces(decoder.Decode2(
                  Numbered({"a", "b"}),
                  {{"a", {{"A", 200}}}, {"a b", {{"AB", 1000}}}}, false)),
              ElementsAre(std::make_tuple(0, 1, "A"), std::make_tuple(1, 1, "b")));
  EXPECT_THAT(Pieces(decoder.Decode2(Numbered({"a", "b", "c"}),
                                     {{"a b", {{"x y", 1}}}, {"c", {{"z", 1}}}},
                                     false)),
              ElementsAre(std::make_tuple(0, 2, "x y"), std::make_tuple(2, 1, "z")));
}

TEST(PagelightDecoderTest, ASentenceDecodesAsIfAlone) {
  // The decoder keeps its chart and scores' memory from one sentence to the
  // next; nothing of a longer sentence before may change a shorter one's.
  const PhraseTable long_table = {{"a b", {{"x y", 1}}}, {"c", {{"z", 1}}},
                                  {"d", {{"w", 3}}}};
  const PhraseTable short_table = {{"c", {{"Z", 2}, {"z", 1}}}};
  PagelightDecoder fresh(FrontOptions());
  const auto alone = Pieces(fresh.Decode2(Numbered({"c", "a"}), short_table, false));
  PagelightDecoder used(FrontOptions());
  used.Decode2(Numbered({"a", "b", "c", "d", "c"}), long_table, false);
  EXPECT_EQ(Pieces(used.Decode2(Numbered({"c", "a"}), short_table, false)), alone);
  EXPECT_THAT(alone, ElementsAre(std::make_tuple(0, 1, "z"), std::make_tuple(1, 1, "a")));
}

TEST(PagelightDecoderTest, SentencesTheSearchCannotTakeGoWordByWord) {
  PagelightDecoder decoder(FrontOptions());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THAT(Pieces(decoder.Decode2(Numbered({"a", "b"}),
                                     {{"a", {{"A", nan}}}}, false)),
              ElementsAre(std::make_tuple(0, 1, "a"), std::make_tuple(1, 1, "b")));
  const Tokens long_sentence = Numbered(std::vector<std::string>(32768, "w"));
  const std::vector<TranslationEntry> entries =
      decoder.Decode2(long_sentence, {{"w", {{"W", 1}}}}, false);
  ASSERT_EQ(entries.size(), long_sentence.size());
  EXPECT_EQ(entries.back().target, "w");
}

TEST(PagelightDecoderTest, EntriesFromTraceback) {
  EXPECT_THAT(Pieces(PagelightDecoder::EntriesFromTraceback(
                  {{"", 0}, {"x y", 2}, {"z", 1}, {"", 0}})),
              ElementsAre(std::make_tuple(0, 2, "x y"), std::make_tuple(2, 1, "z")));
  EXPECT_TRUE(PagelightDecoder::EntriesFromTraceback({{"", 0}, {"", 0}}).empty());
}

// Records the table `Decode` hands on.
class RecordingFront : public PagelightDecoder {
 public:
  using PagelightDecoder::PagelightDecoder;
  std::vector<TranslationEntry> Decode2(const Tokens& tokens,
                                        const PhraseTable& phrases,
                                        bool word_by_word) override {
    recorded = phrases;
    recorded_word_by_word = word_by_word;
    return {};
  }
  PhraseTable recorded;
  bool recorded_word_by_word = true;
};

TEST(PagelightDecoderTest, DecodeGivesFixedCosts) {
  RecordingFront decoder(FrontOptions());
  decoder.Decode(Numbered({"a", "b"}), {{"a", {"A", "B"}}, {"a b", {"AB"}}});
  EXPECT_FALSE(decoder.recorded_word_by_word);
  ASSERT_EQ(decoder.recorded.size(), 2u);
  for (const DecoderTargetAndCost& candidate : decoder.recorded.at("a")) {
    EXPECT_EQ(candidate.cost, 65536.0f);
  }
  EXPECT_EQ(decoder.recorded.at("a").size(), 2u);
  EXPECT_EQ(decoder.recorded.at("a b").begin()->cost, 32768.0f);
}

TEST(PagelightDecoderTest, CreateRefusesWhatWouldStop) {
  FrontModel model;
  FrontModel lower_case_model("thumbprint");
  FrontModel unnamed_model("");
  FrontModel wide_model("Thumbprint", 40);
  struct Case {
    std::string name;
    std::function<void(DecoderOptions*)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no text mode",
       [](DecoderOptions* o) {
         o->mode_options[pagelight::CAMERA] = o->mode_options[pagelight::TEXT];
         o->mode_options[pagelight::SPEECH] = o->mode_options[pagelight::TEXT];
         o->mode_options.erase(pagelight::TEXT);
       },
       "Map key not found: 1"},
      {"beam 0",
       [](DecoderOptions* o) {
         o->mode_options[pagelight::TEXT].beamsize_coverage = 0;
       },
       "0 < config.beamsize_coverage()"},
      {"beam above int32",
       [](DecoderOptions* o) {
         o->mode_options[pagelight::TEXT].beamsize_cardinality = 1u << 31;
       },
       "0 < config.beamsize_cardinality()"},
      {"jump width 2^31",
       [](DecoderOptions* o) {
         o->mode_options[pagelight::TEXT].jump_width = 1u << 31;
       },
       "0 <= config.max_jump_width()"},
      {"nan phrase weight",
       [](DecoderOptions* o) {
         o->mode_options[pagelight::TEXT].pt_weight = std::nanf("");
       },
       "pt_weight nan is not finite"},
      {"two lm weights",
       [&](DecoderOptions* o) {
         o->lm = model.lm;
         o->mode_options[pagelight::TEXT].lm_weight = {-1, -1};
       },
       "ff_pb.weights_size() == ff.value_size"},
      {"ngram order 4",
       [&](DecoderOptions* o) {
         o->lm = model.lm;
         o->mode_options[pagelight::TEXT].ngram_order = 4;
       },
       "ngram_order 4 is outside 1 to the model's maxorder 3"},
      {"ngram order 0",
       [&](DecoderOptions* o) {
         o->lm = model.lm;
         o->mode_options[pagelight::TEXT].ngram_order = 0;
       },
       "ngram_order 0 is outside"},
      {"no word-id configuration",
       [&](DecoderOptions* o) { o->lm = unnamed_model.lm; },
       "metadata.has_fingerprint_vocabinfo()"},
      {"refused word-id configuration",
       [&](DecoderOptions* o) { o->lm = lower_case_model.lm; },
       "WordIdSimpleFingerprintMap::Initialize refuses"},
      {"40 fingerprint bits",
       [&](DecoderOptions* o) { o->lm = wide_model.lm; },
       "WordIdSimpleFingerprintMap::Initialize refuses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecoderOptions options = FrontOptions();
    options.mode_options[pagelight::TEXT].lm_weight = {-1, -0.4f, -5};
    c.change(&options);
    const auto created = CreatePagelightDecoder(options);
    EXPECT_EQ(created.status().code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(created.status().message(), HasSubstr(c.message));
  }
  DecoderOptions options = FrontOptions();
  options.lm = model.lm;
  options.mode_options[pagelight::TEXT].lm_weight = {-1, -0.4f, -5};
  EXPECT_TRUE(CreatePagelightDecoder(options).ok());
}

TEST(PagelightDecoderDeathTest, ConstructionWithoutTextModeStops) {
  DecoderOptions options = FrontOptions();
  options.mode_options.erase(pagelight::TEXT);
  EXPECT_DEATH(PagelightDecoder decoder(options), "Map key not found: 1");
}

}  // namespace
