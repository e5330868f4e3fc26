#include "translating/offline/prepostprocessor/prepostprocessor.h"

#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "i18n/identifiers/langenclanguagecodeconverter.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/nmt/data/public/language_util.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/protos/segment.pb.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace prepostprocessor {
namespace {

using nlp::nmt::data::NormalizeLanguageCode;

constexpr char kDefaultLabel[] = "default";
constexpr char kRemovePeriod[] = "removeperiod";

std::string LangPairLabel(absl::string_view source_language,
                          absl::string_view target_language) {
  return absl::StrCat(NormalizeLanguageCode(source_language), ".",
                      NormalizeLanguageCode(target_language));
}

std::string ConfigLabel(const PrePostProcessorSpec::Config& config) {
  if (config.source_language().empty() && config.target_language().empty()) {
    return kDefaultLabel;
  }
  return LangPairLabel(config.source_language(), config.target_language());
}

// The translation without its final period and the ASCII white space
// before it, when the translation ends in a period the source lacks.
absl::string_view RemovePeriod(absl::string_view source_text,
                               absl::string_view translation) {
  if (absl::EndsWith(source_text, ".") || !absl::EndsWith(translation, ".")) {
    return translation;
  }
  translation.remove_suffix(1);
  return absl::StripTrailingAsciiWhitespace(translation);
}

}  // namespace

PrePostProcessor::PrePostProcessor(const PrePostProcessorSpec& spec)
    : spec_(spec) {}

PrePostProcessor::~PrePostProcessor() = default;

absl::StatusOr<std::unique_ptr<PrePostProcessor>> PrePostProcessor::Create(
    const PrePostProcessorSpec& spec) {
  std::unique_ptr<PrePostProcessor> ppp(new PrePostProcessor(spec));
  RETURN_IF_ERROR(ppp->Init());
  return ppp;
}

absl::Status PrePostProcessor::Init() {
  for (const PrePostProcessorSpec::Config& config : spec_.configs()) {
    const std::string label = ConfigLabel(config);
    if (!lang_pair_to_config_.emplace(label, config).second) {
      return util::InvalidArgumentErrorBuilder()
             << "Dupilcate config for label: " << label;
    }
    if (label == kDefaultLabel) {
      default_config_ =
          std::make_unique<PrePostProcessorSpec::Config>(config);
    }
  }
  ASSIGN_OR_RETURN(preprocessor_,
                   nlp::ExtendedPreprocessor::Create(
                       absl::StrJoin(spec_.preproc_components(), ","), "", "",
                       "", /*use_shared_factory=*/false));
  // Builds the per-language postprocessors now rather than on the first
  // translation.
  nlp::legacy_postproc::PostProcessorSelector::
      GetSingletonPostProcessorSelector();
  return absl::OkStatus();
}

const PrePostProcessorSpec::Config* PrePostProcessor::GetConfigForLangPair(
    absl::string_view source_language,
    absl::string_view target_language) const {
  const auto it =
      lang_pair_to_config_.find(LangPairLabel(source_language, target_language));
  if (it != lang_pair_to_config_.end()) return &it->second;
  return default_config_.get();
}

absl::StatusOr<std::vector<PreProcessorOutput>> PrePostProcessor::Preprocess(
    absl::string_view source_language, absl::string_view target_language,
    absl::string_view source_text) const {
  const PrePostProcessorSpec::Config* config =
      GetConfigForLangPair(source_language, target_language);
  if (config == nullptr) {
    return std::vector<PreProcessorOutput>{
        {std::string(source_text), std::string(source_text)}};
  }
  nlp::ExtendedPreprocOptions options(std::string(source_language),
                                      /*normalize=*/true);
  options.inference_mode = true;
  options.options.emplace(nlp::ExtendedPreprocOptions::k2xx,
                          NormalizeLanguageCode(target_language));
  const std::string todo = absl::StrJoin(config->preproc_source_todos(), ":");
  std::vector<nlp::Segment> segments;
  RETURN_IF_ERROR(
      preprocessor_->PreprocessUsingText(options, todo, source_text, &segments));
  std::vector<PreProcessorOutput> outputs;
  outputs.reserve(segments.size());
  for (const nlp::Segment& segment : segments) {
    outputs.push_back({nlp::PreprocUtilities::GetRawText(segment),
                       nlp::PreprocUtilities::GetSurfaceText(segment)});
  }
  return outputs;
}

std::string PrePostProcessor::Postprocess(absl::string_view source_language,
                                          absl::string_view target_language,
                                          absl::string_view source_text,
                                          absl::string_view translation) const {
  if (translation.empty()) return "";
  const i18n::languages::Language language =
      i18n_identifiers::LanguageEnumLanguageCodeConverter::GetSingleton()
          ->ToOtherBestMatch(
              i18n_identifiers::LanguageCodeConverter::GetSingleton()->FromOther(
                  target_language));
  // The legacy postprocessors refuse this language.
  if (language == i18n::languages::UNKNOWN_LANGUAGE) {
    return std::string(translation);
  }
  absl::string_view text = translation;
  if (const PrePostProcessorSpec::Config* config =
          GetConfigForLangPair(source_language, target_language)) {
    for (const std::string& todo : config->postproc_todos()) {
      // Always cut from the translation as given, so a repeated step acts
      // once.
      if (todo == kRemovePeriod) text = RemovePeriod(source_text, translation);
    }
  }
  PreProcText out;
  nlp::legacy_postproc::PostProcessorSelector::
      GetSingletonPostProcessorSelector()
          ->PostProcessString(language, text, source_text,
                              /*keep_initial_case=*/false,
                              /*case_hint=*/false, &out);
  return out.GetRawString();
}

}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating
