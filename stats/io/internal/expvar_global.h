// The process-wide exported variables: the version text, the build stamps,
// the command line, the processor speed, the pointer width, the items of
// --static_exported_variables and the resource limits.
//
// No start-up code calls the set-up: a program that wants these variables
// calls it once it has stored its arguments.
#ifndef STATS_IO_INTERNAL_EXPVAR_GLOBAL_H_
#define STATS_IO_INTERNAL_EXPVAR_GLOBAL_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

class ExportedVariableMap;

// Comma-separated name=value items, each exported as a text variable by the
// first set-up call.
ABSL_DECLARE_FLAG(std::string, static_exported_variables);

// The first call registers every variable (reading the flag then); every
// call adds `version` (null or empty adds nothing) to the version text
// unless the text already holds it. Thread-safe.
void SetupGlobalExportedVariables(const char* version);

namespace expvar_global_internal {

using NameValuePairs = std::vector<std::pair<std::string, std::string>>;

// The items of a --static_exported_variables text, up to the first that
// does not parse (which is logged with the rest of the text).
NameValuePairs ParseStaticExportedVariables(absl::string_view text);

// "state:count" items separated by single blanks (empty items count); an
// item without a colon has an empty count. An empty text has no items.
NameValuePairs SplitTaskStateCounts(absl::string_view text);

// Registers "drovel_task_state_count", a map by "state" of the counts
// printed as quoted texts.
std::unique_ptr<ExportedVariableMap> NewTaskStateCountMap(
    absl::string_view counts);

}  // namespace expvar_global_internal

#endif  // STATS_IO_INTERNAL_EXPVAR_GLOBAL_H_
