// The interface layer's service for language models: English names of the
// supported languages, whether a language's model is on the device, and the
// start of a model download.
#ifndef INTERFACE_LANGUAGE_MANAGER_H_
#define INTERFACE_LANGUAGE_MANAGER_H_

#include <memory>
#include <string>

#include "translate/vnr_translate_language.h"

#include "absl/types/optional.h"

class Lingoweave;
class VNRModelManager;
namespace platform {
class Progress;
struct Notification;
}  // namespace platform

inline constexpr char LanguageManagerUndefinedName[] = "Undefined";

class LanguageManager {
 public:
  // Made on first use; making it makes the shared localiser if needed.
  static LanguageManager& shared();

  LanguageManager(std::shared_ptr<Lingoweave> lingoweave,
                  std::shared_ptr<VNRModelManager> modelManager);
  LanguageManager(const LanguageManager&) = delete;
  LanguageManager& operator=(const LanguageManager&) = delete;

  // The shared localiser when this manager was made.
  const std::shared_ptr<Lingoweave>& lingoweave() const { return lingoweave_; }
  const std::shared_ptr<VNRModelManager>& modelManager() const { return model_manager_; }

  // The English name of a supported code, compared exactly; "Undefined"
  // for any other.
  static std::string name(const VNRTranslateLanguage& language);
  // Whether the model manager lists the language among the downloaded
  // translate models (English always is).
  bool isDownloaded(const VNRTranslateLanguage& language) const;
  // Prints "Downloading <name>", starts the download (no cellular access,
  // background allowed) and returns the model manager's progress. The end
  // of the download is reported to `lingoweave()`.
  std::shared_ptr<platform::Progress> download(const VNRTranslateLanguage& language);
  // The same, reporting the end to `localiser` (none: to nobody).
  std::shared_ptr<platform::Progress> download(const VNRTranslateLanguage& language,
                                               const std::shared_ptr<Lingoweave>& localiser);

 private:
  const std::shared_ptr<Lingoweave> lingoweave_;
  const std::shared_ptr<VNRModelManager> model_manager_;
};

// Whether a download notification names a translate model (not the archive
// model or a custom model); its normalised language goes to `*language`.
bool DownloadNotificationTranslateLanguage(const platform::Notification& notification,
                                           absl::optional<VNRTranslateLanguage>* language);

#endif  // INTERFACE_LANGUAGE_MANAGER_H_
