// Last words of a dying process: failure callbacks run once each by the
// failure path (safe ones may run inside a signal handler), the crash-data
// callback, the fatal-message buffer reprinted at the very end, and the
// process-state change notices.
#ifndef BASE_PROCESS_STATE_H_
#define BASE_PROCESS_STATE_H_

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(bool, infinite_loop_on_signal);
ABSL_DECLARE_FLAG(bool, suppress_failure_output);
ABSL_DECLARE_FLAG(std::string, debugger_command);
ABSL_DECLARE_FLAG(int32_t, stacktrace_timeout);
ABSL_DECLARE_FLAG(bool, test_indicate_sighandler_done);
ABSL_DECLARE_FLAG(int32_t, coredump_timeout);
ABSL_DECLARE_FLAG(std::string, chroot);

namespace absl {
class LogEntry;
}  // namespace absl

// What a failure callback receives.
struct FailureContext {
  int signo;
  siginfo_t* signal_info;
  void* ucontext;
  void* arg;
};

using FailureFunction = void (*)(FailureContext);

// Registration returns a ticket, unique across both lists.
int RunOnFailure(FailureFunction fn, void* arg);
int RunSignalSafeOnFailure(FailureFunction fn, void* arg);
// `IsSafeType` 1 selects the signal-safe list.
int RunOnFailureInternal(FailureFunction fn, void* arg, int IsSafeType);

// Whether a callback with that ticket was removed from the list.
bool CancelRunOnFailure(int ticket);
bool CancelRunSignalSafeOnFailure(int ticket);
bool CancelRunOnFailureInternal(int ticket, int IsSafeType);

// The hook the logging layer calls before dying on a FATAL line; installed
// at load time. Keeps the line for ReprintFatalMessage.
void AbslInternalOnFatalLogMessage(const absl::LogEntry& entry);

// The process id.
pid_t GetMainThreadPid();

// The invoker name the failure signal handler passes; InvokeDebugger
// compares it by address.
extern const char kFailureSignalHandlerName[];

// Would start `debugger_command` (or, for the failure signal handler, the
// command in QUILLON_DEBUG_ON_FAILURE); this platform cannot fork, so the
// launch only logs that it is not supported.
extern "C" void InvokeDebugger(const char* invoker_name);
void InvokeDebuggerWithCommand(const char* invoker_name, const char* command);

// Bytes of an alternate signal stack: 131072 rounded up to the page size,
// times the allocator's stack-size multiplier.
int GetRequiredAlternateSignalStackSize();
// Always false in this program.
bool UseAlternateSignalHandlerStack();

// No failure-signal handler here: these do nothing.
void SetStackContentsNumWordsInFailureHandlerForTesting(int num_words);
void DefaultStackDumper(void* arg);

namespace VANTRx_base_logging {
namespace logging_internal {
// Writes the stored fatal line (if any) to standard error again.
void ReprintFatalMessage();
}  // namespace logging_internal
}  // namespace VANTRx_base_logging

namespace base {

struct CrashData {
  using Callback = void (*)(const CrashData*);

  // Replaces the one crash-data callback.
  static void SetCallback(Callback callback);

  siginfo_t* signal_info;
  void* ucontext;
  int32_t signo;
  int32_t value;
};

namespace internal {

// Runs the callbacks of one list in registration order, each at most once:
// the list is taken away and not put back.
void ExecuteFailureCallbacks(int signo, siginfo_t* signal_info, void* ucontext,
                             int IsSafeType);
// Calls the crash-data callback once, if one is set.
void ExecuteCrashDataCallback(int signo, siginfo_t* signal_info, void* ucontext,
                              int value);

// Whether a debugger command has the shape allowed for verifiable builds
// under the cluster manager: known words and "--key=value" pieces with
// plain values, separated by single spaces.
bool DebuggerCommandFollowsAllowedPattern(absl::string_view command);

// Hands the context's stack to Abseil's debug stack-trace hook, if any.
void EmitSymbolizerURL(void* ucontext);

// The alternate stack size for a page size and multiplier.
int AlternateSignalStackSize(int page_size, int multiplier);

// The environment variable naming the cluster manager's task.
inline constexpr char kTaskHandleVariable[] = "DROVEL_TASK_HANDLE";
// The debugger service's agent program, allowed as a command word.
inline constexpr char kDebuggerAgentPath[] = "devtools/skiven_agent";

// Stores a fatal line given with its prefix and newline, as the hook does.
void RecordFatalMessage(absl::string_view text_with_prefix_and_newline);
// The stored fatal line, for tests.
std::string StoredFatalMessage();

}  // namespace internal

namespace process_state {

struct NotificationMessage {
  const char* name;
};

extern const NotificationMessage* const kInitQuillonDone;
extern const NotificationMessage* const kAppInitDone;
extern const NotificationMessage* const kTestSuiteStart;
extern const NotificationMessage* const kTestStart;
extern const NotificationMessage* const kTestEnd;
extern const NotificationMessage* const kTestSuiteEnd;
extern const NotificationMessage* const kShutdownBegin;

// Logs the change at verbosity 1; false (and silent) for a null message.
bool ReportChange(const NotificationMessage* message, const char* detail);

}  // namespace process_state
}  // namespace base

#endif  // BASE_PROCESS_STATE_H_
