#include "translate/vnr_translate_model_manager.h"

#include <map>
#include <utility>

#include "absl/types/any.h"
#include "platform/notifications/notification_center.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_model_downloader.h"
#include "sdk_common/vnr_model_manager.h"
#include "sdk_common/vnr_progress.h"
#include "translate/vnr_translate_language.h"
#include "translate/vnr_translate_model_loader.h"
#include "translate/vnr_translator.h"
#include "translate/vnr_translator_options.h"

namespace {

constexpr char kSdkVersion[] = "2.2.0";
constexpr int64_t kLoggerType = 2;

std::vector<platform::Component> Registrant() {
  return VNRTranslateModelManager::componentsToRegister();
}
const platform::ComponentRegistration kRegistration("VNRTranslateModelManager", &Registrant);

absl::optional<VNRTranslateLanguage> LanguageOf(const std::shared_ptr<VNRRemoteModel>& model) {
  auto translateModel = std::dynamic_pointer_cast<VNRTranslateRemoteModel>(model);
  if (translateModel == nullptr) return absl::nullopt;
  return translateModel->language();
}

}  // namespace

std::vector<platform::Component> VNRTranslateModelManager::componentsToRegister() {
  platform::Component component;
  component.protocol = &VNRTranslateModelManagerInteropProtocol;
  component.creation_block = [](platform::ComponentContainer* container,
                                bool* isCacheable) -> std::shared_ptr<void> {
    *isCacheable = true;
    auto context = std::dynamic_pointer_cast<VNRContext>(container->host());
    auto manager = std::make_shared<VNRTranslateModelManager>(context, loggerForContext(context));
    return std::static_pointer_cast<void>(
        std::static_pointer_cast<VNRTranslateModelManagerInterop>(manager));
  };
  return {component};
}

std::shared_ptr<VNRNLAnalyticsLogger> VNRTranslateModelManager::loggerForContext(
    const std::shared_ptr<VNRContext>& context) {
  return VNRNLAnalyticsLogger::statsLoggerForContext(
      context, kSdkVersion, std::make_shared<VNRSplitTransport>(context), kLoggerType);
}

VNRTranslateModelManager::VNRTranslateModelManager(const std::shared_ptr<VNRContext>& context,
                                                   std::shared_ptr<VNRNLAnalyticsLogger> logger)
    : analytics_logger_(std::move(logger)),
      translator_logger_(analytics_logger_),
      context_(context) {}

bool VNRTranslateModelManager::isModelDownloaded(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  const auto language = LanguageOf(remoteModel);
  const bool downloaded =
      language.has_value() &&
      VNRTranslateModelLoader::isLanguageModelAvailableForLanguage(*language, context_.lock());
  translator_logger_.logIsModelDownloadedEvent(downloaded);
  return downloaded;
}

std::shared_ptr<platform::Progress> VNRTranslateModelManager::downloadModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    const std::shared_ptr<VNRModelDownloadConditions>& conditions) {
  auto progress = platform::Progress::WithTotalUnitCount(1);
  progress->set_cancellable(false);
  progress->set_pausable(false);
  const auto language = LanguageOf(remoteModel);
  auto options = std::make_shared<VNRTranslatorOptions>(
      language.has_value() ? absl::optional<std::string>(*language) : absl::nullopt,
      std::string(VNRTranslateLanguageEnglish));
  // The translator cache holds translators weakly: the completion keeps
  // this one until it has run.
  auto translator = std::make_shared<std::shared_ptr<VNRTranslator>>(
      VNRTranslator::translatorForContext(context_.lock(), options, analytics_logger_));
  std::weak_ptr<VNRTranslateModelManager> weak = shared_from_this();
  // The manager stays alive with its context's container; a gone manager
  // still completes the progress.
  (*translator)->downloadModelIfNeededWithConditions(
      conditions, [weak, remoteModel, progress, translator](platform::ErrorPtr error) {
        if (auto self = weak.lock()) self->postDownloadCompletionNotification(remoteModel, error);
        // A failed download completes its progress with the error, not as
        // a success.
        vnr_completeWithError(*progress, error);
        translator->reset();
      });
  return progress;
}

void VNRTranslateModelManager::deleteDownloadedModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    std::function<void(platform::ErrorPtr error)> completion) {
  const auto language = LanguageOf(remoteModel);
  if (language == VNRTranslateLanguageEnglish) {
    VNRSafeDispatchOnMain([completion] {
      if (completion) completion(nullptr);
    });
    return;
  }
  auto loader = VNRTranslateModelLoader::translateModelLoaderForTranslateModel(
      std::dynamic_pointer_cast<VNRTranslateRemoteModel>(remoteModel), context_.lock(),
      analytics_logger_);
  if (loader == nullptr) {
    // Not a supported translate model: nothing of it is on the device.
    VNRSafeDispatchOnMain([completion] {
      if (completion) completion(nullptr);
    });
    return;
  }
  std::weak_ptr<VNRTranslateModelManager> weak = shared_from_this();
  loader->deleteDownloadedModelWithCompletion([weak, completion](platform::ErrorPtr error) {
    if (auto self = weak.lock()) {
      self->translator_logger_.logDeleteDownloadedModelEvent(error == nullptr);
    }
    if (completion) completion(error);
  });
}

void VNRTranslateModelManager::postDownloadCompletionNotification(
    const std::shared_ptr<VNRRemoteModel>& remoteModel, const platform::ErrorPtr& error) {
  std::map<std::string, absl::any> userInfo;
  userInfo[VNRModelDownloadUserInfoKeyRemoteModel] = remoteModel;
  if (error != nullptr) userInfo[VNRModelDownloadUserInfoKeyError] = error;
  platform::NotificationCenter::DefaultCenter().Post(
      error == nullptr ? VNRModelDownloadDidSucceedNotification
                       : VNRModelDownloadDidFailNotification,
      shared_from_this(), std::move(userInfo));
}

std::vector<std::shared_ptr<VNRTranslateRemoteModel>> downloadedTranslateModels(
    const VNRModelManager& modelManager) {
  std::vector<std::shared_ptr<VNRTranslateRemoteModel>> models;
  const auto context = modelManager.context();
  for (const VNRTranslateLanguage& language : VNRTranslateAllLanguages()) {
    if (VNRTranslateModelLoader::isLanguageModelAvailableForLanguage(language, context)) {
      models.push_back(VNRTranslateRemoteModel::translateRemoteModelWithLanguage(language));
    }
  }
  return models;
}

std::shared_ptr<VNRModelDownloadConditions> VNRMutableRemoteModel::initialConditions() const {
  absl::MutexLock lock(&mutex_);
  return initial_conditions_;
}

void VNRMutableRemoteModel::setInitialConditions(
    std::shared_ptr<VNRModelDownloadConditions> conditions) {
  absl::MutexLock lock(&mutex_);
  initial_conditions_ = std::move(conditions);
}
