// File names from outside: canonicalisation, the choice of a path's file
// system and opening by path never fail other than with a status, and a
// "/../" that leaves the chosen file system is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "fuzz/empty_file_factory.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/init_quillon_once.h"

namespace {

void InitOnce() {
  static const bool done = [] {
    lw_fuzz::InitQuillonOnce("file_path_fuzzer");
    FileFactory::RegisterFactory(new lw_fuzz::EmptyFileFactory,
                                 FileFactory::inline_file);
    FileFactory::RegisterFactoryPrefix(new lw_fuzz::EmptyFileFactory,
                                       "/data/");
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitOnce();
  lw_fuzz::FuzzInput in(data, size);
  const std::string path(in.TakeRest());

  const std::string canonical = File::CanonicalizeFileName(path);
  CHECK_LE(canonical.size(), path.size());

  for (bool accept_last : {false, true}) {
    size_t length = 12345;
    const char* name = FindFileFactoryName(path, accept_last, &length);
    if (name == FileFactory::local_file) {
      CHECK_EQ(length, 0u);
    } else {
      CHECK(length >= 2 && length <= path.size() && path[0] == '/');
      CHECK(path.substr(1, length - 1).find('/') == std::string::npos);
    }
  }

  FileFactory* factory = nullptr;
  size_t prefix_length = 0;
  const absl::Status found =
      FileFactory::FindFactory(path, &factory, &prefix_length,
                               file::Defaults());
  CHECK_EQ(found.ok(), factory != nullptr);
  CHECK_LE(prefix_length, path.size());

  File* f = nullptr;
  const absl::Status opened = file::Open(path, "r", &f, file::Defaults());
  CHECK(!opened.ok() && f == nullptr);
  if (absl::IsInvalidArgument(opened)) {
    CHECK(absl::StrContains(path, "/../")) << path;
  }
  return 0;
}
