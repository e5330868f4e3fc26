// Zipped packages from untrusted bytes through ExtractDictionaryZipFile: the
// result is 0 or 2, a found package's directory is the one its accepted
// entry names, below the destination, with path-safe names and a whole
// package file, and nothing is written outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "file/path/path.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/zip_entries.h"
#include "nlp/pagelight/util/language_utils.h"
#include "translating/native_app/dictionary/mergeddict.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() { return lw_fuzz::ScratchDir("dictionary_zip_fuzzer"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path zip = Root() / "in.zip";
  const fs::path destination = Root() / "dest";
  {
    std::ofstream out(zip, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), size);
  }
  fs::create_directories(destination);
  translating::native_app::mergeddict::ExtractedDictionaryInfo info;
  info.path = "untouched";
  const int result = translating::native_app::mergeddict::ExtractDictionaryZipFile(
      destination.string(), zip.string(), &info);
  CHECK(result == 0 || result == 2) << result;
  if (result == 0) {
    // The names become paths of later loads.
    CHECK(pagelight::IsPathSafeLanguageCode(info.lang1)) << info.lang1;
    CHECK(pagelight::IsPathSafeLanguageCode(info.lang2)) << info.lang2;
    CHECK(file::IsSafePathComponent(info.variant)) << info.variant;
    const std::string directory = "dict." + info.lang1 + "_" + info.lang2 +
                                  "_" + info.variant;
    CHECK_EQ(info.path, destination.string() + "/" + directory);
    const std::string both = directory + "/merged_dict_" + info.lang1 + "_" +
                             info.lang2 + "_" + info.variant + "_both.bin";
    CHECK(fs::is_regular_file(destination / both)) << info.path;
    // The package file is whole.
    const auto declared = lw_fuzz::DeclaredEntries(zip.string());
    const auto entry = declared.find(both);
    CHECK(entry != declared.end()) << both;
    if (lw_fuzz::OnlyNameOfItsFile(declared, both)) {
      lw_fuzz::CheckExtractedAsDeclared(destination / both, entry->second);
    }
  } else {
    CHECK_EQ(info.path, "untouched");
  }
  for (const auto& entry : fs::recursive_directory_iterator(Root())) {
    const std::string text = fs::relative(entry.path(), Root()).generic_string();
    CHECK(text == "in.zip" || text == "dest" || absl::StartsWith(text, "dest/"))
        << "written outside the destination: " << text;
  }
  fs::remove_all(destination);
  fs::remove(zip);
  return 0;
}
