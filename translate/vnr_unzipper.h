// Unpacks a downloaded model archive through the stack's zip reader, which
// refuses entries that would land outside the destination.
#ifndef TRANSLATE_VNR_UNZIPPER_H_
#define TRANSLATE_VNR_UNZIPPER_H_

#include <string>

#include "platform/errors/error.h"

class VNRUnzipper {
 public:
  // URLs are paths here.
  static bool unzipFileAtURL(const std::string& url, const std::string& destinationURL,
                             platform::ErrorPtr* error);
  // Overwrites what is there; no password. A failure is internal error 13
  // with the reader's message; what was extracted before it stays.
  static bool unzipFileAtPath(const std::string& path, const std::string& destinationPath,
                              platform::ErrorPtr* error);
};

#endif  // TRANSLATE_VNR_UNZIPPER_H_
