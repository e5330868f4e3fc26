// Debugger commands from the command line or the environment: a command
// the guard allows holds no character a shell would act on beyond the
// plain words, "=", double quotes and single spaces.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "base/process_state.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const std::string command(in.TakeRest());
  if (!base::internal::DebuggerCommandFollowsAllowedPattern(command)) return 0;
  CHECK(command.empty() || (command.front() != ' ' && command.back() != ' '))
      << command;
  CHECK(command.find("  ") == std::string::npos) << command;
  for (char c : command) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    CHECK(alphanumeric || (c != '\0' && strchr("%_-./:=\" ", c) != nullptr))
        << command;
  }
  return 0;
}
