#include "file/base/subrangefile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "file/base/file.h"
#include "file/base/filestat.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "iobuffer/iobuffer.h"
#include "tech/file/stat.pb.h"

namespace {

std::string WriteTooLargeMessage(int64_t length, int64_t position,
                                 int64_t size, const std::string& name) {
  return absl::StrCat("Cannot change the size of a SubRangeFile",
                      " -- attempted write of ", length, " bytes",
                      " at position ", position, " versus size ", size,
                      " in file ", name);
}

void RecordNotImplemented(file::Operation* op) {
  if (op != nullptr) op->set_status(absl::UnimplementedError("Not Implemented"));
}

class ReadWriteSubRangeFileImplementation : public File {
 public:
  ReadWriteSubRangeFileImplementation(absl::string_view name, File* file,
                                      int64_t start, int64_t size,
                                      Ownership ownership)
      : File(name),
        file_(file),
        start_(start),
        size_(size),
        ownership_(ownership) {}

  ~ReadWriteSubRangeFileImplementation() override {
    if (ownership_ == TAKE_OWNERSHIP && file_ != nullptr) {
      file_->Close(file::Defaults()).IgnoreError();
    }
  }

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Stat;
  using File::Truncate;
  using File::Write;

  absl::Status Close(const file::Options& options) override {
    absl::Status status;
    if (ownership_ == TAKE_OWNERSHIP && file_ != nullptr) {
      status = file_->Close(options);
      file_ = nullptr;
    }
    delete this;
    return status;
  }

  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    const size_t before = out->size();
    absl::Status status = PRead(position_, out, length, options);
    position_ += static_cast<int64_t>(out->size() - before);
    return status;
  }

  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    int64_t written = 0;
    absl::Status status = PWrite(position_, data, &written, options);
    if (bytes_written != nullptr) *bytes_written = written;
    if (status.ok()) position_ += written;
    return status;
  }

  absl::Status Flush(const file::Options& options) override {
    return file_->Flush(options);
  }

  absl::Status Seek(int64_t position, const file::Options&) override {
    if (position < 0) {
      return absl::InvalidArgumentError("seek position must be non-negative");
    }
    if (position > size_) {
      return absl::OutOfRangeError("attempt to seek past eof");
    }
    absl::MutexLock lock(&mu_);
    position_ = position;
    return absl::OkStatus();
  }

  absl::Status Tell(int64_t* position, const file::Options&) override {
    absl::MutexLock lock(&mu_);
    *position = position_;
    return absl::OkStatus();
  }

  bool eof() override {
    absl::MutexLock lock(&mu_);
    return position_ >= size_;
  }

  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(offset, length, size_, &take, options);
    if (take > 0) {
      absl::Status read = file_->PRead(start_ + offset, out, take, options);
      if (!read.ok()) return read;
    }
    return status;
  }

  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override {
    absl::Status status =
        ValidatePWriteBounds(offset, size_, data, bytes_written, options);
    if (!status.ok() || data.empty()) return status;
    const int64_t length = static_cast<int64_t>(data.size());
    if (length > size_ - offset) {
      const std::string message =
          WriteTooLargeMessage(length, offset, size_, filename());
      LOG(WARNING) << message;
      return absl::InvalidArgumentError(message);
    }
    return file_->PWrite(start_ + offset, data, bytes_written, options);
  }

  absl::Status Stat(tech::file::StatProto* stat,
                    const file::Options&) override {
    stat->set_length(size_);
    stat->set_file_type(tech::file::FILE);
    return absl::OkStatus();
  }

  absl::Status Truncate(int64_t length, const file::Options&) override {
    if (length == size_) return absl::OkStatus();
    return absl::FailedPreconditionError(absl::StrCat(
        "File::Truncate can not change the size of SubRange files -- "
        "attempted to truncate to ",
        length, " bytes in file ", filename()));
  }

  bool SupportsAsyncWrite() const override {
    return file_->SupportsAsyncWrite();
  }
  bool SupportsAsyncRead() const override { return file_->SupportsAsyncRead(); }

  bool PWriteAsync(int64_t offset, IOBuffer* data, int64_t* bytes_written,
                   AsyncIO* done) override {
    if (offset < 0 || offset > size_) return false;
    const int64_t length = data->UnreadBytes();
    if (length > size_ - offset) {
      LOG(WARNING) << WriteTooLargeMessage(length, offset, size_, filename());
      return false;
    }
    return file_->PWriteAsync(start_ + offset, data, bytes_written, done);
  }

  int64_t Size() override { return size_; }

  int64_t Read(void* buffer, uint64_t length) override {
    absl::MutexLock lock(&mu_);
    const int64_t read = PRead(position_, buffer, ClampLength(length));
    if (read > 0) position_ += read;
    return read;
  }

  int64_t Write(const void* buffer, uint64_t length) override {
    absl::MutexLock lock(&mu_);
    const int64_t written = PWrite(position_, buffer, ClampLength(length));
    if (written > 0) position_ += written;
    return written;
  }

  int64_t PReadWithOp(int64_t offset, void* buffer, int64_t length,
                      file::Operation* op) override {
    const int64_t take = ReadableBytes(offset, length);
    if (take <= 0) return take;
    return file_->PReadWithOp(start_ + offset, buffer, take, op);
  }

  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    const int64_t take = ReadableBytes(offset, length);
    if (take <= 0) return take;
    return file_->PRead(start_ + offset, buffer, take);
  }

  int64_t PWrite(int64_t offset, const void* buffer, int64_t length) override {
    return PWriteWithOp(offset, buffer, length, nullptr);
  }

  int64_t PWriteWithOp(int64_t offset, const void* buffer, int64_t length,
                       file::Operation* op) override {
    if (offset < 0 || length < 0 || offset > size_) return -1;
    if (length > size_ - offset) {
      LOG(WARNING) << WriteTooLargeMessage(length, offset, size_, filename());
      return -1;
    }
    return op != nullptr
               ? file_->PWriteWithOp(start_ + offset, buffer, length, op)
               : file_->PWrite(start_ + offset, buffer, length);
  }

  bool Truncate(int64_t length) override {
    return SameSize(length, "truncate");
  }

  bool PReadAsync(int64_t offset, int64_t length, IOBuffer* buffer,
                  int64_t* bytes_read, AsyncIO* done) override {
    if (offset < 0 || length < 0 || offset > size_) return false;
    return file_->PReadAsync(start_ + offset, std::min(length, size_ - offset),
                             buffer, bytes_read, done);
  }

  absl::Status Stat(FileStat* stat, const file::Options& options) override {
    absl::Status status = file_->Stat(stat, options);
    if (status.ok()) stat->length = size_;
    return status;
  }

  VANTRx_strings::MemBlock* GetMemBlock(int64_t position, int64_t size,
                                        int64_t mlock_bytes) override {
    if (!InRange(position, size)) return nullptr;
    return file_->GetMemBlock(start_ + position, size, mlock_bytes);
  }

  VANTRx_strings::MemBlock* TryMMap(int64_t position, int64_t size) override {
    if (!InRange(position, size)) return nullptr;
    return file_->TryMMap(start_ + position, size);
  }

  std::string GetCurrentErrorMessage() override {
    return file_->GetCurrentErrorMessage();
  }
  int GetCurrentErrorCode() override { return file_->GetCurrentErrorCode(); }
  void ClearError() override { file_->ClearError(); }
  bool IsLocalFile() override { return file_->IsLocalFile(); }

  bool Resize(int64_t length, file::Operation*) override {
    return SameSize(length, "resize");
  }

  bool Open() override { return true; }

 private:
  static int64_t ClampLength(uint64_t length) {
    return static_cast<int64_t>(std::min<uint64_t>(
        length, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
  }

  // -1 for a bad request, else how many of `length` bytes at `offset` lie
  // in the range (0 past its end).
  int64_t ReadableBytes(int64_t offset, int64_t length) const {
    if (offset < 0 || length < 0) return -1;
    if (offset > size_) return 0;
    return std::min(length, size_ - offset);
  }

  bool InRange(int64_t position, int64_t length) const {
    return position >= 0 && length >= 0 && position <= size_ &&
           length <= size_ - position;
  }

  bool SameSize(int64_t length, const char* what) {
    if (length == size_) return true;
    LOG(INFO) << "Cannot change the size of a SubRangeFile" << " -- attempted "
              << what << " to " << length << " bytes" << " in file "
              << filename();
    return false;
  }

  absl::Mutex mu_;
  File* file_;
  const int64_t start_;
  const int64_t size_;
  int64_t position_ ABSL_GUARDED_BY(mu_) = 0;
  const Ownership ownership_;
};

class ReadOnlySubRangeFileImplementation
    : public ReadWriteSubRangeFileImplementation {
 public:
  using ReadWriteSubRangeFileImplementation::
      ReadWriteSubRangeFileImplementation;

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Stat;
  using File::Truncate;
  using File::Write;

  absl::Status Write(const absl::Cord&, int64_t* bytes_written,
                     const file::Options&) override {
    if (bytes_written != nullptr) *bytes_written = -1;
    return absl::UnimplementedError("Write is unimplemented");
  }
  absl::Status Flush(const file::Options&) override {
    return absl::UnimplementedError("Flush is unimplemented");
  }
  absl::Status PWrite(int64_t, const absl::Cord&, int64_t* bytes_written,
                      const file::Options&) override {
    if (bytes_written != nullptr) *bytes_written = -1;
    return absl::UnimplementedError("PWrite is unimplemented");
  }
  absl::Status Truncate(int64_t, const file::Options&) override {
    return absl::UnimplementedError(
        "File::Truncate is unimplemented for read-only Subrange files");
  }
  bool SupportsAsyncWrite() const override { return false; }
  int64_t Write(const void*, uint64_t) override { return -1; }
  int64_t WriteWithOp(const void*, uint64_t, file::Operation* op) override {
    RecordNotImplemented(op);
    return -1;
  }
  int64_t PWrite(int64_t, const void*, int64_t) override { return -1; }
  int64_t PWriteWithOp(int64_t, const void*, int64_t,
                       file::Operation* op) override {
    RecordNotImplemented(op);
    return -1;
  }
  bool Truncate(int64_t) override { return false; }
  bool TruncateWithOp(int64_t, file::Operation* op) override {
    RecordNotImplemented(op);
    return false;
  }
  bool DeleteWithOp(file::Operation* op) override {
    RecordNotImplemented(op);
    return false;
  }
};

// The name is only a label, so an existing file of that name is reported
// and nothing more; names no file system serves answer other errors.
void CheckNameIsFree(absl::string_view name) {
  if (absl::StartsWith(name, "/subrange/")) return;
  if (file::Exists(name, file::Defaults()).ok()) {
    LOG(ERROR) << "name " << name
               << " of SubRangeFile must not exist in filesystem";
  }
}

}  // namespace

File* SubRangeFile(absl::string_view name, File* file, int64_t start,
                   int64_t length, Ownership ownership) {
  CheckNameIsFree(name);
  return new ReadOnlySubRangeFileImplementation(name, file, start, length,
                                                ownership);
}

File* ReadWriteSubRangeFile(absl::string_view name, File* file, int64_t start,
                            int64_t length, Ownership ownership) {
  CheckNameIsFree(name);
  return new ReadWriteSubRangeFileImplementation(name, file, start, length,
                                                 ownership);
}
