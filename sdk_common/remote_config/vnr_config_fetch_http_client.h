// The one network request of remote configuration: the application and
// device facts posted to the remote-configuration service, and the answer
// read as a configuration. VNRDevice supplies the facts.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_CONFIG_FETCH_HTTP_CLIENT_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_CONFIG_FETCH_HTTP_CLIENT_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "platform/errors/error.h"
#include "platform/http_fetcher/http_fetcher.h"

ABSL_DECLARE_FLAG(std::string, remote_config_server_url);

class VNRConfigContent;
class VNREmberlyInstallationInfo;
class VNRRemoteConfigLogger;
class VNRRemoteConfigLogEventContext;

class VNRDevice {
 public:
  // The locale's region in lower case, "(null)" without one.
  static std::string deviceCountry();
  // The best entry of emberlyLocaleList() for the preferred languages, "en"
  // when none matches.
  static std::string deviceLocale();
  static std::string deviceTimezone();
  static std::string deviceSystemVersion();
  // "(null)" when unset.
  static std::string currentAppBundleName();
  static std::string currentAppVersion();
  static const std::vector<std::string>& emberlyLocaleList();
};

class VNRConfigFetchHTTPClient {
 public:
  using CompletionHandler =
      std::function<void(std::shared_ptr<VNRConfigContent>, platform::ErrorPtr)>;

  static std::shared_ptr<VNRConfigFetchHTTPClient> configFetchHTTPClient();
  VNRConfigFetchHTTPClient(std::shared_ptr<platform::HTTPFetcherService> fetcherService,
                           std::shared_ptr<VNRRemoteConfigLogger> remoteConfigLogger);

  void fetchWithInstallationInfo(
      const std::shared_ptr<VNREmberlyInstallationInfo>& installation,
      const std::shared_ptr<VNRRemoteConfigLogEventContext>& logEventContext,
      CompletionHandler completionHandler);

  // ".../projects/<number>/namespaces/emberly/:fetch?key=<key>".
  std::string remoteConfigServerURL() const;
  // The body is the gzip-compressed JSON description.
  platform::HTTPRequest requestWithInstallationInfo(
      const VNREmberlyInstallationInfo& installation) const;
  std::shared_ptr<platform::HTTPFetcher> fetcherWithRequest(platform::HTTPRequest request) const;
  static std::shared_ptr<VNRConfigContent> loadWithData(
      const std::string& data, VNRRemoteConfigLogEventContext* logEventContext,
      platform::ErrorPtr* error);

  double maxRetryInterval() const { return max_retry_interval_; }

 private:
  const std::shared_ptr<platform::HTTPFetcherService> fetcher_service_;
  const std::shared_ptr<VNRRemoteConfigLogger> remote_config_logger_;
  const double max_retry_interval_ = 15360.0;
};

// gzip (RFC 1952) of `data`.
std::string VNRGzipCompress(const std::string& data);

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_CONFIG_FETCH_HTTP_CLIENT_H_
