#include "base/process_state.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"
#include "absl/base/log_severity.h"
#include "absl/debugging/internal/examine_stack.h"
#include "absl/debugging/leak_check.h"
#include "absl/debugging/stacktrace.h"
#include "absl/flags/flag.h"
#include "absl/log/internal/globals.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/log/log_entry.h"
#include "absl/synchronization/mutex.h"
#include "base/build_data.h"
#include "base/stack_dump.h"

namespace {
void DebuggerCommandUpdated();
}  // namespace

ABSL_FLAG(bool, infinite_loop_on_signal, false, "");
ABSL_FLAG(bool, suppress_failure_output, false, "");
ABSL_FLAG(std::string, debugger_command, "", "")
    .OnUpdate(DebuggerCommandUpdated);
ABSL_FLAG(int32_t, stacktrace_timeout, 300, "");
ABSL_FLAG(bool, test_indicate_sighandler_done, false, "");
ABSL_FLAG(int32_t, coredump_timeout, 300, "");
ABSL_FLAG(std::string, chroot, "", "");

namespace {

struct FailureCallback {
  FailureFunction fn;
  void* arg;
  int ticket;
};
using FailureList = std::vector<FailureCallback>;

// The lists are taken out of their slots by exchange, so that the failure
// path needs no lock and runs each callback at most once.
std::atomic<FailureList*> safe_failure_functions{nullptr};
std::atomic<FailureList*> failure_functions{nullptr};
int failure_ticket = 0;  // guarded by failure_mutex
absl::Mutex failure_mutex(absl::kConstInit);

std::atomic<base::CrashData::Callback> crash_data_callback{nullptr};

constexpr size_t kFatalMessageSize = 512;
constexpr size_t kFatalMessageCopyLimit = 510;
char fatal_message[kFatalMessageSize];

std::atomic<FailureList*>& Slot(int safe) {
  return safe == 1 ? safe_failure_functions : failure_functions;
}

// A copy of the debugger_command flag that the failure path can read.
absl::base_internal::SpinLock debugger_lock(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
char debugger_command[1024];

bool TaskHandleIsSet() {
  return getenv(base::internal::kTaskHandleVariable) != nullptr;
}

void DebuggerCommandUpdated() {
  const std::string cmd = absl::GetFlag(FLAGS_debugger_command);
  QCHECK(cmd.empty() || !VANTRx_BuildData::IsVerifiable() ||
         !TaskHandleIsSet() ||
         base::internal::DebuggerCommandFollowsAllowedPattern(cmd))
      << "A debugger command is not allowed for verifiable binaries on the "
         "cluster manager, except in limited cases of the debugger service.";
  absl::base_internal::SpinLockHolder lock(&debugger_lock);
  CHECK(cmd.size() < sizeof(debugger_command));
  memcpy(debugger_command, cmd.c_str(), cmd.size() + 1);
}

bool IsAllowedDebuggerValue(absl::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  for (char c : value) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && (c == '\0' || strchr("%_-./:", c) == nullptr)) {
      return false;
    }
  }
  return true;
}

bool IsAllowedDebuggerPiece(absl::string_view piece) {
  static const absl::string_view kWords[] = {
      "INVOKE_DEBUGGER_WAIT_FOR_ATTACH=0", "--justification_required",
      "--nojustification_required",        "--norollout",
      "--rollout",                         base::internal::kDebuggerAgentPath};
  static constexpr absl::string_view kKeys[] = {
      "--agent_memory_limit_mb",
      "--attach_pid",
      "--debuggee_description",
      "--skiven_controller",
      "--job_percent_enabled",
      "--justification_required",
      "--justification_validation_required",
      "--min_num_tasks",
      "--max_condition_cost",
      "--max_explored_objects",
      "--max_snapshot_bytes",
      "--native_skiven_assist",
      "--project_id",
      "--rollout",
      "--suggest_location"};
  for (absl::string_view word : kWords) {
    if (piece == word) return true;
  }
  const size_t equals = piece.find('=');
  if (equals == absl::string_view::npos) return false;
  const absl::string_view key = piece.substr(0, equals);
  const absl::string_view value = piece.substr(equals + 1);
  if (value.find('=') != absl::string_view::npos) return false;
  for (absl::string_view allowed : kKeys) {
    if (key == allowed) return IsAllowedDebuggerValue(value);
  }
  return false;
}

const bool fatal_hook_installed = [] {
  absl::log_internal::SetFatalMessageHook(&AbslInternalOnFatalLogMessage);
  return true;
}();

}  // namespace

int RunOnFailureInternal(FailureFunction fn, void* arg, int IsSafeType) {
  absl::MutexLock lock(&failure_mutex);
  FailureList* list = Slot(IsSafeType).exchange(nullptr);
  if (list == nullptr) list = absl::IgnoreLeak(new FailureList);
  const int ticket = ++failure_ticket;
  list->push_back({fn, arg, ticket});
  Slot(IsSafeType).store(list);
  return ticket;
}

int RunOnFailure(FailureFunction fn, void* arg) {
  return RunOnFailureInternal(fn, arg, 0);
}

int RunSignalSafeOnFailure(FailureFunction fn, void* arg) {
  return RunOnFailureInternal(fn, arg, 1);
}

bool CancelRunOnFailureInternal(int ticket, int IsSafeType) {
  absl::MutexLock lock(&failure_mutex);
  FailureList* list = Slot(IsSafeType).exchange(nullptr);
  if (list == nullptr) return false;
  const size_t before = list->size();
  list->erase(std::remove_if(list->begin(), list->end(),
                             [ticket](const FailureCallback& callback) {
                               return callback.ticket == ticket;
                             }),
              list->end());
  const bool removed = list->size() != before;
  Slot(IsSafeType).store(list);
  return removed;
}

bool CancelRunOnFailure(int ticket) {
  return CancelRunOnFailureInternal(ticket, 0);
}

bool CancelRunSignalSafeOnFailure(int ticket) {
  return CancelRunOnFailureInternal(ticket, 1);
}

void AbslInternalOnFatalLogMessage(const absl::LogEntry& entry) {
  base::SignalThatProcessIsDying();
  base::internal::RecordFatalMessage(
      entry.text_message_with_prefix_and_newline());
}

const char kFailureSignalHandlerName[] = "FailureSignalHandler";

void InvokeDebugger(const char* invoker_name) {
  CHECK(invoker_name != nullptr);
  char command[sizeof(debugger_command)];
  {
    absl::base_internal::SpinLockHolder lock(&debugger_lock);
    snprintf(command, sizeof(command), "%s", debugger_command);
  }
  if (command[0] == '\0') {
    const char* on_failure = getenv("QUILLON_DEBUG_ON_FAILURE");
    if (on_failure == nullptr || invoker_name != kFailureSignalHandlerName ||
        on_failure[0] == '\0') {
      return;
    }
    if (VANTRx_BuildData::IsVerifiable() && TaskHandleIsSet()) {
      ABSL_RAW_LOG(ERROR,
                   "Not invoking the debugger command: the process runs as a "
                   "verifiable build under the cluster manager.");
      return;
    }
    snprintf(command, sizeof(command), "%s %%f %%p", on_failure);
  }
  InvokeDebuggerWithCommand(invoker_name, command);
}

void InvokeDebuggerWithCommand(const char*, const char*) {
  LOG(ERROR).AtLocation("base/process_state", __LINE__)
      << "InvokeDebuggerWithCommand"
      << " called but not supported (fork not available).";
}

int GetRequiredAlternateSignalStackSize() {
  // The system allocator reports no stack-size multiplier.
  static const int multiplier = 1;
  return base::internal::AlternateSignalStackSize(getpagesize(), multiplier);
}

bool UseAlternateSignalHandlerStack() { return false; }

pid_t GetMainThreadPid() { return getpid(); }

void SetStackContentsNumWordsInFailureHandlerForTesting(int) {}

void DefaultStackDumper(void*) {}

namespace VANTRx_base_logging {
namespace logging_internal {

void ReprintFatalMessage() {
  if (fatal_message[0] != '\0') {
    absl::log_internal::WriteToStderr(fatal_message,
                                      absl::LogSeverity::kFatal);
  }
}

}  // namespace logging_internal
}  // namespace VANTRx_base_logging

namespace base {

void CrashData::SetCallback(Callback callback) {
  crash_data_callback.store(callback);
}

namespace internal {

void ExecuteFailureCallbacks(int signo, siginfo_t* signal_info, void* ucontext,
                             int IsSafeType) {
  ABSL_RAW_LOG(INFO, "ExecuteFailureCallbacks() %s",
               IsSafeType == 1 ? "safe" : "unsafe");
  FailureList* list = Slot(IsSafeType).exchange(nullptr);
  if (list == nullptr) return;
  for (const FailureCallback& callback : *list) {
    callback.fn(FailureContext{signo, signal_info, ucontext, callback.arg});
  }
}

void ExecuteCrashDataCallback(int signo, siginfo_t* signal_info, void* ucontext,
                              int value) {
  CrashData::Callback callback = crash_data_callback.exchange(nullptr);
  if (callback == nullptr) return;
  const CrashData data{signal_info, ucontext, signo, value};
  callback(&data);
}

bool DebuggerCommandFollowsAllowedPattern(absl::string_view command) {
  if (command.data() == nullptr) return true;
  size_t start = 0;
  while (true) {
    const size_t space = command.find(' ', start);
    const absl::string_view piece = command.substr(
        start, space == absl::string_view::npos ? absl::string_view::npos
                                                : space - start);
    if (!IsAllowedDebuggerPiece(piece)) return false;
    if (space == absl::string_view::npos) return true;
    start = space + 1;
  }
}

void EmitSymbolizerURL(void* ucontext) {
  const absl::debugging_internal::SymbolizeUrlEmitter hook =
      absl::debugging_internal::GetDebugStackTraceHook();
  if (hook == nullptr) return;
  constexpr int kMaxFrames = 32;
  void* frames[kMaxFrames + 1];
  int depth = 0;
  if (void* pc = absl::debugging_internal::GetProgramCounter(ucontext)) {
    frames[depth++] = pc;
  }
  depth += absl::GetStackTraceWithContext(&frames[depth], kMaxFrames,
                                          /*skip_count=*/1, ucontext,
                                          /*min_dropped_frames=*/nullptr);
  hook(frames, depth, &DebugWriteToStderr, nullptr);
}

int AlternateSignalStackSize(int page_size, int multiplier) {
  const int32_t base_size = 131072;
  const int32_t aligned = (base_size + page_size - 1) / page_size * page_size;
  return aligned * multiplier;
}

void RecordFatalMessage(absl::string_view text_with_prefix_and_newline) {
  // The text without its newline, cut to leave room for "\n" and the NUL.
  size_t length = text_with_prefix_and_newline.size();
  length = length == 0 ? 0 : length - 1;
  length = std::min(length, kFatalMessageCopyLimit);
  memcpy(fatal_message, text_with_prefix_and_newline.data(), length);
  if (length == 0 || fatal_message[length - 1] != '\n') {
    fatal_message[length++] = '\n';
  }
  fatal_message[length] = '\0';
}

std::string StoredFatalMessage() { return fatal_message; }

}  // namespace internal

namespace process_state {
namespace {
constexpr NotificationMessage kMessages[] = {
    {"InitQuillonDone"}, {"AppInitDone"}, {"TestSuiteStart"}, {"TestStart"},
    {"TestEnd"},         {"TestSuiteEnd"}, {"ShutdownBegin"},
};
}  // namespace

const NotificationMessage* const kInitQuillonDone = &kMessages[0];
const NotificationMessage* const kAppInitDone = &kMessages[1];
const NotificationMessage* const kTestSuiteStart = &kMessages[2];
const NotificationMessage* const kTestStart = &kMessages[3];
const NotificationMessage* const kTestEnd = &kMessages[4];
const NotificationMessage* const kTestSuiteEnd = &kMessages[5];
const NotificationMessage* const kShutdownBegin = &kMessages[6];

bool ReportChange(const NotificationMessage* message, const char* detail) {
  if (message == nullptr) return false;
  VLOG(1) << "Process state change notification: " << message->name << " "
          << (detail == nullptr ? "" : detail);
  return true;
}

}  // namespace process_state
}  // namespace base
