#include "platform/errors/error.h"

#include "gtest/gtest.h"

namespace platform {
namespace {

TEST(ErrorTest, DescriptionUnderlyingErrorAndKeys) {
  ErrorPtr inner = Error::WithDescription("inner", 4, "gone");
  UserInfo info;
  info[kLocalizedDescriptionKey] = std::string("outer failed");
  info[kUnderlyingErrorKey] = inner;
  info["status"] = int64_t{404};
  ErrorPtr outer = Error::Make("outer", 13, info);
  EXPECT_EQ(outer->localized_description(), "outer failed");
  EXPECT_EQ(outer->underlying_error(), inner);
  EXPECT_EQ(outer->IntegerForKey("status"), 404);
  EXPECT_EQ(outer->StringForKey("status"), "");
  EXPECT_EQ(outer->DebugString(), "Error Domain=outer Code=13 \"outer failed\"");
}

TEST(ErrorTest, MissingKeysGiveFallbacks) {
  ErrorPtr e = Error::Make("d", 2, {});
  EXPECT_EQ(e->underlying_error(), nullptr);
  EXPECT_FALSE(e->HasKey(kLocalizedDescriptionKey));
  EXPECT_EQ(e->IntegerForKey("x", -1), -1);
  EXPECT_EQ(e->localized_description(),
            "The operation couldn't be completed. (d error 2.)");
}

}  // namespace
}  // namespace platform
