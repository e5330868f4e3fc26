#include "base/flags_usage_config.h"

#include <string>

#include "absl/flags/internal/program_name.h"
#include "absl/flags/usage_config.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Restores the program name and the usage configuration that tests change.
class FlagsUsageConfigTest : public ::testing::Test {
 protected:
  void TearDown() override {
    absl::flags_internal::SetProgramInvocationName(program_);
    absl::SetFlagsUsageConfig(usage_config_);
  }

 private:
  const std::string program_ = absl::flags_internal::ProgramInvocationName();
  const absl::FlagsUsageConfig usage_config_ = absl::flags_internal::GetUsageConfig();
};

TEST_F(FlagsUsageConfigTest, ShortHelpFiles) {
  absl::flags_internal::SetProgramInvocationName("/some/dir/prog");
  for (const char* yes : {"a/prog.src", "prog-main.src", "x/prog_main.src",
                          "a\\prog.cc"}) {
    EXPECT_TRUE(ContainsHelpshortFlags(yes)) << yes;
  }
  for (const char* no : {"prog", "prog-main", "program.src", "x/other.src"}) {
    EXPECT_FALSE(ContainsHelpshortFlags(no)) << no;
  }
  absl::flags_internal::SetProgramInvocationName("");
  EXPECT_FALSE(ContainsHelpshortFlags("a/prog.src"));
}

TEST_F(FlagsUsageConfigTest, PackageFilesFromTheTargetStamp) {
  const UsageBuildStamps saved = GetUsageBuildStamps();
  UsageBuildStamps stamps = saved;
  stamps.target_name = "//lang/tool:bin";
  SetUsageBuildStampsForTesting(stamps);
  absl::flags_internal::SetProgramInvocationName("no_program_of_ours");
  const ContainsHelppackageFlags in_package;
  EXPECT_TRUE(in_package("lang/tool/a.cc"));
  EXPECT_TRUE(in_package("lang/tool/sub/b.cc"));
  EXPECT_FALSE(in_package("lang/other/a.cc"));
  EXPECT_FALSE(in_package("a.cc"));
  SetUsageBuildStampsForTesting(saved);
}

TEST_F(FlagsUsageConfigTest, CleanFileName) {
  const std::string root = "/" LW_TEST_SOURCE_ROOT_NAME "/";
  EXPECT_EQ(CleanFileName("/x" + root + "y/z.src"), "y/z.src");
  EXPECT_EQ(CleanFileName("/a" + root + "b" + root + "c.src"), "c.src");
  EXPECT_EQ(CleanFileName("///"), "");
  EXPECT_EQ(CleanFileName("//base/x.cc"), "base/x.cc");
  EXPECT_EQ(CleanFileName("base/x.cc"), "base/x.cc");
}

TEST_F(FlagsUsageConfigTest, VersionString) {
  absl::flags_internal::SetProgramInvocationName("/bin/prog");
  const UsageBuildStamps saved = GetUsageBuildStamps();
  // The build's own stamps.
  EXPECT_EQ(VersionString(),
            "prog\n<fake build info>\n"
            "Built by <fake build info>@<fake build info>:<fake build info>\n"
            "Built as <fake build info>\nBuilt from <fake build info>\n"
            "Build label: <fake build info>\nBuild tool: <fake build info>\n"
            "Build target <fake build info>\nBuilt with --verifiable=false\n"
            "Build FDO type: <fake build info>\nBuild LTO type: <fake build info>\n"
            "No Pallet version info\n");
  UsageBuildStamps stamps;
  stamps.timestamp = "T";
  stamps.build_info = "I";
  stamps.target_name = "N";
  stamps.build_tool = "B";
  stamps.build_target = "G";
  stamps.is_verifiable = true;
  stamps.fdo_type = "F";
  stamps.lto_type = "L";
  SetUsageBuildStampsForTesting(stamps);
  EXPECT_EQ(VersionString(),
            "prog\nT\nBuilt by I\nBuilt as N\nBuild tool: B\nBuild target G\n"
            "Built with --verifiable=true\nBuild FDO type: F\nBuild LTO type: L\n"
            "No Pallet version info\n");
  SetUsageBuildStampsForTesting(saved);
}

TEST_F(FlagsUsageConfigTest, InstalledAndHelpOnDemand) {
  InstallFlagsUsageConfig();
  EXPECT_EQ(absl::flags_internal::GetUsageConfig().normalize_filename("///a"), "a");
  absl::flags_internal::SetProgramInvocationName("/bin/prog");
  EXPECT_THAT(absl::flags_internal::GetUsageConfig().version_string(),
              HasSubstr("No Pallet version info"));

  testing::internal::CaptureStdout();
  base::ReportCommandLineHelpMatch("cfp_", "my usage");
  const std::string match = testing::internal::GetCapturedStdout();
  EXPECT_THAT(match, HasSubstr("my usage"));
  EXPECT_THAT(match, HasSubstr("--cfp_a"));
  EXPECT_THAT(match, Not(HasSubstr("--cf_test_int ")));

  testing::internal::CaptureStdout();
  base::ReportCommandLineFullHelp("full usage");
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("--cf_test_int"));
}

}  // namespace
