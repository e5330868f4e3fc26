#include "translating/native_app/dictionary/packagefile.h"

#include <utility>

#include "absl/log/log.h"
#include "stashbox/file/backend.h"
#include "translating/native_app/dictionary/dictionaryutil.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/offline/stashbox/file_utils.h"

namespace translating::native_app::mergeddict {

using ::translating::offline::stashbox::FileUtils;

std::string GetLang1(const std::string& a, const std::string& b) {
  return a < b ? a : b;
}

std::string GetLang2(const std::string& a, const std::string& b) {
  return a < b ? b : a;
}

std::string GetPackageFileBaseName(const std::string& prefix,
                                   const std::string& a, const std::string& b,
                                   const std::string& variant,
                                   const std::string& suffix) {
  return prefix + GetLang1(a, b) + "_" + GetLang2(a, b) + "_" + variant +
         suffix;
}

std::string GetPackageFileName(const std::string& directory,
                               const std::string& base_name) {
  return directory + "/" + base_name;
}

PackageFile::PackageFile(PackageFileType type, std::string path, bool optional,
                         std::string checksum)
    : type_(type),
      path_(std::move(path)),
      optional_(optional),
      checksum_(std::move(checksum)) {}

PackageFile::~PackageFile() = default;

int PackageFile::Load() {
  // The digest takes a signed 32-bit length and the format ends at 1 GiB:
  // a longer file is refused unread. Large ones are read into large pages,
  // since look-ups jump all over them (file_utils.h); small ones mapped.
  auto region = FileUtils::GetInstance().ReadIntoLargePages(path_, kMaxBufferSize);
  if (!region.ok()) return 1;
  const uint64_t length = (*region)->length();
  if (length > kMaxBufferSize) {
    LOG(ERROR) << "Load: File too large: " << path_;
    return 2;
  }
  if (length == 0) {
    Unload();
    return 2;
  }
  region_ = *std::move(region);
  bytes_ = absl::MakeConstSpan(static_cast<const uint8_t*>(region_->data()),
                               static_cast<size_t>(length));
  if (checksum_.empty()) {
    LOG(INFO) << "Load: No checksum: " << path_;
    return 0;
  }
  const std::string digest = DictionaryUtil::GetSHA256Checksum(
      bytes_.data(), static_cast<int32_t>(bytes_.size()));
  if (digest == checksum_) {
    LOG(INFO) << "Load: Checksum matched: " << path_;
    return 0;
  }
  LOG(ERROR) << "Load: Checksum did not match: " << path_;
  return 2;
}

bool PackageFile::FileExists() const {
  bool is_directory = false;
  return FileUtils::GetInstance().Exists(path_, &is_directory).ok() &&
         !is_directory;
}

int PackageFile::Unload() {
  bytes_ = {};
  region_.reset();
  return 0;
}

}  // namespace translating::native_app::mergeddict
