// The component protocols of the SDK. A component's creation block returns
// its instance as a shared pointer to the protocol's interface class (cast
// to void), so that ComponentContainer::Instance<Interface>() gives it back.
#ifndef SDK_COMMON_VNR_COMPONENT_INTEROP_H_
#define SDK_COMMON_VNR_COMPONENT_INTEROP_H_

#include <functional>
#include <memory>
#include <string>

#include "platform/components/component_container.h"
#include "platform/errors/error.h"
#include "platform/progress/progress.h"

class VNRRemoteModel;
class VNRModelDownloadConditions;

inline constexpr platform::ComponentProtocol VNRPersistenceKeyInteropProtocol{
    "VNRPersistenceKeyInterop"};
inline constexpr platform::ComponentProtocol VNRCustomModelManagerInteropProtocol{
    "VNRCustomModelManagerInterop"};
inline constexpr platform::ComponentProtocol VNRTranslateModelManagerInteropProtocol{
    "VNRTranslateModelManagerInterop"};
inline constexpr platform::ComponentProtocol
    VNRTranslateModelLoaderEarlyStartupProtocol{
        "VNRTranslateModelLoaderEarlyStartup"};

class VNRPersistenceKeyInterop {
 public:
  virtual ~VNRPersistenceKeyInterop() = default;
  virtual std::string persistenceKey() const = 0;
};

class VNRModelManagerInterop {
 public:
  virtual ~VNRModelManagerInterop() = default;
  virtual bool isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& remoteModel) = 0;
  virtual std::shared_ptr<platform::Progress> downloadModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      const std::shared_ptr<VNRModelDownloadConditions>& conditions) = 0;
  virtual void deleteDownloadedModel(
      const std::shared_ptr<VNRRemoteModel>& remoteModel,
      std::function<void(platform::ErrorPtr error)> completion) = 0;
};

class VNRCustomModelManagerInterop : public VNRModelManagerInterop {};
class VNRTranslateModelManagerInterop : public VNRModelManagerInterop {};

#endif  // SDK_COMMON_VNR_COMPONENT_INTEROP_H_
