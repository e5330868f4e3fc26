// Settings and the remote-name parser of the older file interface, which
// survive beside the current one.
#ifndef FILE_BASE_DEPRECATED_H_
#define FILE_BASE_DEPRECATED_H_

#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

// The process's data directory; process initialisation sets it from
// TEST_TMPDIR when that is set.
ABSL_DECLARE_FLAG(std::string, datadir);
// Remote names with the retired port 4901 are sent to 4903 instead.
ABSL_DECLARE_FLAG(bool, replace_deprecated_remote_port);

// Splits "/remote/<machine>[/<path>]". The machine (up to the next '/') goes
// to *host when given, with ":" and `default_port` appended when the port is
// positive and the machine has no ':'; otherwise a machine ending in ":4901"
// gets ":4903" while replace_deprecated_remote_port is on. Returns the rest
// from that '/' on
// (empty when there is none), also stored in *path when given. Any other
// name gives an empty view and leaves the outputs alone.
absl::string_view ParseFerrowRemoteName(absl::string_view name,
                                        int default_port, std::string* host,
                                        std::string* path);

// A name beginning with '/' as it is; otherwise the first "<dir>/<name>"
// that is readable, for the directories of the ':'-separated list in the
// environment variable `env_var` (empty entries skipped). Empty when none
// is readable or the variable is not set.
std::string FindFullPath(const char* name, const char* env_var);

#endif  // FILE_BASE_DEPRECATED_H_
