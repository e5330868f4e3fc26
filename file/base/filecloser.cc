#include "file/base/filecloser.h"

#include <memory>
#include <string>
#include <utility>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"

namespace file {
namespace internal {

FileHolder::FileHolder() : options_(std::make_unique<Options>()) {}

FileHolder::FileHolder(File* file, const Options& options)
    : file_(file), options_(std::make_unique<Options>(options)) {}

// The moved-from holder keeps options of its own: it may hold a file again.
FileHolder::FileHolder(FileHolder&& other) noexcept
    : file_(other.file_),
      options_(std::make_unique<Options>(std::move(*other.options_))) {
  other.file_ = nullptr;
}

FileHolder::~FileHolder() = default;

void FileHolder::TakeFrom(FileHolder* other) {
  file_ = other->file_;
  other->file_ = nullptr;
  options_.swap(other->options_);
}

File* FileHolder::release() {
  File* const file = file_;
  file_ = nullptr;
  return file;
}

}  // namespace internal
}  // namespace file

FileCloser::FileCloser(File* file) : FileHolder(file, file::Defaults()) {}

FileCloser& FileCloser::operator=(FileCloser&& other) noexcept {
  if (this == &other) return *this;
  Close(*options_).IgnoreError();
  TakeFrom(&other);
  return *this;
}

FileCloser::~FileCloser() {
  if (file_ != nullptr) Close(*options_).IgnoreError();
}

absl::Status FileCloser::Close(const file::Options& options) {
  if (file_ == nullptr) return absl::OkStatus();
  return release()->Close(options);
}

bool FileCloser::Close() { return Close(*options_).ok(); }

bool FileCloser::reset(File* file) {
  const bool closed = Close();
  file_ = file;
  return closed;
}

absl::Status FileCloser::reset(File* file, const file::Options& options) {
  absl::Status status = Close(options);
  file_ = file;
  return status;
}

namespace file {

FileRemover::FileRemover(File* file) : FileHolder(file, Defaults()) {}

FileRemover& FileRemover::operator=(FileRemover&& other) noexcept {
  if (this == &other) return *this;
  Remove(*options_).IgnoreError();
  TakeFrom(&other);
  return *this;
}

FileRemover::~FileRemover() {
  if (file_ != nullptr) Remove(*options_).IgnoreError();
}

absl::Status FileRemover::reset(File* file, const Options& options) {
  if (file_ == nullptr) {
    file_ = file;
    return absl::OkStatus();
  }
  const std::string name = file_->filename();
  const absl::Status closed = release()->Close(options);
  const absl::Status deleted = Delete(name, options);
  file_ = file;
  return closed.ok() ? deleted : closed;
}

absl::Status FileRemover::Remove(const Options& options) {
  return reset(nullptr, options);
}

bool FileRemover::reset(File* file) { return reset(file, *options_).ok(); }

absl::StatusOr<FileCloser> MakeFileCloser(absl::string_view filename,
                                          absl::string_view mode,
                                          const Options& options) {
  File* file = nullptr;
  absl::Status status = Open(filename, mode, &file, options);
  if (!status.ok()) return status;
  return FileCloser(file);
}

}  // namespace file
