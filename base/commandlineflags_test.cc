#include "base/commandlineflags.h"

#include <cmath>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

V1_DEFINE_int32(cf_test_int, 7, "An int32 V1 flag");
V1_DEFINE_bool(cf_test_bool, false, "A bool V1 flag");
V1_DEFINE_int64(cf_test_int64, -3, "An int64 V1 flag");
V1_DEFINE_string(cf_test_string, "abc", "A string V1 flag");
V1_DEFINE_int32(cf_test_direct, 1, "Assigned directly by a test");
V1_DEFINE_int32(cf_test_default, 1, "Default changed by a test");
V1_DEFINE_int32(cf_test_validated, 10, "Has a validator");

ABSL_FLAG(int32_t, cf_test_abseil, 5, "An Abseil flag");
ABSL_RETIRED_FLAG(bool, cf_test_retired, false, "");

namespace {
char unknown_type_storage = 0, unknown_type_default = 0;
FlagRegisterer unknown_type_registerer("cf_test_unknown_type", "mytype", "",
                                       __FILE__, &unknown_type_storage,
                                       &unknown_type_default);
}  // namespace

namespace {

using ::testing::HasSubstr;

bool PositiveOnly(const char*, int32_t value) { return value > 0; }
bool AnyValue(const char*, int32_t) { return true; }

TEST(CommandLineV1FlagTest, SetGetAndParseErrors) {
  absl::FlagSaver saver;
  std::string value;
  ASSERT_TRUE(GetCommandLineOption("cf_test_int", &value));
  EXPECT_EQ(value, "7");
  EXPECT_EQ(SetCommandLineOption("cf_test_int", "12"), "cf_test_int set to 12\n");
  EXPECT_EQ(FLAGS_cf_test_int, 12);

  absl::CaptureLogSink capture;
  testing::internal::CaptureStderr();
  EXPECT_EQ(SetCommandLineOption("cf_test_int", "12abc"), "");
  const std::string report = testing::internal::GetCapturedStderr();
  // Abseil's integer parser adds no text of its own, so no "; " follows.
  EXPECT_EQ(report,
            "ERROR: Illegal value '12abc' specified for int32 flag "
            "'cf_test_int'\n");
  EXPECT_EQ(FLAGS_cf_test_int, 12);

  EXPECT_EQ(SetCommandLineOption("cf_test_string", "xyz"),
            "cf_test_string set to xyz\n");
  EXPECT_EQ(FLAGS_cf_test_string, "xyz");
  EXPECT_EQ(SetCommandLineOption("cf_test_bool", "true"),
            "cf_test_bool set to true\n");
  EXPECT_TRUE(FLAGS_cf_test_bool);
  EXPECT_EQ(SetCommandLineOption("cf_test_int64", "-9000000000"),
            "cf_test_int64 set to -9000000000\n");
  EXPECT_EQ(FLAGS_cf_test_int64, -9000000000);

  // Unknown, empty and retired names find nothing.
  EXPECT_FALSE(GetCommandLineOption("cf_no_such_flag", &value));
  EXPECT_FALSE(GetCommandLineOption("", &value));
  EXPECT_FALSE(GetCommandLineOption("cf_test_retired", &value));
  EXPECT_EQ(SetCommandLineOption("cf_no_such_flag", "1"), "");
  EXPECT_EQ(SetCommandLineOption("cf_test_retired", "1"), "");
}

TEST(CommandLineV1FlagTest, SettingModes) {
  absl::FlagSaver saver;
  // kSetIfDefault on a changed flag keeps the value and still answers.
  SetCommandLineOption("cf_test_int", "30");
  EXPECT_EQ(SetCommandLineOptionWithMode("cf_test_int", "40", kSetIfDefault),
            "cf_test_int set to 30\n");
  EXPECT_EQ(FLAGS_cf_test_int, 30);

  // kSetDefault: both while unmodified, only the default afterwards.
  EXPECT_EQ(SetCommandLineOptionWithMode("cf_test_default", "5", kSetDefault),
            "cf_test_default set to 5\n");
  EXPECT_EQ(FLAGS_cf_test_default, 5);
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_default", &info));
  EXPECT_EQ(info.default_value, "5");
  EXPECT_TRUE(info.is_default);
  SetCommandLineOption("cf_test_default", "6");
  SetCommandLineOptionWithMode("cf_test_default", "9", kSetDefault);
  EXPECT_EQ(FLAGS_cf_test_default, 6);
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_default", &info));
  EXPECT_EQ(info.default_value, "9");
  EXPECT_FALSE(info.is_default);

  // A variable assigned directly counts as changed.
  FLAGS_cf_test_direct = 3;
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_direct", &info));
  EXPECT_FALSE(info.is_default);
  SetCommandLineOptionWithMode("cf_test_direct", "8", kSetIfDefault);
  EXPECT_EQ(FLAGS_cf_test_direct, 3);
  // The saver keeps values, not defaults.
  SetCommandLineOptionWithMode("cf_test_default", "1", kSetDefault);
}

TEST(CommandLineV1FlagTest, FlagSaverRestoresValueStateAndValidator) {
  const int32_t before = FLAGS_cf_test_validated;
  {
    absl::FlagSaver saver;
    EXPECT_TRUE(RegisterFlagValidator(&FLAGS_cf_test_validated, &PositiveOnly));
    EXPECT_EQ(SetCommandLineOption("cf_test_validated", "44"),
              "cf_test_validated set to 44\n");
    EXPECT_TRUE(base::FlagHasValidatorFn(*absl::FindCommandLineFlag("cf_test_validated")));
  }
  EXPECT_EQ(FLAGS_cf_test_validated, before);
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_validated", &info));
  EXPECT_FALSE(info.has_validator_fn);
  EXPECT_TRUE(info.is_default);
}

TEST(CommandLineV1FlagTest, Validators) {
  absl::FlagSaver saver;
  ASSERT_TRUE(RegisterFlagValidator(&FLAGS_cf_test_validated, &PositiveOnly));
  // The same validator again is fine; another one is refused.
  EXPECT_TRUE(RegisterFlagValidator(&FLAGS_cf_test_validated, &PositiveOnly));
  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(RegisterFlagValidator(&FLAGS_cf_test_validated, &AnyValue));
    EXPECT_THAT(capture.Messages(),
                testing::Contains(HasSubstr(
                    "Ignoring SetValidator() for flag 'cf_test_validated': "
                    "validate-fn already registered")));
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(SetCommandLineOption("cf_test_validated", "-1"), "");
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Failed validation of new value '-1' for flag "
                        "'cf_test_validated'"));
  EXPECT_EQ(FLAGS_cf_test_validated, 10);
  EXPECT_FALSE(base::IsValidFlagValue("cf_test_validated", "-1"));
  EXPECT_TRUE(base::IsValidFlagValue("cf_test_validated", "2"));
  EXPECT_FALSE(base::IsValidFlagValue("cf_test_validated", "x"));
  EXPECT_FALSE(base::IsValidFlagValue("cf_no_such_flag", "1"));
  EXPECT_TRUE(base::IsValidFlagValue("cf_test_retired", "anything"));

  static int32_t not_a_flag = 0;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(RegisterFlagValidator(&not_a_flag, &PositiveOnly));
  EXPECT_THAT(capture.Messages(),
              testing::Contains(HasSubstr(": no flag found at that address")));
  EXPECT_THAT(capture.Messages(),
              testing::Contains(HasSubstr(
                  " Ignoring RegisterValidateFunction() for flag address ")));
  // Removing the validator.
  EXPECT_TRUE(RegisterFlagValidator(&FLAGS_cf_test_validated,
                                    static_cast<bool (*)(const char*, int32_t)>(nullptr)));
}

TEST(CommandLineFlagInfoTest, BothKinds) {
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_abseil", &info));
  EXPECT_EQ(info.name, "cf_test_abseil");
  EXPECT_EQ(info.type, "int32");
  EXPECT_EQ(info.description, "An Abseil flag");
  EXPECT_EQ(info.default_value, "5");
  EXPECT_EQ(info.filename, "base/commandlineflags_test.cc");
  EXPECT_EQ(info.flag_ptr, nullptr);
  EXPECT_FALSE(info.has_validator_fn);

  const std::vector<std::pair<std::string, std::string>> v1 = {
      {"cf_test_bool", "bool"}, {"cf_test_int", "int32"},
      {"cf_test_int64", "int64"}, {"cf_test_string", "string"}};
  for (const auto& [name, type] : v1) {
    ASSERT_TRUE(GetCommandLineFlagInfo(name, &info)) << name;
    EXPECT_EQ(info.type, type);
    EXPECT_EQ(info.filename, "base/commandlineflags_test.cc");
    EXPECT_NE(info.flag_ptr, nullptr);
  }
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_int", &info));
  EXPECT_EQ(info.flag_ptr, &FLAGS_cf_test_int);
  EXPECT_EQ(info.description, "An int32 V1 flag");

  EXPECT_TRUE(base::IsAbseilFlag(*absl::FindCommandLineFlag("cf_test_abseil")));
  EXPECT_FALSE(base::IsAbseilFlag(*absl::FindCommandLineFlag("cf_test_int")));
  EXPECT_FALSE(GetCommandLineFlagInfo("cf_test_retired", &info));
  EXPECT_DEATH(GetCommandLineFlagInfoOrDie("cf_no_such_flag"),
               "QUILLON_COMMANDLINEFLAGS_FULL_API=0 in this build; "
               "GetCommandLineFlagInfoOrDie\\(\\) should not be called.");
}

TEST(WasPresentOnCommandLineTest, FalseBeforeAnyParse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(base::WasPresentOnCommandLine("cf_test_int") ? 1 : 0),
              testing::ExitedWithCode(0), "");
}

TEST(CommandLineFlagInfoTest, AllFlagsSortedAndAsText) {
  std::vector<CommandLineFlagInfo> all;
  GetAllFlags(&all);
  ASSERT_FALSE(all.empty());
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_LE(std::tie(all[i - 1].filename, all[i - 1].name),
              std::tie(all[i].filename, all[i].name));
  }
  bool retired_seen = false;
  for (const auto& info : all) retired_seen |= info.name == "cf_test_retired";
  EXPECT_FALSE(retired_seen);

  const std::string text = CommandlineFlagsIntoString();
  EXPECT_THAT(text, HasSubstr("--cf_test_abseil=5\n"));
  EXPECT_THAT(text, HasSubstr("--cf_test_bool="));
  // Same file: names in byte order.
  EXPECT_LT(text.find("--cf_test_abseil="), text.find("--cf_test_bool="));
}

TEST(CommandLineV1FlagTest, UnknownTypeUsesPlaceholder) {
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetCommandLineFlagInfo("cf_test_unknown_type", &info));
  EXPECT_EQ(info.type, "");
  EXPECT_EQ(info.current_value, "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(SetCommandLineOption("cf_test_unknown_type", "x"), "");
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Illegal value 'x' specified for flag "
                        "'cf_test_unknown_type'"));
}

}  // namespace
