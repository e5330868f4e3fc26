#include "base/flags_usage_config.h"

#include <iostream>
#include <string>
#include <vector>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/flags/commandlineflag.h"
#include "absl/flags/internal/program_name.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/usage.h"
#include "absl/flags/usage_config.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "base/build_data.h"

namespace {

namespace fi = absl::flags_internal;

// The source-root marker: the source tree's directory name, from the build.
constexpr absl::string_view kRootDir = "/" LW_SOURCE_ROOT_NAME "/";

UsageBuildStamps& Stamps() {
  static UsageBuildStamps* const stamps = [] {
    auto* s = new UsageBuildStamps;
    s->timestamp = std::string(VANTRx_BuildData::Timestamp());
    s->build_info = std::string(VANTRx_BuildData::BuildInfo());
    s->target_name = std::string(VANTRx_BuildData::TargetName());
    s->client_info = std::string(VANTRx_BuildData::ClientInfo());
    s->build_label = std::string(VANTRx_BuildData::BuildLabel());
    s->build_tool = std::string(VANTRx_BuildData::BuildTool());
    s->build_target = std::string(VANTRx_BuildData::BuildTarget());
    s->is_verifiable = VANTRx_BuildData::IsVerifiable();
    s->fdo_type = std::string(VANTRx_BuildData::FdoType());
    s->lto_type = std::string(VANTRx_BuildData::LtoType());
    return s;
  }();
  return *stamps;
}

// Up to and including the last '/' or '\\'; "" when there is none.
absl::string_view DirectoryPart(absl::string_view filename) {
  const size_t separator = filename.find_last_of("/\\");
  return separator == absl::string_view::npos ? absl::string_view()
                                              : filename.substr(0, separator + 1);
}

// Computed on first use, and again after SetUsageBuildStampsForTesting.
ABSL_CONST_INIT absl::Mutex package_directories_mutex(absl::kConstInit);
std::vector<std::string>* package_directories
    ABSL_GUARDED_BY(package_directories_mutex) = nullptr;

const std::vector<std::string>& PackageDirectories() {
  absl::MutexLock lock(&package_directories_mutex);
  if (package_directories == nullptr) {
    auto* directories = new std::vector<std::string>;
    const std::string& target = Stamps().target_name;
    if (target.size() >= 2 && absl::StartsWith(target, "//")) {
      const size_t colon = target.find(':');
      if (colon != std::string::npos) {
        directories->push_back(target.substr(2, colon - 2) + "/");
      }
    }
    fi::ForEachFlag([directories](absl::CommandLineFlag& flag) {
      if (flag.IsRetired()) return;
      const std::string filename = flag.Filename();
      if (ContainsHelpshortFlags(filename)) {
        directories->emplace_back(DirectoryPart(filename));
      }
    });
    package_directories = directories;
  }
  return *package_directories;
}

void ReportHelp(fi::HelpMode mode, absl::string_view match,
                absl::string_view usage) {
  // Computed before Abseil walks its registry, whose lock the package test
  // must not take again from inside the walk.
  PackageDirectories();
  fi::SetFlagsHelpMode(mode);
  fi::SetFlagsHelpMatchSubstr(match);
  fi::HandleUsageFlags(std::cout,
                       usage.empty() ? absl::ProgramUsageMessage() : usage);
  fi::SetFlagsHelpMode(fi::HelpMode::kNone);
}

}  // namespace

void InstallFlagsUsageConfig() {
  absl::FlagsUsageConfig config;
  config.contains_helpshort_flags = &ContainsHelpshortFlags;
  config.contains_help_flags = ContainsHelppackageFlags();
  config.contains_helppackage_flags = ContainsHelppackageFlags();
  config.version_string = &VersionString;
  config.normalize_filename = &CleanFileName;
  absl::SetFlagsUsageConfig(config);
}

bool ContainsHelpshortFlags(absl::string_view filename) {
  const size_t separator = filename.find_last_of("/\\");
  const absl::string_view base_name =
      separator == absl::string_view::npos ? filename
                                           : filename.substr(separator + 1);
  const std::string program = fi::ShortProgramInvocationName();
  if (program.empty() || !absl::StartsWith(base_name, program) ||
      base_name.size() == program.size()) {
    return false;
  }
  const absl::string_view rest = base_name.substr(program.size());
  return rest[0] == '.' ||
         (rest.size() >= 6 &&
          (absl::StartsWith(rest, "-main.") || absl::StartsWith(rest, "_main.")));
}

bool ContainsHelppackageFlags::operator()(absl::string_view filename) const {
  const absl::string_view directory = DirectoryPart(filename);
  for (const std::string& candidate : PackageDirectories()) {
    if (absl::StartsWith(directory, candidate)) return true;
  }
  return false;
}

std::string CleanFileName(absl::string_view filename) {
  const size_t root = filename.rfind(kRootDir);
  if (root != absl::string_view::npos) {
    filename.remove_prefix(root + kRootDir.size());
  }
  const size_t first = filename.find_first_not_of('/');
  return first == absl::string_view::npos ? std::string()
                                          : std::string(filename.substr(first));
}

std::string VersionString() {
  const UsageBuildStamps& s = Stamps();
  std::string text = absl::StrCat(fi::ShortProgramInvocationName(), "\n",
                                  s.timestamp, "\nBuilt by ", s.build_info,
                                  "\nBuilt as ", s.target_name);
  if (!s.client_info.empty()) absl::StrAppend(&text, "\nBuilt from ", s.client_info);
  if (!s.build_label.empty()) absl::StrAppend(&text, "\nBuild label: ", s.build_label);
  absl::StrAppend(&text, "\nBuild tool: ", s.build_tool, "\nBuild target ",
                  s.build_target, "\nBuilt with --verifiable=",
                  s.is_verifiable ? "true" : "false", "\nBuild FDO type: ",
                  s.fdo_type, "\nBuild LTO type: ", s.lto_type,
                  "\nNo Pallet version info", "\n");
  return text;
}

const UsageBuildStamps& GetUsageBuildStamps() { return Stamps(); }

void SetUsageBuildStampsForTesting(const UsageBuildStamps& stamps) {
  Stamps() = stamps;
  absl::MutexLock lock(&package_directories_mutex);
  delete package_directories;
  package_directories = nullptr;
}

namespace base {

void ReportCommandLineHelp(absl::string_view match, absl::string_view usage) {
  if (match.empty()) {
    ReportHelp(fi::HelpMode::kFull, "", usage);
  } else {
    ReportHelp(fi::HelpMode::kMatch, match, usage);
  }
}

void ReportCommandLineShortHelp(absl::string_view usage) {
  ReportHelp(fi::HelpMode::kShort, "", usage);
}

void ReportCommandLineFullHelp(absl::string_view usage) {
  ReportHelp(fi::HelpMode::kFull, "", usage);
}

void ReportCommandLineHelpMatch(absl::string_view match, absl::string_view usage) {
  ReportHelp(fi::HelpMode::kMatch, match, usage);
}

}  // namespace base
