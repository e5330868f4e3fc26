// The process's arguments, command-line parsing in the older calling
// convention (count and vector rearranged in place) and flag text in the
// flag-file syntax:
//
//   # comment
//   --name=value          one flag per line
//   --boolflag / --noboolflag
//   prog other_prog       the lines below apply only to these programs
//   --flagfile=FILE, --fromenv=a,b, --tryfromenv=c (from $FLAGS_a, ...)
#ifndef BASE_COMMANDLINEFLAGS_PARSING_H_
#define BASE_COMMANDLINEFLAGS_PARSING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace base {

// The first call stores the arguments; later calls do nothing.
void SetArgv(int argc, const char** argv);
// Replaces the stored arguments.
void ResetArgv(int argc, const char** argv);

const std::vector<std::string>& GetArgvs();
// The arguments joined by blanks; "" before any store.
std::string GetArgv();
// argv[0]; "UNKNOWN" before any store.
const char* GetArgv0();
const char* ProgramInvocationName();
// argv[0] after its last '/'.
const char* ProgramInvocationShortName();
// Sum of the command line's bytes, taken unsigned.
int32_t GetArgvSum();

// Like ParseCommandLineFlags(argc, argv, true), through Abseil's public
// parser (usage flags handled, undefined flags fatal).
void ParseCommandLine(int* argc, char*** argv);

}  // namespace base

// Parses the flags of the command line. With `remove_flags` *argv ends up
// pointing at the program name and the positional arguments (held in the
// last slots of the caller's vector) and the result is 1; without, the flags
// move to the front, the positional arguments follow, and the result is the
// index of the first positional argument. Undefined flags abort unless
// IgnoreUndefinedCommandLineFlags() was called.
uint32_t ParseCommandLineFlags(int* argc, char*** argv, bool remove_flags);
// The same, leaving usage flags (--help, --version, ...) unhandled.
uint32_t ParseCommandLineNonHelpFlags(int* argc, char*** argv, bool remove_flags);

// From now on undefined flags are ignored by command-line parsing and
// forgiven in ReadFlagsFromString.
void IgnoreUndefinedCommandLineFlags();

// Applies flag text. On an error nothing is changed and the result is false
// (or, when `errors_are_fatal`, the process exits with status 1). Unknown
// names are reported on standard error without counting as errors. A flag
// file that cannot be read ends the process with status 1.
bool ReadFlagsFromString(const std::string& text, const char* program_name,
                         bool errors_are_fatal);

#endif  // BASE_COMMANDLINEFLAGS_PARSING_H_
