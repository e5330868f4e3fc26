#include "stats/io/internal/resource.h"

#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "re2/re2.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_state.h"
#include "stats/io/internal/expvar_testing.h"

namespace {

// The exporter stays registered for good: each test registers it in a
// child process.
using expvar_testing::ExitWithFailures;

expvar::ListProto SweptResourceLimits() {
  expvar::ListProto list;
  ExportedVariableList::ExtractMatched(re2::RE2("rlimit-.*"), &list);
  return list;
}

// The exported value of `name`, or a note of its absence.
int64_t ExportedLimit(const expvar::ListProto& list, const std::string& name,
                      std::string* failures) {
  for (const expvar::VariableProto& variable : list.variable()) {
    if (variable.name() == name) return variable.value_int64();
  }
  absl::StrAppend(failures, name, " missing\n");
  return 0;
}

std::string CheckTheTwentyOneVariables() {
  ResourceLimitExportVariables();
  SetupOtherGlobalExportedVariables();
  expvar::ListProto list;
  expvar::internal::GetGlobalState()->SweepAllExporterCallback(&list);
  std::string failures;
  if (list.variable_size() != 21) {
    absl::StrAppend(&failures, "count ", list.variable_size(), "\n");
    return failures;
  }
  const expvar::VariableProto& first = list.variable(0);
  const expvar::VariableProto& last = list.variable(20);
  if (first.name() != "rlimit-virtual-memory-bytes-current") {
    absl::StrAppend(&failures, "first ", first.name(), "\n");
  }
  if (list.variable(1).name() != "rlimit-virtual-memory-bytes-maximum") {
    absl::StrAppend(&failures, "second ", list.variable(1).name(), "\n");
  }
  if (last.name() != "rlimit-infinity" ||
      last.value_int64() != 9223372036854775807 ||
      last.docstring().find(": Value of infinity, for an rlimit") ==
          std::string::npos) {
    absl::StrAppend(&failures, "last ", last.ShortDebugString(), "\n");
  }
  if (first.docstring().find("resource.cc:") == std::string::npos ||
      first.docstring().find(
          ": (bytes) Maximum size of this process's virtual memory.") ==
          std::string::npos) {
    absl::StrAppend(&failures, "docstring ", first.docstring(), "\n");
  }
  for (int i = 0; i < 20; i += 2) {
    const std::string& current = list.variable(i).name();
    const std::string& maximum = list.variable(i + 1).name();
    if (!list.variable(i).has_value_int64() ||
        current.substr(current.size() - 8) != "-current" ||
        maximum != current.substr(0, current.size() - 8) + "-maximum" ||
        list.variable(i).docstring() != list.variable(i + 1).docstring()) {
      absl::StrAppend(&failures, "row ", i / 2, " ", current, "\n");
    }
  }
  return failures;
}

TEST(ResourceLimitDeathTest, OneSweepAddsTwentyOneVariables) {
  EXPECT_EXIT(ExitWithFailures(CheckTheTwentyOneVariables()),
              testing::ExitedWithCode(0), "");
}

std::string CheckChangedLimits() {
  ResourceLimitExportVariables();
  std::string failures;
  struct rlimit files;
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = 100;
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) return "setrlimit NOFILE\n";
  expvar::ListProto list = SweptResourceLimits();
  const int64_t open_files =
      ExportedLimit(list, "rlimit-open-files-current", &failures);
  if (open_files != 100) absl::StrAppend(&failures, "open files ", open_files);

  // A soft limit raised to an unlimited hard limit (as root any resource
  // can be made unlimited).
  struct rlimit core;
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = RLIM_INFINITY;
  core.rlim_max = RLIM_INFINITY;
  if (setrlimit(RLIMIT_CORE, &core) == 0) {
    list = SweptResourceLimits();
    for (const char* name :
         {"rlimit-core-file-bytes-current", "rlimit-core-file-bytes-maximum"}) {
      const int64_t value = ExportedLimit(list, name, &failures);
      if (value != -1) absl::StrAppend(&failures, name, " ", value, "\n");
    }
  }
  return failures;
}

TEST(ResourceLimitDeathTest, LimitsAreReadAtEverySweep) {
  EXPECT_EXIT(ExitWithFailures(CheckChangedLimits()),
              testing::ExitedWithCode(0), "");
}

}  // namespace
