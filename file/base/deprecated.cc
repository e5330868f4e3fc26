#include "file/base/deprecated.h"

#include <string>

#include "absl/flags/flag.h"

ABSL_FLAG(std::string, datadir, ".", "Directory of the process's data files.");
