#include "i18n/cjk/ja/i18n_yomira/base/file_stream.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "absl/strings/str_cat.h"

namespace i18n_yomira {
namespace {

absl::Status OpenError(const std::string& path) {
  return absl::ErrnoToStatus(errno, absl::StrCat("\"", path, "\""));
}

}  // namespace

ReadableFile::ReadableFile(const std::string& path)
    : is_(std::make_unique<std::ifstream>()) {
  errno = 0;
  is_->open(path, std::ios::in | std::ios::binary);
  if (!*is_) status_ = OpenError(path);
}

ReadableFile::~ReadableFile() = default;

bool ReadableFile::ReadLine(std::string* line) {
  if (!status_.ok()) return false;
  return static_cast<bool>(std::getline(*is_, *line));
}

bool ReadableFile::ReadAll(std::string* output) {
  if (!status_.ok()) return false;
  output->assign(std::istreambuf_iterator<char>(*is_),
                 std::istreambuf_iterator<char>());
  return true;
}

WritableFile::WritableFile(const std::string& path)
    : os_(std::make_unique<std::ofstream>()) {
  errno = 0;
  os_->open(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!*os_) status_ = OpenError(path);
}

WritableFile::~WritableFile() = default;

bool WritableFile::Write(const char* data, int length) {
  if (!status_.ok() || length < 0) return false;
  os_->write(data, length);
  return os_->good();
}

bool WritableFile::WriteString(absl::string_view s) {
  if (!status_.ok()) return false;
  os_->write(s.data(), s.size());
  return os_->good();
}

bool WritableFile::WriteLine(absl::string_view s) {
  if (!WriteString(s)) return false;
  os_->put('\n');
  return os_->good();
}

}  // namespace i18n_yomira
