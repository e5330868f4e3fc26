// The application-facing model manager: forwards is-downloaded, download
// and delete of a remote model to the context's component for the model's
// protocol.
#ifndef SDK_COMMON_VNR_MODEL_MANAGER_H_
#define SDK_COMMON_VNR_MODEL_MANAGER_H_

#include <functional>
#include <memory>

#include "platform/errors/error.h"
#include "platform/progress/progress.h"

class VNRContext;
class VNRModelDownloadConditions;
class VNRModelManagerInterop;
class VNRRemoteModel;

class VNRModelManager {
 public:
  // The manager of the default context.
  static std::shared_ptr<VNRModelManager> modelManager();
  // One manager per context name, made on first request. Throws
  // VNRException "VNRContextInvalid" for a missing context.
  static std::shared_ptr<VNRModelManager> modelManagerForContext(
      const std::shared_ptr<VNRContext>& context);
  static void clearModelManagerInstances();

  explicit VNRModelManager(const std::shared_ptr<VNRContext>& context);

  // Empty once the context is released.
  std::shared_ptr<VNRContext> context() const { return context_.lock(); }

  // False when no component serves the model's protocol.
  bool isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& remoteModel);
  // No progress when no component serves the model's protocol.
  std::shared_ptr<platform::Progress> downloadModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRModelDownloadConditions>& conditions);
  // The component calls `completion`; without one it gets an
  // invalid-argument error on the main queue.
  void deleteDownloadedModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                             std::function<void(platform::ErrorPtr error)> completion);

 private:
  std::shared_ptr<VNRModelManagerInterop> ComponentFor(
      const std::shared_ptr<VNRRemoteModel>& remoteModel) const;

  std::weak_ptr<VNRContext> context_;
};

#endif  // SDK_COMMON_VNR_MODEL_MANAGER_H_
