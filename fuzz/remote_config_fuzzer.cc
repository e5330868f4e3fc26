// Remote-configuration data from outside: the cache file, the installation
// file, the service's answers and the value texts. Each reader answers a
// result or an error, never both and never neither; what it accepts is
// written back into a form it reads again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/time/clock.h"
#include "fuzz/fuzz_input.h"
#include "sdk_common/remote_config/vnr_config_content.h"
#include "sdk_common/remote_config/vnr_config_fetch_http_client.h"
#include "sdk_common/remote_config/vnr_emberly_installations.h"
#include "sdk_common/remote_config/vnr_remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint32_t reader = input.Below(6);
  const std::string text(input.TakeRest());
  platform::ErrorPtr error;
  switch (reader) {
    case 0: {
      auto content = VNRConfigContent::initWithJSONData(text, nullptr, &error);
      CHECK_EQ(content == nullptr, error != nullptr);
      if (content == nullptr) break;
      const std::string written = content->JSONData();
      auto again = VNRConfigContent::initWithJSONData(written, nullptr, nullptr);
      CHECK(again != nullptr);
      CHECK(again->content() == content->content());
      CHECK(again->fetchTimestamp() == content->fetchTimestamp() ||
            absl::AbsDuration(again->fetchTimestamp() - content->fetchTimestamp()) <
                absl::Microseconds(1));
      CHECK_EQ(again->JSONData(), written);
      break;
    }
    case 1: {
      auto info = VNREmberlyInstallationInfo::initWithJSONData(text, nullptr, &error);
      CHECK_EQ(info == nullptr, error != nullptr);
      if (info == nullptr) break;
      const std::string written = info->JSONData();
      auto again = VNREmberlyInstallationInfo::initWithJSONData(written, nullptr, nullptr);
      CHECK(again != nullptr);
      CHECK_EQ(again->EID(), info->EID());
      CHECK_EQ(again->refreshToken(), info->refreshToken());
      CHECK_EQ(again->authToken(), info->authToken());
      break;
    }
    case 2: {
      auto content = VNRConfigFetchHTTPClient::loadWithData(text, nullptr, &error);
      CHECK_EQ(content == nullptr, error != nullptr);
      break;
    }
    case 3: {
      auto info = VNREmberlyInstallationOperation::loadInstallationFromData(text, absl::Now(),
                                                                            nullptr, &error);
      CHECK_EQ(info == nullptr, error != nullptr);
      if (info != nullptr) CHECK(info->expirationTimestamp() >= absl::UnixEpoch());
      break;
    }
    case 4: {
      VNREmberlyInstallationInfo old("cAAAAAAAAAAAAAAAAAAAAA", "a", "r", absl::UnixEpoch());
      auto info = VNREmberlyInstallationOperation::loadRefreshedInstallationFromData(
          text, old, absl::Now(), nullptr, &error);
      CHECK_EQ(info == nullptr, error != nullptr);
      if (info != nullptr) CHECK_EQ(info->EID(), old.EID());
      break;
    }
    default: {
      auto value = VNRRemoteConfig::unquote("key", text, &error);
      CHECK_EQ(value.has_value(), error == nullptr);
      VNREmberlyInstallationOperation::timeIntervalFromString(text);
      break;
    }
  }
  return 0;
}
