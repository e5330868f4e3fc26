// Settings of the older file interface that survive beside the current one.
#ifndef FILE_BASE_DEPRECATED_H_
#define FILE_BASE_DEPRECATED_H_

#include <string>

#include "absl/flags/declare.h"

// The process's data directory; process initialisation sets it from
// TEST_TMPDIR when that is set.
ABSL_DECLARE_FLAG(std::string, datadir);

#endif  // FILE_BASE_DEPRECATED_H_
