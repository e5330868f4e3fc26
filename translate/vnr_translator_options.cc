#include "translate/vnr_translator_options.h"

#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "sdk_common/vnr_component_interop.h"

namespace {

std::string TextOf(const absl::optional<VNRTranslateLanguage>& language) {
  return language.has_value() ? *language : VNRTranslateAbsentLanguageText;
}

}  // namespace

VNRTranslatorOptions::VNRTranslatorOptions(
    const absl::optional<std::string>& sourceLanguage,
    const absl::optional<std::string>& targetLanguage)
    : source_language_(VNRTranslateNormalizeLanguageTag(sourceLanguage)),
      target_language_(VNRTranslateNormalizeLanguageTag(targetLanguage)) {}

std::string VNRTranslatorOptions::description() const {
  return absl::StrCat("sourceLanguage: ", TextOf(source_language_),
                      ", targetLanguage: ", TextOf(target_language_));
}

std::shared_ptr<VNRTranslateRemoteModel>
VNRTranslateRemoteModel::translateRemoteModelWithLanguage(
    const absl::optional<std::string>& language) {
  return std::make_shared<VNRTranslateRemoteModel>(language);
}

VNRTranslateRemoteModel::VNRTranslateRemoteModel(
    const absl::optional<std::string>& language)
    : VNRRemoteModel(remoteModelNameForLanguage(VNRTranslateNormalizeLanguageTag(language)),
                     &VNRTranslateModelManagerInteropProtocol),
      language_(VNRTranslateNormalizeLanguageTag(language)) {}

std::string VNRTranslateRemoteModel::description() const {
  return absl::StrCat("VNRTranslateRemoteModel Language: ", TextOf(language_));
}

bool VNRTranslateRemoteModel::IsOfReceiverClass(const VNRRemoteModel& other) const {
  return dynamic_cast<const VNRTranslateRemoteModel*>(&other) != nullptr;
}

std::string VNRTranslateRemoteModel::translateModelNameForLanguage(
    const absl::optional<VNRTranslateLanguage>& language) {
  const std::string code = TextOf(VNRTranslateInternalLanguageCodeForLanguage(language));
  const std::string english = VNRTranslateLanguageEnglish;
  if (english < code) return absl::StrCat(english, "_", code);
  return absl::StrCat(code, "_", english);
}

std::string VNRTranslateRemoteModel::remoteModelNameForLanguage(
    const absl::optional<VNRTranslateLanguage>& language) {
  return absl::StrCat("translate:", translateModelNameForLanguage(language));
}

absl::optional<std::string> VNRTranslateRemoteModel::translateModelNameFromRemoteModelName(
    const std::string& remoteModelName) {
  std::vector<std::string> parts = absl::StrSplit(remoteModelName, ':');
  if (parts.size() != 2 || parts[0] != "translate") return absl::nullopt;
  return parts[1];
}
