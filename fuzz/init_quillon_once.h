// Start-up for fuzz targets that need the module initializers (registered
// file systems, flags): run once per process, as a program's main would.
#ifndef FUZZ_INIT_QUILLON_ONCE_H_
#define FUZZ_INIT_QUILLON_ONCE_H_

#include <string>

#include "base/init_quillon.h"

namespace lw_fuzz {

inline void InitQuillonOnce(const char* program_name) {
  static const bool done = [program_name] {
    static std::string program(program_name);
    char* args[] = {&program[0], nullptr};
    char** argv = args;
    int argc = 1;
    InitQuillon(program.c_str(), &argc, &argv, true);
    return true;
  }();
  (void)done;
}

}  // namespace lw_fuzz

#endif  // FUZZ_INIT_QUILLON_ONCE_H_
