// Zipped packages from untrusted bytes through the translator's installer:
// an install either succeeds, leaving exactly the package directory it
// names in the root, or fails leaving the root empty (no staging directory,
// no loose file), and nothing is written outside the root.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "absl/log/check.h"
#include "examples/translate/package_install.h"
#include "fuzz/scratch_dir.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& scratch = lw_fuzz::ScratchDir("package_install_fuzzer");
  const fs::path zip = scratch / "in.zip";
  const fs::path root = scratch / "root";
  {
    std::ofstream out(zip, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), size);
  }
  fs::create_directories(root);
  const auto installed =
      lingoweave::examples::InstallPackage(zip.string(), root.string());
  CHECK_EQ(installed.ok(), !fs::is_empty(root)) << installed.status();
  for (const auto& entry : fs::directory_iterator(root)) {
    CHECK(installed.ok() && entry.path().string() == *installed)
        << "left in the root: " << entry.path();
  }
  for (const auto& entry : fs::directory_iterator(scratch)) {
    const std::string name = entry.path().filename().string();
    CHECK(name == "in.zip" || name == "root") << "written outside: " << name;
  }
  CHECK(installed.ok() || !installed.status().message().empty());
  fs::remove_all(root);
  fs::remove(zip);
  return 0;
}
