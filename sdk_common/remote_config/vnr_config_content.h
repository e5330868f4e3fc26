// One fetched configuration: the server's values (JSON value texts) and the
// date of the fetch; its cache-file form.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_CONFIG_CONTENT_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_CONFIG_CONTENT_H_

#include <map>
#include <memory>
#include <string>

#include "absl/time/time.h"
#include "platform/errors/error.h"

class VNRRemoteConfigLogEventContext;

class VNRConfigContent {
 public:
  using Content = std::map<std::string, std::string>;

  VNRConfigContent(Content content, absl::Time fetchedAt);
  // The cache-file form; none on failure, with the error in *error and its
  // type recorded on `logEventContext` (either may be null).
  static std::shared_ptr<VNRConfigContent> initWithJSONData(
      const std::string& data, VNRRemoteConfigLogEventContext* logEventContext,
      platform::ErrorPtr* error);
  // {"content": {...}, "fetch_timestamp": "<seconds since 2001>"}, indented.
  std::string JSONData() const;

  const Content& content() const { return content_; }
  absl::Time fetchTimestamp() const { return fetch_timestamp_; }

 private:
  const Content content_;
  const absl::Time fetch_timestamp_;
};

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_CONFIG_CONTENT_H_
