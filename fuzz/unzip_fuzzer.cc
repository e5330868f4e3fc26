// Archives from untrusted bytes: FileUtils::Unzip reports a status for
// every archive, writes nothing outside its destination, and what it
// reports extracted is whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/zip_entries.h"
#include "translating/offline/stashbox/file_utils.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() { return lw_fuzz::ScratchDir("unzip_fuzzer"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path zip = Root() / "in.zip";
  const fs::path destination = Root() / "sub" / "dest";
  {
    std::ofstream out(zip, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), size);
  }
  fs::create_directories(destination);
  absl::StatusOr<std::vector<std::string>> names =
      translating::offline::stashbox::FileUtils::GetInstance().Unzip(
          zip.string(), destination.string());
  const auto declared = lw_fuzz::DeclaredEntries(zip.string());
  if (names.ok()) {
    for (const std::string& name : *names) {
      CHECK(name.find("..") == std::string::npos) << name;
      CHECK(name.empty() || name[0] != '/') << name;
      // An extracted file is whole: the size and CRC its entry declares.
      const auto entry = declared.find(name);
      if (entry != declared.end() && fs::is_regular_file(destination / name) &&
          lw_fuzz::OnlyNameOfItsFile(declared, name)) {
        lw_fuzz::CheckExtractedAsDeclared(destination / name, entry->second);
      }
    }
  }
  // Everything written lies below the destination, and every file there is
  // an entry the archive names: none is left half written under a temporary
  // name (an entry may be named like one).
  std::set<fs::path> entry_files;
  for (const auto& [name, unused] : declared) {
    entry_files.insert(fs::path(name).lexically_normal());
  }
  for (const auto& entry : fs::recursive_directory_iterator(Root())) {
    const fs::path relative = fs::relative(entry.path(), Root());
    const std::string text = relative.generic_string();
    CHECK(text == "in.zip" || text == "sub" || text == "sub/dest" ||
          text.rfind("sub/dest/", 0) == 0)
        << "written outside the destination: " << text;
    if (text.rfind("sub/dest/", 0) == 0 && !entry.is_directory()) {
      CHECK(entry_files.count(fs::relative(entry.path(), destination)) == 1)
          << "left over: " << text;
    }
  }
  fs::remove_all(Root() / "sub");
  fs::remove(zip);
  return 0;
}
