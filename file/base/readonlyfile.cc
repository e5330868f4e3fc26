#include "file/base/readonlyfile.h"

#include "absl/strings/str_cat.h"
#include "file/base/operation.h"

namespace {

absl::Status Unimplemented(const char* operation) {
  return absl::UnimplementedError(
      absl::StrCat("File::", operation, " is unimplemented for ReadOnlyFile"));
}

void MarkReadOnly(file::Operation* op) {
  if (op != nullptr && op->status().ok()) {
    op->set_status(absl::UnimplementedError("file is readonly"));
  }
}

}  // namespace

absl::Status ReadOnlyFile::Write(const absl::Cord& data,
                                 int64_t* bytes_written,
                                 const file::Options& options) {
  if (bytes_written != nullptr) *bytes_written = -1;
  return Unimplemented("Write");
}

absl::Status ReadOnlyFile::PWrite(int64_t offset, const absl::Cord& data,
                                  int64_t* bytes_written,
                                  const file::Options& options) {
  if (bytes_written != nullptr) *bytes_written = -1;
  return Unimplemented("PWrite");
}

absl::Status ReadOnlyFile::Flush(const file::Options& options) {
  return Unimplemented("Flush");
}

absl::Status ReadOnlyFile::Truncate(int64_t length,
                                    const file::Options& options) {
  return Unimplemented("Truncate");
}

int64_t ReadOnlyFile::Write(const void* buffer, uint64_t length) { return -1; }

int64_t ReadOnlyFile::WriteWithOp(const void* buffer, uint64_t length,
                                  file::Operation* op) {
  MarkReadOnly(op);
  return -1;
}

int64_t ReadOnlyFile::PWrite(int64_t offset, const void* buffer,
                             int64_t length) {
  return -1;
}

int64_t ReadOnlyFile::PWriteWithOp(int64_t offset, const void* buffer,
                                   int64_t length, file::Operation* op) {
  MarkReadOnly(op);
  return -1;
}

bool ReadOnlyFile::Truncate(int64_t length) { return false; }

bool ReadOnlyFile::TruncateWithOp(int64_t length, file::Operation* op) {
  MarkReadOnly(op);
  return false;
}
