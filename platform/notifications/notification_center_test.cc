#include "platform/notifications/notification_center.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace {

TEST(NotificationCenterTest, NameAndSenderFilterAndRemoval) {
  NotificationCenter center;
  auto sender_a = std::make_shared<int>(1);
  auto sender_b = std::make_shared<int>(2);
  std::vector<std::string> heard;
  int64_t any = center.AddObserver("done", nullptr, [&](const Notification& n) {
    heard.push_back("any:" + absl::any_cast<std::string>(n.user_info.at("k")));
  });
  center.AddObserver("done", sender_a.get(), [&](const Notification& n) {
    heard.push_back("a");
  });
  center.AddObserver("other", nullptr, [&](const Notification&) {
    heard.push_back("other");
  });
  center.Post("done", sender_b, {{"k", std::string("b")}});
  center.Post("done", sender_a, {{"k", std::string("a")}});
  center.RemoveObserver(any);
  center.Post("done", sender_a, {{"k", std::string("a")}});
  EXPECT_EQ(heard, (std::vector<std::string>{"any:b", "any:a", "a", "a"}));
}

TEST(NotificationCenterTest, ObserverMayRemoveItselfWhilePosting) {
  NotificationCenter center;
  int calls = 0;
  int64_t token = 0;
  token = center.AddObserver("n", nullptr, [&](const Notification&) {
    ++calls;
    center.RemoveObserver(token);
  });
  center.Post("n", nullptr);
  center.Post("n", nullptr);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace platform
