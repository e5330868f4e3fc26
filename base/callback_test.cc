#include "base/callback.h"

#include <string>
#include <thread>
#include <vector>

#include "base/context.h"
#include "gmock/gmock.h"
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

namespace {

// Records the calls and the thread status each call saw; counts the live
// copies of a bound value.
struct Tracker {
  static const char* Status() {
    const char* status = base::CurrentThreadStatus();
    return status == nullptr ? "" : status;
  }
  void Add(int a, int b) {
    sum += a + b;
    statuses.push_back(Status());
  }
  int Get() const { return sum; }
  virtual std::string Name() { return "tracker"; }
  virtual ~Tracker() = default;

  int sum = 0;
  std::vector<std::string> statuses;
};

struct DerivedTracker : Tracker {
  std::string Name() override { return "derived"; }
};

struct Token {
  Token() { ++live; }
  Token(const Token&) { ++live; }
  ~Token() { --live; }
  static int live;
};
int Token::live = 0;

int Sum5(int a, int b, int c, int d, int e) { return a + b + c + d + e; }
void TakeToken(const Token&, int* runs) { ++*runs; }

TEST(NewCallbackTest, OneShotRunsInItsCreatorsContextAndDeletesItself) {
  Tracker tracker;
  base::SetCurrentThreadStatus("creator");
  Closure* closure = NewCallback(&tracker, &Tracker::Add, 2, 3);
  EXPECT_FALSE(closure->IsRepeatable());
  std::thread([closure] {
    base::SetCurrentThreadStatus("runner");
    closure->Run();
    EXPECT_STREQ(base::CurrentThreadStatus(), "runner");
  }).join();
  EXPECT_EQ(tracker.sum, 5);
  EXPECT_THAT(tracker.statuses, ::testing::ElementsAre("creator"));
  base::SetCurrentThreadStatus(nullptr);
}

TEST(NewCallbackTest, PermanentRunsRepeatedlyInTheRunnersContext) {
  Tracker tracker;
  base::SetCurrentThreadStatus("creator");
  Callback1<int>* callback = NewPermanentCallback(&tracker, &Tracker::Add, 10);
  EXPECT_TRUE(callback->IsRepeatable());
  callback->CheckIsRepeatable();
  std::thread([callback] {
    base::SetCurrentThreadStatus("runner");
    callback->Run(1);
    callback->Run(2);
  }).join();
  EXPECT_EQ(tracker.sum, 23);
  EXPECT_THAT(tracker.statuses, ::testing::ElementsAre("runner", "runner"));
  delete callback;
  base::SetCurrentThreadStatus(nullptr);
}

TEST(NewCallbackTest, BoundValuesLiveAsLongAsTheCallback) {
  int runs = 0;
  {
    Token token;
    Closure* once = NewCallback(&TakeToken, token, &runs);
    Closure* permanent = NewPermanentCallback(&TakeToken, token, &runs);
    EXPECT_EQ(Token::live, 3);
    once->Run();  // deletes itself and its copy
    EXPECT_EQ(Token::live, 2);
    permanent->Run();
    permanent->Run();
    delete permanent;
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(Token::live, 0);
}

TEST(NewCallbackTest, ResultsArgumentsConstAndVirtualTargets) {
  ResultCallback5<int, int, int, int, int, int>* sum =
      NewPermanentCallback(&Sum5);
  EXPECT_EQ(sum->Run(1, 2, 3, 4, 5), 15);
  delete sum;
  ResultCallback3<int, int, int, int>* partial = NewCallback(&Sum5, 100, 20);
  EXPECT_EQ(partial->Run(3, 4, 5), 132);

  Tracker tracker;
  tracker.sum = 7;
  ResultCallback<int>* get = NewCallback(&tracker, &Tracker::Get);
  EXPECT_EQ(get->Run(), 7);
  DerivedTracker derived;
  ResultCallback<std::string>* name =
      NewPermanentCallback(static_cast<Tracker*>(&derived), &Tracker::Name);
  EXPECT_EQ(name->Run(), "derived");
  delete name;
}

TEST(NewCallbackDeathTest, OneShotAdapterFailsTheRepeatabilityCheck) {
  Tracker tracker;
  Closure* closure = NewCallback(&tracker, &Tracker::Add, 1, 2);
  EXPECT_DEATH(closure->CheckIsRepeatable(),
               "A Closure made with NewCallback\\(\\) is not a repeatable "
               "callback!");
  closure->Run();
}

}  // namespace
