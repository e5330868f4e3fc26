#include "base/callback.h"

#include "gtest/gtest.h"

namespace {

// The two kinds a callback adapter comes in.
class OneShot : public Closure {
 public:
  void CheckIsRepeatable() const override {
    CallbackUtils_::FailIsRepeatable("Closure");
  }
  void Run() override { delete this; }
};

class Permanent : public Closure {
 public:
  bool IsRepeatable() const override { return true; }
  void Run() override { ++runs; }
  int runs = 0;
};

TEST(ClosureTest, PermanentClosurePassesTheRepeatabilityCheck) {
  Permanent permanent;
  EXPECT_TRUE(permanent.IsRepeatable());
  permanent.CheckIsRepeatable();
  permanent.Run();
  permanent.Run();
  EXPECT_EQ(permanent.runs, 2);
}

TEST(ClosureDeathTest, OneShotClosureFailsTheRepeatabilityCheck) {
  Closure* once = new OneShot;
  EXPECT_FALSE(once->IsRepeatable());
  EXPECT_DEATH(once->CheckIsRepeatable(),
               "callback:18\\] A Closure made with NewCallback\\(\\) is not a "
               "repeatable callback!");
  once->Run();
}

}  // namespace
