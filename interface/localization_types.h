// The interface layer's small records: a cached translator with its pair,
// the error that names the languages whose models are missing, and the
// download status of a language-picker row.
#ifndef INTERFACE_LOCALIZATION_TYPES_H_
#define INTERFACE_LOCALIZATION_TYPES_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "translate/vnr_translate_language.h"

class VNRTranslator;

// Set once at creation.
class DetailedTranslator {
 public:
  DetailedTranslator(std::shared_ptr<VNRTranslator> translator, VNRTranslateLanguage sourceLanguage,
                     VNRTranslateLanguage targetLanguage)
      : translator_(std::move(translator)),
        source_language_(std::move(sourceLanguage)),
        target_language_(std::move(targetLanguage)) {}

  const std::shared_ptr<VNRTranslator>& translator() const { return translator_; }
  const VNRTranslateLanguage& sourceLanguage() const { return source_language_; }
  const VNRTranslateLanguage& targetLanguage() const { return target_language_; }

 private:
  const std::shared_ptr<VNRTranslator> translator_;
  const VNRTranslateLanguage source_language_;
  const VNRTranslateLanguage target_language_;
};

inline constexpr char DownloadErrorDescription[] = "Download Error: Languages not downloaded";

// Built by the model check and read only by its "Download" action.
struct DownloadError {
  // The source first when it is missing, then the target when it is.
  std::vector<VNRTranslateLanguage> absentLanguages;

  std::string localizedDescription() const { return DownloadErrorDescription; }
};

enum class DownloadStatus {
  none,        // not on the device, or no download asked for
  inProgress,  // a download was started from the row
  downloaded,  // on the device
};

#endif  // INTERFACE_LOCALIZATION_TYPES_H_
