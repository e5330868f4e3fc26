#include "examples/translate/translate_options.h"

#include "absl/strings/match.h"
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

// "--" ends the options, so a text may begin with '-' wherever it stands
// among the text's arguments; without it such a text is an unknown option,
// and the message says to put it after "--".
TEST(TranslateOptionsTest, TextsThatBeginWithADash) {
  for (const std::vector<std::string>& text :
       {std::vector<std::string>{"-2 dB could not be applied."},
        std::vector<std::string>{"-3 \u00b0C tonight", "-", "--colour"},
        std::vector<std::string>{"Temperatur:", "-5 Grad"},
        std::vector<std::string>{"-Bitte-"}}) {
    std::vector<std::string> args = {"--from", "de", "--to", "en", "--"};
    args.insert(args.end(), text.begin(), text.end());
    auto options = ParseTranslateOptions(args);
    ASSERT_TRUE(options.ok()) << options.status();
    EXPECT_EQ(options->text, text);
    EXPECT_EQ(options->from, "de");
  }
  // After "--" an option's name is text too.
  auto later = ParseTranslateOptions({"--to", "de", "--", "-x", "--from", "en"});
  ASSERT_FALSE(later.ok());
  EXPECT_THAT(later.status().message(), HasSubstr("--from and --to are required"));

  struct Case {
    std::vector<std::string> args;
    bool hint;  // whether the message says to put the text after --
  } cases[] = {
      {{"--from", "en", "--to", "de", "-2 dB could not be applied."}, true},
      {{"-40 degrees tonight", "--from", "en", "--to", "de"}, true},
      {{"--from", "en", "--to", "de", "- first item"}, true},
      {{"--from", "en", "--to", "de", "--colour"}, false},
      {{"--from", "en", "--to", "de", "-x"}, false},
      {{"--from", "en", "--to", "de", "--dry-run"}, false},
  };
  for (const Case& c : cases) {
    auto options = ParseTranslateOptions(c.args);
    ASSERT_FALSE(options.ok()) << c.args.back();
    EXPECT_THAT(options.status().message(), HasSubstr("unknown option '"));
    EXPECT_EQ(absl::StrContains(options.status().message(), "goes after --"),
              c.hint)
        << options.status();
  }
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
