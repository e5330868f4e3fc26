#include "nlp/corvin/mobile/offline_feature_functions.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/common/internal/quantizer.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/corvin/mt/decoder.h"
#include "nlp/corvin/mt/search_testing.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/writer/language_model_testing.h"

namespace corvin_mt {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::Pair;
using testing::Feature;
using testing::MakeChart;
using testing::MakeSpec;
using testing::PhraseFeatures;

uint32_t Id(const std::string& word) {
  nlp::FingerprintVocabInfoProtocol info;
  info.set_fingerprinting_function("Thumbprint");
  return WordIdSimpleFingerprintMap(info.SerializeAsString()).WordToId(word);
}

float Quantized(float score) {
  EqualSizeBinQuantizer quantizer(10.0f, 8);
  return quantizer.Decode(quantizer.Encode(score));
}

// A trigram model over the words a and b, the sentence start 0 and the
// sentence end 1.
struct Model {
  explicit Model(const std::string& fingerprinting_function = "Thumbprint") {
    const uint32_t a = Id("a");
    const uint32_t b = Id("b");
    const std::vector<nlp::NGramScore> ngrams = {
        {{a}, 0.5f},        {{b}, 0.7f},       {{1}, 0.9f},
        {{0, a}, 1.5f},     {{a, b}, 2.0f},    {{0, a, b}, 3.0f},
        {{b, 1}, 2.5f}};
    nlp::LanguageModelOptions options;
    options.fingerprinting_function = fingerprinting_function;
    options.map.seed = 3;
    opened = std::make_unique<nlp::OpenedLanguageModel>(ngrams, options, 17);
    lm = opened->lm.get();
  }

  std::unique_ptr<nlp::OpenedLanguageModel> opened;
  const OfflineLMApproxMap* lm = nullptr;
};

FFSpec_FF::Config* AddEntry(FFSpec_FF* ff, const OfflineLMApproxMap* lm,
                            int order = -1) {
  FFSpec_FF::Config* entry = ff->add_configs();
  entry->set_label(testing::TestPair().label());
  FFOfflineLmSpec* spec = entry->MutableExtension(ff_offline_lm_spec);
  std::string pointer(sizeof(void*), '\0');
  std::memcpy(&pointer[0], &lm, sizeof(void*));
  spec->set_lm_pointer(pointer);
  if (order >= 0) spec->set_ngram_order(order);
  return entry;
}

FFSpec_FF LmSpec(const OfflineLMApproxMap* lm, int order = -1) {
  FFSpec_FF ff;
  ff.set_name("OFFLINE_LM");
  AddEntry(&ff, lm, order);
  return ff;
}

const ChartEdge& EdgeOf(const Chart& chart, const std::string& first_word) {
  for (const Chart::Edge* edge : chart.Edges()) {
    const ChartEdge& e = edge->GetItem();
    if (e.trg->words.empty() ? first_word.empty()
                             : e.trg->words[0] == first_word) {
      return e;
    }
  }
  ADD_FAILURE() << "no edge for " << first_word;
  return chart.end_edge();
}

std::unique_ptr<Chart> Sentence() {
  return MakeChart({"x", "y", "z"},
                   {{{"x"}, {"a", "b"}, 1}, {{"y"}, {"c"}, 1}, {{"z"}, {}, 1}},
                   PhraseFeatures());
}

TEST(OfflineLMTest, ScoresWindowsAndKeepsHistories) {
  const Model model;
  OfflineLM lm(LmSpec(model.lm, 3));
  EXPECT_EQ(lm.GetFFName(), "OFFLINE_LM");
  EXPECT_EQ(lm.GetValueSize(), 3);
  EXPECT_EQ(lm.GetNumStates(), 1);
  const auto chart = Sentence();
  lm.Preset(chart.get());
  uint64_t start = 99;
  lm.Reset(chart.get(), &start);
  EXPECT_EQ(start, 0u);  // the history [0]

  // [0, a] and [0, a, b] are both stored.
  uint64_t ab = 0;
  FFScores scores =
      lm.GetFFScores(&start, &EdgeOf(*chart, "a"), FFSpec::NORMAL, &ab);
  EXPECT_FLOAT_EQ(scores[0], Quantized(1.5f) + Quantized(3.0f));
  EXPECT_EQ(scores[1], 0);
  EXPECT_EQ(scores[2], 0);
  EXPECT_EQ(ab, 1u);  // the new history [a, b]

  // The end edge is the word 1: [a, b, 1] backs off to [b, 1].
  uint64_t end_state = 0;
  scores = lm.GetFFScores(&ab, &chart->end_edge(), FFSpec::NORMAL, &end_state);
  EXPECT_FLOAT_EQ(scores[0], Quantized(2.5f));
  EXPECT_EQ(scores[1], 1);
  EXPECT_EQ(scores[2], 0);

  // c is unknown: the whole window backs off.
  uint64_t unknown_state = 0;
  scores =
      lm.GetFFScores(&ab, &EdgeOf(*chart, "c"), FFSpec::NORMAL, &unknown_state);
  EXPECT_EQ(scores[0], 0);
  EXPECT_EQ(scores[1], 3);
  EXPECT_EQ(scores[2], 1);

  // No target words: nothing scored, the history kept.
  uint64_t kept = 0;
  scores = lm.GetFFScores(&ab, &EdgeOf(*chart, ""), FFSpec::NORMAL, &kept);
  EXPECT_THAT(scores, ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(kept, ab);
}

TEST(OfflineLMTest, UnigramOrderKeepsNoHistory) {
  const Model model;
  OfflineLM lm(LmSpec(model.lm, 1));
  const auto chart = Sentence();
  lm.Preset(chart.get());
  uint64_t state = 42;
  lm.Reset(chart.get(), &state);
  EXPECT_EQ(state, 42u);
  uint64_t next = 7;
  const FFScores scores =
      lm.GetFFScores(&state, &EdgeOf(*chart, "a"), FFSpec::NORMAL, &next);
  EXPECT_FLOAT_EQ(scores[0], Quantized(0.5f) + Quantized(0.7f));
  EXPECT_EQ(next, 7u);
}

TEST(OfflineLMTest, FirstEntryPerLanguageWins) {
  const Model model;
  FFSpec_FF ff = LmSpec(model.lm, 2);
  // A second entry for the same pair would stop the process if read.
  FFSpec_FF::Config* second = AddEntry(&ff, model.lm);
  second->MutableExtension(ff_offline_lm_spec)->set_lm_file("lm.bin");
  OfflineLM lm(ff);
  ASSERT_EQ(lm.setups().size(), 1u);
  EXPECT_EQ(lm.setups().begin()->second.ngram_order, 2);
  EXPECT_EQ(lm.setups().begin()->second.lm, model.lm);
  // Without an order the model's own.
  OfflineLM own(LmSpec(model.lm));
  EXPECT_EQ(own.setups().begin()->second.ngram_order, 3);
}

TEST(OfflineLMDeathTest, BadConfigurations) {
  const Model model;
  FFSpec_FF neither;
  neither.add_configs()->set_label(testing::TestPair().label());
  neither.mutable_configs(0)->MutableExtension(ff_offline_lm_spec);
  EXPECT_DEATH(OfflineLM{neither},
               "spec.has_lm_file\\(\\) \\^ spec.has_lm_pointer\\(\\)");
  FFSpec_FF file = neither;
  file.mutable_configs(0)->MutableExtension(ff_offline_lm_spec)->set_lm_file("x");
  EXPECT_DEATH(OfflineLM{file}, "No file support for mobile");
  FFSpec_FF short_pointer = neither;
  short_pointer.mutable_configs(0)
      ->MutableExtension(ff_offline_lm_spec)
      ->set_lm_pointer("1234");
  EXPECT_DEATH(OfflineLM{short_pointer}, "sizeof\\(void\\*\\) == pointer_bytes");
  EXPECT_DEATH(OfflineLM{LmSpec(nullptr)}, "setup->lm != nullptr");
  EXPECT_DEATH(OfflineLM{LmSpec(model.lm, 4)},
               "spec.ngram_order\\(\\) <= max_order");
  const Model plain("");
  EXPECT_DEATH(OfflineLM{LmSpec(plain.lm)},
               "metadata.has_fingerprint_vocabinfo\\(\\)");
  // A chart of another target language.
  OfflineLM lm(LmSpec(model.lm));
  auto chart = std::make_unique<Chart>(ChartSpec());
  chart->Reset(PhraseTablet(
      corvin_nlp::Config(i18n::languages::ENGLISH, i18n::languages::FRENCH),
      "", nlp::Segment(), {}));
  EXPECT_DEATH(lm.Preset(chart.get()), "Map key not found: ");
}

TEST(OfflineDistortionPenaltyTest, CostsAndStates) {
  OfflineDistortionPenalty distortion{FFSpec_FF()};
  EXPECT_EQ(distortion.GetFFName(), "OFFLINE_DISTORTION");
  uint64_t state = 1;
  distortion.Reset(nullptr, &state);
  EXPECT_EQ(state, 0u);
  const auto place = [&](uint64_t from, int begin, int end, float cost) {
    ChartEdge edge;
    edge.begin = begin;
    edge.end = end;
    uint64_t next = 0;
    const FFScores scores =
        distortion.GetFFScores(&from, &edge, FFSpec::NORMAL, &next);
    EXPECT_EQ(scores[0], cost) << begin << ".." << end;
    return next;
  };
  const auto packed = [](uint64_t window, uint64_t first_open, uint64_t end) {
    return window << 32 | first_open << 16 | end;
  };
  const uint64_t s1 = place(0, 0, 2, 0);
  EXPECT_EQ(s1, packed(0, 2, 2));
  const uint64_t s2 = place(s1, 4, 6, 8);
  EXPECT_EQ(s2, packed(0b1100, 2, 6));
  EXPECT_EQ(place(s2, 2, 4, 0), packed(0, 6, 4));
  EXPECT_EQ(place(s2, 3, 4, 2), packed(0b1110, 2, 4));
  EXPECT_EQ(place(s2, 7, 8, 4), packed(0b101100, 2, 8));
  // An empty span changes nothing.
  EXPECT_EQ(place(s2, 5, 5, 0), s2);
  // A phrase ending 40 positions after the first open one keeps the bits
  // that fit the window.
  const uint64_t far = place(s1, 30, 42, 2 * (42 - 2));
  EXPECT_EQ(far, packed(0xFFFFFFFFull << 28 & 0xFFFFFFFFull, 2, 42));
  EXPECT_EQ(place(packed(0, 2, 2), 2, 40, 0), packed(0, 40, 40));
}

TEST(OfflineFeaturesTest, DecodingPrefersWhatTheModelKnows) {
  const Model model;
  // y has two options of one cost; only "b" follows "a" in the model.
  const std::vector<FF> ffs = {Feature("OFFLINE_CDEFAULT", {-100}),
                               Feature("OFFLINE_PHRASE", {-1}),
                               Feature("OFFLINE_LM", {-1, -0.4, -5}),
                               Feature("OFFLINE_DISTORTION", {-1})};
  const auto chart = MakeChart(
      {"x", "y"}, {{{"x"}, {"a"}, 1}, {{"y"}, {"b"}, 1}, {{"y"}, {"c"}, 1}},
      ffs);
  DecoderSpec spec = MakeSpec(ffs);
  for (FFSpec_FF& ff : *spec.mutable_ff_spec()->mutable_ffs()) {
    if (ff.name() == "OFFLINE_LM") AddEntry(&ff, model.lm, 3);
  }
  Decoder decoder(spec);
  decoder.Reset(*chart, nullptr);
  decoder.Decode();
  EXPECT_THAT(decoder.Traceback(),
              ElementsAre(Pair("<S>", 1), Pair("a", 1), Pair("b", 1),
                          Pair("</S>", 1)));
  // [0, a], [0, a, b], then [b, 1] after one backed-off word; phrase costs
  // 2; monotone, so no distortion.
  EXPECT_FLOAT_EQ(decoder.final_group()->front().score,
                  -(Quantized(1.5f) + Quantized(3.0f) + Quantized(2.5f)) -
                      0.4f - 2);
}

TEST(OfflineFeatureRegistrationTest, CreatedByAlias) {
  std::unique_ptr<FeatureFunction> distortion(
      FeatureFunctionRegisterer::CreateByAlias("OFFLINE_DISTORTION",
                                               FFSpec_FF()));
  EXPECT_EQ(distortion->GetFFName(), "OFFLINE_DISTORTION");
  const Model model;
  std::unique_ptr<FeatureFunction> lm(FeatureFunctionRegisterer::CreateByAlias(
      "OFFLINE_LM", LmSpec(model.lm)));
  EXPECT_EQ(lm->GetFFName(), "OFFLINE_LM");
}

TEST(NgramCacheTest, NumbersInOrderOfFirstAppearance) {
  NgramCache cache;
  uint64_t state = 9;
  cache.NgramToState({0}, &state);
  EXPECT_EQ(state, 0u);
  cache.NgramToState({7, 9}, &state);
  EXPECT_EQ(state, 1u);
  cache.NgramToState({0}, &state);
  EXPECT_EQ(state, 0u);
  std::vector<uint32_t> ngram;
  EXPECT_TRUE(cache.StateToNgram(1, &ngram));
  EXPECT_THAT(ngram, ElementsAre(7, 9));
  EXPECT_FALSE(cache.StateToNgram(2, &ngram));
  cache.Clear();
  EXPECT_FALSE(cache.StateToNgram(0, &ngram));
  // Numbering starts again, and no sequence of before is known by its words.
  cache.NgramToState({7, 9}, &state);
  EXPECT_EQ(state, 0u);
  cache.NgramToState({7}, &state);
  EXPECT_EQ(state, 1u);
  cache.NgramToState({0}, &state);
  EXPECT_EQ(state, 2u);
  EXPECT_TRUE(cache.StateToNgram(0, &ngram));
  EXPECT_THAT(ngram, ElementsAre(7, 9));
  // Many sequences: each keeps its own words as the store grows.
  for (uint32_t i = 0; i < 1000; ++i) cache.NgramToState({i, i + 1, i + 2}, &state);
  EXPECT_EQ(state, 1002u);
  EXPECT_TRUE(cache.StateToNgram(500, &ngram));
  EXPECT_THAT(ngram, ElementsAre(497, 498, 499));
  cache.NgramToState({0, 1, 2}, &state);
  EXPECT_EQ(state, 3u);
}

}  // namespace
}  // namespace corvin_mt
