// Stack traces as text, one line per frame: "    @ <pc>  <symbol>".
//
// Frames are captured with the C library's unwinder, which reads the unwind
// tables: Abseil's frame-pointer walk loses frames when it starts inside its
// own library, which is built without frame pointers.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_STACK_TRACE_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_STACK_TRACE_H_

namespace absl {
namespace log_internal {

using StackTraceWriter = void(const char* text, void* arg);

// Fills `result` with the return addresses of the calling thread's stack,
// innermost first: result[0] is the caller of this function when
// `skip_count` is 0. Returns the number of frames stored.
int CaptureStackTrace(void** result, int max_depth, int skip_count);

// For a signal handler: the return addresses of the callers of the function
// the signal interrupted, innermost first (that function's own pc is in the
// handler's context, not here). 0 when no signal frame is on the stack.
// Allocates and locks nothing once a first call has set the unwinder up, so
// call it once outside the handler first.
int CaptureStackTraceAfterSignalFrame(void** result, int max_depth);

// "    @ <pc right-aligned in 18 columns>\n".
void DumpPC(StackTraceWriter* writer, void* arg, void* pc);
// "    @ <pc>  <symbol>\n", the symbol looked up at pc - 1 (inside the call
// instruction) and then at pc; "(unknown)" without one.
void DumpPCAndSymbol(StackTraceWriter* writer, void* arg, void* pc);
// The calling thread's stack, without this function's frame and `skip`
// more, at most `max_frames` lines.
void DumpStackTrace(int skip, int max_frames, bool symbolize,
                    StackTraceWriter* writer, void* arg);

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_STACK_TRACE_H_
