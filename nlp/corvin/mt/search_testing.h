// Small charts and decoder specifications for tests of the beam search.
#ifndef NLP_CORVIN_MT_SEARCH_TESTING_H_
#define NLP_CORVIN_MT_SEARCH_TESTING_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"
#include "nlp/corvin/mt/phrase_tablet.h"
#include "nlp/corvin/nlp/config.h"

namespace corvin_mt {
namespace testing {

inline const corvin_nlp::Config& TestPair() {
  static const auto* config = new corvin_nlp::Config(i18n::languages::GERMAN,
                                                     i18n::languages::ENGLISH);
  return *config;
}

// A feature description (or configuration feature) with its weights.
inline FF Feature(const std::string& name, std::vector<double> weights) {
  FF ff;
  ff.set_name(name);
  for (double w : weights) ff.add_weights(w);
  return ff;
}

// The two phrase features with the decoder front's weights.
inline std::vector<FF> PhraseFeatures(double phrase_weight = -1) {
  return {Feature("OFFLINE_CDEFAULT", {-100}),
          Feature("OFFLINE_PHRASE", {phrase_weight})};
}

// A phrase option: target words and the phrase feature's value (its cost).
struct Option {
  std::vector<std::string> source;
  std::vector<std::string> target;
  double cost = 0;
};

// A chart over `words` whose options carry the values (0, cost, 0, ...)
// for `ffs` and the tablet score `phrase_weight` x cost, as the decoder
// front makes them.
inline std::unique_ptr<Chart> MakeChart(const std::vector<std::string>& words,
                                        const std::vector<Option>& options,
                                        const std::vector<FF>& ffs,
                                        double phrase_weight = -1) {
  nlp::Segment segment;
  for (const std::string& word : words) {
    nlp::Token* token = segment.add_tokens();
    token->set_raw(word);
    token->set_surface(word);
  }
  size_t values = 0;
  for (const FF& ff : ffs) values += ff.weights_size();
  PhraseTablet tablet(TestPair(), "", segment, ffs);
  for (const Option& option : options) {
    TrgPhrase target;
    target.words = option.target;
    target.src_words = option.source;
    target.ffs = corvin_base::HybridVectorT<unsigned long long, double>(values);
    if (values > 1) target.ffs.mutable_dense()[1] = option.cost;
    tablet[SrcPhrase{option.source}][target] =
        static_cast<float>(phrase_weight * option.cost);
  }
  auto chart = std::make_unique<Chart>(ChartSpec());
  chart->Reset(std::move(tablet));
  return chart;
}

// A specification that creates the functions named by `ffs` and has one
// configuration for the test pair using them.
inline DecoderSpec MakeSpec(const std::vector<FF>& ffs) {
  DecoderSpec spec;
  DecoderSpec::Config* config = spec.add_configs();
  config->set_label(TestPair().label());
  config->set_single_best_decoding_only(true);
  for (const FF& ff : ffs) {
    FFSpec_FF* function = spec.mutable_ff_spec()->add_ffs();
    function->set_name(ff.name());
    *config->add_ffs() = ff;
  }
  return spec;
}

}  // namespace testing
}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_SEARCH_TESTING_H_
