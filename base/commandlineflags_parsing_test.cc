#include "base/commandlineflags_parsing.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/commandlineflags.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include <unistd.h>

ABSL_FLAG(int32_t, cfp_a, 0, "");
ABSL_FLAG(bool, cfp_b, false, "");
ABSL_FLAG(std::string, cfp_s, "keep", "");
V1_DEFINE_int32(cfp_x, 0, "");
V1_DEFINE_int32(cfp_y, 0, "");
V1_DEFINE_bool(cfp_flag, false, "");

namespace {

using ::testing::HasSubstr;

void SetProgram(const char* name) {
  const char* argv[] = {name};
  base::ResetArgv(1, argv);
}

TEST(ArgvStoreTest, BeforeAnyStoreInAFreshProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool fresh = std::string(base::GetArgv0()) == "UNKNOWN" &&
                           base::GetArgv().empty() && base::GetArgvs().empty();
        exit(fresh ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ArgvStoreTest, ResetArgv) {
  const char* argv[] = {"/x/prog", "a", "b"};
  base::ResetArgv(3, argv);
  EXPECT_STREQ(base::GetArgv0(), "/x/prog");
  EXPECT_STREQ(base::ProgramInvocationName(), "/x/prog");
  EXPECT_STREQ(base::ProgramInvocationShortName(), "prog");
  EXPECT_EQ(base::GetArgv(), "/x/prog a b");
  EXPECT_THAT(base::GetArgvs(), testing::ElementsAre("/x/prog", "a", "b"));

  const char* two[] = {"a", "b"};
  base::ResetArgv(2, two);
  EXPECT_EQ(base::GetArgvSum(), 227);
  EXPECT_STREQ(base::ProgramInvocationShortName(), "a");
}

TEST(ParseCommandLineFlagsTest, RemovingFlags) {
  absl::FlagSaver saver;
  char prog[] = "prog", a[] = "--cfp_a=1", x[] = "x", b[] = "--cfp_b", y[] = "y";
  char* args[] = {prog, a, x, b, y};
  int argc = 5;
  char** argv = args;
  EXPECT_EQ(ParseCommandLineFlags(&argc, &argv, true), 1u);
  EXPECT_EQ(argc, 3);
  EXPECT_EQ(argv, args + 2);
  EXPECT_STREQ(argv[0], "prog");
  EXPECT_STREQ(argv[1], "x");
  EXPECT_STREQ(argv[2], "y");
  EXPECT_EQ(absl::GetFlag(FLAGS_cfp_a), 1);
  EXPECT_TRUE(absl::GetFlag(FLAGS_cfp_b));
  EXPECT_TRUE(base::WasPresentOnCommandLine("cfp_a"));
  EXPECT_FALSE(base::WasPresentOnCommandLine("cfp_s"));
}

TEST(ParseCommandLineFlagsTest, KeepingFlags) {
  absl::FlagSaver saver;
  char prog[] = "prog", a[] = "--cfp_a=2", x[] = "x", b[] = "--cfp_b", y[] = "y";
  char* args[] = {prog, a, x, b, y};
  int argc = 5;
  char** argv = args;
  EXPECT_EQ(ParseCommandLineNonHelpFlags(&argc, &argv, false), 3u);
  EXPECT_EQ(argc, 5);
  EXPECT_EQ(argv, args);
  const std::vector<std::string> got(argv, argv + argc);
  EXPECT_THAT(got, testing::ElementsAre("prog", "--cfp_a=2", "--cfp_b", "x", "y"));
  EXPECT_EQ(absl::GetFlag(FLAGS_cfp_a), 2);
}

TEST(ParseCommandLineFlagsTest, V1FlagsOnTheCommandLine) {
  absl::FlagSaver saver;
  char prog[] = "prog", x[] = "--cfp_x=4", f[] = "--nocfp_flag";
  char* args[] = {prog, x, f};
  int argc = 3;
  char** argv = args;
  ParseCommandLineFlags(&argc, &argv, true);
  EXPECT_EQ(FLAGS_cfp_x, 4);
  EXPECT_FALSE(FLAGS_cfp_flag);
  EXPECT_TRUE(base::WasPresentOnCommandLine("cfp_x"));
}

TEST(ParseCommandLineFlagsTest, UndefinedFlagsEndTheProcess) {
  char prog[] = "prog", u[] = "--cfp_undefined=1";
  char* args[] = {prog, u};
  int argc = 2;
  char** argv = args;
  EXPECT_EXIT(base::ParseCommandLine(&argc, &argv), testing::ExitedWithCode(1),
              "cfp_undefined");
  EXPECT_EXIT(ParseCommandLineFlags(&argc, &argv, true),
              testing::ExitedWithCode(1), "cfp_undefined");
  EXPECT_EXIT(
      {
        IgnoreUndefinedCommandLineFlags();
        ParseCommandLineFlags(&argc, &argv, true);
        exit(argc == 1 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

class FlagTextTest : public testing::Test {
 protected:
  void SetUp() override { SetProgram("/bin/prog"); }
  absl::FlagSaver saver_;
};

TEST_F(FlagTextTest, CommentsAndProgramSections) {
  EXPECT_TRUE(ReadFlagsFromString("# c\n--cfp_x=1\nother_prog\n--cfp_y=2\n",
                                  "prog", false));
  EXPECT_EQ(FLAGS_cfp_x, 1);
  EXPECT_EQ(FLAGS_cfp_y, 0);
  // A section naming this program (short or full name) applies again.
  EXPECT_TRUE(ReadFlagsFromString("other prog\n  --cfp_y=3\n/bin/prog\n--cfp_a=4",
                                  "prog", false));
  EXPECT_EQ(FLAGS_cfp_y, 3);
  EXPECT_EQ(absl::GetFlag(FLAGS_cfp_a), 4);
}

TEST_F(FlagTextTest, BoolAndValuelessLines) {
  EXPECT_TRUE(ReadFlagsFromString("--cfp_flag\n-cfp_b\n--cfp_s\n", "prog", false));
  EXPECT_TRUE(FLAGS_cfp_flag);
  EXPECT_TRUE(absl::GetFlag(FLAGS_cfp_b));
  EXPECT_EQ(absl::GetFlag(FLAGS_cfp_s), "keep");
  EXPECT_TRUE(ReadFlagsFromString("--nocfp_flag\n--nocfp_b", "prog", false));
  EXPECT_FALSE(FLAGS_cfp_flag);
  EXPECT_FALSE(absl::GetFlag(FLAGS_cfp_b));
}

TEST_F(FlagTextTest, UnknownNamesAreReportedAndSkipped) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ReadFlagsFromString("--k=1\n--cfp_x=6\n", "prog", false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: flag 'k' specified in user-provided string does not exist\n");
  EXPECT_EQ(FLAGS_cfp_x, 6);
}

TEST_F(FlagTextTest, ABadValueUndoesTheWholeText) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadFlagsFromString("--cfp_x=3\n--cfp_a=9\n--cfp_y=bad\n", "prog",
                                   false));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, HasSubstr("ERROR: Illegal value 'bad' specified for int32 "
                                "flag 'cfp_y'"));
  EXPECT_THAT(report,
              HasSubstr("NOTE: command line flags are disabled in this build\n"));
  EXPECT_EQ(FLAGS_cfp_x, 0);
  EXPECT_EQ(absl::GetFlag(FLAGS_cfp_a), 0);
  EXPECT_EQ(FLAGS_cfp_y, 0);
  EXPECT_EXIT(ReadFlagsFromString("--cfp_y=bad\n", "prog", true),
              testing::ExitedWithCode(1), "cfp_y");
}

TEST_F(FlagTextTest, FlagFiles) {
  const std::string path = testing::TempDir() + "/cfp_flagfile_" + std::to_string(getpid()) + ".txt";
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // Longer than one read chunk.
  fprintf(file, "# %s\n--cfp_x=5\n--cfp_flag\n", std::string(9000, 'c').c_str());
  fclose(file);
  EXPECT_TRUE(ReadFlagsFromString("--flagfile=" + path, "prog", false));
  EXPECT_EQ(FLAGS_cfp_x, 5);
  EXPECT_TRUE(FLAGS_cfp_flag);
  remove(path.c_str());

  EXPECT_EXIT(ReadFlagsFromString("--flagfile=/nonexistent/cfp_flags", "prog", false),
              testing::ExitedWithCode(1), "/nonexistent/cfp_flags");
}

TEST_F(FlagTextTest, FlagsFromTheEnvironment) {
  setenv("FLAGS_cfp_x", "9", 1);
  setenv("FLAGS_cfp_a", "8", 1);
  unsetenv("FLAGS_cfp_y");
  EXPECT_TRUE(ReadFlagsFromString("--fromenv=cfp_x\n--tryfromenv=cfp_a,cfp_y\n",
                                  "prog", false));
  EXPECT_EQ(FLAGS_cfp_x, 9);
  EXPECT_EQ(absl::GetFlag(FLAGS_cfp_a), 8);
  EXPECT_EQ(FLAGS_cfp_y, 0);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadFlagsFromString("--fromenv=cfp_y", "prog", false));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: FLAGS_cfp_y not found in environment\n"));

  setenv("FLAGS_cfp_y", "fromenv", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadFlagsFromString("--tryfromenv=cfp_y", "prog", false));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: infinite recursion on environment flag 'fromenv'\n"));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadFlagsFromString("--fromenv=cfp_nonexistent", "prog", false));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: Unknown command line flag 'cfp_nonexistent' (via "
                        "--fromenv or --tryfromenv)\n"));
  // --undefok forgives it.
  EXPECT_TRUE(ReadFlagsFromString("--undefok=cfp_nonexistent\n"
                                  "--fromenv=cfp_nonexistent",
                                  "prog", false));
  unsetenv("FLAGS_cfp_x");
  unsetenv("FLAGS_cfp_a");
  unsetenv("FLAGS_cfp_y");
}

}  // namespace
