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

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "file/base/options.pb.h"

class File;

class FileCloser {
 public:
  FileCloser() = default;
  // Closes with a copy of file::Defaults().
  explicit FileCloser(File* file);
  FileCloser(File* file, const file::Options& options);
  FileCloser(FileCloser&& other) noexcept;
  FileCloser& operator=(FileCloser&& other) noexcept;
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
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

  File* get() const { return file_; }
  File& operator*() const { return *file_; }
  File* operator->() const { return file_; }
  // Hands the handle over without closing it.
  File* release();

  explicit operator bool() const { return file_ != nullptr; }
  bool operator!() const { return file_ == nullptr; }
  friend bool operator==(const FileCloser& closer, std::nullptr_t) {
    return closer.file_ == nullptr;
  }
  friend bool operator==(std::nullptr_t, const FileCloser& closer) {
    return closer.file_ == nullptr;
  }
  friend bool operator!=(const FileCloser& closer, std::nullptr_t) {
    return closer.file_ != nullptr;
  }
  friend bool operator!=(std::nullptr_t, const FileCloser& closer) {
    return closer.file_ != nullptr;
  }

 private:
  File* file_ = nullptr;
  file::Options options_;
};

namespace file {

// Like FileCloser, but closing also deletes the file, even when the close
// failed; the close failure wins over the delete's.
class FileRemover {
 public:
  FileRemover() = default;
  explicit FileRemover(File* file);
  FileRemover(File* file, const Options& options);
  FileRemover(FileRemover&& other) noexcept;
  FileRemover& operator=(FileRemover&& other) noexcept;
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;
  ~FileRemover();

  absl::Status Remove(const Options& options);
  bool reset(File* file);
  absl::Status reset(File* file, const Options& options);

  File* get() const { return file_; }
  File& operator*() const { return *file_; }
  File* operator->() const { return file_; }
  File* release();

  explicit operator bool() const { return file_ != nullptr; }
  bool operator!() const { return file_ == nullptr; }
  friend bool operator==(const FileRemover& remover, std::nullptr_t) {
    return remover.file_ == nullptr;
  }
  friend bool operator==(std::nullptr_t, const FileRemover& remover) {
    return remover.file_ == nullptr;
  }
  friend bool operator!=(const FileRemover& remover, std::nullptr_t) {
    return remover.file_ != nullptr;
  }
  friend bool operator!=(std::nullptr_t, const FileRemover& remover) {
    return remover.file_ != nullptr;
  }

 private:
  File* file_ = nullptr;
  Options options_;
};

// Opens `filename` with `options` into a closer that closes with a copy of
// file::Defaults() (not `options`).
absl::StatusOr<FileCloser> MakeFileCloser(absl::string_view filename,
                                          absl::string_view mode,
                                          const Options& options);

}  // namespace file

#endif  // FILE_BASE_FILECLOSER_H_
