// Process initialisation: InitQuillon brings the process runtime up once
// (start time, flags, logging, module initialisers, memory settings, the
// terminate handler) and then announces that it is done.
//
//   int main(int argc, char** argv) {
//     InitQuillon(argv[0], &argc, &argv, true);
//     ...
//   }
//
// Exactly one call initialises. A call that arrives while it runs waits for
// it to finish; a call after it has finished logs a warning and returns.
#ifndef BASE_INIT_QUILLON_H_
#define BASE_INIT_QUILLON_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "base/commandlineflags.h"

V1_DECLARE_string(uid);
V1_DECLARE_string(gid);
V1_DECLARE_int32(nice_priority_level);
V1_DECLARE_string(data_version);
V1_DECLARE_int32(temp_bad_calls_before_init_quillon_returns_action);
V1_DECLARE_int32(
    temp_grandfathered_bad_calls_before_init_quillon_returns_action);

void InitQuillon(const char* usage, int* argc, char*** argv,
                 bool remove_flags);
// The same without ChangeRootAndUser().
void InitQuillonExceptChangeRootAndUser(const char* usage, int* argc,
                                        char*** argv, bool remove_flags);

// The time InitQuillon started, as ctime_r writes it without the newline;
// empty before.
const char* GetStartTime();

void AssertInitQuillonIsDone();

// Reports what --chroot, --gid and --uid would change; this platform never
// changes root, user or group.
void ChangeRootAndUser();
void SwitchGroup(const std::string& group, const std::string& user);

// Reports a call made before InitQuillon has finished, at the severity the
// two flags and the allow-lists select (fatal by default).
void CheckInitQuillonIsDone(const char* caller);

// Installs the raw-logging hooks once per process.
void InstallRawLogHooks();

// Called on the current terminate handler: calls the one it replaced.
void QuillonTerminateHandler();

// The post-initialisation hook; may be installed once, never null.
class PhantomDetectionInit {
 public:
  static void Set(void (*hook)());
};

namespace base {

class InitQuillonState {
 public:
  // Whether InitQuillon has finished.
  static bool IsDone();
  // Blocks until it has.
  static void Wait();
};

// getcwd with a buffer that grows as needed; false (and `out` untouched)
// on any other failure.
bool GetCurrentWorkingDirectory(std::string* out);

namespace internal {

// The heading of the logged command line, before one line per argument.
inline constexpr char kCommandLineHeading[] = "Command line arguments:";

bool IsValidMlockStyle(const std::string& style);

// The action level of the allow-list item that excuses `caller` while only
// `initializer` (null: "") runs, or -1.
int InitQuillonFindAllowlistEntryForTest(const char* caller,
                                         const char* initializer);

// The initialisation state: 0 before, 1 running, 2 done.
int InitQuillonStateForCheck();

}  // namespace internal
}  // namespace base

#endif  // BASE_INIT_QUILLON_H_
