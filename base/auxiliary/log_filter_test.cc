#include "base/auxiliary/log_filter.h"

#include <typeindex>
#include <typeinfo>

#include "gtest/gtest.h"

namespace rpc {
namespace {

struct FirstMessage {};
struct SecondMessage {};

void Count(void* arg, const google::protobuf::MessageLite* message) {
  ++*static_cast<int*>(arg);
}

TEST(LogFilterTest, FiltersAreKeptPerType) {
  const std::type_index first(typeid(FirstMessage));
  const std::type_index second(typeid(SecondMessage));
  int calls = 0;
  FilterCallbackCallerInternal filter{&calls, &Count};
  EXPECT_FALSE(HasLogFilterInternal(first));
  ApplyLogFilterInternal(first, nullptr);  // no filter: nothing happens

  SetLogFilterInternal(first, &filter);
  EXPECT_TRUE(HasLogFilterInternal(first));
  EXPECT_FALSE(HasLogFilterInternal(second));
  ApplyLogFilterInternal(first, nullptr);
  ApplyLogFilterInternal(second, nullptr);
  EXPECT_EQ(calls, 1);

  EraseFilterOrDieInternal(first);
  EXPECT_FALSE(HasLogFilterInternal(first));
  ApplyLogFilterInternal(first, nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(LogFilterDeathTest, SettingTwiceOrErasingTwiceDies) {
  const std::type_index type(typeid(FirstMessage));
  int calls = 0;
  FilterCallbackCallerInternal filter{&calls, &Count};
  SetLogFilterInternal(type, &filter);
  EXPECT_DEATH(SetLogFilterInternal(type, &filter),
               "Filter for .*FirstMessage.* is already registered\\.");
  EraseFilterOrDieInternal(type);
  EXPECT_DEATH(EraseFilterOrDieInternal(type),
               "Filter for .*FirstMessage.* is not currently registered\\.");
}

}  // namespace
}  // namespace rpc
