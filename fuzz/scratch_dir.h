// A temporary directory of this fuzzer process's own, removed at exit.
#ifndef FUZZ_SCRATCH_DIR_H_
#define FUZZ_SCRATCH_DIR_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "absl/log/check.h"

namespace lw_fuzz {

// `name` prefixes the directory's name; the first call fixes it.
inline const std::filesystem::path& ScratchDir(const char* name) {
  namespace fs = std::filesystem;
  static const fs::path* const root = [name] {
    std::string pattern =
        (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    CHECK(mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*root, ignored);
    });
    return new fs::path(pattern);
  }();
  return *root;
}

}  // namespace lw_fuzz

#endif  // FUZZ_SCRATCH_DIR_H_
