#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "absl/base/call_once.h"
#include "platform/errors/error.h"
#include "platform/file_manager/file_manager.h"
#include "platform_utilities/kzp_log_message.h"

void VANTRx_FQWFlatFileFlagwell::setDefaultDirectory(
    absl::optional<std::string> directory) {
  VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(std::move(directory));
}

void VANTRx_FQWFlatFileFlagwell::useLocalCachesDirectory() {
  static absl::once_flag once;
  absl::call_once(once, [] {
    std::string caches = platform::FileManager::CachesDirectory();
    platform::ErrorPtr error;
    if (!platform::FileManager::CreateDirectory(caches, true, &error)) {
      platform::LogArgument arguments[] = {error};
      VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, __func__, __LINE__,
                            VANTRx_FQWStandardKZPLogMetadata(),
                            "Could not create caches directory: %@", arguments);
      return;
    }
    VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(
        caches + "/" + kFQWFlagwellDirectoryName);
  });
}
