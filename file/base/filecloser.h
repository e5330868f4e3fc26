// Owners of an open File: FileCloser closes its handle when it goes out of
// scope, file::FileRemover also deletes the file. Destruction and move
// assignment drop the status; callers who need it call Close or Remove.
//
//   ASSIGN_OR_RETURN(FileCloser file,
//                    file::MakeFileCloser(path, "r", file::Defaults()));
//   RETURN_IF_ERROR(file->Read(&cord, n, file::Defaults()));
//   return file.Close(file::Defaults());
#ifndef FILE_BASE_FILECLOSER_H_
#define FILE_BASE_FILECLOSER_H_

#include <cstddef>
#include <memory>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

class File;

namespace file {

class Options;

namespace internal {

// What FileCloser and FileRemover share: the held handle, the options they
// close it with, and access without transfer.
class FileHolder {
 public:
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  File* get() const { return file_; }
  File& operator*() const { return *file_; }
  File* operator->() const { return file_; }
  // Hands the handle over without closing it.
  File* release();

  explicit operator bool() const { return file_ != nullptr; }
  bool operator!() const { return file_ == nullptr; }
  friend bool operator==(const FileHolder& holder, std::nullptr_t) {
    return holder.file_ == nullptr;
  }
  friend bool operator==(std::nullptr_t, const FileHolder& holder) {
    return holder.file_ == nullptr;
  }
  friend bool operator!=(const FileHolder& holder, std::nullptr_t) {
    return holder.file_ != nullptr;
  }
  friend bool operator!=(std::nullptr_t, const FileHolder& holder) {
    return holder.file_ != nullptr;
  }

 protected:
  FileHolder();
  FileHolder(File* file, const Options& options);
  FileHolder(FileHolder&& other) noexcept;
  ~FileHolder();

  // Takes the other's handle and options, leaving it without a handle; the
  // caller has let go of its own handle first.
  void TakeFrom(FileHolder* other);

  File* file_ = nullptr;
  // Never null. Held by pointer: the header needs no generated message code.
  std::unique_ptr<Options> options_;
};

}  // namespace internal
}  // namespace file

class FileCloser : public file::internal::FileHolder {
 public:
  FileCloser() = default;
  // Closes with a copy of file::Defaults().
  explicit FileCloser(File* file);
  FileCloser(File* file, const file::Options& options)
      : FileHolder(file, options) {}
  FileCloser(FileCloser&& other) noexcept = default;
  FileCloser& operator=(FileCloser&& other) noexcept;
  ~FileCloser();

  // Closes the handle (OK when none is held); holds nothing afterwards.
  absl::Status Close(const file::Options& options);
  // With the stored options; true when nothing was held or the close
  // succeeded.
  bool Close();
  // Close() and then hold `file`.
  bool reset(File* file);
  // Close(options) and then hold `file`; the stored options stay.
  absl::Status reset(File* file, const file::Options& options);
};

namespace file {

// Like FileCloser, but closing also deletes the file, even when the close
// failed; the close failure wins over the delete's.
class FileRemover : public internal::FileHolder {
 public:
  FileRemover() = default;
  explicit FileRemover(File* file);
  FileRemover(File* file, const Options& options)
      : FileHolder(file, options) {}
  FileRemover(FileRemover&& other) noexcept = default;
  FileRemover& operator=(FileRemover&& other) noexcept;
  ~FileRemover();

  absl::Status Remove(const Options& options);
  bool reset(File* file);
  absl::Status reset(File* file, const Options& options);
};

// Opens `filename` with `options` into a closer that closes with a copy of
// file::Defaults() (not `options`).
absl::StatusOr<FileCloser> MakeFileCloser(absl::string_view filename,
                                          absl::string_view mode,
                                          const Options& options);

}  // namespace file

#endif  // FILE_BASE_FILECLOSER_H_
