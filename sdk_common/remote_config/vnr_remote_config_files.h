// The files of remote configuration: their directory, their date form and
// their reading and atomic, owner-only writing.
#ifndef SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_FILES_H_
#define SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_FILES_H_

#include <string>

#include "absl/time/time.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

// "com.quillon.vantor.remoteconfig" under Application Support.
std::string VNRRemoteConfigDirectoryURL();

// Seconds since 2001-01-01 00:00:00 UTC, with six fraction digits.
std::string VNRReferenceDateString(absl::Time time);
// None unless the whole text is a finite decimal number.
absl::optional<absl::Time> VNRTimeFromReferenceDateString(const std::string& text);

// The whole file, or none with a file error.
absl::optional<std::string> VNRReadFile(const std::string& path, platform::ErrorPtr* error);
// Creates `directory` (mode 0700, parents as needed) when it is missing.
bool VNRCreateDirectory(const std::string& directory, platform::ErrorPtr* error);
// Writes a temporary file created with mode 0600 beside `path`, then renames
// it onto `path`, so a reader sees the old or the new file whole.
bool VNRWriteFileAtomically(const std::string& path, const std::string& data,
                            platform::ErrorPtr* error);

// The parser error of a JSON text that did not parse (`parsed` false) or
// is not an object.
platform::ErrorPtr VNRJSONParserError(bool parsed);

#endif  // SDK_COMMON_REMOTE_CONFIG_VNR_REMOTE_CONFIG_FILES_H_
