// Writes the embedded copy model for tests at build time:
//   write_embedded_copy_model OUT_DIR
// makes OUT_DIR/copy (keep_source_order true) and OUT_DIR/copy_reversed
// (false), each holding the pipeline files and "translation_model.pb".
#include <cstdio>
#include <fstream>
#include <string>

#include "wordferry/device/mt/embedded/embedded_copy_model.h"

namespace {

using wordferry::device::mt::embedded::testing::CopyModelOptions;

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), bytes.size());
  out.close();
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool WriteModel(const std::string& dir, const CopyModelOptions& options) {
  namespace testing = wordferry::device::mt::embedded::testing;
  for (const auto& [name, bytes] : testing::CopyModelPipelineFiles(options)) {
    if (!WriteFile(dir + "/" + name, bytes)) return false;
  }
  return WriteFile(dir + "/translation_model.pb",
                   testing::CopyModelSpec(options).SerializeAsString());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  CopyModelOptions options;
  options.keep_source_order = true;
  if (!WriteModel(out + "/copy", options)) return 1;
  options.keep_source_order = false;
  if (!WriteModel(out + "/copy_reversed", options)) return 1;
  return 0;
}
