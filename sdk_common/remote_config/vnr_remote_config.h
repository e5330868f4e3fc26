// Remote configuration: defaults, the values activated from the cache file
// or the server, and the fetch-and-activate that refreshes them.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

class VNRConfigContent;
class VNRConfigFetchHTTPClient;
class VNREmberlyInstallationsRestClient;
class VNRRemoteConfigLogger;
class VNRRemoteConfigLogEventContext;

inline constexpr char VNRRemoteConfigLoadCacheDidSucceedNotification[] =
    "com.quillon.vantor.notif.remote-config-load-cache-did-succeed";
inline constexpr char VNRRemoteConfigLoadCacheDidFailNotification[] =
    "com.quillon.vantor.notif.remote-config-load-cache-did-fail";
inline constexpr char VNRRemoteConfigFetchAndActivateDidSucceedNotification[] =
    "com.quillon.vantor.notif.remote-config-fetch-activate-did-succeed";
inline constexpr char VNRRemoteConfigFetchAndActivateDidFailNotification[] =
    "com.quillon.vantor.notif.remote-config-fetch-activate-did-fail";
inline constexpr char VNRRemoteConfigLoadCacheErrorKey[] = "VNRRemoteConfigLoadCacheError";
inline constexpr char VNRRemoteConfigFetchAndActivateErrorKey[] =
    "VNRRemoteConfigFetchAndActivateError";

class VNRRemoteConfig : public std::enable_shared_from_this<VNRRemoteConfig> {
 public:
  using Config = std::map<std::string, std::string>;

  static std::shared_ptr<VNRRemoteConfig> remoteConfig();
  static void deleteRemoteConfig();

  VNRRemoteConfig(std::shared_ptr<VNREmberlyInstallationsRestClient> installationIdClient,
                  std::shared_ptr<VNRConfigFetchHTTPClient> configFetchClient,
                  std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger);

  void setDefaults(const Config& defaults);
  void clearDefaults();
  // The active value, else the default, else "".
  std::string configValueForKey(const std::string& key);
  // Returns at once; does nothing while a fetch runs. Completion is
  // announced by notifications (posted on the main queue).
  void fetchAndActivate();
  bool isFetchInProgress();

  static std::string pathForConfig();
  // The JSON string literal `value` as text ("" stays ""); none, with an
  // error, when it is not exactly one JSON string.
  static absl::optional<std::string> unquote(const std::string& key, const std::string& value,
                                             platform::ErrorPtr* error);
  // Every value unquoted, or none with the first failure.
  static absl::optional<Config> convertConfig(const Config& config, platform::ErrorPtr* error);

 private:
  using ErrorCompletion = std::function<void(platform::ErrorPtr)>;

  void configFromDiskWithCompletionHandler(
      std::function<void(std::shared_ptr<VNRConfigContent>, platform::ErrorPtr)> completion);
  void didLoadCache(std::shared_ptr<VNRConfigContent> content, platform::ErrorPtr error);
  void fetchFromServer();
  void didFetchConfig(std::shared_ptr<VNRConfigContent> content, platform::ErrorPtr error);
  void saveConfig(std::shared_ptr<VNRConfigContent> content, ErrorCompletion completion);
  void markFetchCompleteWithError(platform::ErrorPtr error);
  std::shared_ptr<VNRRemoteConfigLogEventContext> currentContext();

  const std::shared_ptr<VNREmberlyInstallationsRestClient> installation_id_client_;
  const std::shared_ptr<VNRConfigFetchHTTPClient> config_fetch_client_;
  const std::shared_ptr<VNRRemoteConfigLogger> remote_config_logger_;

  absl::Mutex mutex_;
  bool is_fetch_in_progress_ ABSL_GUARDED_BY(mutex_) = false;
  absl::optional<Config> active_config_ ABSL_GUARDED_BY(mutex_);
  Config default_config_ ABSL_GUARDED_BY(mutex_);
  std::shared_ptr<VNRRemoteConfigLogEventContext> log_event_context_ ABSL_GUARDED_BY(mutex_);
};

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_H_
