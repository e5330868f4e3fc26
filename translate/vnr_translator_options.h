// The options that name a translator's language pair, and the remote model
// that names one language's downloadable package.
#ifndef TRANSLATE_VNR_TRANSLATOR_OPTIONS_H_
#define TRANSLATE_VNR_TRANSLATOR_OPTIONS_H_

#include <memory>
#include <string>

#include "absl/types/optional.h"
#include "sdk_common/vnr_remote_model.h"
#include "translate/vnr_translate_language.h"

class VNRTranslatorOptions {
 public:
  // Stores the normalised codes; an unsupported code is stored as absent.
  VNRTranslatorOptions(const absl::optional<std::string>& sourceLanguage,
                       const absl::optional<std::string>& targetLanguage);

  const absl::optional<VNRTranslateLanguage>& sourceLanguage() const {
    return source_language_;
  }
  const absl::optional<VNRTranslateLanguage>& targetLanguage() const {
    return target_language_;
  }
  // "sourceLanguage: de, targetLanguage: (null)".
  std::string description() const;

 private:
  absl::optional<VNRTranslateLanguage> source_language_;
  absl::optional<VNRTranslateLanguage> target_language_;
};

class VNRTranslateRemoteModel : public VNRRemoteModel {
 public:
  static std::shared_ptr<VNRTranslateRemoteModel> translateRemoteModelWithLanguage(
      const absl::optional<std::string>& language);
  // Normalises the code; the model is named after the normalised code and
  // managed through VNRTranslateModelManagerInterop.
  explicit VNRTranslateRemoteModel(const absl::optional<std::string>& language);

  const absl::optional<VNRTranslateLanguage>& language() const { return language_; }
  const absl::optional<VNRTranslateLanguage>& languageTag() const { return language_; }
  std::string description() const override;

  // The engine code and "en", the one that sorts first, joined by "_"
  // ("de_en", "en_fr", "en_iw"); an absent code is named "(null)".
  static std::string translateModelNameForLanguage(
      const absl::optional<VNRTranslateLanguage>& language);
  // "translate:" and the translate model name.
  static std::string remoteModelNameForLanguage(
      const absl::optional<VNRTranslateLanguage>& language);
  // The second part of "translate:<name>" (exactly two parts), else none.
  static absl::optional<std::string> translateModelNameFromRemoteModelName(
      const std::string& remoteModelName);

 protected:
  bool IsOfReceiverClass(const VNRRemoteModel& other) const override;

 private:
  absl::optional<VNRTranslateLanguage> language_;
};

#endif  // TRANSLATE_VNR_TRANSLATOR_OPTIONS_H_
