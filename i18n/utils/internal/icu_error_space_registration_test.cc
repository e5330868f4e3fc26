// Start-up registrations of the library, checked without naming the space:
// the library is linked whole, so they happen in any program that links it.
#include <string>

#include "absl/status/status.h"
#include "base/quillon_initializer.h"
#include "gtest/gtest.h"
#include "util/task/error_space.h"

namespace i18n_utils {
DECLARE_MODULE_INITIALIZER(icu_error_space);
}  // namespace i18n_utils

namespace {

TEST(IcuErrorSpaceRegistrationTest, RegistryFindsIcuByName) {
  const util::ErrorSpace* space = util::ErrorSpace::Find("ICU");
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->SpaceName(), "ICU");
  EXPECT_EQ(space->String(1), "U_ILLEGAL_ARGUMENT_ERROR");
  EXPECT_EQ(space->CanonicalCode(1), absl::StatusCode::kInvalidArgument);
}

TEST(IcuErrorSpaceRegistrationTest, ModuleInitializerIsRegistered) {
  // Running one that was never constructed would be fatal.
  i18n_utils::quillon_initializer_module_icu_error_space.Require();
  EXPECT_STREQ(i18n_utils::quillon_initializer_module_icu_error_space.name(),
               "icu_error_space");
  QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "module");
}

}  // namespace
