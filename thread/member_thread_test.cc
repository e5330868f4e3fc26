#include "thread/member_thread.h"

#include <string>

#include "gtest/gtest.h"
#include "thread/thread.h"

namespace {

class Owner {
 public:
  void Work() {
    ++runs;
    name = LiveThread_NamePrefix(Thread_GetMyLiveThread());
  }
  int runs = 0;
  std::string name;
};

TEST(MemberThreadTest, RunsTheMemberOnItsOwnThread) {
  Owner owner;
  thread::Options options;
  options.set_joinable(true);
  MemberThread<Owner> thread(options, "member_worker", &owner, &Owner::Work);
  thread.Start();
  thread.Join();
  EXPECT_EQ(owner.runs, 1);
  EXPECT_EQ(owner.name, "member_worker");
}

}  // namespace
