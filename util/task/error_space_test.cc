#include "util/task/error_space.h"

#include <cerrno>
#include <cstring>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "util/task/codes.h"
#include "util/task/errno_mapping.h"
#include "util/task/status.h"

namespace util {
namespace {

TEST(GenericErrorSpaceTest, CodeTexts) {
  const ErrorSpace* space = CanonicalErrorSpace();
  EXPECT_EQ(space, generic_space);
  EXPECT_EQ(space->SpaceName(), "generic");
  const std::pair<int, const char*> cases[] = {
      {0, "OK"},   {5, "not_found"}, {16, "unauthenticated"}, {20, "unknown"},
      {17, "17"},  {-3, "-3"},       {3, "invalid_argument"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(space->String(code), text) << code;
  }
  EXPECT_EQ(space->CanonicalCode(16), absl::StatusCode::kUnauthenticated);
  EXPECT_EQ(space->CanonicalCode(17), absl::StatusCode::kUnknown);
  EXPECT_EQ(space->CanonicalCode(-1), absl::StatusCode::kUnknown);
}

TEST(CodesTest, NamesValidityAndParsing) {
  EXPECT_EQ(error::CodeEnumToString(error::NOT_FOUND), "NOT_FOUND");
  EXPECT_EQ(error::CodeEnumToString(static_cast<error::Code>(17)), "UNKNOWN");
  EXPECT_EQ(error::CodeEnumToString(static_cast<error::Code>(-1)), "UNKNOWN");
  EXPECT_EQ(error::Code_Name(static_cast<error::Code>(17)), "");
  EXPECT_EQ(
      error::Code_Name(
          error::DO_NOT_USE_RESERVED_FOR_FUTURE_EXPANSION_USE_DEFAULT_IN_SWITCH_INSTEAD_),
      "DO_NOT_USE_RESERVED_FOR_FUTURE_EXPANSION_USE_DEFAULT_IN_SWITCH_INSTEAD_");
  EXPECT_TRUE(error::Code_IsValid(20));
  EXPECT_FALSE(error::Code_IsValid(17));
  EXPECT_FALSE(error::Code_IsValid(-1));

  error::Code code = error::OK;
  EXPECT_TRUE(error::Code_Parse("DATA_LOSS", &code));
  EXPECT_EQ(code, error::DATA_LOSS);
  EXPECT_FALSE(error::Code_Parse("data_loss", &code));
  EXPECT_EQ(code, error::DATA_LOSS);  // untouched on failure
  EXPECT_EQ(ToAbslStatusCode(error::ABORTED), absl::StatusCode::kAborted);
  EXPECT_EQ(ToUtilErrorCode(absl::StatusCode::kInternal), error::INTERNAL);
}

TEST(ErrorSpaceRegistryTest, GenericSpaceIsFoundWithoutBeingNamedFirst) {
  // Nothing in this test names the generic space before the lookup.
  const ErrorSpace* found = ErrorSpace::Find("generic");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->SpaceName(), "generic");
  EXPECT_EQ(ErrorSpace::Find("no such space"), nullptr);
}

class FirstTwin : public ErrorSpaceImpl<FirstTwin> {
 public:
  static std::string space_name() { return "twin"; }
  static std::string code_to_string(int code) { return "first"; }
  static absl::StatusCode canonical_code(int) {
    return absl::StatusCode::kInternal;
  }
};

class SecondTwin : public ErrorSpaceImpl<SecondTwin> {
 public:
  static std::string space_name() { return "twin"; }
  static std::string code_to_string(int code) { return "second"; }
  static absl::StatusCode canonical_code(int) {
    return absl::StatusCode::kInternal;
  }
};

TEST(ErrorSpaceRegistryTest, LaterRegistrationOfANameWins) {
  ErrorSpace::Register(&ErrorSpace::GetBase<FirstTwin>);
  ErrorSpace::Register(&ErrorSpace::GetBase<SecondTwin>);
  const ErrorSpace* found = ErrorSpace::Find("twin");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->String(1), "second");

  ErrorSpace::Register("twin", FirstTwin::Get());
  EXPECT_EQ(ErrorSpace::Find("twin"), FirstTwin::Get());
}

TEST(ErrnoMappingTest, MissingFileIsNotFoundWithSystemText) {
  EXPECT_EQ(ErrnoToCanonicalCode(ENOENT), absl::StatusCode::kNotFound);
  const absl::Status status = ErrnoToCanonicalStatus(ENOENT, "opening x");
  EXPECT_EQ(status.code(), absl::StatusCode::kNotFound);
  EXPECT_EQ(status.message(), absl::StrCat("opening x: ", strerror(ENOENT)));
  const auto locations = GetSourceLocations(status);
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_STREQ(locations[0].file_name(), "util/task/errno_mapping");
  EXPECT_EQ(locations[0].line(), 14u);
}

}  // namespace
}  // namespace util
