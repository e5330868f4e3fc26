// Stack traces written as text through writer callbacks, stacks captured for
// later printing, and the failure-signal questions other modules ask. This
// program installs no failure-signal handler, so those answers are fixed.
#ifndef BASE_STACK_DUMP_H_
#define BASE_STACK_DUMP_H_

#include <cstdio>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(bool, symbolize_stacktrace);
ABSL_DECLARE_FLAG(int, dump_stack_frames_limit);
ABSL_DECLARE_FLAG(bool, skip_address_map);
ABSL_DECLARE_FLAG(bool, dump_all_maps_on_failure);
ABSL_DECLARE_FLAG(bool, install_signal_handlers);
ABSL_DECLARE_FLAG(std::string, install_named_signal_handlers);
ABSL_DECLARE_FLAG(bool, use_alternate_stack_for_signal_handlers);
ABSL_DECLARE_FLAG(bool, alarm_on_failure);

namespace base {

// Receives one NUL-terminated line per call, plus the writer's argument.
using DebugWriter = void(const char* text, void* arg);

// Stock writers. The first two keep the caller's errno unchanged.
void DebugWriteToStderr(const char* text, void* unused);
void DebugWriteToFD(const char* text, void* fd);  // fd as an integer value
void DebugWriteToStream(const char* text, void* ostream);
void DebugWriteToFile(const char* text, void* file);  // a FILE*
void DebugWriteToString(const char* text, void* string);

// Dumps the calling thread's stack, dropping `skip` frames besides this one.
void DumpStackTrace(int skip, DebugWriter* writer, void* arg);

// One line for `pc` when non-null, then one per frame.
void DumpPCAndStackTrace(void* pc, void* const* frames, int depth,
                         DebugWriter* writer, void* arg);

// "    @ <pc>  <symbol>", with "(unknown)" for a pc without a symbol.
void DumpPCAndSymbol(DebugWriter* writer, void* arg, void* pc);

// "Stack trace:\n" and the calling thread's frames, this function excluded.
std::string CurrentStackTrace();

// A stack captured now and printed later.
struct SavedStackTrace {
  static constexpr int kMaxFrames = 32;

  void CreateCurrent(int skip);

  int depth = 0;
  void* frames[kMaxFrames] = {};
};

// For a signal handler's context; nothing in this program calls it.
void DumpPCAndStackTraceForSignalHandler(void* context, DebugWriter* writer,
                                         void* arg);

// Not available on this platform: the address map writes nothing, the
// register dump writes one line saying so, the stack pointer is unknown.
void DumpAddressMap(DebugWriter* writer, void* arg);
void DumpRegisterContext(void* context, DebugWriter* writer, void* arg);
void* GetSP(void* context);

// Set once the process has started to die; never cleared.
void SignalThatProcessIsDying();
bool ProcessIsDying();

namespace internal {
// Thread id of the thread running the failure-signal handler, -1 when none.
extern int failed_tid;
}  // namespace internal

}  // namespace base

bool ShouldInstallDefaultSignalHandler(absl::string_view name, int signal);
bool UseAlternateStackForSignal(int signal);
bool InFailureSignalHandler();
bool IsFailureSignalHandlerRunning();

#endif  // BASE_STACK_DUMP_H_
