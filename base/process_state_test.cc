#include "base/process_state.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/log/log.h"
#include "absl/log/log_sink_registry.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/scoped_environment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Call {
  int id;
  int signo;
  siginfo_t* info;
  void* ucontext;
};
std::vector<Call>* calls = new std::vector<Call>;

void Record(FailureContext context) {
  calls->push_back({*static_cast<int*>(context.arg), context.signo,
                    context.signal_info, context.ucontext});
}

TEST(FailureCallbacksTest, TicketsAreSharedAndCancelOnce) {
  int arg = 0;
  const int unsafe = RunOnFailure(&Record, &arg);
  const int safe = RunSignalSafeOnFailure(&Record, &arg);
  EXPECT_EQ(safe, unsafe + 1);
  EXPECT_FALSE(CancelRunSignalSafeOnFailure(unsafe));
  EXPECT_FALSE(CancelRunOnFailure(safe));
  EXPECT_TRUE(CancelRunOnFailure(unsafe));
  EXPECT_FALSE(CancelRunOnFailure(unsafe));
  EXPECT_TRUE(CancelRunSignalSafeOnFailure(safe));
  EXPECT_FALSE(CancelRunSignalSafeOnFailure(safe));
}

TEST(FailureCallbacksTest, ExecuteRunsOneListInOrderOnce) {
  calls->clear();
  int first = 1, second = 2, third = 3, other = 4;
  RunSignalSafeOnFailure(&Record, &first);
  RunSignalSafeOnFailure(&Record, &second);
  const int cancelled = RunSignalSafeOnFailure(&Record, &other);
  RunSignalSafeOnFailure(&Record, &third);
  ASSERT_TRUE(CancelRunSignalSafeOnFailure(cancelled));
  const int unsafe = RunOnFailure(&Record, &other);

  siginfo_t info;
  int context = 0;
  base::internal::ExecuteFailureCallbacks(11, &info, &context, 1);
  ASSERT_EQ(calls->size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((*calls)[i].id, i + 1);
    EXPECT_EQ((*calls)[i].signo, 11);
    EXPECT_EQ((*calls)[i].info, &info);
    EXPECT_EQ((*calls)[i].ucontext, &context);
  }
  base::internal::ExecuteFailureCallbacks(11, &info, &context, 1);
  EXPECT_EQ(calls->size(), 3u);
  EXPECT_TRUE(CancelRunOnFailure(unsafe));
}

std::vector<base::CrashData>* crash_data = new std::vector<base::CrashData>;

TEST(CrashDataTest, CallbackRunsOnceWithTheValue) {
  crash_data->clear();
  base::CrashData::SetCallback(
      [](const base::CrashData* data) { crash_data->push_back(*data); });
  siginfo_t info;
  base::internal::ExecuteCrashDataCallback(6, &info, nullptr, 42);
  base::internal::ExecuteCrashDataCallback(6, &info, nullptr, 43);
  ASSERT_EQ(crash_data->size(), 1u);
  EXPECT_EQ((*crash_data)[0].signo, 6);
  EXPECT_EQ((*crash_data)[0].value, 42);
  EXPECT_EQ((*crash_data)[0].signal_info, &info);
}

TEST(ProcessStateTest, ReportChange) {
  absl::CaptureLogSink capture;
  EXPECT_FALSE(base::process_state::ReportChange(nullptr, "x"));
  EXPECT_THAT(capture.Messages(), IsEmpty());
  EXPECT_EQ(std::string(base::process_state::kShutdownBegin->name),
            "ShutdownBegin");
  absl::SetVModule("process_state=1");
  EXPECT_TRUE(base::process_state::ReportChange(
      base::process_state::kInitQuillonDone, nullptr));
  EXPECT_TRUE(
      base::process_state::ReportChange(base::process_state::kTestEnd, "t1"));
  absl::SetVModule("");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Process state change notification: "
                          "InitQuillonDone ",
                          "Process state change notification: TestEnd t1"));
}

TEST(FatalMessageTest, StoresTheLineCutTo510Characters) {
  const std::string line(600, 'x');
  base::internal::RecordFatalMessage(line + "\n");
  EXPECT_EQ(base::internal::StoredFatalMessage(), line.substr(0, 510) + "\n");
  base::internal::RecordFatalMessage("short\n");
  EXPECT_EQ(base::internal::StoredFatalMessage(), "short\n");
  base::internal::RecordFatalMessage("\n");
  EXPECT_EQ(base::internal::StoredFatalMessage(), "\n");
  base::internal::RecordFatalMessage("");
  EXPECT_EQ(base::internal::StoredFatalMessage(), "\n");
}

// Flushed after the fatal-message hook ran: checks what it stored, then
// reprints it.
class ReprintSink : public absl::LogSink {
 public:
  void Send(const absl::LogEntry& entry) override {
    line_ = std::string(entry.text_message_with_prefix());
  }
  void Flush() override {
    if (base::internal::StoredFatalMessage() == line_.substr(0, 510) + "\n") {
      write(STDERR_FILENO, "[stored]", 8);
    }
    VANTRx_base_logging::logging_internal::ReprintFatalMessage();
  }

 private:
  std::string line_;
};

TEST(FatalMessageDeathTest, FatalLineIsStoredAndReprinted) {
  EXPECT_DEATH(
      {
        absl::AddLogSink(new ReprintSink);
        LOG(FATAL) << std::string(600, 'y');
      },
      "\\[stored\\]F[0-9]{4} [^\n]*y{100}\n$");
}

TEST(DebuggerCommandTest, AllowedPattern) {
  struct Case {
    const char* command;
    bool allowed;
  };
  const Case cases[] = {
      {"--attach_pid=1234 --rollout", true},
      {"--attach_pid=12;34", false},
      {"--debuggee_description=\"two words\"", false},
      {"--project_id=", true},
      {"--project_id=\"\"", true},
      {"--project_id=\"a.b/c:d%e_f-9\"", true},
      {"a=b=c", false},
      {"--attach_pid=1=2", false},
      {"--unknown=1", false},
      {" --rollout", false},
      {"--rollout  --norollout", false},
      {"--rollout ", false},
      {"INVOKE_DEBUGGER_WAIT_FOR_ATTACH=0", true},
      {"devtools/skiven_agent --justification_required", true},
      {"--suggest_location=x$", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::internal::DebuggerCommandFollowsAllowedPattern(c.command),
              c.allowed)
        << c.command;
  }
  EXPECT_TRUE(base::internal::DebuggerCommandFollowsAllowedPattern(
      absl::string_view()));
  EXPECT_FALSE(base::internal::DebuggerCommandFollowsAllowedPattern(
      absl::string_view("--attach_pid=1\0", 16)));
}

TEST(DebuggerCommandDeathTest, CommandMustFitTheBuffer) {
  EXPECT_DEATH(absl::SetFlag(&FLAGS_debugger_command, std::string(1024, 'a')),
               "cmd.size\\(\\) < sizeof\\(debugger_command\\)");
  absl::SetFlag(&FLAGS_debugger_command, std::string(1023, 'a'));
  absl::SetFlag(&FLAGS_debugger_command, "");
}

TEST(DebuggerCommandTest, InvokeDebuggerOnlyLogs) {
  absl::CaptureLogSink capture;
  lw_testing::ScopedEnvironment environment;
  environment.Set("QUILLON_DEBUG_ON_FAILURE", "gdb");
  const std::string same_text = kFailureSignalHandlerName;
  InvokeDebugger(same_text.c_str());
  InvokeDebugger("InitQuillon");
  EXPECT_THAT(capture.Messages(), IsEmpty());
  InvokeDebugger(kFailureSignalHandlerName);
  environment.Unset("QUILLON_DEBUG_ON_FAILURE");
  InvokeDebugger(kFailureSignalHandlerName);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("InvokeDebuggerWithCommand called but not supported "
                          "(fork not available)."));
}

TEST(SignalStackTest, Sizes) {
  const int page = getpagesize();
  EXPECT_EQ(GetRequiredAlternateSignalStackSize(),
            (131072 + page - 1) / page * page);
  EXPECT_EQ(base::internal::AlternateSignalStackSize(16384, 1), 131072);
  EXPECT_EQ(base::internal::AlternateSignalStackSize(65536, 1), 131072);
  EXPECT_EQ(base::internal::AlternateSignalStackSize(16384, 2), 262144);
  EXPECT_EQ(base::internal::AlternateSignalStackSize(200000, 1), 200000);
  EXPECT_FALSE(UseAlternateSignalHandlerStack());
  EXPECT_EQ(GetMainThreadPid(), getpid());
}

}  // namespace
