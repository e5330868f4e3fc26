// WrappedFile: a File that stands in front of another and forwards every
// operation to it unchanged (no check, no lock, no bookkeeping), for files
// that keep something alive beside an existing file. An owning wrapper
// closes the wrapped file when it is closed or deleted.
#ifndef FILE_BASE_WRAPPEDFILE_H_
#define FILE_BASE_WRAPPEDFILE_H_

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "file/base/file.h"
#include "file/base/ownership.h"

class WrappedFile : public File {
 public:
  // Owns `f` and is named after it. `f` must not be null (fatal).
  explicit WrappedFile(File* f);
  WrappedFile(File* f, absl::string_view name, Ownership ownership);
  // Closes an owned file still held, dropping the status.
  ~WrappedFile() override;

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Stat;
  using File::Truncate;
  using File::Write;

  // Deletes the wrapper, then closes an owned file: its status is the
  // wrapper's. A file that is not owned stays open; the result is OK.
  absl::Status Close(const file::Options& options) override;

  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override;
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override;
  absl::Status Flush(const file::Options& options) override;
  absl::Status Seek(int64_t position, const file::Options& options) override;
  absl::Status Tell(int64_t* position, const file::Options& options) override;
  bool eof() override;
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override;
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override;
  absl::Status Stat(tech::file::StatProto* stat,
                    const file::Options& options) override;
  absl::Status Truncate(int64_t length, const file::Options& options) override;
  bool SupportsAsyncWrite() const override;
  bool SupportsAsyncOpen() const override;
  bool SupportsAsyncRead() const override;
  bool SupportsAsyncStat() const override;
  bool PWriteAsync(int64_t offset, IOBuffer* data, int64_t* bytes_written,
                   AsyncIO* done) override;
  bool PWriteAsyncWithOp(int64_t offset, IOBuffer* data,
                         int64_t* bytes_written, AsyncIO* done,
                         file::Operation* op) override;
  void SyncAsync(AsyncIO* done) override;
  int64_t Size() override;
  int64_t Read(void* buffer, uint64_t length) override;
  int64_t ReadWithOp(void* buffer, uint64_t length,
                     file::Operation* op) override;
  int64_t Write(const void* buffer, uint64_t length) override;
  int64_t WriteWithOp(const void* buffer, uint64_t length,
                      file::Operation* op) override;
  int64_t PReadWithOp(int64_t offset, void* buffer, int64_t length,
                      file::Operation* op) override;
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override;
  int64_t PWrite(int64_t offset, const void* buffer, int64_t length) override;
  int64_t PWriteWithOp(int64_t offset, const void* buffer, int64_t length,
                       file::Operation* op) override;
  bool Truncate(int64_t length) override;
  bool TruncateWithOp(int64_t length, file::Operation* op) override;
  bool PReadAsync(int64_t offset, int64_t length, IOBuffer* buffer,
                  int64_t* bytes_read, AsyncIO* done) override;
  bool PReadAsyncWithOp(int64_t offset, int64_t length, IOBuffer* buffer,
                        int64_t* bytes_read, AsyncIO* done,
                        file::Operation* op) override;
  bool OpenAsync(AsyncIO* done) override;
  absl::Status Stat(FileStat* stat, const file::Options& options) override;
  bool StatWithOp(FileStat* stat, file::Operation* op) override;
  int64_t SizeHint() override;
  VANTRx_strings::MemBlock* GetMemBlock(int64_t position, int64_t size,
                                        int64_t mlock_bytes) override;
  VANTRx_strings::MemBlock* TryMMap(int64_t position, int64_t size) override;
  std::string GetCurrentErrorMessage() override;
  int GetCurrentErrorCode() override;
  void ClearError() override;
  bool IsLocalFile() override;
  bool Resize(int64_t length, file::Operation* op) override;
  bool Open() override;
  bool OpenWithOp(file::Operation* op) override;
  bool DeleteWithOp(file::Operation* op) override;

 protected:
  File* wrapped() const { return file_; }

 private:
  File* file_;
  bool owned_;
};

#endif  // FILE_BASE_WRAPPEDFILE_H_
