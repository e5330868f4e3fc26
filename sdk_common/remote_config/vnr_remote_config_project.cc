#include "sdk_common/remote_config/vnr_remote_config_project.h"

#include "absl/flags/flag.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_format.h"

ABSL_FLAG(std::string, remote_config_project_number, "",
          "Backend project number (12 digits) for remote configuration.");
ABSL_FLAG(std::string, remote_config_api_key, "",
          "Backend project API key (39 Base64 characters) for remote "
          "configuration.");
ABSL_FLAG(std::string, remote_config_app_id_suffix, "",
          "Application suffix (22 lower-case hex digits) of the backend "
          "application id.");

namespace {

constexpr size_t kApiKeyLength = 39;

bool IsBase64Character(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

}  // namespace

std::string VNRRemoteConfigProject::projectNumber() {
  return absl::GetFlag(FLAGS_remote_config_project_number);
}

std::string VNRRemoteConfigProject::projectAPIKey() {
  std::string key = absl::GetFlag(FLAGS_remote_config_api_key);
  if (key.size() != kApiKeyLength) return "";
  for (char c : key) {
    if (!IsBase64Character(c)) return "";
  }
  return key;
}

std::string VNRRemoteConfigProject::quillonAppId() {
  std::string number = projectNumber();
  std::string suffix = absl::GetFlag(FLAGS_remote_config_app_id_suffix);
  if (number.empty() || suffix.empty()) return "";
  return absl::StrFormat("%s:%s:%s:%s", "1", number, "ios", suffix);
}
