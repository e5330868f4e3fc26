// The backend project through which remote configuration fetches values and
// registers installations. Its identifiers are settings; none is built in.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_PROJECT_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_PROJECT_H_

#include <string>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(std::string, remote_config_project_number);
ABSL_DECLARE_FLAG(std::string, remote_config_api_key);
ABSL_DECLARE_FLAG(std::string, remote_config_app_id_suffix);

class VNRRemoteConfigProject {
 public:
  // The project number setting as it is.
  static std::string projectNumber();
  // The API key setting when it is 39 characters of the Base64 alphabet,
  // else "" (not configured). Never logged.
  static std::string projectAPIKey();
  // "1:<number>:ios:<suffix>", or "" when the number or suffix is unset.
  static std::string quillonAppId();
};

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_PROJECT_H_
