// A file system for the fuzz targets of file names: registered where a
// target wants a factory to be found, it finds nothing.
#ifndef FUZZ_EMPTY_FILE_FACTORY_H_
#define FUZZ_EMPTY_FILE_FACTORY_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "file/base/filefactory.h"
#include "file/base/options.pb.h"
#include "tech/file/fs_statistics.pb.h"

namespace lw_fuzz {

class EmptyFileFactory : public FileFactory {
 public:
  absl::Status Open(absl::string_view, absl::string_view, File** f,
                    const file::Options&) override {
    *f = nullptr;
    return absl::NotFoundError("empty");
  }
  File* Create(const char*, const char*) override { return nullptr; }
  absl::Status Rename(absl::string_view, absl::string_view,
                      const file::Options&) override {
    return absl::NotFoundError("empty");
  }
  bool Match(const char*, std::vector<std::string>*, file::MatchType) override {
    return true;
  }
  absl::Status FSStat(absl::string_view, tech::file::FSStat*,
                      const file::Options&) override {
    return absl::NotFoundError("empty");
  }
  absl::Status Delete(absl::string_view, const file::Options&) override {
    return absl::NotFoundError("empty");
  }
};

}  // namespace lw_fuzz

#endif  // FUZZ_EMPTY_FILE_FACTORY_H_
