#include "base/stack_dump.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "absl/base/optimization.h"
#include "absl/debugging/internal/examine_stack.h"
#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"

namespace base {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

ABSL_ATTRIBUTE_NOINLINE std::string TraceFromNamedFunction() {
  std::string trace = CurrentStackTrace();
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();  // keep this frame
  return trace;
}

TEST(StackDumpTest, TraceNamesTheCallersButNotItself) {
  const std::string trace = TraceFromNamedFunction();
  EXPECT_THAT(trace, StartsWith("Stack trace:\n"));
  EXPECT_THAT(trace, HasSubstr("TraceFromNamedFunction"));
  EXPECT_THAT(trace, ::testing::Not(HasSubstr("CurrentStackTrace")));
}

TEST(StackDumpTest, DumpPCAndStackTraceWritesPcThenFrames) {
  std::string out;
  DumpPCAndStackTrace(nullptr, nullptr, 0, DebugWriteToString, &out);
  EXPECT_EQ(out, "");

  absl::SetFlag(&FLAGS_symbolize_stacktrace, false);
  void* frames[2] = {reinterpret_cast<void*>(0x1000),
                     reinterpret_cast<void*>(0x2000)};
  DumpPCAndStackTrace(reinterpret_cast<void*>(0xabc), frames, 2,
                      DebugWriteToString, &out);
  absl::SetFlag(&FLAGS_symbolize_stacktrace, true);
  EXPECT_EQ(out,
            "    @              0xabc\n"
            "    @             0x1000\n"
            "    @             0x2000\n");
}

void MarkerFunction() {}

TEST(StackDumpTest, DumpPCAndSymbolFindsSymbolOrSaysUnknown) {
  std::string out;
  // A return address just past the function's first byte symbolises at pc-1.
  DumpPCAndSymbol(DebugWriteToString, &out,
                  reinterpret_cast<char*>(&MarkerFunction) + 1);
  EXPECT_THAT(out, HasSubstr("MarkerFunction"));
  out.clear();
  DumpPCAndSymbol(DebugWriteToString, &out, reinterpret_cast<void*>(0x10));
  EXPECT_THAT(out, MatchesRegex(" +@ +0x10  \\(unknown\\)\n"));
}

TEST(StackDumpTest, SavedStackTraceCapturesAtMost32Frames) {
  SavedStackTrace trace;
  trace.CreateCurrent(0);
  EXPECT_GT(trace.depth, 0);
  EXPECT_LE(trace.depth, SavedStackTrace::kMaxFrames);
}

TEST(StackDumpTest, PlatformStubsAndFixedAnswers) {
  int calls = 0;
  auto count = [](const char*, void* arg) { ++*static_cast<int*>(arg); };
  DumpAddressMap(count, &calls);
  EXPECT_EQ(calls, 0);
  std::string out;
  DumpRegisterContext(nullptr, DebugWriteToString, &out);
  EXPECT_EQ(out, "Register dump on this platform in not yet supported\n");
  EXPECT_EQ(GetSP(nullptr), nullptr);
  for (const char* name : {"failure", "profiling", "stackdump"}) {
    EXPECT_FALSE(ShouldInstallDefaultSignalHandler(name, SIGSEGV));
  }
  EXPECT_FALSE(UseAlternateStackForSignal(SIGSEGV));
  EXPECT_FALSE(InFailureSignalHandler());
  EXPECT_FALSE(IsFailureSignalHandlerRunning());
}

int hook_depth = -1;
void CountingHook(void* const stack[], int depth,
                  absl::debugging_internal::OutputWriter* writer,
                  void* writer_arg) {
  hook_depth = depth;
}

// Dumps from `levels` nested calls deep, so that the stack is deep enough
// for the frame limit to matter.
ABSL_ATTRIBUTE_NOINLINE void DumpFromDepth(int levels, std::string* out) {
  if (levels > 0) {
    DumpFromDepth(levels - 1, out);
  } else {
    DumpPCAndStackTraceForSignalHandler(nullptr, DebugWriteToString, out);
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

TEST(StackDumpTest, SignalHandlerDumpKeepsOneEntryBelowTheFrameLimit) {
  absl::debugging_internal::RegisterDebugStackTraceHook(&CountingHook);
  for (const auto& [limit, most] : {std::pair<int, int>{10, 9}, {100, 63}}) {
    absl::SetFlag(&FLAGS_dump_stack_frames_limit, limit);
    std::string out;
    DumpFromDepth(80, &out);
    EXPECT_EQ(hook_depth, most) << limit;
    EXPECT_NE(out, "");
  }
  absl::SetFlag(&FLAGS_dump_stack_frames_limit, 64);
  absl::debugging_internal::RegisterDebugStackTraceHook(nullptr);
}

TEST(StackDumpTest, WritersReachTheirTargets) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  DebugWriteToFD("to fd", reinterpret_cast<void*>(static_cast<intptr_t>(fds[1])));
  char buffer[16] = {};
  EXPECT_EQ(read(fds[0], buffer, sizeof(buffer)), 5);
  EXPECT_STREQ(buffer, "to fd");
  close(fds[0]);
  close(fds[1]);

  std::ostringstream stream;
  DebugWriteToStream("to stream", &stream);
  EXPECT_EQ(stream.str(), "to stream");

  char file_text[32] = {};
  FILE* file = fmemopen(file_text, sizeof(file_text), "w");
  DebugWriteToFile("to file", file);
  fclose(file);
  EXPECT_STREQ(file_text, "to file");
}

TEST(StackDumpTest, ProcessIsDyingIsSeenByEveryThread) {
  // Once set, for the rest of the process.
  lw_testing::ExpectInFreshProcess([] {
    EXPECT_FALSE(ProcessIsDying());
    SignalThatProcessIsDying();
    bool seen = false;
    std::thread([&seen] { seen = ProcessIsDying(); }).join();
    EXPECT_TRUE(seen);
  });
}

TEST(StackDumpTest, WritersKeepErrno) {
  errno = EAGAIN;
  DebugWriteToStderr("", nullptr);
  DebugWriteToFD("", reinterpret_cast<void*>(-1));  // fails, logs, goes on
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
}  // namespace base
