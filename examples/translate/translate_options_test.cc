#include "examples/translate/translate_options.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::examples {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(TranslateOptionsTest, ValuesSwitchesAndText) {
  auto options = ParseTranslateOptions(
      {"--from", "en", "--to=de", "--lexicon", "--show-path", "--packages",
       "/p", "good", "morning"});
  ASSERT_TRUE(options.ok()) << options.status();
  EXPECT_EQ(options->from, "en");
  EXPECT_EQ(options->to, "de");
  EXPECT_EQ(options->packages, "/p");
  EXPECT_TRUE(options->lexicon);
  EXPECT_TRUE(options->show_path);
  EXPECT_FALSE(options->verbose);
  EXPECT_THAT(options->text, ElementsAre("good", "morning"));

  auto dashed = ParseTranslateOptions({"--from", "en", "--to", "de", "--",
                                       "--not-an-option", "-"});
  ASSERT_TRUE(dashed.ok());
  EXPECT_THAT(dashed->text, ElementsAre("--not-an-option", "-"));

  auto again = ParseTranslateOptions(TranslateOptionsToArgs(*options));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(TranslateOptionsToArgs(*again), TranslateOptionsToArgs(*options));
}

TEST(TranslateOptionsTest, InstallInfoHelpOrVersionAlone) {
  auto install = ParseTranslateOptions({"--install", "p.zip"});
  ASSERT_TRUE(install.ok());
  EXPECT_EQ(install->install, "p.zip");
  EXPECT_TRUE(ParseTranslateOptions({"--help"}).ok());
  EXPECT_TRUE(ParseTranslateOptions({"--info"}).ok());
  auto version = ParseTranslateOptions({"--version"});
  ASSERT_TRUE(version.ok());
  EXPECT_TRUE(version->version);
  EXPECT_THAT(TranslateOptionsToArgs(*version), ElementsAre("--version"));
}

TEST(TranslateOptionsTest, ProgressAndQuiet) {
  auto defaults = ParseTranslateOptions({"--from", "en", "--to", "de"});
  ASSERT_TRUE(defaults.ok());
  EXPECT_EQ(defaults->progress, ProgressMode::kAuto);
  EXPECT_FALSE(defaults->quiet);
  for (const auto& [flag, mode] :
       {std::pair<const char*, ProgressMode>{"--progress", ProgressMode::kOn},
        {"--no-progress", ProgressMode::kOff}}) {
    auto options =
        ParseTranslateOptions({"--from", "en", "--to", "de", flag, "--quiet"});
    ASSERT_TRUE(options.ok());
    EXPECT_EQ(options->progress, mode);
    EXPECT_TRUE(options->quiet);
    auto again = ParseTranslateOptions(TranslateOptionsToArgs(*options));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->progress, mode);
  }
}

TEST(TranslateOptionsTest, Errors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--from", "en"}, "--from and --to are required"},
      {{"--from", "en", "--to"}, "option '--to' needs a value"},
      {{"--from=", "--to", "de"}, "option '--from' needs a value"},
      {{"--from", "en", "--to", "de", "--colour"}, "unknown option '--colour'"},
      {{"--from", "en", "--from", "de", "--to", "de"}, "given twice"},
      {{"--from", "en", "--to", "de", "--lexicon=yes"}, "takes no value"},
      {{"--install", "p.zip", "hello"}, "--from and --to are required"},
      {{"--info", "hello"}, "--from and --to are required"},
      {{"--from", "en", "--to", "de", "--progress", "--no-progress"},
       "--progress and --no-progress exclude each other"},
  };
  for (const Case& c : cases) {
    auto options = ParseTranslateOptions(c.args);
    ASSERT_FALSE(options.ok()) << c.message;
    EXPECT_THAT(std::string(options.status().message()), HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace lingoweave::examples
