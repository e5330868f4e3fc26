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

// Splits "/remote/<machine>[/<path>]". The machine (up to the next '/') goes
// to *host when given, with ":" and `default_port` appended when the port is
// positive and the machine has no ':'. Returns the rest from that '/' on
// (empty when there is none), also stored in *path when given. Any other
// name gives an empty view and leaves the outputs alone.
absl::string_view ParseFerrowRemoteName(absl::string_view name,
                                        int default_port, std::string* host,
                                        std::string* path);

#endif  // FILE_BASE_DEPRECATED_H_
