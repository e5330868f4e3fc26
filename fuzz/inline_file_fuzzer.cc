// Inline file paths carry outside data in their names: opening one either
// fails with a status or gives a file whose bytes are the decoding (its
// size as the factory states it), and every path builder round-trips.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/memfile/inline_file.h"
#include "tech/file/stat.pb.h"
#include "fuzz/init_quillon_once.h"

namespace {

void InitOnce() { lw_fuzz::InitQuillonOnce("inline_file_fuzzer"); }

FileFactory* Inline() {
  static FileFactory* const factory = [] {
    FileFactory* f = nullptr;
    CHECK_OK(FileFactory::Find("/inline/empty", &f, file::Defaults()));
    return f;
  }();
  return factory;
}

absl::StatusOr<std::string> Contents(const std::string& path) {
  File* f = nullptr;
  absl::Status status = Inline()->Open(path, "r", &f, file::Defaults());
  if (!status.ok()) {
    CHECK(f == nullptr);
    return status;
  }
  std::string contents;
  status = file::ReadFileToString(f, &contents, file::Defaults());
  CHECK_OK(f->Close(file::Defaults()));
  if (!status.ok()) return status;
  return contents;
}

void CheckPath(const std::string& path) {
  const absl::StatusOr<std::string> contents = Contents(path);
  tech::file::StatProto stat;
  const absl::Status stat_status = Inline()->Stat(path, &stat, file::Defaults());
  if (contents.ok()) {
    CHECK_OK(stat_status);
    if (stat.file_type() == tech::file::FILE) {
      CHECK_EQ(stat.length(), static_cast<int64_t>(contents->size()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  InitOnce();
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  CheckPath("/inline/" + input);
  CheckPath(input);
  for (const std::string& path :
       {GetInlineFilename(input), GetCompressedInlineFilename(input),
        GetUrlEncodedInlineFilename(input)}) {
    const absl::StatusOr<std::string> back = Contents(path);
    CHECK_OK(back.status());
    CHECK(*back == input);
  }
  return 0;
}
