#include "file/base/asyncio.h"

#include <atomic>
#include <cstdint>
#include <thread>

#include "absl/synchronization/notification.h"
#include "absl/time/time.h"
#include "base/callback.h"
#include "gtest/gtest.h"

namespace {

// Counts its runs and reports its deletion.
class AbandonProbe : public Callback1<bool> {
 public:
  AbandonProbe(int* runs, bool* last_arg, bool* deleted)
      : runs_(runs), last_arg_(last_arg), deleted_(deleted) {}
  ~AbandonProbe() override { *deleted_ = true; }
  void Run(bool arg) override {
    ++*runs_;
    *last_arg_ = arg;
  }

 private:
  int* runs_;
  bool* last_arg_;
  bool* deleted_;
};

// Counts HandleFinish and reports its deletion.
class ProbeWatcher : public AsyncIOWatcher {
 public:
  ProbeWatcher(std::atomic<int>* handled, std::atomic<bool>* deleted)
      : handled_(handled), deleted_(deleted) {}
  ~ProbeWatcher() override { *deleted_ = true; }

 protected:
  void HandleFinish() override { ++*handled_; }

 private:
  std::atomic<int>* handled_;
  std::atomic<bool>* deleted_;
};

// Holds its HandleFinish until released.
class BlockingWatcher : public AsyncIOWatcher {
 public:
  absl::Notification handling;
  absl::Notification release;

 protected:
  void HandleFinish() override {
    handling.Notify();
    release.WaitForNotification();
  }
};

TEST(AsyncIOWatcherTest, FreshWatcherAndPolling) {
  AsyncIOWatcher watcher;
  EXPECT_EQ(watcher.Bytes(), -1);
  EXPECT_EQ(watcher.Error(), 0);
  EXPECT_FALSE(watcher.IsFinished());
  EXPECT_FALSE(watcher.WaitWithTimeout(0));
  EXPECT_FALSE(watcher.WaitWithTimeout(absl::ZeroDuration()));
  EXPECT_FALSE(watcher.WaitWithTimeout(absl::Milliseconds(-5)));
  EXPECT_FALSE(watcher.WaitWithTimeout(-absl::InfiniteDuration()));
  EXPECT_FALSE(watcher.WaitWithTimeout(absl::Microseconds(900)));
  // A short real wait times out.
  EXPECT_FALSE(watcher.WaitWithTimeout(absl::Milliseconds(3)));

  watcher.Finish(5, 42);
  EXPECT_TRUE(watcher.IsFinished());
  EXPECT_TRUE(watcher.WaitWithTimeout(0));
  watcher.Wait();
  EXPECT_EQ(watcher.Error(), 5);
  EXPECT_EQ(watcher.Bytes(), 42);
}

TEST(AsyncIOWatcherTest, WaitsReturnWhenAnotherThreadFinishes) {
  for (const absl::Duration timeout :
       {absl::InfiniteDuration(), absl::Seconds(60), absl::Hours(1e9)}) {
    AsyncIOWatcher watcher;
    std::thread finisher([&watcher] {
      absl::SleepFor(absl::Milliseconds(5));
      watcher.Finish(0, 7);
    });
    EXPECT_TRUE(watcher.WaitWithTimeout(timeout));
    EXPECT_EQ(watcher.Bytes(), 7);
    finisher.join();
  }
  AsyncIOWatcher watcher;
  std::thread finisher([&watcher] { watcher.Finish(1, 0); });
  watcher.Wait();
  EXPECT_EQ(watcher.Error(), 1);
  finisher.join();
}

TEST(AsyncIOWatcherTest, AbandonBeforeFinish) {
  std::atomic<int> handled{0};
  std::atomic<bool> deleted{false};
  int runs = 0;
  bool arg = true;
  bool callback_deleted = false;
  auto* watcher = new ProbeWatcher(&handled, &deleted);
  // Runs once and is then the callback's own business (kept here).
  auto* probe = new AbandonProbe(&runs, &arg, &callback_deleted);
  watcher->SetAbandonCallback(probe);
  watcher->Abandon();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(arg);
  EXPECT_FALSE(deleted);
  watcher->Finish(0, 3);  // the late completion frees the watcher
  EXPECT_TRUE(deleted);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(callback_deleted);
  delete probe;
}

TEST(AsyncIOWatcherTest, AbandonAfterFinishDeletesAtOnce) {
  std::atomic<int> handled{0};
  std::atomic<bool> deleted{false};
  auto* watcher = new ProbeWatcher(&handled, &deleted);
  watcher->Finish(0, 3);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(deleted);
  watcher->Abandon();
  EXPECT_TRUE(deleted);
}

TEST(AsyncIOWatcherTest, FinishDeletesAnInstalledCallbackUnrun) {
  int runs = 0;
  bool arg = true;
  bool first_deleted = false;
  bool second_deleted = false;
  AsyncIOWatcher watcher;
  watcher.SetAbandonCallback(new AbandonProbe(&runs, &arg, &first_deleted));
  watcher.SetAbandonCallback(new AbandonProbe(&runs, &arg, &second_deleted));
  EXPECT_TRUE(first_deleted);  // replaced
  EXPECT_FALSE(second_deleted);
  watcher.Finish(0, 0);
  EXPECT_TRUE(second_deleted);
  EXPECT_EQ(runs, 0);
}

TEST(AsyncIOWatcherTest, DetachBeforeAndAfterFinish) {
  std::atomic<int> handled{0};
  std::atomic<bool> deleted{false};
  auto* early = new ProbeWatcher(&handled, &deleted);
  early->Detach();
  EXPECT_FALSE(deleted);
  early->Finish(0, 1);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(handled, 1);

  deleted = false;
  auto* late = new ProbeWatcher(&handled, &deleted);
  late->Finish(0, 1);
  EXPECT_FALSE(deleted);
  late->Detach();
  EXPECT_TRUE(deleted);
}

// Finish on another thread racing with the creator's hand-over: the watcher
// is freed exactly once (the sanitizer builds catch a second free or a use
// after it).
TEST(AsyncIOWatcherTest, HandOverRacesWithFinish) {
  for (int i = 0; i < 200; ++i) {
    std::atomic<int> handled{0};
    std::atomic<bool> deleted{false};
    auto* watcher = new ProbeWatcher(&handled, &deleted);
    std::thread finisher([watcher] { watcher->Finish(0, 1); });
    if (i % 2 == 0) {
      watcher->Detach();
    } else {
      watcher->Abandon();
    }
    finisher.join();
    EXPECT_TRUE(deleted);
    EXPECT_LE(handled, 1);
  }
}

// Completion is reported once HandleFinish has returned, so that a creator
// may delete a subclass watcher (whose HandleFinish uses the subclass's
// members) as soon as Wait returns or IsFinished is true.
TEST(AsyncIOWatcherTest, CompletionIsReportedAfterHandleFinish) {
  auto* watcher = new BlockingWatcher;
  std::thread finisher([watcher] { watcher->Finish(0, 1); });
  watcher->handling.WaitForNotification();
  EXPECT_FALSE(watcher->IsFinished());
  EXPECT_FALSE(watcher->WaitWithTimeout(0));
  watcher->release.Notify();
  watcher->Wait();
  EXPECT_TRUE(watcher->IsFinished());
  EXPECT_EQ(watcher->Bytes(), 1);
  delete watcher;
  finisher.join();
}

// A creator may delete a plain watcher as soon as Wait returns, while
// Finish may still be on its way out.
TEST(AsyncIOWatcherTest, DeleteAfterWaitWaitsOutFinish) {
  for (int i = 0; i < 50; ++i) {
    auto* watcher = new AsyncIOWatcher;
    std::thread finisher([watcher] { watcher->Finish(0, 1); });
    watcher->Wait();
    delete watcher;
    finisher.join();
  }
}

}  // namespace
