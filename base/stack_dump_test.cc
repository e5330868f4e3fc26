#include "base/stack_dump.h"

#include <csignal>
#include <string>
#include <thread>

#include "absl/base/optimization.h"
#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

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

TEST(StackDumpTest, ProcessIsDyingIsSeenByEveryThread) {
  EXPECT_FALSE(ProcessIsDying());
  SignalThatProcessIsDying();
  bool seen = false;
  std::thread([&seen] { seen = ProcessIsDying(); }).join();
  EXPECT_TRUE(seen);
}

TEST(StackDumpTest, WritersKeepErrno) {
  errno = EAGAIN;
  DebugWriteToStderr("", nullptr);
  DebugWriteToFD("", reinterpret_cast<void*>(-1));  // fails, logs, goes on
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
}  // namespace base
