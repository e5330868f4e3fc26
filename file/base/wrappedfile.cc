#include "file/base/wrappedfile.h"

#include <cstdint>
#include <string>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "file/base/operation.h"

namespace {

File* NonNull(File* f) {
  if (f == nullptr) LOG(FATAL) << "Check failed: 'f' Must be non-null";
  return f;
}

}  // namespace

WrappedFile::WrappedFile(File* f)
    : File(NonNull(f)->filename()), file_(f), owned_(true) {}

WrappedFile::WrappedFile(File* f, absl::string_view name, Ownership ownership)
    : File(name), file_(NonNull(f)), owned_(ownership == TAKE_OWNERSHIP) {}

WrappedFile::~WrappedFile() {
  if (file_ != nullptr && owned_) file_->Close(file::Defaults()).IgnoreError();
  file_ = nullptr;
}

absl::Status WrappedFile::Close(const file::Options& options) {
  File* const f = file_;
  const bool owned = owned_;
  file_ = nullptr;
  delete this;
  return owned ? f->Close(options) : absl::OkStatus();
}

absl::Status WrappedFile::Read(absl::Cord* out, int64_t length,
                               const file::Options& options) {
  return file_->Read(out, length, options);
}
absl::Status WrappedFile::Write(const absl::Cord& data, int64_t* bytes_written,
                                const file::Options& options) {
  return file_->Write(data, bytes_written, options);
}
absl::Status WrappedFile::Flush(const file::Options& options) {
  return file_->Flush(options);
}
absl::Status WrappedFile::Seek(int64_t position,
                               const file::Options& options) {
  return file_->Seek(position, options);
}
absl::Status WrappedFile::Tell(int64_t* position,
                               const file::Options& options) {
  return file_->Tell(position, options);
}
bool WrappedFile::eof() { return file_->eof(); }
absl::Status WrappedFile::PRead(int64_t offset, absl::Cord* out,
                                int64_t length, const file::Options& options) {
  return file_->PRead(offset, out, length, options);
}
absl::Status WrappedFile::PWrite(int64_t offset, const absl::Cord& data,
                                 int64_t* bytes_written,
                                 const file::Options& options) {
  return file_->PWrite(offset, data, bytes_written, options);
}
absl::Status WrappedFile::Stat(tech::file::StatProto* stat,
                               const file::Options& options) {
  return file_->Stat(stat, options);
}
absl::Status WrappedFile::Truncate(int64_t length,
                                   const file::Options& options) {
  return file_->Truncate(length, options);
}
bool WrappedFile::SupportsAsyncWrite() const {
  return file_->SupportsAsyncWrite();
}
bool WrappedFile::SupportsAsyncOpen() const {
  return file_->SupportsAsyncOpen();
}
bool WrappedFile::SupportsAsyncRead() const {
  return file_->SupportsAsyncRead();
}
bool WrappedFile::SupportsAsyncStat() const {
  return file_->SupportsAsyncStat();
}
bool WrappedFile::PWriteAsync(int64_t offset, IOBuffer* data,
                              int64_t* bytes_written, AsyncIO* done) {
  return file_->PWriteAsync(offset, data, bytes_written, done);
}
bool WrappedFile::PWriteAsyncWithOp(int64_t offset, IOBuffer* data,
                                    int64_t* bytes_written, AsyncIO* done,
                                    file::Operation* op) {
  return file_->PWriteAsyncWithOp(offset, data, bytes_written, done, op);
}
void WrappedFile::SyncAsync(AsyncIO* done) { file_->SyncAsync(done); }
int64_t WrappedFile::Size() { return file_->Size(); }
int64_t WrappedFile::Read(void* buffer, uint64_t length) {
  return file_->Read(buffer, length);
}
int64_t WrappedFile::ReadWithOp(void* buffer, uint64_t length,
                                file::Operation* op) {
  return file_->ReadWithOp(buffer, length, op);
}
int64_t WrappedFile::Write(const void* buffer, uint64_t length) {
  return file_->Write(buffer, length);
}
int64_t WrappedFile::WriteWithOp(const void* buffer, uint64_t length,
                                 file::Operation* op) {
  return file_->WriteWithOp(buffer, length, op);
}
int64_t WrappedFile::PReadWithOp(int64_t offset, void* buffer, int64_t length,
                                 file::Operation* op) {
  return file_->PReadWithOp(offset, buffer, length, op);
}
int64_t WrappedFile::PRead(int64_t offset, void* buffer, int64_t length) {
  return file_->PRead(offset, buffer, length);
}
int64_t WrappedFile::PWrite(int64_t offset, const void* buffer,
                            int64_t length) {
  return file_->PWrite(offset, buffer, length);
}
int64_t WrappedFile::PWriteWithOp(int64_t offset, const void* buffer,
                                  int64_t length, file::Operation* op) {
  return file_->PWriteWithOp(offset, buffer, length, op);
}
bool WrappedFile::Truncate(int64_t length) { return file_->Truncate(length); }
bool WrappedFile::TruncateWithOp(int64_t length, file::Operation* op) {
  return file_->TruncateWithOp(length, op);
}
bool WrappedFile::PReadAsync(int64_t offset, int64_t length, IOBuffer* buffer,
                             int64_t* bytes_read, AsyncIO* done) {
  return file_->PReadAsync(offset, length, buffer, bytes_read, done);
}
bool WrappedFile::PReadAsyncWithOp(int64_t offset, int64_t length,
                                   IOBuffer* buffer, int64_t* bytes_read,
                                   AsyncIO* done, file::Operation* op) {
  return file_->PReadAsyncWithOp(offset, length, buffer, bytes_read, done, op);
}
bool WrappedFile::OpenAsync(AsyncIO* done) { return file_->OpenAsync(done); }
absl::Status WrappedFile::Stat(FileStat* stat, const file::Options& options) {
  return file_->Stat(stat, options);
}
bool WrappedFile::StatWithOp(FileStat* stat, file::Operation* op) {
  return file_->StatWithOp(stat, op);
}
int64_t WrappedFile::SizeHint() { return file_->SizeHint(); }
VANTRx_strings::MemBlock* WrappedFile::GetMemBlock(int64_t position,
                                                   int64_t size,
                                                   int64_t mlock_bytes) {
  return file_->GetMemBlock(position, size, mlock_bytes);
}
VANTRx_strings::MemBlock* WrappedFile::TryMMap(int64_t position,
                                               int64_t size) {
  return file_->TryMMap(position, size);
}
std::string WrappedFile::GetCurrentErrorMessage() {
  return file_->GetCurrentErrorMessage();
}
int WrappedFile::GetCurrentErrorCode() { return file_->GetCurrentErrorCode(); }
void WrappedFile::ClearError() { file_->ClearError(); }
bool WrappedFile::IsLocalFile() { return file_->IsLocalFile(); }
bool WrappedFile::Resize(int64_t length, file::Operation* op) {
  return file_->Resize(length, op);
}
bool WrappedFile::Open() { return file_->Open(); }
bool WrappedFile::OpenWithOp(file::Operation* op) {
  return file_->OpenWithOp(op);
}
bool WrappedFile::DeleteWithOp(file::Operation* op) {
  return file_->DeleteWithOp(op);
}
