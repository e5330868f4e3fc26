#include "stats/io/internal/expvar_global.h"

#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "base/build_data.h"
#include "base/commandlineflags_parsing.h"
#include "base/timer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "stats/io/internal/exportedvariables.pb.h"
#include "stats/io/internal/exporter.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar_map.h"
#include "stats/io/internal/expvar_testing.h"

namespace {

using expvar_global_internal::NameValuePairs;
using expvar_global_internal::ParseStaticExportedVariables;
using expvar_global_internal::SplitTaskStateCounts;
using expvar_testing::ExitWithFailures;
using testing::ElementsAre;
using testing::Pair;

TEST(StaticExportedVariablesTest, ItemsUpToTheFirstThatDoesNotParse) {
  absl::CaptureLogSink capture;
  EXPECT_THAT(ParseStaticExportedVariables("a=1,b{x=y}=2,"),
              ElementsAre(Pair("a", "1"), Pair("b{x=y}", "2")));
  EXPECT_THAT(ParseStaticExportedVariables("a=b=c"),
              ElementsAre(Pair("a", "b=c")));
  EXPECT_THAT(ParseStaticExportedVariables(""), ElementsAre());
  EXPECT_TRUE(capture.Lines().empty());

  EXPECT_THAT(ParseStaticExportedVariables("a=1,b"),
              ElementsAre(Pair("a", "1")));
  EXPECT_THAT(ParseStaticExportedVariables("=x,a=1"), ElementsAre());
  // A name may hold a comma: only the value ends at one.
  EXPECT_THAT(ParseStaticExportedVariables("a=1,,b=2"),
              ElementsAre(Pair("a", "1"), Pair(",b", "2")));
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(lines[0].message,
            "Cannot parse --static_exported_variables, remainder: b");
  EXPECT_EQ(lines[1].message,
            "Cannot parse --static_exported_variables, remainder: =x,a=1");
}

TEST(TaskStateCountsTest, SplitsAtEveryBlankAndTheFirstColon) {
  EXPECT_THAT(SplitTaskStateCounts("running:3  x"),
              ElementsAre(Pair("running", "3"), Pair("", ""), Pair("x", "")));
  EXPECT_THAT(SplitTaskStateCounts("a:b:c"), ElementsAre(Pair("a", "b:c")));
  EXPECT_THAT(SplitTaskStateCounts(""), ElementsAre());
  const auto map = expvar_global_internal::NewTaskStateCountMap("running:3  x");
  IOBuffer out(1024, 16, 0);
  map->PrintMe(&out);
  EXPECT_EQ(out.ToString(), "map:state : running:3 x: ");
  EXPECT_EQ(map->name(), "drovel_task_state_count");
}

// The value text of one variable by name ("(Variable not found)" else).
std::string ValueOf(const std::string& name) {
  EV_KeyValueList pairs;
  ExportedVariableList::ExtractSelected({name}, &pairs);
  return pairs.pair_size() == 1 ? pairs.pair(0).value() : "(several)";
}

void ExpectValue(const std::string& name, const std::string& expected,
                 std::string* failures) {
  const std::string value = ValueOf(name);
  if (value != expected) {
    absl::StrAppend(failures, name, ": [", value, "] not [", expected, "]\n");
  }
}

std::string ListingOf(bool names_of_all) {
  IOBuffer out(1024, 16, 0);
  if (names_of_all) {
    ExportedVariableList::Print("hidden", &out,
                                ExportedVariableList::kEmitValue);
  } else {
    ExportedVariableList::PrintAll(&out, ExportedVariableList::kEmitValue);
  }
  return out.ToString();
}

std::string CheckSetUp() {
  std::string failures;
  const char* argv[] = {"expvar_global_test", "--x=1"};
  base::SetArgv(2, argv);
  absl::SetFlag(&FLAGS_static_exported_variables, "a=1,b{x=y}=2,");

  SetupGlobalExportedVariables(nullptr);
  ExpectValue("version", "", &failures);
  const std::string names_after_first = ListingOf(true);
  SetupGlobalExportedVariables("1.2");
  ExpectValue("version", "1.2", &failures);
  absl::SetFlag(&FLAGS_static_exported_variables, "late=1");
  SetupGlobalExportedVariables("1.3");
  ExpectValue("version", "\"1.2; 1.3\"", &failures);
  SetupGlobalExportedVariables("1");
  SetupGlobalExportedVariables("1.2");
  ExpectValue("version", "\"1.2; 1.3\"", &failures);
  if (ListingOf(true) != names_after_first) {
    absl::StrAppend(&failures, "later calls registered variables\n");
  }
  ExpectValue("late", "(Variable not found)", &failures);

  ExpectValue("memory-address-size", "64", &failures);
  ExpectValue("debug-binary", "0", &failures);
  ExpectValue("build-timestamp-as-int",
              absl::StrCat(VANTRx_BuildData::TimestampAsInt()), &failures);
  ExpectValue("cpu-speed",
              absl::StrCat(static_cast<int64_t>(CycleTimerRoot::cycles_per_usec_) *
                           1000000),
              &failures);
  ExpectValue("argv-sum",
              absl::StrCat(static_cast<uint32_t>(base::GetArgvSum())),
              &failures);
  ExpectValue("argv", "\"expvar_global_test --x=1\"", &failures);
  ExpectValue("version-info", ValueOf("target-name"), &failures);
  ExpectValue("a", "1", &failures);
  ExpectValue("b{x=y}", "2", &failures);
  ExpectValue("rlimit-infinity", "9223372036854775807", &failures);
  for (const char* absent :
       {"task_restarts", "drovel_task_state_count",
        "drovel_last_task_restart_state", "drovel_milliqcus_per_cpu"}) {
    ExpectValue(absent, "(Variable not found)", &failures);
  }

  IOBuffer docs(1024, 16, 0);
  ExportedVariableList::PrintSelected({"a"}, &docs,
                                      ExportedVariableList::kEmitDocstring);
  if (!absl::StrContains(docs.ToString(),
                         ": Auto-generated /varz variable from flag "
                         "--static_exported_variables\"\n")) {
    absl::StrAppend(&failures, "docstring of a: ", docs.ToString(), "\n");
  }

  const std::string all = ListingOf(false);
  const std::string names = ListingOf(true);
  for (const char* hidden :
       {"hidden-build-info", "hidden-build-tool", "hidden-build-id"}) {
    if (absl::StrContains(all, hidden)) {
      absl::StrAppend(&failures, hidden, " listed\n");
    }
    if (!absl::StrContains(names, absl::StrCat(" ", hidden, " "))) {
      absl::StrAppend(&failures, hidden, " not among the names\n");
    }
  }
  if (!absl::StartsWith(names, "version build-timestamp ")) {
    absl::StrAppend(&failures, "names: ", names, "\n");
  }
  return failures;
}

TEST(GlobalExportedVariablesDeathTest, FirstCallRegistersLaterCallsExtend) {
  EXPECT_EXIT(ExitWithFailures(CheckSetUp()), testing::ExitedWithCode(0), "");
}

std::string CheckSetUpWithABadFlag() {
  absl::CaptureLogSink capture;
  absl::SetFlag(&FLAGS_static_exported_variables, "=bad,a=1");
  SetupGlobalExportedVariables("v1");
  std::string failures;
  ExpectValue("a", "(Variable not found)", &failures);
  ExpectValue("version", "v1", &failures);
  ExpectValue("memory-address-size", "64", &failures);
  ExpectValue("rlimit-infinity", "9223372036854775807", &failures);
  bool logged = false;
  for (const auto& line : capture.Lines()) {
    logged |= line.severity == absl::LogSeverity::kError &&
              line.message ==
                  "Cannot parse --static_exported_variables, remainder: "
                  "=bad,a=1";
  }
  if (!logged) failures += "no ERROR line\n";
  return failures;
}

TEST(GlobalExportedVariablesDeathTest, BadFlagItemsStopOnlyTheirParsing) {
  EXPECT_EXIT(ExitWithFailures(CheckSetUpWithABadFlag()),
              testing::ExitedWithCode(0), "");
}

// Set-up registers while holding no lock of its own: a test-mode listing
// prints "version" under the registry's lock, which takes set-up's lock
// (the thread sanitizer reports the inversion otherwise).
std::string CheckSetUpBesideTestModeListings() {
  expvar::SetExportedVariableFormatTestMode();
  std::string failures;
  SetupGlobalExportedVariables("v1");
  ExpectValue("version", "v1", &failures);
  SetupGlobalExportedVariables("v2");
  ExpectValue("version", "\"v1; v2\"", &failures);
  return failures;
}

TEST(GlobalExportedVariablesDeathTest, SetUpAndTestModeListingsTakeLocksInOneOrder) {
  EXPECT_EXIT(ExitWithFailures(CheckSetUpBesideTestModeListings()),
              testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("lock-order-inversion")));
}

}  // namespace
