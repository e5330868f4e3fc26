#include "platform/toolbox_log/log_arguments.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace {

class NamedThing : public Describable {
 public:
  std::string description() const override { return "<thing>"; }
};

TEST(FormatLogStringTest, Conversions) {
  const auto thing = std::make_shared<NamedThing>();
  const ErrorPtr error = Error::WithDescription("dom", 7, "bad");
  struct Case {
    const char* format;
    std::vector<LogArgument> arguments;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", {}, "plain"},
      {"%@ and %@", {thing, "text"}, "<thing> and text"},
      {"%s|%d|%i|%ld|%li|%lld", {"a", -1, 2, -3L, 4L, -5LL}, "a|-1|2|-3|4|-5"},
      {"%lu %llu %u", {6UL, 7ULL, 8U}, "6 7 8"},
      {"%x %X %04x", {255, 255, 10}, "ff FF 000a"},
      {"100%%", {}, "100%"},
      {"%@", {error}, "Error Domain=dom Code=7 \"bad\""},
      {"%@", {std::shared_ptr<const Describable>()}, "(null)"},
      {"%d %s %@", {1}, "1 (null) (null)"},
      {"%q %y%", {}, "%q %y%"},
      {"%5s|%-3d|", {"ab", 7}, "   ab|7  |"},
      {"%d", {"not a number"}, "not a number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLogString(c.format, c.arguments), c.expected) << c.format;
  }
  EXPECT_EQ(FormatLogString("%p", {static_cast<const void*>(nullptr)}),
            FormatLogString("%p", {static_cast<const void*>(nullptr)}));
}

TEST(FormatLogStringTest, HugeWidthsAreBounded) {
  const std::string out = FormatLogString("%999999999d", {1});
  EXPECT_LT(out.size(), 100000u);
}

TEST(LogArgumentTest, KindsFollowTheArgumentType) {
  EXPECT_EQ(LogArgument("text").kind(), 0);
  EXPECT_EQ(LogArgument(std::make_shared<NamedThing>()).kind(), 1);
  EXPECT_EQ(LogArgument(Error::Make("d", 1, {})).kind(), 1);
  EXPECT_EQ(LogArgument(-2).kind(), 2);
  EXPECT_EQ(LogArgument(2UL).kind(), 3);
}

}  // namespace
}  // namespace platform
