// Installations: the application instance's identifier and its tokens,
// registered with the installations service, refreshed when the
// authentication token has expired, and kept in "installation.json".
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_EMBERLY_INSTALLATIONS_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_EMBERLY_INSTALLATIONS_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "absl/types/optional.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/errors/error.h"
#include "platform/http_fetcher/http_fetcher.h"

ABSL_DECLARE_FLAG(std::string, installations_server_url);

class VNRRemoteConfigLogger;
class VNRRemoteConfigLogEventContext;

class VNREmberlyInstallationId {
 public:
  // Holds a new identifier.
  VNREmberlyInstallationId();
  static std::shared_ptr<VNREmberlyInstallationId> initWithRandomEmberlyInstallationId();
  // 22 URL-safe Base64 characters, the first one of "cdef".
  static std::string generateRandomEmberlyInstallationId();
  static bool isValidEmberlyInstallationId(absl::string_view eid);

  const std::string& EID() const { return eid_; }

 private:
  const std::string eid_;
};

class VNREmberlyInstallationInfo {
 public:
  VNREmberlyInstallationInfo(std::string EID, std::string authToken, std::string refreshToken,
                             absl::Time expirationTimestamp);
  // The file form; none on failure, with the error in *error and its type
  // recorded on `logEventContext` (either may be null).
  static std::shared_ptr<VNREmberlyInstallationInfo> initWithJSONData(
      const std::string& data, VNRRemoteConfigLogEventContext* logEventContext,
      platform::ErrorPtr* error);
  std::string JSONData() const;

  const std::string& EID() const { return eid_; }
  const std::string& refreshToken() const { return refresh_token_; }
  const std::string& authToken() const { return auth_token_; }
  absl::Time expirationTimestamp() const { return expiration_timestamp_; }

 private:
  const std::string eid_;
  const std::string refresh_token_;
  const std::string auth_token_;
  const absl::Time expiration_timestamp_;
};

class VNREmberlyInstallationOperation : public platform::dispatch::Operation {
 public:
  // An installation, or an error (with the installation too when only the
  // saving failed).
  using CompletionHandler =
      std::function<void(std::shared_ptr<VNREmberlyInstallationInfo>, platform::ErrorPtr)>;

  // Creates the operation's own telemetry context inside `logEventContext`.
  VNREmberlyInstallationOperation(
      std::shared_ptr<platform::HTTPFetcherService> fetcherService, double maxRetryInterval,
      std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger,
      const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext,
      CompletionHandler completionHandler);

  bool IsAsynchronous() const override { return true; }
  void Main() override;
  // Stops the service's fetchers and completes with "Installation operation
  // cancelled."; a cancelled operation does nothing else.
  void cancel();

  void registerNewInstallation();
  void refreshInstallation(const std::shared_ptr<VNREmberlyInstallationInfo>& installation);
  static std::shared_ptr<VNREmberlyInstallationInfo> loadInstallationFromData(
      const std::string& data, absl::Time requestedAt,
      VNRRemoteConfigLogEventContext* logEventContext, platform::ErrorPtr* error);
  static std::shared_ptr<VNREmberlyInstallationInfo> loadRefreshedInstallationFromData(
      const std::string& data, const VNREmberlyInstallationInfo& installation,
      absl::Time requestedAt, VNRRemoteConfigLogEventContext* logEventContext,
      platform::ErrorPtr* error);
  // "604800s" gives 604800 seconds: the text without its last character must
  // be a decimal number; none otherwise.
  static absl::optional<double> timeIntervalFromString(absl::string_view text);
  std::shared_ptr<VNREmberlyInstallationInfo> loadInformationFromDiskWithError(
      platform::ErrorPtr* error);
  static bool saveInstallationInfo(const VNREmberlyInstallationInfo& installation,
                                   VNRRemoteConfigLogEventContext* logEventContext,
                                   platform::ErrorPtr* error);
  std::shared_ptr<platform::HTTPFetcher> fetcherWithRequest(platform::HTTPRequest request);

  const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext() const {
    return log_event_context_;
  }

 private:
  // Calls the completion handler unless it was called already.
  void Complete(std::shared_ptr<VNREmberlyInstallationInfo> installation,
                platform::ErrorPtr error);
  void FinishWith(std::shared_ptr<VNREmberlyInstallationInfo> installation,
                  platform::ErrorPtr error);

  const std::shared_ptr<platform::HTTPFetcherService> fetcher_service_;
  const double max_retry_interval_;
  const std::shared_ptr<VNRRemoteConfigLogger> remote_config_logger_;
  const std::shared_ptr<VNRRemoteConfigLogEventContext> log_event_context_;
  absl::Mutex mutex_;
  CompletionHandler completion_handler_ ABSL_GUARDED_BY(mutex_);
};

class VNREmberlyInstallationsRestClient {
 public:
  // A new fetcher service and a logger over the default context's analytics
  // logger.
  static std::shared_ptr<VNREmberlyInstallationsRestClient> restClient();
  VNREmberlyInstallationsRestClient(std::shared_ptr<platform::HTTPFetcherService> fetcherService,
                                    std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger);

  static std::string pathForInstallationTokens();
  void getInstallationWithLogEventContext(
      const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext,
      VNREmberlyInstallationOperation::CompletionHandler completionHandler);

  const std::shared_ptr<platform::HTTPFetcherService>& fetcherService() const {
    return fetcher_service_;
  }
  double maxRetryInterval() const { return max_retry_interval_; }

 private:
  const std::shared_ptr<platform::HTTPFetcherService> fetcher_service_;
  const std::shared_ptr<VNRRemoteConfigLogger> remote_config_logger_;
  const std::shared_ptr<platform::dispatch::OperationQueue> request_queue_;
  const double max_retry_interval_ = 15360.0;
};

// The first missing setting of the installations or fetch step, as an
// internal error "Remote configuration is not configured: <setting>.", or
// null when `serverURL` and the project's identifiers are all set.
platform::ErrorPtr VNRRemoteConfigNotConfiguredError(const std::string& serverURLSetting,
                                                     const std::string& serverURL);
// `segment` percent-encoded as one path segment.
std::string VNRPercentEncodedPathSegment(absl::string_view segment);

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_EMBERLY_INSTALLATIONS_H_
