#include "file/base/aiopipe.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "iobuffer/iobuffer.h"

namespace {

using ::file_testing::AsyncWriteTestFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Completion = AsyncWriteTestFile::Completion;

// Records its completions and, when given a shared log, its place among
// the completions of others.
class Done : public AsyncIO {
 public:
  Done() = default;
  Done(std::vector<int>* order, absl::Mutex* order_mutex, int id)
      : order_(order), order_mutex_(order_mutex), id_(id) {}

  void Finish(int error, int64_t bytes) override {
    if (order_ != nullptr) {
      absl::MutexLock lock(order_mutex_);
      order_->push_back(id_);
    }
    absl::MutexLock lock(&mutex_);
    results_.emplace_back(error, bytes);
  }

  std::vector<std::pair<int, int64_t>> results() const {
    absl::MutexLock lock(&mutex_);
    return results_;
  }
  int count() const { return static_cast<int>(results().size()); }

 private:
  std::vector<int>* order_ = nullptr;
  absl::Mutex* order_mutex_ = nullptr;
  int id_ = 0;
  mutable absl::Mutex mutex_;
  std::vector<std::pair<int, int64_t>> results_;
};

std::unique_ptr<IOBuffer> Buffer(absl::string_view bytes) {
  auto buffer = std::make_unique<IOBuffer>(4096, 0, 256);
  buffer->AppendCord(absl::Cord(bytes));
  return buffer;
}

AIOPipe::ControlArgs Control(AIOPipe::Mode mode = AIOPipe::BLOCKING,
                             AsyncIO* callback = nullptr,
                             AIOPipe::Action action = AIOPipe::PUSH_BACK) {
  AIOPipe::ControlArgs control;
  control.mode = mode;
  control.callback = callback;
  control.action = action;
  return control;
}

using Pair = std::pair<int, int64_t>;

// Many queued appends to a file that completes inline run one after the
// other from one loop: no call nests inside another write.
TEST(AIOPipeTest, InlineAppendsCompleteInOrderWithoutRecursion) {
  constexpr int kWrites = 1000;
  AsyncWriteTestFile file("/t/inline", Completion::kInline, 100);
  AIOPipe pipe(&file, kWrites, int64_t{1} << 30);
  std::vector<int> order;
  absl::Mutex order_mutex;
  std::vector<std::unique_ptr<Done>> dones;
  std::vector<std::unique_ptr<IOBuffer>> buffers;
  std::vector<int64_t> positions(kWrites, -1);
  std::string expected;
  pipe.Suspend();
  for (int i = 0; i < kWrites; ++i) {
    const std::string text = absl::StrCat(i, ",");
    expected += text;
    buffers.push_back(Buffer(text));
    dones.push_back(std::make_unique<Done>(&order, &order_mutex, i));
    ASSERT_TRUE(pipe.AppendAsync(buffers.back().get(), &positions[i],
                                 dones.back().get(), Control()));
  }
  EXPECT_EQ(file.writes().size(), 0u);
  pipe.Resume();

  ASSERT_EQ(order.size(), static_cast<size_t>(kWrites));
  for (int i = 0; i < kWrites; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(file.max_call_depth(), 1);
  EXPECT_EQ(file.contents().substr(100), expected);
  int64_t next = 100;
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(positions[i], next);
    next += static_cast<int64_t>(buffers[i]->UnreadBytes());
  }
  // The append position ends at its start plus the reported counts.
  int64_t last = -1;
  auto tail = Buffer("end");
  Done tail_done;
  pipe.AppendAsync(tail.get(), &last, &tail_done, Control());
  EXPECT_EQ(last, 100 + static_cast<int64_t>(expected.size()));
  EXPECT_EQ(pipe.Validate(), 0);
  EXPECT_EQ(pipe.BytesToWrite(), 0);
}

TEST(AIOPipeTest, FlushMarkersCompleteBehindEarlierWrites) {
  AsyncWriteTestFile file("/t/deferred", Completion::kDeferred);
  AIOPipe pipe(&file, 10, 1000);
  std::vector<int> order;
  absl::Mutex order_mutex;
  Done d1(&order, &order_mutex, 1), d2(&order, &order_mutex, 2),
      d3(&order, &order_mutex, 3), flushed(&order, &order_mutex, 4);
  auto b1 = Buffer("aa"), b2 = Buffer("bbb"), b3 = Buffer("c");
  int64_t written = 0;
  pipe.PWriteAsync(0, b1.get(), &written, &d1, Control());
  pipe.PWriteAsync(2, b2.get(), nullptr, &d2, Control());
  pipe.PWriteAsync(5, b3.get(), nullptr, &d3, Control());
  pipe.Flush(false, &flushed);
  EXPECT_EQ(pipe.PendingCount(), 3);
  EXPECT_TRUE(pipe.HasActiveOp());

  ASSERT_TRUE(file.CompleteNext());
  EXPECT_EQ(written, 2);  // the file's business, passed through
  ASSERT_TRUE(file.CompleteNext(/*error=*/5));
  EXPECT_EQ(flushed.count(), 0);
  ASSERT_TRUE(file.CompleteNext());
  EXPECT_FALSE(file.CompleteNext());  // the marker never reaches the file

  EXPECT_THAT(order, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(d2.results(), ElementsAre(Pair(5, 3)));  // unchanged
  EXPECT_THAT(flushed.results(), ElementsAre(Pair(0, 0)));
  EXPECT_EQ(file.contents(), "aabbbc");
  EXPECT_FALSE(pipe.HasActiveOp());
  EXPECT_EQ(pipe.Validate(), 0);
}

// Completions on the file's own thread: the producer blocks on the limits
// and the order holds (also under the thread sanitizer).
TEST(AIOPipeTest, CompletionsOnAnotherThreadKeepOrder) {
  constexpr int kWrites = 300;
  AsyncWriteTestFile file("/t/thread", Completion::kOtherThread);
  std::vector<int> order;
  absl::Mutex order_mutex;
  std::vector<std::unique_ptr<Done>> dones;
  std::vector<std::unique_ptr<IOBuffer>> buffers;
  std::string expected;
  for (int i = 0; i < kWrites; ++i) {
    const std::string text = absl::StrCat(i, ";");
    expected += text;
    buffers.push_back(Buffer(text));
    dones.push_back(std::make_unique<Done>(&order, &order_mutex, i));
  }
  {
    AIOPipe pipe(&file, 3, 16);
    for (int i = 0; i < kWrites; ++i) {
      ASSERT_TRUE(pipe.AppendAsync(buffers[i].get(), nullptr, dones[i].get(),
                                   Control()));
    }
    Done ignored;
    pipe.Flush(true, &ignored);
    EXPECT_EQ(ignored.count(), 0);
    {
      absl::MutexLock lock(&order_mutex);
      ASSERT_EQ(order.size(), static_cast<size_t>(kWrites));
    }
    EXPECT_EQ(pipe.Validate(), 0);
  }  // the destructor closes and waits
  for (int i = 0; i < kWrites; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(file.contents(), expected);
}

// Tells its first completion, then holds the completing thread until
// released.
class HeldDone : public AsyncIO {
 public:
  void Finish(int, int64_t) override {
    told_.Notify();
    release_.WaitForNotification();
  }
  absl::Notification told_;
  absl::Notification release_;
};

// The destructor may run while the completion that told the last caller is
// still issuing the close on its own thread: it must wait for that call.
TEST(AIOPipeTest, DestructorWaitsForACompletionOnAnotherThread) {
  AsyncWriteTestFile file("/t/destroy", Completion::kDeferred);
  auto* pipe = new AIOPipe(&file, 3, 100);
  HeldDone held;
  auto data = Buffer("abc");
  ASSERT_TRUE(pipe->AppendAsync(data.get(), nullptr, &held, Control()));
  std::thread completer([&file] { file.CompleteNext(); });
  held.told_.WaitForNotification();
  std::atomic<bool> destroyed{false};
  std::thread destroyer([pipe, &destroyed] {
    delete pipe;  // queues the close behind the completion under way
    destroyed = true;
  });
  absl::SleepFor(absl::Milliseconds(50));  // lets the destructor start
  EXPECT_FALSE(destroyed);
  held.release_.Notify();
  completer.join();
  destroyer.join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(file.contents(), "abc");
}

TEST(AIOPipeTest, RefusedWriteCompletesWithMinusOneAndTheNextIsIssued) {
  AsyncWriteTestFile file("/t/refuse", Completion::kRefuse, 10);
  AIOPipe pipe(&file, 10, 1000);
  Done refused, accepted;
  auto b1 = Buffer("xyz"), b2 = Buffer("uv");
  int64_t first = -1, second = -1;
  pipe.Suspend();
  pipe.AppendAsync(b1.get(), &first, &refused, Control());
  pipe.AppendAsync(b2.get(), &second, &accepted, Control());
  pipe.Resume();  // issues the first; its refusal issues the second
  EXPECT_THAT(refused.results(), ElementsAre(Pair(-1, 0)));
  EXPECT_THAT(accepted.results(), ElementsAre(Pair(-1, 0)));
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 10);  // nothing was written

  file.set_completion(Completion::kInline);
  Done written;
  auto b3 = Buffer("w");
  int64_t third = -1;
  pipe.AppendAsync(b3.get(), &third, &written, Control());
  EXPECT_THAT(written.results(), ElementsAre(Pair(0, 1)));
  EXPECT_EQ(third, 10);
  EXPECT_EQ(pipe.BytesToWrite(), 0);
}

TEST(AIOPipeTest, ZeroMaxOpsRefusesOrdinaryWritesOnly) {
  AsyncWriteTestFile file("/t/zero", Completion::kDeferred);
  AIOPipe pipe(&file, 0, 1000);
  Done callback, front_done, flushed, closed;
  auto data = Buffer("abc");
  EXPECT_FALSE(pipe.PWriteAsync(0, data.get(), nullptr, nullptr,
                                Control(AIOPipe::NON_BLOCKING, &callback)));
  EXPECT_FALSE(pipe.AppendAsync(data.get(), nullptr, nullptr,
                                Control(AIOPipe::NON_BLOCKING, &callback)));
  EXPECT_FALSE(pipe.AppendAsync(data.get(), nullptr, nullptr,
                                Control(AIOPipe::NON_BLOCKING, nullptr)));
  EXPECT_EQ(pipe.BytesToWrite(), 0);
  EXPECT_FALSE(pipe.HasActiveOp());

  EXPECT_TRUE(pipe.PWriteAsync(
      0, data.get(), nullptr, &front_done,
      Control(AIOPipe::NON_BLOCKING, nullptr, AIOPipe::PUSH_FRONT)));
  EXPECT_TRUE(pipe.HasActiveOp());
  pipe.Flush(false, &flushed);
  pipe.Close(false, &closed);
  EXPECT_FALSE(pipe.IsOpen());
  EXPECT_EQ(callback.count(), 0);

  ASSERT_TRUE(file.CompleteNext());
  EXPECT_EQ(front_done.count(), 1);
  EXPECT_THAT(flushed.results(), ElementsAre(Pair(0, 0)));
  EXPECT_THAT(closed.results(), ElementsAre(Pair(0, 0)));
  // Told once for two registrations, at the next state change.
  EXPECT_THAT(callback.results(), ElementsAre(Pair(0, 0)));
}

TEST(AIOPipeTest, MemoryBudgetHoldsBackAndAdmitsOversizedWritesAlone) {
  AsyncWriteTestFile file("/t/budget", Completion::kDeferred);
  AIOPipe pipe(&file, 10, 100);
  Done big_done, callback;
  auto big = Buffer(std::string(80, 'a'));
  auto small = Buffer(std::string(30, 'b'));
  pipe.PWriteAsync(0, big.get(), nullptr, &big_done, Control());
  EXPECT_EQ(pipe.BytesToWrite(), 80);
  EXPECT_FALSE(pipe.PWriteAsync(80, small.get(), nullptr, nullptr,
                                Control(AIOPipe::NON_BLOCKING, &callback)));

  // A blocking writer waits until the 80 bytes are released.
  std::atomic<bool> entered{false};
  Done small_done;
  std::thread writer([&] {
    pipe.PWriteAsync(80, small.get(), nullptr, &small_done, Control());
    entered = true;
  });
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(entered);
  ASSERT_TRUE(file.CompleteNext());
  writer.join();
  EXPECT_TRUE(entered);
  EXPECT_EQ(callback.count(), 1);
  ASSERT_TRUE(file.CompleteNext());
  EXPECT_EQ(small_done.count(), 1);
  EXPECT_EQ(pipe.BytesToWrite(), 0);

  // Larger than the whole budget: enters an empty pipe, with a warning.
  absl::CaptureLogSink capture;
  auto huge = Buffer(std::string(500, 'c'));
  Done huge_done;
  EXPECT_TRUE(pipe.PWriteAsync(0, huge.get(), nullptr, &huge_done,
                               Control(AIOPipe::NON_BLOCKING)));
  EXPECT_THAT(capture.Messages(),
              Contains("Operation PWriteAsync alone requiring 500 bytes, "
                       "exceeding memory budget 100"));
  EXPECT_EQ(pipe.BytesToWrite(), 500);
  ASSERT_TRUE(file.CompleteNext());
  EXPECT_EQ(huge_done.count(), 1);
}

TEST(AIOPipeTest, ClearDropsQueuedWritesAndKeepsTheActiveOne) {
  AsyncWriteTestFile file("/t/clear", Completion::kDeferred);
  AIOPipe pipe(&file, 10, 1000);
  Done d1, d2, d3;
  auto b1 = Buffer(std::string(10, '1')), b2 = Buffer(std::string(20, '2')),
       b3 = Buffer(std::string(30, '3'));
  pipe.PWriteAsync(0, b1.get(), nullptr, &d1, Control());
  pipe.PWriteAsync(10, b2.get(), nullptr, &d2, Control());
  pipe.PWriteAsync(30, b3.get(), nullptr, &d3, Control());
  EXPECT_EQ(pipe.BytesToWrite(), 60);
  pipe.Clear();
  EXPECT_EQ(pipe.BytesToWrite(), 10);
  EXPECT_EQ(pipe.PendingCount(), 0);
  EXPECT_EQ(pipe.Validate(), 0);
  ASSERT_TRUE(file.CompleteNext());
  EXPECT_THAT(d1.results(), ElementsAre(Pair(0, 10)));
  EXPECT_EQ(d2.count() + d3.count(), 0);
  EXPECT_EQ(file.writes().size(), 1u);
  EXPECT_EQ(pipe.BytesToWrite(), 0);
  // A stray completion changes nothing.
  pipe.Finish(3, 3);
  EXPECT_EQ(d1.count(), 1);
  EXPECT_EQ(pipe.Validate(), 0);
}

// Clear from a caller's completion, while that caller is being told, keeps
// the finishing write's bytes for Finish to release.
TEST(AIOPipeTest, ClearInsideACompletionKeepsTheAccounting) {
  AsyncWriteTestFile file("/t/clear2", Completion::kDeferred);
  AIOPipe pipe(&file, 10, 1000);
  class ClearingDone : public AsyncIO {
   public:
    explicit ClearingDone(AIOPipe* pipe) : pipe_(pipe) {}
    void Finish(int, int64_t) override { pipe_->Clear(); }

   private:
    AIOPipe* pipe_;
  } clearing(&pipe);
  auto b1 = Buffer(std::string(10, '1')), b2 = Buffer(std::string(20, '2'));
  pipe.PWriteAsync(0, b1.get(), nullptr, &clearing, Control());
  pipe.PWriteAsync(10, b2.get(), nullptr, nullptr, Control());
  ASSERT_TRUE(file.CompleteNext());
  EXPECT_EQ(pipe.BytesToWrite(), 0);
  EXPECT_EQ(pipe.Validate(), 0);
}

TEST(AIOPipeTest, ResumeIssuesOnTheResumingThread) {
  AsyncWriteTestFile file("/t/resume", Completion::kInline);
  AIOPipe pipe(&file, 10, 1000);
  pipe.Suspend();
  EXPECT_FALSE(pipe.Issuing());
  Done d1, d2;
  auto b1 = Buffer("a"), b2 = Buffer("b");
  pipe.AppendAsync(b1.get(), nullptr, &d1, Control());
  pipe.AppendAsync(b2.get(), nullptr, &d2, Control());
  EXPECT_TRUE(file.writes().empty());
  std::thread::id resumer;
  std::thread thread([&] {
    resumer = std::this_thread::get_id();
    pipe.Resume();
  });
  thread.join();
  const auto writes = file.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].thread, resumer);
  EXPECT_EQ(d2.count(), 1);
  EXPECT_EQ(file.contents(), "ab");
}

TEST(AIOPipeTest, SealHoldsBackOrdinaryWritesUntilUnseal) {
  AsyncWriteTestFile file("/t/seal", Completion::kInline);
  AIOPipe pipe(&file, 10, 1000);
  Done callback, forced;
  auto data = Buffer("s");
  pipe.Seal();
  EXPECT_FALSE(pipe.AppendAsync(data.get(), nullptr, nullptr,
                                Control(AIOPipe::NON_BLOCKING, &callback)));
  EXPECT_TRUE(pipe.AppendAsync(data.get(), nullptr, &forced,
                               Control(AIOPipe::FORCE)));
  EXPECT_EQ(forced.count(), 1);
  // Told at the next state change, though the seal still holds.
  EXPECT_EQ(callback.count(), 1);
  EXPECT_FALSE(pipe.AppendAsync(data.get(), nullptr, nullptr,
                                Control(AIOPipe::NON_BLOCKING, &callback)));
  pipe.Unseal();
  EXPECT_EQ(callback.count(), 2);
  EXPECT_TRUE(pipe.AppendAsync(data.get(), nullptr, nullptr,
                               Control(AIOPipe::NON_BLOCKING)));
}

TEST(AIOPipeTest, RedirectSendsLaterAppendsToTheNewFileAtItsTell) {
  AsyncWriteTestFile old_file("/t/old", Completion::kDeferred, 5);
  AsyncWriteTestFile new_file("/t/new", Completion::kInline, 50);
  AIOPipe pipe(&old_file, 10, 1000);
  Done d1, d2;
  auto b1 = Buffer("first"), b2 = Buffer("second");
  int64_t p1 = -1, p2 = -1;
  pipe.AppendAsync(b1.get(), &p1, &d1, Control());
  pipe.Redirect(&new_file);
  ASSERT_TRUE(old_file.CompleteNext());
  EXPECT_THAT(d1.results(), ElementsAre(Pair(0, 5)));
  pipe.AppendAsync(b2.get(), &p2, &d2, Control());
  EXPECT_EQ(p1, 5);
  EXPECT_EQ(p2, 50);
  ASSERT_EQ(old_file.writes().size(), 1u);
  ASSERT_EQ(new_file.writes().size(), 1u);
  EXPECT_EQ(new_file.writes()[0].offset, 50);
  EXPECT_EQ(new_file.writes()[0].data, "second");
}

TEST(AIOPipeTest, AdvanceAppendPositionMovesAnIdlePipeForward) {
  AsyncWriteTestFile file("/t/advance", Completion::kInline, 3);
  AIOPipe pipe(&file, 10, 1000);
  pipe.AdvanceAppendPosition(3);
  pipe.AdvanceAppendPosition(40);
  auto data = Buffer("z");
  int64_t position = -1;
  pipe.AppendAsync(data.get(), &position, nullptr, Control());
  EXPECT_EQ(position, 40);
}

TEST(AIOPipeTest, StatusSnapshotCopiesTheQueue) {
  AsyncWriteTestFile file("/t/status", Completion::kDeferred);
  AIOPipe pipe(&file, 10, 1000);
  auto b1 = Buffer("12"), b2 = Buffer("345");
  pipe.PWriteAsync(0, b1.get(), nullptr, nullptr, Control());
  pipe.PWriteAsync(2, b2.get(), nullptr, nullptr, Control());
  AIOPipe::Op active;
  std::deque<AIOPipe::Op> pending;
  AIOPipe::Stat stat;
  stat.active = &active;
  stat.pending = &pending;
  pipe.GetStatus(&stat);
  EXPECT_TRUE(stat.has_active);
  EXPECT_EQ(active.type, AIOPipe::PWRITE);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].position, 2);
  EXPECT_EQ(stat.bytes, 5);
  EXPECT_EQ(stat.queue_size, 1);
  EXPECT_TRUE(stat.issuing);
  EXPECT_TRUE(stat.unsealed);
  pipe.Suspend();
  ASSERT_TRUE(file.CompleteNext());
  // Suspended with work queued is not a fault of the accounting.
  EXPECT_EQ(pipe.Validate(), 0);
  pipe.Resume();
  ASSERT_TRUE(file.CompleteNext());
}

using AIOPipeDeathTest = ::testing::Test;

TEST(AIOPipeDeathTest, MisuseStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kInline, 10);
        AIOPipe pipe(&file, 1, 100);
        pipe.AdvanceAppendPosition(9);
      },
      "pos >= position_");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kInline);
        AIOPipe pipe(&file, 1, 100);
        auto data = Buffer("q");
        pipe.Suspend();
        pipe.AppendAsync(data.get(), nullptr, nullptr, Control());
        pipe.AdvanceAppendPosition(9);
      },
      "queue_->empty\\(\\).*: has pending operation");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kDeferred);
        AIOPipe pipe(&file, 1, 100);
        auto data = Buffer("q");
        pipe.AppendAsync(data.get(), nullptr, nullptr, Control());
        pipe.AdvanceAppendPosition(9);
      },
      "active_.type == NOP.*: has active operation");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kInline);
        AIOPipe pipe(&file, 1, 100);
        pipe.Close(true, nullptr);
        auto data = Buffer("q");
        pipe.PWriteAsync(0, data.get(), nullptr, nullptr, Control());
      },
      "IsOpen\\(\\) \\|\\| \\(control.mode == FORCE\\)");
  EXPECT_DEATH(
      {
        file_testing::StringTestFile file(
            "/t/d", std::make_shared<std::string>(), true);
        AIOPipe pipe(&file, 1, 100);
      },
      "file->SupportsAsyncWrite\\(\\)");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kInline);
        AIOPipe pipe(&file, 1, 100);
        pipe.PWriteAsync(0, nullptr, nullptr, nullptr, Control());
      },
      "data != nullptr");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kInline);
        AIOPipe pipe(&file, 1, 100);
        IOBuffer empty(4096, 0, 256);
        pipe.AppendAsync(&empty, nullptr, nullptr, Control());
      },
      "!data->IsEmpty\\(\\)");
  EXPECT_DEATH(
      {
        AsyncWriteTestFile file("/t/d", Completion::kInline);
        AIOPipe pipe(&file, -1, 100);
      },
      "max_ops_ >= 0");
}

}  // namespace
