// The program's answers to Abseil's flag help: which files are the
// program's own (--helpshort) and its package (--helppackage), how file
// names are shortened, the version text; and help printed on demand.
#ifndef BASE_FLAGS_USAGE_CONFIG_H_
#define BASE_FLAGS_USAGE_CONFIG_H_

#include <string>

#include "absl/strings/string_view.h"

// Installs the answers below as Abseil's usage configuration.
void InstallFlagsUsageConfig();

// True for the main program's sources: the base name starts with the
// program's short name followed by '.', "-main." or "_main.".
bool ContainsHelpshortFlags(absl::string_view filename);

// True for files in the program's package (the build target's directory and
// the directories of the program's own flag-defining files).
class ContainsHelppackageFlags {
 public:
  bool operator()(absl::string_view filename) const;
};

// The file name from the source root on, without leading slashes.
std::string CleanFileName(absl::string_view filename);

std::string VersionString();

// The build stamps the version text and the package test read.
struct UsageBuildStamps {
  std::string timestamp;
  std::string build_info;
  std::string target_name;
  std::string client_info;
  std::string build_label;
  std::string build_tool;
  std::string build_target;
  bool is_verifiable = false;
  std::string fdo_type;
  std::string lto_type;
};
const UsageBuildStamps& GetUsageBuildStamps();
// For tests; the package directories are computed from the stamps on the
// first package test after it.
void SetUsageBuildStampsForTesting(const UsageBuildStamps& stamps);

namespace base {

// Help on standard output, as the usage flags print it; an empty `usage`
// means the program's usage message.
void ReportCommandLineHelp(absl::string_view match, absl::string_view usage);
void ReportCommandLineShortHelp(absl::string_view usage);
void ReportCommandLineFullHelp(absl::string_view usage);
void ReportCommandLineHelpMatch(absl::string_view match, absl::string_view usage);

}  // namespace base

#endif  // BASE_FLAGS_USAGE_CONFIG_H_
