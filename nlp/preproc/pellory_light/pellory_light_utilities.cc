#include "nlp/preproc/pellory_light/pellory_light_utilities.h"

#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/common/internal/language_name_to_code.h"
#include "nlp/components/component_spec.h"
#include "nlp/components/component_utilities.h"
#include "nlp/nmt/data/public/language_util.h"
#include "util/task/status_builder.h"

namespace nlp {
namespace {

std::string Label(absl::string_view source, absl::string_view target) {
  return absl::StrCat(PelloryLightUtilities::kSourcePrefix, source, ",",
                      PelloryLightUtilities::kTargetPrefix, target);
}

void RewriteAll(const std::vector<std::pair<std::string, std::string>>& table,
                google::protobuf::RepeatedPtrField<std::string>* specs) {
  for (std::string& spec : *specs) spec = absl::StrReplaceAll(spec, table);
}

}  // namespace

const char PelloryLightUtilities::kDefaultLabel[] =
    "mttrain_srclang=und,mttrain_trglang=und";
const char PelloryLightUtilities::kSourcePrefix[] = "mttrain_srclang=";
const char PelloryLightUtilities::kTargetPrefix[] = "mttrain_trglang=";

std::string PelloryLightUtilities::GetNormalizedBcp47Code(
    absl::string_view text) {
  if (text.empty()) return "und";
  // Before the name lookup, which would take "ga" for the language Ga.
  if (absl::EqualsIgnoreCase(text, "ga")) return "ga";
  i18n::languages::Language language;
  if (LanguageFromName(text, &language)) {
    return nmt::data::NormalizeLanguageCode(language);
  }
  return nmt::data::NormalizeLanguageCode(text);
}

std::string PelloryLightUtilities::MakeLabel(absl::string_view text) {
  const std::vector<absl::string_view> pieces = absl::StrSplit(text, ':');
  const absl::string_view target =
      pieces.size() > 1 ? pieces[1] : absl::string_view();
  return Label(GetNormalizedBcp47Code(pieces[0]),
               GetNormalizedBcp47Code(target));
}

absl::StatusOr<std::string> PelloryLightUtilities::GetNormalizedConfig(
    absl::string_view label) {
  if (label.empty()) return std::string(kDefaultLabel);
  const std::vector<absl::string_view> fields = absl::StrSplit(label, ',');
  if (fields.size() != 2) {
    return util::InvalidArgumentErrorBuilder()
           << "Could not parse label '" << label << "'";
  }
  std::vector<std::string> values;
  for (const absl::string_view field : fields) {
    const size_t equals = field.find('=');
    values.push_back(GetNormalizedBcp47Code(
        equals == absl::string_view::npos ? absl::string_view()
                                          : field.substr(equals + 1)));
  }
  return Label(values[0], values[1]);
}

absl::StatusOr<std::string> PelloryLightUtilities::GetNormalizedConfig(
    absl::string_view source, absl::string_view target) {
  if (source.empty() && target.empty()) {
    return GetNormalizedConfig(kDefaultLabel);
  }
  return GetNormalizedConfig(Label(source, target));
}

std::string PelloryLightUtilities::GetNormalizedConfig(
    const std::pair<i18n::languages::Language, i18n::languages::Language>&
        pair) {
  const absl::StatusOr<std::string> label = GetNormalizedConfig(
      Label(LanguageName(pair.first), LanguageName(pair.second)));
  // Language names hold no commas, so the label always has two fields.
  return label.ok() ? *label : std::string(kDefaultLabel);
}

std::pair<std::string, std::string> PelloryLightUtilities::GetLanguageCodePair(
    absl::string_view label) {
  const std::string rest =
      absl::StrReplaceAll(label, {{kSourcePrefix, ""}, {kTargetPrefix, ""}});
  const std::vector<absl::string_view> pieces = absl::StrSplit(rest, ',');
  const absl::string_view target =
      pieces.size() > 1 ? pieces[1] : absl::string_view();
  return {GetNormalizedBcp47Code(GetLanguageCode(pieces[0]).ToString()),
          GetNormalizedBcp47Code(GetLanguageCode(target).ToString())};
}

corvin_nn::PelloryPB PelloryLightUtilities::RewritePelloryProto(
    const corvin_nn::PelloryPB& config, const Variables& variables) {
  corvin_nn::PelloryPB rewritten = config;
  std::vector<std::pair<std::string, std::string>> table;
  for (const auto& [name, value] : variables) {
    table.emplace_back(absl::StrCat("${", name, "}"), value);
  }
  RewriteAll(table, rewritten.mutable_extended_preproc_components());
  RewriteAll(table, rewritten.mutable_extended_preproc_components_src());
  RewriteAll(table, rewritten.mutable_extended_preproc_components_trg());
  return rewritten;
}

std::set<std::string> PelloryLightUtilities::GetVariables(
    const corvin_nn::PelloryPB& config) {
  std::set<std::string> variables;
  for (const std::string& spec : config.extended_preproc_components()) {
    const ComponentBaseSpec parsed(spec);
    // A specification that does not parse names no variables here; building
    // the pipeline reports it.
    if (!parsed.status().ok()) continue;
    ComponentUtilities::GetVariables(parsed.GetOptions(), &variables)
        .IgnoreError();
  }
  return variables;
}

bool PelloryLightUtilities::HasVariables(const corvin_nn::PelloryPB& config) {
  return !GetVariables(config).empty();
}

}  // namespace nlp
