// ReadOnlyFile: the base of files that can be read but never written. Every
// write-side operation fails; reading is the subclass's.
#ifndef FILE_BASE_READONLYFILE_H_
#define FILE_BASE_READONLYFILE_H_

#include <cstdint>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "file/base/file.h"

class ReadOnlyFile : public File {
 public:
  using File::PWrite;
  using File::Truncate;
  using File::Write;

  // UNIMPLEMENTED; a given count is set to -1.
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override;
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override;
  // UNIMPLEMENTED.
  absl::Status Flush(const file::Options& options) override;
  absl::Status Truncate(int64_t length, const file::Options& options) override;

  // -1 or false; the WithOp forms record "file is readonly" in an operation
  // that holds no earlier error.
  int64_t Write(const void* buffer, uint64_t length) override;
  int64_t WriteWithOp(const void* buffer, uint64_t length,
                      file::Operation* op) override;
  int64_t PWrite(int64_t offset, const void* buffer, int64_t length) override;
  int64_t PWriteWithOp(int64_t offset, const void* buffer, int64_t length,
                       file::Operation* op) override;
  bool Truncate(int64_t length) override;
  bool TruncateWithOp(int64_t length, file::Operation* op) override;

 protected:
  explicit ReadOnlyFile(absl::string_view name) : File(name) {}
};

#endif  // FILE_BASE_READONLYFILE_H_
