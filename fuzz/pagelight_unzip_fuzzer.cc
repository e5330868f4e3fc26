// Archives from untrusted bytes through the camera-translation library's
// FSUnzip: it reports every archive as success or failure, names only
// entries below the destination, leaves the names untouched on failure and
// writes nothing outside the destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_split.h"
#include "fuzz/scratch_dir.h"
#include "nlp/pagelight/util/platform_utils.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() { return lw_fuzz::ScratchDir("pagelight_unzip_fuzzer"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path zip = Root() / "in.zip";
  const fs::path destination = Root() / "sub" / "dest";
  {
    std::ofstream out(zip, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), size);
  }
  fs::create_directories(destination);
  std::vector<std::string> names = {"untouched"};
  if (pagelight::FSUnzip(destination.string(), zip.string(), &names)) {
    for (const std::string& name : names) {
      CHECK(name.empty() || name[0] != '/') << name;
      for (absl::string_view part : absl::StrSplit(name, '/')) {
        CHECK(part != "..") << name;
      }
    }
  } else {
    CHECK(names.size() == 1 && names[0] == "untouched");
  }
  for (const auto& entry : fs::recursive_directory_iterator(Root())) {
    const std::string text = fs::relative(entry.path(), Root()).generic_string();
    CHECK(text == "in.zip" || text == "sub" || text == "sub/dest" ||
          text.rfind("sub/dest/", 0) == 0)
        << "written outside the destination: " << text;
  }
  fs::remove_all(Root() / "sub");
  fs::remove(zip);
  return 0;
}
