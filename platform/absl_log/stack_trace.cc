#include "absl/log/internal/stack_trace.h"

#include <unwind.h>

#include <cstdio>
#include <cstdint>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "absl/debugging/symbolize.h"

namespace absl {
namespace log_internal {
namespace {
constexpr int kPointerWidth = 18;
}  // namespace

namespace {

struct UnwindState {
  void** result;
  int max_depth;
  int to_skip;  // frames still to drop, starting with CaptureStackTrace
  int depth = 0;
};

_Unwind_Reason_Code RecordFrame(struct _Unwind_Context* context, void* arg) {
  UnwindState& state = *static_cast<UnwindState*>(arg);
  if (state.to_skip > 0) {
    --state.to_skip;
    return _URC_NO_REASON;
  }
  if (state.depth >= state.max_depth) return _URC_END_OF_STACK;
  const uintptr_t ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_END_OF_STACK;
  state.result[state.depth++] = reinterpret_cast<void*>(ip);
  return _URC_NO_REASON;
}

// Frames above the one the signal interrupted are skipped: the unwinder
// marks that frame, whose pc is exact rather than a return address.
struct SignalUnwindState {
  void** result;
  int max_depth;
  bool past_signal_frame = false;
  int depth = 0;
};

_Unwind_Reason_Code RecordFrameAfterSignal(struct _Unwind_Context* context,
                                           void* arg) {
  SignalUnwindState& state = *static_cast<SignalUnwindState*>(arg);
  int interrupted = 0;
  const uintptr_t ip = _Unwind_GetIPInfo(context, &interrupted);
  if (!state.past_signal_frame) {
    if (interrupted) state.past_signal_frame = true;
    return _URC_NO_REASON;
  }
  if (state.depth >= state.max_depth || ip == 0) return _URC_END_OF_STACK;
  state.result[state.depth++] = reinterpret_cast<void*>(ip);
  return _URC_NO_REASON;
}

}  // namespace

int CaptureStackTraceAfterSignalFrame(void** result, int max_depth) {
  if (max_depth <= 0) return 0;
  SignalUnwindState state{result, max_depth};
  _Unwind_Backtrace(&RecordFrameAfterSignal, &state);
  return state.depth;
}

// libgcc's unwinder is called directly: the C library's backtrace() is
// replaced by sanitizer runtimes with one that counts frames differently.
ABSL_ATTRIBUTE_NOINLINE int CaptureStackTrace(void** result, int max_depth,
                                              int skip_count) {
  if (max_depth <= 0 || skip_count < 0) return 0;
  UnwindState state{result, max_depth, skip_count + 1};
  _Unwind_Backtrace(&RecordFrame, &state);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return state.depth;
}

void DumpPC(StackTraceWriter* writer, void* arg, void* pc) {
  char line[100];
  snprintf(line, sizeof(line), "    @ %*p\n", kPointerWidth, pc);
  writer(line, arg);
}

void DumpPCAndSymbol(StackTraceWriter* writer, void* arg, void* pc) {
  char symbol[1024];
  const char* name = "(unknown)";
  if (absl::Symbolize(static_cast<char*>(pc) - 1, symbol, sizeof(symbol)) ||
      absl::Symbolize(pc, symbol, sizeof(symbol))) {
    name = symbol;
  }
  char line[1024];
  snprintf(line, sizeof(line), "    @ %*p  %s\n", kPointerWidth, pc, name);
  writer(line, arg);
}

ABSL_ATTRIBUTE_NOINLINE void DumpStackTrace(int skip, int max_frames,
                                            bool symbolize,
                                            StackTraceWriter* writer,
                                            void* arg) {
  if (max_frames <= 0) return;
  std::vector<void*> frames(static_cast<size_t>(max_frames));
  const int depth = CaptureStackTrace(frames.data(), max_frames, skip + 1);
  for (int i = 0; i < depth; ++i) {
    if (symbolize) {
      DumpPCAndSymbol(writer, arg, frames[i]);
    } else {
      DumpPC(writer, arg, frames[i]);
    }
  }
}

}  // namespace log_internal
}  // namespace absl
