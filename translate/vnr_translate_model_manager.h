// The model manager's component for translation language packages:
// is-downloaded, download (through a translator from the language to
// English) and delete, with the SDK's download notifications and telemetry.
// Also the list of downloaded language packages of a model manager, and the
// remote model with settable initial download conditions.
#ifndef TRANSLATE_VNR_TRANSLATE_MODEL_MANAGER_H_
#define TRANSLATE_VNR_TRANSLATE_MODEL_MANAGER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "platform/components/component_container.h"
#include "platform/errors/error.h"
#include "platform/progress/progress.h"
#include "sdk_common/vnr_component_interop.h"
#include "sdk_common/vnr_remote_model.h"
#include "translate/vnr_translator_logger.h"

class VNRContext;
class VNRModelManager;
class VNRNLAnalyticsLogger;
class VNRTranslateRemoteModel;

class VNRTranslateModelManager : public VNRTranslateModelManagerInterop,
                                 public std::enable_shared_from_this<VNRTranslateModelManager> {
 public:
  // One cacheable component for VNRTranslateModelManagerInterop, made with
  // the container's context and loggerForContext of it.
  static std::vector<platform::Component> componentsToRegister();
  // A language-feature logger over a split transport (SDK version "2.2.0",
  // logger type 2).
  static std::shared_ptr<VNRNLAnalyticsLogger> loggerForContext(
      const std::shared_ptr<VNRContext>& context);

  VNRTranslateModelManager(const std::shared_ptr<VNRContext>& context,
                           std::shared_ptr<VNRNLAnalyticsLogger> logger);

  const std::shared_ptr<VNRNLAnalyticsLogger>& analyticslogger() const { return analytics_logger_; }
  VNRTranslatorLogger& translatorLogger() { return translator_logger_; }
  std::shared_ptr<VNRContext> context() const { return context_.lock(); }

  // Whether the model's package is on the device ("en" always is).
  bool isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& remoteModel) override;
  // A progress of 1 unit that completes, with one download notification,
  // when the translator's download request completes.
  std::shared_ptr<platform::Progress> downloadModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRModelDownloadConditions>& conditions) override;
  // The completion runs on the main queue.
  void deleteDownloadedModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                             std::function<void(platform::ErrorPtr error)> completion) override;
  // The succeed or fail notification of the SDK, object this manager.
  void postDownloadCompletionNotification(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                          const platform::ErrorPtr& error);

 private:
  const std::shared_ptr<VNRNLAnalyticsLogger> analytics_logger_;
  VNRTranslatorLogger translator_logger_;
  std::weak_ptr<VNRContext> context_;
};

// The translate models whose packages are on the device for the manager's
// context, in code order; "en" is always among them.
std::vector<std::shared_ptr<VNRTranslateRemoteModel>> downloadedTranslateModels(
    const VNRModelManager& modelManager);

// A remote model whose initial download conditions can be set.
class VNRMutableRemoteModel : public VNRRemoteModel {
 public:
  using VNRRemoteModel::VNRRemoteModel;

  std::shared_ptr<VNRModelDownloadConditions> initialConditions() const;
  void setInitialConditions(std::shared_ptr<VNRModelDownloadConditions> conditions);

 private:
  mutable absl::Mutex mutex_;
  std::shared_ptr<VNRModelDownloadConditions> initial_conditions_ ABSL_GUARDED_BY(mutex_);
};

#endif  // TRANSLATE_VNR_TRANSLATE_MODEL_MANAGER_H_
