#include "interface/language_manager.h"

#include <iostream>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "interface/lingoweave.h"
#include "platform/notifications/notification_center.h"
#include "platform/progress/progress.h"
#include "sdk_common/vnr_model_downloader.h"
#include "sdk_common/vnr_model_manager.h"
#include "sdk_common/vnr_remote_model.h"
#include "translate/vnr_translate_model_manager.h"
#include "translate/vnr_translator_options.h"

namespace {

struct LanguageName {
  const char* code;
  const char* name;
};

// In the order of the English names; compared row by row.
constexpr LanguageName kLanguageNames[] = {
    {VNRTranslateLanguageAfrikaans, "Afrikaans"},
    {VNRTranslateLanguageAlbanian, "Albanian"},
    {VNRTranslateLanguageArabic, "Arabic"},
    {VNRTranslateLanguageBelarusian, "Belarusian"},
    {VNRTranslateLanguageBengali, "Bengali"},
    {VNRTranslateLanguageBulgarian, "Bulgarian"},
    {VNRTranslateLanguageCatalan, "Catalan"},
    {VNRTranslateLanguageChinese, "Chinese"},
    {VNRTranslateLanguageCroatian, "Croatian"},
    {VNRTranslateLanguageCzech, "Czech"},
    {VNRTranslateLanguageDanish, "Danish"},
    {VNRTranslateLanguageDutch, "Dutch"},
    {VNRTranslateLanguageEnglish, "English"},
    {VNRTranslateLanguageEsperanto, "Esperanto"},
    {VNRTranslateLanguageEstonian, "Estonian"},
    {VNRTranslateLanguageFinnish, "Finnish"},
    {VNRTranslateLanguageFrench, "French"},
    {VNRTranslateLanguageGalician, "Galician"},
    {VNRTranslateLanguageGeorgian, "Georgian"},
    {VNRTranslateLanguageGerman, "German"},
    {VNRTranslateLanguageGreek, "Greek"},
    {VNRTranslateLanguageGujarati, "Gujarati"},
    {VNRTranslateLanguageHaitianCreole, "Haitian Creole"},
    {VNRTranslateLanguageHebrew, "Hebrew"},
    {VNRTranslateLanguageHindi, "Hindi"},
    {VNRTranslateLanguageHungarian, "Hungarian"},
    {VNRTranslateLanguageIcelandic, "Icelandic"},
    {VNRTranslateLanguageIndonesian, "Indonesian"},
    {VNRTranslateLanguageIrish, "Irish"},
    {VNRTranslateLanguageItalian, "Italian"},
    {VNRTranslateLanguageJapanese, "Japanese"},
    {VNRTranslateLanguageKannada, "Kannada"},
    {VNRTranslateLanguageKorean, "Korean"},
    {VNRTranslateLanguageLatvian, "Latvian"},
    {VNRTranslateLanguageLithuanian, "Lithuanian"},
    {VNRTranslateLanguageMacedonian, "Macedonian"},
    {VNRTranslateLanguageMalay, "Malay"},
    {VNRTranslateLanguageMaltese, "Maltese"},
    {VNRTranslateLanguageMarathi, "Marathi"},
    {VNRTranslateLanguageNorwegian, "Norwegian"},
    {VNRTranslateLanguagePersian, "Persian"},
    {VNRTranslateLanguagePolish, "Polish"},
    {VNRTranslateLanguagePortuguese, "Portuguese"},
    {VNRTranslateLanguageRomanian, "Romanian"},
    {VNRTranslateLanguageRussian, "Russian"},
    {VNRTranslateLanguageSlovak, "Slovak"},
    {VNRTranslateLanguageSlovenian, "Slovenian"},
    {VNRTranslateLanguageSpanish, "Spanish"},
    {VNRTranslateLanguageSwahili, "Swahili"},
    {VNRTranslateLanguageSwedish, "Swedish"},
    {VNRTranslateLanguageTagalog, "Tagalog"},
    {VNRTranslateLanguageTamil, "Tamil"},
    {VNRTranslateLanguageTelugu, "Telugu"},
    {VNRTranslateLanguageThai, "Thai"},
    {VNRTranslateLanguageTurkish, "Turkish"},
    {VNRTranslateLanguageUkrainian, "Ukrainian"},
    {VNRTranslateLanguageUrdu, "Urdu"},
    {VNRTranslateLanguageVietnamese, "Vietnamese"},
    {VNRTranslateLanguageWelsh, "Welsh"},
};

// The success and failure observations of one download: the first
// notification of the download's language ends both.
struct DownloadObservation {
  absl::Mutex mutex;
  bool reported ABSL_GUARDED_BY(mutex) = false;
  std::vector<int64_t> tokens ABSL_GUARDED_BY(mutex);
};

void ObserveDownloadEnd(const absl::optional<VNRTranslateLanguage>& language,
                        const std::weak_ptr<Lingoweave>& localiser) {
  auto observation = std::make_shared<DownloadObservation>();
  auto report = [observation, language, localiser](bool succeeded,
                                                   const platform::Notification& notification) {
    absl::optional<VNRTranslateLanguage> notified;
    if (!DownloadNotificationTranslateLanguage(notification, &notified) || notified != language) {
      return;
    }
    std::vector<int64_t> tokens;
    {
      absl::MutexLock lock(&observation->mutex);
      if (observation->reported) return;
      observation->reported = true;
      tokens.swap(observation->tokens);
    }
    auto& center = platform::NotificationCenter::DefaultCenter();
    for (int64_t token : tokens) center.RemoveObserver(token);
    auto target = localiser.lock();
    if (target == nullptr) return;
    if (succeeded) {
      target->handleDownloadLanguageSuccess(notification);
    } else {
      target->handleDownloadLanguageFailed(notification);
    }
  };
  auto& center = platform::NotificationCenter::DefaultCenter();
  absl::MutexLock lock(&observation->mutex);
  observation->tokens.push_back(center.AddObserver(
      VNRModelDownloadDidSucceedNotification, nullptr,
      [report](const platform::Notification& notification) { report(true, notification); }));
  observation->tokens.push_back(center.AddObserver(
      VNRModelDownloadDidFailNotification, nullptr,
      [report](const platform::Notification& notification) { report(false, notification); }));
}

}  // namespace

bool DownloadNotificationTranslateLanguage(const platform::Notification& notification,
                                           absl::optional<VNRTranslateLanguage>* language) {
  auto it = notification.user_info.find(VNRModelDownloadUserInfoKeyRemoteModel);
  if (it == notification.user_info.end()) return false;
  std::shared_ptr<VNRTranslateRemoteModel> model;
  if (const auto* remote = absl::any_cast<std::shared_ptr<VNRRemoteModel>>(&it->second)) {
    model = std::dynamic_pointer_cast<VNRTranslateRemoteModel>(*remote);
  } else if (const auto* translate =
                 absl::any_cast<std::shared_ptr<VNRTranslateRemoteModel>>(&it->second)) {
    model = *translate;
  }
  if (model == nullptr) return false;
  *language = model->language();
  return true;
}

LanguageManager& LanguageManager::shared() {
  static LanguageManager* const manager =
      new LanguageManager(Lingoweave::shared(), VNRModelManager::modelManager());
  return *manager;
}

LanguageManager::LanguageManager(std::shared_ptr<Lingoweave> lingoweave,
                                 std::shared_ptr<VNRModelManager> modelManager)
    : lingoweave_(std::move(lingoweave)), model_manager_(std::move(modelManager)) {}

std::string LanguageManager::name(const VNRTranslateLanguage& language) {
  for (const LanguageName& row : kLanguageNames) {
    if (language == row.code) return row.name;
  }
  return LanguageManagerUndefinedName;
}

bool LanguageManager::isDownloaded(const VNRTranslateLanguage& language) const {
  if (model_manager_ == nullptr) return false;
  for (const auto& model : downloadedTranslateModels(*model_manager_)) {
    if (model->language() == language) return true;
  }
  return false;
}

std::shared_ptr<platform::Progress> LanguageManager::download(
    const VNRTranslateLanguage& language) {
  return download(language, lingoweave_);
}

std::shared_ptr<platform::Progress> LanguageManager::download(
    const VNRTranslateLanguage& language, const std::shared_ptr<Lingoweave>& localiser) {
  auto model = VNRTranslateRemoteModel::translateRemoteModelWithLanguage(language);
  std::cout << "Downloading " << name(language) << std::endl;
  ObserveDownloadEnd(model->language(), localiser);
  auto conditions = std::make_shared<VNRModelDownloadConditions>(
      /*allowsCellularAccess=*/false, /*allowsBackgroundDownloading=*/true);
  if (model_manager_ == nullptr) return nullptr;
  return model_manager_->downloadModel(model, conditions);
}
