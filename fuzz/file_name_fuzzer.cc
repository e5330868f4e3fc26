// File names from outside (options, packages, stored records): parsing a
// name, splitting a remote name, canonicalising, counting the depth and
// choosing the file system of the cleaned path answer for every text, stay
// inside it and give the same answer twice.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "file/base/deprecated.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filename.h"
#include "file/base/fileutils.h"
#include "file/base/options.pb.h"
#include "file/path/path.h"
#include "fuzz/empty_file_factory.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/init_quillon_once.h"

namespace {

void InitOnce() {
  static const bool done = [] {
    lw_fuzz::InitQuillonOnce("file_name_fuzzer");
    FileFactory::RegisterFactoryPrefix(new lw_fuzz::EmptyFileFactory,
                                       "/data/");
    return true;
  }();
  (void)done;
}

bool SameName(const FileName& a, const FileName& b) {
  return a.factory_name == b.factory_name && a.prefix == b.prefix &&
         a.is_local == b.is_local && a.is_remote == b.is_remote &&
         a.prefix_registered == b.prefix_registered &&
         a.remote_host == b.remote_host && a.cell == b.cell &&
         a.dirname == b.dirname && a.basename == b.basename;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitOnce();
  lw_fuzz::FuzzInput in(data, size);
  const int default_port = static_cast<int>(in.Below(10000)) - 1;
  const std::string path(in.TakeRest());

  const FileName name(path);
  CHECK(SameName(name, FileName(path))) << path;
  CHECK_EQ(name.is_root_directory(), FileName(path).is_root_directory());
  CHECK_LE(name.dirname.size() + name.basename.size(), path.size());
  CHECK(!name.is_local || (!name.is_remote && !name.prefix_registered));
  CHECK(!name.cluster_marker_1 && !name.cluster_marker_2 &&
        !name.cluster_marker_3 && name.cell.empty());
  CHECK_LE(name.strip_basename().size(), path.size() + 1);
  if (!name.basename.empty()) CHECK(!name.is_root_directory());

  // Both settings of the deprecated-port replacement.
  for (const bool replace : {true, false}) {
    absl::SetFlag(&FLAGS_replace_deprecated_remote_port, replace);
    // A host never holds a slash, so no name sets it to this mark.
    constexpr absl::string_view kUntouched = "/untouched";
    std::string host(kUntouched);
    std::string remote_path(kUntouched);
    const absl::string_view rest =
        ParseFerrowRemoteName(path, default_port, &host, &remote_path);
    if (rest.data() != nullptr && !rest.empty()) {
      // A view into the name, at its end.
      CHECK(rest.data() >= path.data() &&
            rest.data() + rest.size() == path.data() + path.size());
      CHECK_EQ(rest[0], '/');
    }
    std::string host_again;
    CHECK_EQ(ParseFerrowRemoteName(path, default_port, &host_again, nullptr),
             rest);
    if (host != kUntouched) CHECK_EQ(host, host_again);
    if (host == kUntouched) CHECK_EQ(remote_path, kUntouched);
  }
  absl::SetFlag(&FLAGS_replace_deprecated_remote_port, true);

  const std::string canonical = File::CanonicalizeFileName(path);
  CHECK_LE(canonical.size(), path.size());
  CHECK_EQ(File::CanonicalizeFileName(path), canonical);

  const int depth = file::CountPathDepth(path);
  CHECK_GE(depth, 0);
  CHECK_LE(static_cast<size_t>(depth), path.size());
  CHECK_EQ(file::CountPathDepth(path), depth);

  // The lookup that opening by path makes on the cleaned path.
  const std::string cleaned = file::CleanPath(path);
  FileFactory* factory = nullptr;
  size_t prefix_length = 0;
  const absl::Status found = FileFactory::FindFactory(
      cleaned, &factory, &prefix_length, file::Defaults());
  CHECK_EQ(found.ok(), factory != nullptr);
  CHECK_LE(prefix_length, cleaned.size());
  FileFactory* factory_again = nullptr;
  CHECK_EQ(FileFactory::FindFactory(cleaned, &factory_again, nullptr,
                                    file::Defaults())
               .code(),
           found.code());
  CHECK_EQ(factory_again, factory);
  return 0;
}
