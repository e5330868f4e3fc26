// The handle's own operations: construction, the defaults of the legacy and
// asynchronous operations, bounds checks for file systems, memory blocks and
// the per-thread user name. The path-level statics are in
// path_operations.cc and walk.cc.
#include "file/base/file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "absl/strings/substitute.h"
#include "base/init_quillon.h"
#include "base/per_thread.h"
#include "base/quillon_initializer.h"
#include "file/base/compatibility.h"
#include "file/base/deprecated.h"
#include "file/base/filesystem.h"
#include "file/base/helpers.h"
#include "file/base/options.pb.h"
#include "file/base/path_operations.h"
#include "stats/io/export.h"
#include "strings/memblock.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/status.h"

// Settings of file systems this program does not contain; accepted and
// ignored.
ABSL_RETIRED_FLAG(int32_t, file_attribute_cache_ttl, 0, "Retired; no effect.");
ABSL_RETIRED_FLAG(int32_t, file_attribute_gc_threshold, 0,
                  "Retired; no effect.");

// The library's module initialiser, which the file systems' initialisers
// run after. It exports the data directory as "datadir" (never destroyed).
REGISTER_MODULE_INITIALIZER(file, {
  new ExportedVariable<std::string>(
      "datadir", nullptr,
      std::function<std::string()>(
          [] { return absl::GetFlag(FLAGS_datadir); }),
      nullptr);
});

namespace {

// Copies the Cord's bytes, at most `capacity` of them, to `out`.
int64_t CopyCord(const absl::Cord& cord, void* out, uint64_t capacity) {
  char* dest = static_cast<char*>(out);
  uint64_t copied = 0;
  for (absl::string_view chunk : cord.Chunks()) {
    const uint64_t n = std::min<uint64_t>(chunk.size(), capacity - copied);
    std::memcpy(dest + copied, chunk.data(), n);
    copied += n;
    if (copied == capacity) break;
  }
  return static_cast<int64_t>(copied);
}

constexpr int64_t kMMapThreshold = 32768;
constexpr int64_t kMaxReadPerCall = 16 << 20;

}  // namespace

File::File(absl::string_view name) : filename_(name) {
  CheckInitQuillonIsDone("File");
}

File::~File() = default;

const std::string& File::filename() const { return filename_; }

absl::Status File::Stat(tech::file::StatProto* stat,
                        const file::Options& options) {
  return file::Stat(filename(), stat, options);
}

bool File::SupportsAsyncWrite() const { return false; }
bool File::SupportsAsyncOpen() const { return false; }
bool File::SupportsAsyncRead() const { return false; }
bool File::SupportsAsyncStat() const { return false; }

bool File::PWriteAsync(int64_t offset, IOBuffer* data, int64_t* bytes_written,
                       AsyncIO* done) {
  LOG(FATAL) << "PWriteAsync not supported on " << filename();
  return false;
}

bool File::PWriteAsyncWithOp(int64_t offset, IOBuffer* data,
                             int64_t* bytes_written, AsyncIO* done,
                             file::Operation* op) {
  CHECK(op != nullptr);
  op->InternalStart("WriteAsync", filename());
  const bool ok = PWriteAsync(offset, data, bytes_written, done);
  if (!ok) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return ok;
}

void File::SyncAsync(AsyncIO* done) {
  LOG(FATAL) << "SyncAsync not supported on " << filename();
}

int64_t File::Size() {
  int64_t size = -1;
  file::GetSize(this, &size, file::Defaults()).IgnoreError();
  return size;
}

int64_t File::Read(void* buffer, uint64_t length) {
  absl::Cord cord;
  const absl::Status status =
      Read(&cord, static_cast<int64_t>(length), file::Defaults());
  if (!status.ok() && !absl::IsOutOfRange(status)) {
    VLOG(1) << "Read(" << filename()
            << ") returned non-OK: " << util::StatusToString(status);
    return -1;
  }
  return CopyCord(cord, buffer, length);
}

int64_t File::ReadWithOp(void* buffer, uint64_t length, file::Operation* op) {
  CHECK(op != nullptr);
  op->InternalStart("Read", filename());
  const int64_t n = Read(buffer, length);
  if (n < 0) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return n;
}

int64_t File::Write(const void* buffer, uint64_t length) {
  // Copied: the file may keep the Cord beyond this call.
  const absl::Cord data(
      absl::string_view(static_cast<const char*>(buffer), length));
  int64_t written = -1;
  Write(data, &written, file::Defaults()).IgnoreError();
  return written;
}

int64_t File::WriteWithOp(const void* buffer, uint64_t length,
                          file::Operation* op) {
  CHECK(op != nullptr);
  op->InternalStart("Write", filename());
  const int64_t n = Write(buffer, length);
  if (n < 0) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return n;
}

int64_t File::PReadWithOp(int64_t offset, void* buffer, int64_t length,
                          file::Operation* op) {
  CHECK(op != nullptr);
  op->InternalStart("PRead", filename());
  const int64_t n = PRead(offset, buffer, length);
  if (n < 0) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return n;
}

int64_t File::PRead(int64_t offset, void* buffer, int64_t length) {
  absl::Cord cord;
  const absl::Status status = PRead(offset, &cord, length, file::Defaults());
  if (!status.ok() && !absl::IsOutOfRange(status)) {
    VLOG(1) << "PRead(" << filename()
            << ") returned non-OK: " << util::StatusToString(status);
    return -1;
  }
  return CopyCord(cord, buffer, length < 0 ? 0 : length);
}

int64_t File::PWrite(int64_t offset, const void* buffer, int64_t length) {
  const absl::Cord data(absl::string_view(static_cast<const char*>(buffer),
                                          length < 0 ? 0 : length));
  int64_t written = -1;
  PWrite(offset, data, &written, file::Defaults()).IgnoreError();
  return written;
}

int64_t File::PWriteWithOp(int64_t offset, const void* buffer, int64_t length,
                           file::Operation* op) {
  CHECK(op != nullptr);
  op->InternalStart("PWrite", filename());
  const int64_t n = PWrite(offset, buffer, length);
  if (n < 0) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return n;
}

bool File::Truncate(int64_t length) {
  return file::compatibility::TruncateWithOp(this, length, nullptr);
}

bool File::TruncateWithOp(int64_t length, file::Operation* op) {
  CHECK(op != nullptr);
  op->set_status(absl::OkStatus());
  return file::compatibility::TruncateWithOp(this, length, op);
}

bool File::PReadAsync(int64_t offset, int64_t length, IOBuffer* buffer,
                      int64_t* bytes_read, AsyncIO* done) {
  LOG(FATAL) << "PReadAsync not supported on " << filename();
  return false;
}

bool File::PReadAsyncWithOp(int64_t offset, int64_t length, IOBuffer* buffer,
                            int64_t* bytes_read, AsyncIO* done,
                            file::Operation* op) {
  CHECK(op != nullptr);
  op->InternalStart("ReadAsync", filename());
  const bool ok = PReadAsync(offset, length, buffer, bytes_read, done);
  if (!ok) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return ok;
}

bool File::OpenAsync(AsyncIO* done) {
  LOG(FATAL) << "OpenAsync not supported on " << filename();
  return false;
}

absl::Status File::Stat(FileStat* stat, const file::Options& options) {
  return file::Stat(filename(), stat, options);
}

bool File::StatWithOp(FileStat* stat, file::Operation* op) {
  return file::internal::StatWithOpInternal(filename().c_str(), stat, op,
                                            file::Defaults());
}

int64_t File::SizeHint() { return Size(); }

VANTRx_strings::MemBlock* File::GetMemBlock(int64_t position, int64_t size,
                                            int64_t mlock_bytes) {
  VLOG(3) << "Getting MemBlock - position=" << position << " size=" << size
          << " mlock_bytes=" << mlock_bytes;
  VANTRx_strings::MemBlock* block = nullptr;
  if (size >= kMMapThreshold) block = TryMMap(position, size);
  if (block == nullptr) block = StdGetMemBlockFromDisk(position, size);
  if (mlock_bytes != 0 && block != nullptr &&
      !block->MLockGeneral(true, 0, mlock_bytes)) {
    LOG(ERROR) << "GetMemBlock(): MLockGeneral failed and ignored";
  }
  return block;
}

VANTRx_strings::MemBlock* File::TryMMap(int64_t position, int64_t size) {
  return nullptr;
}

VANTRx_strings::MemBlock* File::StdGetMemBlockFromDisk(int64_t position,
                                                       int64_t size) {
  VLOG(3) << "Creating a newed memblock of size " << size;
  // A negative request is no allocation size.
  if (position < 0 || size < 0) return nullptr;
  char* bytes = new (std::nothrow) char[size];
  if (bytes == nullptr) return nullptr;
  auto* block = new VANTRx_strings::NewedMemBlock(bytes, size);
  int64_t done = 0;
  while (done < size) {
    const int64_t n =
        PRead(position + done, bytes + done, std::min(size - done, kMaxReadPerCall));
    if (n < 1) break;
    done += n;
  }
  if (done == size) return block;
  LOG_FIRST_N(ERROR, 100) << absl::Substitute(
      "Tried to read $0 bytes at offset $1. Read only $2.", size, position,
      done);
  delete block;
  return nullptr;
}

std::string File::GetCurrentErrorMessage() {
  LOG(WARNING) << "Not implemented for " << filename();
  return "error messages not implemented";
}

int File::GetCurrentErrorCode() {
  LOG(WARNING) << "Not implemented for " << filename();
  return 10;
}

void File::ClearError() { LOG(FATAL) << "Not implemented for " << filename(); }

bool File::IsLocalFile() { return true; }

bool File::Resize(int64_t length, file::Operation* op) {
  LOG(FATAL) << "Resize not supported on " << filename();
  return false;
}

bool File::OpenWithOp(file::Operation* op) {
  if (op == nullptr) return Open();
  op->InternalStart("Open", filename());
  const bool ok = Open();
  if (!ok) op->set_status(absl::UnknownError(""));
  op->InternalFinish();
  return ok;
}

bool File::DeleteWithOp(file::Operation* op) {
  const absl::Status status = file::Delete(filename(), file::Defaults());
  if (status.ok()) return true;
  file::SetOpStatus(status, op);
  return false;
}

bool File::StatAsync(FileStat* stat, AsyncIO* done) {
  return StatAsync(filename().c_str(), stat, done);
}

absl::Status File::ValidatePReadBounds(int64_t offset, int64_t length,
                                       int64_t file_size,
                                       int64_t* bytes_to_read,
                                       const file::Options& options) {
  *bytes_to_read = 0;
  if (length < 0) {
    return absl::InvalidArgumentError(absl::Substitute(
        "Number of bytes to be read must be nonnegative but was $0", length));
  }
  if (length == 0) return absl::OkStatus();
  if (offset < 0) {
    return absl::InvalidArgumentError(absl::Substitute(
        "Position from which to read must be nonnegative but was $0", offset));
  }
  if (offset >= file_size) {
    return absl::OutOfRangeError(
        absl::Substitute("Position from which to read $0 is greater than size $1",
                         offset, file_size));
  }
  *bytes_to_read = std::min(file_size - offset, length);
  if (*bytes_to_read == length || options.read().allow_partial_read()) {
    return absl::OkStatus();
  }
  return absl::OutOfRangeError(absl::Substitute(
      "$0 bytes requested at position $1 but file size is only $2 bytes; $3 "
      "bytes have been read.",
      length, offset, file_size, *bytes_to_read));
}

absl::Status File::ValidatePWriteBounds(int64_t position, int64_t file_size,
                                        const absl::Cord& data,
                                        int64_t* bytes_written,
                                        const file::Options& options) {
  if (data.empty()) {
    if (bytes_written != nullptr) *bytes_written = 0;
    return absl::OkStatus();
  }
  if (bytes_written != nullptr) *bytes_written = -1;
  if (position < 0) {
    return absl::InvalidArgumentError(
        absl::Substitute("Write position must be >= 0 but was $0", position));
  }
  if (file_size < position) {
    return absl::OutOfRangeError(absl::Substitute(
        "Write position must be <= size ($0) but was $1", file_size, position));
  }
  return absl::OkStatus();
}

namespace file {
namespace {

PER_THREAD_VARIABLE(std::string, file_thread_user_name);

}  // namespace

void SetCurrentThreadUserName(absl::string_view name) {
  *ThreadLocal_file_thread_user_name().pointer() = std::string(name);
}

std::string GetCurrentThreadUserName() {
  const std::string* name = ThreadLocal_file_thread_user_name::Query();
  return name != nullptr ? *name : std::string();
}

bool AttributesEqual(Attr_t a, Attr_t b) {
  if (a == 0x7FFFFFFF || b == 0x7FFFFFFF) return a == b;
  return NormalizeAttributes(a) == NormalizeAttributes(b);
}

}  // namespace file
