#include "thread/thread_stacks.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/notification.h"
#include "base/context.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/thread.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class StringWriter : public ThreadStackWriter {
 public:
  void Write(const char* text, int length) override {
    text_.append(text, length);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

thread::Options JoinableStackOptions() {
  thread::Options options;
  options.set_joinable(true);
  return options;
}

// One dump entry per thread: its lines, the header first.
std::vector<std::vector<std::string>> Entries(const std::string& dump) {
  std::vector<std::vector<std::string>> entries;
  for (absl::string_view line : absl::StrSplit(dump, '\n')) {
    if (absl::StartsWith(line, "--- Thread ")) entries.emplace_back();
    if (absl::StartsWith(line, "----")) break;  // the trailer
    if (!entries.empty() && !line.empty()) entries.back().emplace_back(line);
  }
  return entries;
}

// A registered thread that waits until released.
class Sleeper {
 public:
  Sleeper()
      : thread_(JoinableStackOptions(), "sleeper", [this] {
          registered_.Notify();
          release_.WaitForNotification();
        }) {
    thread_.Start();
    registered_.WaitForNotification();
  }
  ~Sleeper() {
    release_.Notify();
    thread_.Join();
  }

 private:
  absl::Notification registered_, release_;
  ClosureThread thread_;
};

TEST(ThreadStacksTest, DumpShowsOwnFramesAndCouldNotFetchForOthers) {
  Sleeper sleeper;
  std::string dump, own_name;
  ClosureThread dumper(JoinableStackOptions(), "dumper", [&] {
    own_name = LiveThread_Name(Thread_GetMyLiveThread());
    base::SetCurrentThreadStatus("dumping");
    thread::InternalSetCurrentFiberName("fiber-7");
    StringWriter writer;
    Thread_ExtractStacks(&writer);
    thread::InternalSetCurrentFiberName("");
    dump = writer.text();
  });
  dumper.Start();
  dumper.Join();

  int others = 0;
  bool saw_own = false, saw_sleeper = false, saw_main = false;
  for (const std::vector<std::string>& entry : Entries(dump)) {
    if (entry[0].find("(name: " + own_name + ")") != std::string::npos) {
      saw_own = true;
      ASSERT_GE(entry.size(), 5u);
      EXPECT_EQ(entry[1], "fiber_name: fiber-7");
      EXPECT_EQ(entry[2], "status: dumping");
      EXPECT_THAT(entry[3], StartsWith("      0x"));  // frames
      EXPECT_THAT(entry.back(), StartsWith("      creator: 0x"));
      for (size_t i = 3; i + 1 < entry.size(); ++i) {
        EXPECT_THAT(entry[i], StartsWith("      0x"));
        EXPECT_LE(entry[i].size(), 79u);
      }
      continue;
    }
    if (absl::StartsWith(entry[0], "--- Thread ")) {
      ++others;
      EXPECT_EQ(entry[1], "status: could not fetch stack trace") << entry[0];
      saw_sleeper |= entry[0].find("(name: sleeper/") != std::string::npos;
      saw_main |= entry[0].find("(name: main/") != std::string::npos;
    }
  }
  EXPECT_TRUE(saw_own) << dump;
  EXPECT_TRUE(saw_sleeper) << dump;
  EXPECT_TRUE(saw_main) << dump;
  EXPECT_THAT(dump, HasSubstr(absl::StrCat("---- no stack trace for ", others,
                                           " threads ----\n")));
}

TEST(ThreadStacksTest, UnregisteredCallerFetchesNothing) {
  std::string dump;
  std::thread([&] {
    StringWriter writer;
    Thread_ExtractStacks(&writer);
    dump = writer.text();
  }).join();
  const auto entries = Entries(dump);
  ASSERT_FALSE(entries.empty());
  for (const auto& entry : entries) {
    if (!absl::StartsWith(entry[0], "--- Thread ")) continue;
    ASSERT_GE(entry.size(), 2u);
    EXPECT_EQ(entry[1], "status: could not fetch stack trace");
  }
}

TEST(ThreadStacksTest, EntryWithoutStatusOrFiberNameHasNoSuchLines) {
  std::string dump;
  ClosureThread t(JoinableStackOptions(), "quiet", [&] {
    base::SetCurrentThreadStatus(nullptr);
    StringWriter writer;
    Thread_ExtractStacks(&writer);
    dump = writer.text();
  });
  t.Start();
  t.Join();
  for (const auto& entry : Entries(dump)) {
    if (entry[0].find("(name: quiet/") == std::string::npos) continue;
    EXPECT_THAT(entry[1], StartsWith("      0x"));
  }
}

TEST(ThreadStacksTest, ProcessStackTracesSelectsAndReports) {
  Sleeper sleeper;
  struct Seen {
    std::vector<std::string> printed;
    int fetched = 0;
    int infos = 0;
  } seen;
  Thread_ProcessStackTracesArg arg;
  arg.filter_fn = [](void*, const LiveThread* t) {
    const absl::string_view prefix = LiveThread_NamePrefix(t);
    return prefix == "sleeper" || prefix == "main";
  };
  arg.print_fn = [](void* a, const LiveThread* t, const StackTrace* trace) {
    auto* s = static_cast<Seen*>(a);
    s->printed.push_back(LiveThread_NamePrefix(t));
    if (trace != nullptr) ++s->fetched;
  };
  arg.print_arg = &seen;
  arg.info_fn = [](void* a, const ThreadStackInfo* info) {
    auto* s = static_cast<Seen*>(a);
    ++s->infos;
    const bool own =
        absl::string_view(LiveThread_NamePrefix(info->thread)) == "main";
    EXPECT_EQ(info->trace != nullptr, own);
    EXPECT_EQ(info->status != nullptr, own);
    if (!own) {
      ASSERT_NE(info->creator, nullptr);
      EXPECT_GT(info->creator->depth, 0);
    }
  };
  arg.info_arg = &seen;
  // The test body runs on the main thread, which is registered: its own
  // stack is fetched.
  const int failures = Thread_ProcessStackTraces(&arg);
  EXPECT_EQ(failures, 1);
  EXPECT_THAT(seen.printed,
              ::testing::UnorderedElementsAre("main", "sleeper"));
  EXPECT_EQ(seen.fetched, 1);
  EXPECT_EQ(seen.infos, 2);
}

TEST(ThreadStacksTest, ForEachCountsThreadsWhereTheFunctionDidNotRun) {
  Sleeper sleeper;
  auto only_sleeper = [](void*, const LiveThread* t) {
    return absl::string_view(LiveThread_NamePrefix(t)) == "sleeper";
  };
  auto fn = [](void*, ucontext_t*, const LiveThread*) {};
  EXPECT_EQ(Thread_ForEach(only_sleeper, nullptr, fn, nullptr, 10), 1);
  EXPECT_EQ(Thread_ForEach(nullptr, nullptr, nullptr, nullptr, 10), 0);
  EXPECT_FALSE(RunInThread::Instance()->installed());
}

TEST(ThreadStacksTest, SignalSafeDumpWritesNothingWhileTheBufferIsBusy) {
  // The first dump's writer blocks while it holds the shared buffer.
  class BlockingWriter : public ThreadStackWriter {
   public:
    void Write(const char* text, int length) override {
      if (!entered.HasBeenNotified()) entered.Notify();
      release.WaitForNotification();
    }
    absl::Notification entered, release;
  } blocking;
  std::thread first([&] { Thread_SignalSafe_DumpStacksTo(&blocking); });
  blocking.entered.WaitForNotification();
  StringWriter second;
  Thread_SignalSafe_DumpStacksTo(&second);
  blocking.release.Notify();
  first.join();
  EXPECT_EQ(second.text(), "");

  StringWriter third;
  Thread_SignalSafe_DumpStacksTo(&third);
  EXPECT_THAT(third.text(), HasSubstr("--- Thread "));
}

TEST(ThreadStacksTest, StackDumperLogsSymbolisedFrames) {
  absl::CaptureLogSink capture;
  ThreadStackDumper(nullptr);
  std::string all;
  for (const std::string& message : capture.Messages()) {
    all += message;
    all += "\n";
  }
  EXPECT_THAT(all, HasSubstr("(name: main/"));
  EXPECT_THAT(all, HasSubstr("    @ "));
}

TEST(ThreadStacksTest, GilHolderLineOnlyWithAHolder) {
  std::string text;
  auto append = [](const char* line, void* out) {
    static_cast<std::string*>(out)->append(line);
  };
  DumpGilHolder(append, &text);
  EXPECT_EQ(text, "");
  PythonGilHolderLookup::Register([]() -> int64_t { return -1; });
  DumpGilHolder(append, &text);
  EXPECT_EQ(text, "");
  PythonGilHolderLookup::Register([]() -> int64_t { return 0x2a; });
  DumpGilHolder(append, &text);
  PythonGilHolderLookup::Register(nullptr);
  EXPECT_EQ(text, "--- Python GIL held by thread 2a ---\n");
  EXPECT_FALSE(PythonLauncherLinkage());
  EXPECT_EQ(thread::python::MaybeAdjustStackSize(1000, "ThreadManager"),
            1000u);
}

TEST(ThreadStacksTest, StackTraceAccessors) {
  StackTrace trace;
  FillStackTrace(&trace, nullptr, 0);
  FillCurrentRequestInfo(&trace);
  EXPECT_GT(trace.depth, 0);
  const void* pcs[4];
  EXPECT_EQ(StackTrace_GetPCs(&trace, 4, pcs), std::min(trace.depth, 4));
  EXPECT_EQ(pcs[0], trace.frames[0]);
  EXPECT_EQ(StackTrace_GetPCs(&trace, 0, pcs), 0);
  EXPECT_EQ(StackTrace_GetCensusRootId(&trace), 0u);
  EXPECT_EQ(StackTrace_GetRequestStartTime(&trace), absl::UnixEpoch());
  EXPECT_NE(StackTrace_GetUContext(&trace), nullptr);
}

}  // namespace
