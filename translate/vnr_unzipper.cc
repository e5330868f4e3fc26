#include "translate/vnr_unzipper.h"

#include "sdk_common/vnr_errors.h"
#include "translating/offline/stashbox/file_utils.h"

bool VNRUnzipper::unzipFileAtURL(const std::string& url, const std::string& destinationURL,
                                 platform::ErrorPtr* error) {
  return unzipFileAtPath(url, destinationURL, error);
}

bool VNRUnzipper::unzipFileAtPath(const std::string& path, const std::string& destinationPath,
                                  platform::ErrorPtr* error) {
  const auto names =
      translating::offline::stashbox::FileUtils::GetInstance().Unzip(path, destinationPath);
  if (names.ok()) return true;
  vnr_saveInternalMLErrorWithDescription(std::string(names.status().message()), error);
  return false;
}
