#include "base/stack_dump.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "absl/base/attributes.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/sysinfo.h"
#include "absl/base/optimization.h"
#include "absl/debugging/internal/examine_stack.h"
#include "absl/flags/flag.h"
#include "absl/log/globals.h"
#include "absl/log/internal/stack_trace.h"

namespace {
// Mirror of --symbolize_stacktrace read by DumpStackTrace.
std::atomic<bool> g_symbolize_stacktrace{true};
}  // namespace

ABSL_FLAG(bool, symbolize_stacktrace, true,
          "Symbolize the stack trace in the tombstone")
    .OnUpdate([] {
      const bool on = absl::GetFlag(FLAGS_symbolize_stacktrace);
      g_symbolize_stacktrace.store(on);
      absl::EnableSymbolizeLogStackTrace(on);
    });
ABSL_FLAG(int, dump_stack_frames_limit, 64,
          "Maximum number of frames in a dumped stack trace")
    .OnUpdate([] {
      absl::SetMaxFramesInLogStackTrace(
          absl::GetFlag(FLAGS_dump_stack_frames_limit));
    });
ABSL_FLAG(bool, skip_address_map, false,
          "Leave the address map out of thread stack dumps");
ABSL_FLAG(bool, dump_all_maps_on_failure, false, "Unused");
ABSL_FLAG(bool, install_signal_handlers, false, "Unused");
ABSL_FLAG(std::string, install_named_signal_handlers,
          "failure,profiling,stackdump", "Unused");
ABSL_FLAG(bool, use_alternate_stack_for_signal_handlers, true, "Unused");
ABSL_FLAG(bool, alarm_on_failure, true, "Unused");

namespace base {
namespace internal {
int failed_tid = -1;
}  // namespace internal

namespace {

std::atomic<bool> process_is_dying{false};

// Writes one frame line through `writer`, symbolised or not.
void DumpPC(DebugWriter* writer, void* arg, void* pc, bool symbolize) {
  if (symbolize) {
    DumpPCAndSymbol(writer, arg, pc);
  } else {
    absl::log_internal::DumpPC(writer, arg, pc);
  }
}

}  // namespace

void DebugWriteToStderr(const char* text, void* unused) {
  const int saved_errno = errno;
  absl::raw_logging_internal::AsyncSignalSafeWriteToStderr(text,
                                                           strlen(text));
  errno = saved_errno;
}

void DebugWriteToFD(const char* text, void* fd) {
  const int saved_errno = errno;
  const size_t length = strlen(text);
  if (write(static_cast<int>(reinterpret_cast<intptr_t>(fd)), text, length) <
      0) {
    ABSL_RAW_LOG(ERROR, "Failed to write debug info: %s", strerror(errno));
  }
  errno = saved_errno;
}

void DebugWriteToStream(const char* text, void* ostream) {
  *static_cast<std::ostream*>(ostream) << text;
}

void DebugWriteToFile(const char* text, void* file) {
  fwrite(text, strlen(text), 1, static_cast<FILE*>(file));
}

void DebugWriteToString(const char* text, void* string) {
  static_cast<std::string*>(string)->append(text);
}

// Not inlined: `skip` counts real frames.
ABSL_ATTRIBUTE_NOINLINE void DumpStackTrace(int skip, DebugWriter* writer,
                                            void* arg) {
  absl::log_internal::DumpStackTrace(
      skip + 1, absl::GetFlag(FLAGS_dump_stack_frames_limit),
      g_symbolize_stacktrace.load(), writer, arg);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();  // keeps the skip count exact
}

void DumpPCAndStackTrace(void* pc, void* const* frames, int depth,
                         DebugWriter* writer, void* arg) {
  if (pc != nullptr) {
    DumpPC(writer, arg, pc, absl::GetFlag(FLAGS_symbolize_stacktrace));
  }
  for (int i = 0; i < depth; ++i) {
    DumpPC(writer, arg, frames[i], absl::GetFlag(FLAGS_symbolize_stacktrace));
  }
}

void DumpPCAndSymbol(DebugWriter* writer, void* arg, void* pc) {
  absl::log_internal::DumpPCAndSymbol(writer, arg, pc);
}

ABSL_ATTRIBUTE_NOINLINE std::string CurrentStackTrace() {
  std::string trace = "Stack trace:\n";
  DumpStackTrace(1, DebugWriteToString, &trace);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return trace;
}

ABSL_ATTRIBUTE_NOINLINE void SavedStackTrace::CreateCurrent(int skip) {
  depth = absl::log_internal::CaptureStackTrace(frames, kMaxFrames, skip + 1);
}

// Frames come from the unwind tables (as for DumpStackTrace): Abseil's
// frame-pointer walk finds none here. Frame sizes are therefore unknown.
ABSL_ATTRIBUTE_NOINLINE void DumpPCAndStackTraceForSignalHandler(
    void* context, DebugWriter* writer, void* arg) {
  constexpr int kMaxFrames = 64;
  void* pc = absl::debugging_internal::GetProgramCounter(context);
  void* frames[kMaxFrames];
  int frame_sizes[kMaxFrames] = {};
  const int limit = absl::GetFlag(FLAGS_dump_stack_frames_limit);
  const int max_depth = limit <= kMaxFrames ? limit - 1 : kMaxFrames - 1;
  // The first entry stays free for the pc handed to the debug hook.
  const int depth =
      max_depth <= 0
          ? 0
          : absl::log_internal::CaptureStackTrace(frames + 1, max_depth, 1);
  absl::debugging_internal::DumpPCAndFrameSizesAndStackTrace(
      pc, frames + 1, frame_sizes + 1, depth, /*min_dropped_frames=*/0,
      absl::GetFlag(FLAGS_symbolize_stacktrace), writer, arg);
  if (auto hook = absl::debugging_internal::GetDebugStackTraceHook()) {
    if (pc != nullptr) {
      frames[0] = pc;
      hook(frames, depth + 1, writer, arg);
    } else {
      hook(frames + 1, depth, writer, arg);
    }
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
}

void DumpAddressMap(DebugWriter* writer, void* arg) {}

void DumpRegisterContext(void* context, DebugWriter* writer, void* arg) {
  writer("Register dump on this platform in not yet supported\n", arg);
}

void* GetSP(void* context) { return nullptr; }

void SignalThatProcessIsDying() {
  process_is_dying.store(true, std::memory_order_release);
}

bool ProcessIsDying() {
  return process_is_dying.load(std::memory_order_acquire);
}

}  // namespace base

bool ShouldInstallDefaultSignalHandler(absl::string_view name, int signal) {
  return false;
}

bool UseAlternateStackForSignal(int signal) { return false; }

bool InFailureSignalHandler() {
  return base::internal::failed_tid ==
         static_cast<int>(absl::base_internal::GetTID());
}

bool IsFailureSignalHandlerRunning() { return base::internal::failed_tid != -1; }
