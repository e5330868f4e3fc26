// A package's per-language-pair preprocessing before tokenisation and
// postprocessing after translation, as its PrePostProcessorSpec describes.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<PrePostProcessor> ppp,
//                    PrePostProcessor::Create(spec));
//   ASSIGN_OR_RETURN(std::vector<PreProcessorOutput> segments,
//                    ppp->Preprocess("de", "en", text));
//   std::string out = ppp->Postprocess("de", "en", text, translation);
//
// A config applies to the pair its normalised codes name ("de.en"); one with
// both languages empty applies to every other pair. Built once, then only
// read: calls may run on several threads.
#ifndef TRANSLATING_OFFLINE_PREPOSTPROCESSOR_PREPOSTPROCESSOR_H_
#define TRANSLATING_OFFLINE_PREPOSTPROCESSOR_PREPOSTPROCESSOR_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/container/node_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "translating/offline/prepostprocessor/prepostprocessor_spec.pb.h"

namespace nlp {
class ExtendedPreprocessor;
}  // namespace nlp

namespace translating {
namespace offline {
namespace prepostprocessor {

struct PreProcessorOutput {
  // The segment's raw text.
  std::string raw_text;
  // The segment's tokens separated by spaces.
  std::string surface_text;
};

class PrePostProcessor {
 public:
  // Two configs with one label give INVALID_ARGUMENT "Dupilcate config for
  // label: " + label; a component list that does not build gives the
  // preprocessor's error.
  static absl::StatusOr<std::unique_ptr<PrePostProcessor>> Create(
      const PrePostProcessorSpec& spec);

  ~PrePostProcessor();
  PrePostProcessor(const PrePostProcessor&) = delete;
  PrePostProcessor& operator=(const PrePostProcessor&) = delete;

  // One output per segment of the pair's preprocessing; without a config the
  // single output {source_text, source_text}. A failing preprocessing step
  // is passed up.
  absl::StatusOr<std::vector<PreProcessorOutput>> Preprocess(
      absl::string_view source_language, absl::string_view target_language,
      absl::string_view source_text) const;

  // The pair's config, else the default one; null when neither exists.
  const PrePostProcessorSpec::Config* GetConfigForLangPair(
      absl::string_view source_language,
      absl::string_view target_language) const;

  // "removeperiod" when the config asks for it, then the target language's
  // postprocessor. An empty translation gives ""; a target code that names
  // no language gives the translation unchanged.
  std::string Postprocess(absl::string_view source_language,
                          absl::string_view target_language,
                          absl::string_view source_text,
                          absl::string_view translation) const;

 private:
  explicit PrePostProcessor(const PrePostProcessorSpec& spec);

  absl::Status Init();

  const PrePostProcessorSpec spec_;
  std::unique_ptr<PrePostProcessorSpec::Config> default_config_;
  absl::node_hash_map<std::string, PrePostProcessorSpec::Config>
      lang_pair_to_config_;
  std::unique_ptr<nlp::ExtendedPreprocessor> preprocessor_;
};

}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_PREPOSTPROCESSOR_PREPOSTPROCESSOR_H_
