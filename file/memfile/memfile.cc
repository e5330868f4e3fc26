#include "file/memfile/memfile.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "base/quillon_initializer.h"
#include "file/base/compatibility.h"
#include "file/base/file.h"
#include "file/base/filestat.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/readonlyfile.h"
#include "file/base/set_stat_options.pb.h"
#include "file/path/path.h"
#include "iobuffer/data_buffer.h"
#include "strings/memblock.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"

MemFileFactory* mem_file_factory = nullptr;

namespace file {
namespace memfile {

tech::file::StatProto DefaultStatProto(int64_t size) {
  tech::file::StatProto stat;
  stat.set_version("0");
  stat.set_length(size);
  stat.set_file_type(tech::file::FILE);
  stat.set_mode(0666);
  stat.set_owner("");
  stat.set_group("");
  stat.set_encoding("");
  stat.set_immutable(false);
  stat.set_protected_(false);
  stat.set_sticky(false);
  stat.set_mtime_nsecs(0);
  stat.set_write_quantum(0);
  return stat;
}

std::string CleanMemFilePath(absl::string_view path) {
  constexpr absl::string_view kRoot = "/memfile";
  if (path.size() >= kRoot.size() && absl::StartsWith(path, kRoot)) {
    const std::string rest = file::CleanPath(path.substr(kRoot.size()));
    // CleanPath gives "." for an empty rest: that is the root itself.
    return rest == "." ? std::string(kRoot) : file::JoinPath(kRoot, rest);
  }
  LOG(ERROR) << "Registering/unregistering memfile without /memfile/ prefix. "
             << path;
  return std::string(path);
}

// The contents registered under one path. Reference counts change only
// under the factory's mutex.
class FileContents {
 public:
  explicit FileContents(std::string filename)
      : filename(std::move(filename)) {}
  virtual ~FileContents() = default;

  // A new open file over the contents; its destruction drops a reference.
  virtual File* AllocateFile() = 0;
  virtual int64_t size() const = 0;

  const std::string filename;
  int refcount = 1;  // the table's
};

namespace {

// Copies up to `capacity` bytes of `cord` starting at `offset`.
int64_t CopyFromCord(const absl::Cord& cord, int64_t offset, int64_t n,
                     char* dst) {
  const absl::Cord part = cord.Subcord(offset, n);
  int64_t copied = 0;
  for (absl::string_view chunk : part.Chunks()) {
    std::memcpy(dst + copied, chunk.data(), chunk.size());
    copied += chunk.size();
  }
  return copied;
}

// A zero-copy block over bytes owned elsewhere, or null.
VANTRx_strings::MemBlock* MMapBytes(const char* data, int64_t length,
                                    AllowMMap allow_mmap, int64_t offset,
                                    int64_t size) {
  if (offset < 0 || size < 0 || allow_mmap != kAllowMMap ||
      offset > length - size) {
    return nullptr;
  }
  return new VANTRx_strings::NoCleanupMemBlock(data + offset, size);
}

absl::Status SeekPastEof() {
  return absl::OutOfRangeError("Attempt to seek past eof.");
}
absl::Status NegativeSeek() {
  return absl::InvalidArgumentError("Seek position must be non-negative.");
}

// ---------------------------------------------------------------------------
// The read-only kinds: one position under a mutex, bounds-checked seeks,
// the default status for their size; closing deletes them.

class ReadOnlyMemoryFile : public ReadOnlyFile {
 public:
  using File::Stat;

  absl::Status Close(const file::Options& options) override {
    delete this;
    return absl::OkStatus();
  }
  absl::Status Seek(int64_t position, const file::Options& options) override {
    if (position < 0) return NegativeSeek();
    if (position > Size()) return SeekPastEof();
    absl::MutexLock lock(&mu_);
    MoveToLocked(position);
    return absl::OkStatus();
  }
  absl::Status Tell(int64_t* position, const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    *position = PositionLocked();
    return absl::OkStatus();
  }
  bool eof() override {
    absl::MutexLock lock(&mu_);
    return PositionLocked() >= Size();
  }
  absl::Status Stat(tech::file::StatProto* stat,
                    const file::Options& options) override {
    *stat = DefaultStatProto(Size());
    return absl::OkStatus();
  }
  absl::Status Stat(FileStat* stat, const file::Options& options) override {
    return file::compatibility::Stat(this, stat, options);
  }
  bool IsLocalFile() override { return true; }
  bool Open() override { return false; }

 protected:
  explicit ReadOnlyMemoryFile(absl::string_view name) : ReadOnlyFile(name) {}

  virtual int64_t PositionLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) = 0;
  virtual void MoveToLocked(int64_t position)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) = 0;

  absl::Mutex mu_;
};

// ---------------------------------------------------------------------------
// MemFile: a read-only file over bytes it does not own.

class MemFile : public ReadOnlyMemoryFile {
 public:
  MemFile(absl::string_view name, const char* data, int64_t length,
          VANTRx_strings::MemBlock* owned_block, AllowMMap allow_mmap)
      : ReadOnlyMemoryFile(name),
        data_(data),
        length_(length),
        owned_block_(owned_block),
        allow_mmap_(allow_mmap) {}
  ~MemFile() override { delete owned_block_; }

  using File::PRead;
  using File::Read;

  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    const size_t before = out->size();
    absl::Status status = PRead(position_, out, length, options);
    position_ += out->size() - before;
    return status;
  }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(offset, length, length_, &take, options);
    if (take > 0) out->Append(absl::string_view(data_ + offset, take));
    return status;
  }
  int64_t Size() override { return length_; }
  int64_t Read(void* buffer, uint64_t length) override {
    absl::MutexLock lock(&mu_);
    const int64_t n = length > static_cast<uint64_t>(
                                   std::numeric_limits<int64_t>::max())
                          ? -1
                          : static_cast<int64_t>(length);
    const int64_t r = PRead(position_, buffer, n);
    if (r > 0) position_ += r;
    return r;
  }
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    if (offset < 0 || length < 0) return -1;
    if (offset > length_) return 0;
    const int64_t n = std::min(length_ - offset, length);
    if (n > 0) std::memcpy(buffer, data_ + offset, n);
    return n;
  }
  VANTRx_strings::MemBlock* GetMemBlock(int64_t position, int64_t size,
                                        int64_t mlock_bytes) override {
    VANTRx_strings::MemBlock* block = TryMMap(position, size);
    if (block == nullptr) return File::GetMemBlock(position, size, mlock_bytes);
    if (mlock_bytes != 0 && !block->MLockGeneral(false, 0, mlock_bytes)) {
      LOG(ERROR) << "GetMemBlock(): MLockGeneral failed and ignored";
    }
    return block;
  }
  VANTRx_strings::MemBlock* TryMMap(int64_t position, int64_t size) override {
    return MMapBytes(data_, length_, allow_mmap_, position, size);
  }

 private:
  int64_t PositionLocked() override { return position_; }
  void MoveToLocked(int64_t position) override { position_ = position; }

  const char* const data_;
  const int64_t length_;
  int64_t position_ ABSL_GUARDED_BY(mu_) = 0;
  VANTRx_strings::MemBlock* const owned_block_;
  const AllowMMap allow_mmap_;
};

// ---------------------------------------------------------------------------
// CordMemFile: a read-only file over its own copy of a Cord.

class CordMemFile : public ReadOnlyMemoryFile {
 public:
  CordMemFile(absl::string_view name, const absl::Cord& cord)
      : ReadOnlyMemoryFile(name),
        cord_(cord),
        reader_(cord_.char_begin()),
        length_(static_cast<int64_t>(cord_.size())) {}

  using File::PRead;
  using File::Read;

  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(position_, length, length_, &take, options);
    if (take > 0) {
      out->Append(absl::Cord::AdvanceAndRead(&reader_, take));
      position_ += take;
    }
    return status;
  }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(offset, length, length_, &take, options);
    if (take > 0) out->Append(cord_.Subcord(offset, take));
    return status;
  }
  int64_t Size() override { return length_; }
  int64_t Read(void* buffer, uint64_t length) override {
    absl::MutexLock lock(&mu_);
    const int64_t n = static_cast<int64_t>(
        std::min<uint64_t>(length, static_cast<uint64_t>(length_ - position_)));
    char* dst = static_cast<char*>(buffer);
    int64_t copied = 0;
    while (copied < n) {
      const absl::string_view chunk = absl::Cord::ChunkRemaining(reader_);
      const int64_t k = std::min<int64_t>(chunk.size(), n - copied);
      std::memcpy(dst + copied, chunk.data(), k);
      absl::Cord::Advance(&reader_, k);
      copied += k;
    }
    position_ += copied;
    return copied;
  }
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    if (offset < 0 || length < 0) return -1;
    if (offset > length_) return 0;
    return CopyFromCord(cord_, offset, std::min(length_ - offset, length),
                        static_cast<char*>(buffer));
  }

 private:
  int64_t PositionLocked() override { return position_; }
  void MoveToLocked(int64_t position) override {
    reader_ = cord_.char_begin();
    absl::Cord::Advance(&reader_, position);
    position_ = position;
  }

  const absl::Cord cord_;
  absl::Cord::CharIterator reader_ ABSL_GUARDED_BY(mu_);
  int64_t position_ ABSL_GUARDED_BY(mu_) = 0;
  const int64_t length_;
};

// ---------------------------------------------------------------------------
// DataBufFile: a read-only file over a DataBuffer it does not own. Positions
// and counts are 32-bit; larger ones are refused.

constexpr int64_t kMaxDataBufPosition = std::numeric_limits<int>::max();

class DataBufFile : public ReadOnlyMemoryFile {
 public:
  DataBufFile(absl::string_view name, const DataBuffer* buffer)
      : ReadOnlyMemoryFile(name), buffer_(buffer), pos_(buffer) {}

  using File::PRead;
  using File::Read;

  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(pos_.offset(), length, Size(), &take, options);
    AppendFrom(&pos_, take, out);
    return status;
  }
  absl::Status Seek(int64_t position, const file::Options& options) override {
    if (position > kMaxDataBufPosition) return SeekPastEof();
    return ReadOnlyMemoryFile::Seek(position, options);
  }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(offset, length, Size(), &take, options);
    if (take > 0) {
      DataPosition at(buffer_);
      at.Skip(offset);
      AppendFrom(&at, take, out);
    }
    return status;
  }
  int64_t Size() override { return buffer_->length(); }
  int64_t Read(void* buffer, uint64_t length) override {
    if (length > static_cast<uint64_t>(kMaxDataBufPosition)) return -1;
    absl::MutexLock lock(&mu_);
    const int64_t n =
        std::min<int64_t>(Size() - pos_.offset(), static_cast<int64_t>(length));
    CHECK(pos_.ReadToBuffer(static_cast<char*>(buffer), n));
    return n;
  }
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    if (offset < 0 || length < 0) return -1;
    if (offset > kMaxDataBufPosition || length > kMaxDataBufPosition) {
      return -1;
    }
    if (offset > Size()) return 0;
    const int64_t n = std::min(Size() - offset, length);
    DataPosition at(buffer_);
    at.Skip(offset);
    CHECK(at.ReadToBuffer(static_cast<char*>(buffer), n));
    return n;
  }

 private:
  static void AppendFrom(DataPosition* at, int64_t n, absl::Cord* out) {
    if (n <= 0) return;
    std::string bytes;
    CHECK(at->ReadToString(&bytes, n));
    out->Append(std::move(bytes));
  }
  int64_t PositionLocked() override { return pos_.offset(); }
  void MoveToLocked(int64_t position) override {
    pos_ = DataPosition(buffer_);
    pos_.Skip(position);
  }

  const DataBuffer* const buffer_;
  DataPosition pos_ ABSL_GUARDED_BY(mu_);
};

// ---------------------------------------------------------------------------
// MutableStrFile: reads and writes a caller's string (growing it) or a
// fixed character array. One thread at a time.

class MutableStrFile : public File {
 public:
  MutableStrFile(absl::string_view name, std::string* str, char* buf,
                 int64_t buf_size, Ownership ownership, AllowMMap allow_mmap)
      : File(name),
        is_string_(str != nullptr),
        str_(str),
        buf_(buf),
        buf_size_(std::max<int64_t>(buf_size, 0)),
        ownership_(ownership),
        position_(str != nullptr ? static_cast<int64_t>(str->size()) : 0),
        allow_mmap_(allow_mmap) {}
  ~MutableStrFile() override {
    if (ownership_ != TAKE_OWNERSHIP) return;
    if (is_string_) {
      delete str_;
    } else {
      delete[] buf_;
    }
  }

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Stat;
  using File::Truncate;
  using File::Write;

  absl::Status Close(const file::Options& options) override {
    delete this;
    return absl::OkStatus();
  }
  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    Clamp();
    const size_t before = out->size();
    absl::Status status = PRead(position_, out, length, options);
    position_ += out->size() - before;
    return status;
  }
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override {
    Clamp();
    int64_t written = 0;
    absl::Status status = PWrite(position_, data, &written, options);
    if (written > 0) position_ += written;
    if (bytes_written != nullptr) *bytes_written = written;
    return status;
  }
  absl::Status Flush(const file::Options& options) override {
    return absl::OkStatus();
  }
  absl::Status Seek(int64_t position, const file::Options& options) override {
    if (position < 0) {
      return absl::InvalidArgumentError("Seek position must be non-negative");
    }
    if (position > Size()) {
      return absl::OutOfRangeError("Attempt to seek past eof");
    }
    position_ = position;
    return absl::OkStatus();
  }
  absl::Status Tell(int64_t* position, const file::Options& options) override {
    Clamp();
    *position = position_;
    return absl::OkStatus();
  }
  bool eof() override { return position_ >= Size(); }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    int64_t take = 0;
    absl::Status status =
        ValidatePReadBounds(offset, length, Size(), &take, options);
    if (take > 0) out->Append(absl::string_view(bytes() + offset, take));
    return status;
  }
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override {
    int64_t written = 0;
    absl::Status status =
        ValidatePWriteBounds(offset, Size(), data, &written, options);
    if (bytes_written != nullptr) *bytes_written = written;
    if (!status.ok()) return status;
    const int64_t size = static_cast<int64_t>(data.size());
    if (is_string_) {
      Grow(offset + size);
      CopyOut(data, size, offset);
      written = size;
    } else {
      written = std::min(buf_size_ - offset, size);
      CopyOut(data, written, offset);
      if (written != size &&
          !(options.write().allow_partial_write() && written >= 1)) {
        status = absl::OutOfRangeError("File size exceeded");
      }
    }
    if (bytes_written != nullptr) *bytes_written = written;
    return status;
  }
  absl::Status Stat(tech::file::StatProto* stat,
                    const file::Options& options) override {
    *stat = DefaultStatProto(Size());
    return absl::OkStatus();
  }
  absl::Status Truncate(int64_t length,
                        const file::Options& options) override {
    if (!is_string_) {
      return absl::InternalError("Not supported for char[] implementation");
    }
    if (length < 0 || length > Size()) {
      return absl::OutOfRangeError("Cannot truncate beyond file contents");
    }
    str_->resize(length);
    Clamp();
    return absl::OkStatus();
  }
  int64_t Size() override {
    return is_string_ ? static_cast<int64_t>(str_->size()) : buf_size_;
  }
  int64_t Read(void* buffer, uint64_t length) override {
    Clamp();
    const int64_t r = PRead(position_, buffer, ToSigned(length));
    if (r > 0) position_ += r;
    return r;
  }
  int64_t Write(const void* buffer, uint64_t length) override {
    Clamp();
    const int64_t r = PWrite(position_, buffer, ToSigned(length));
    if (r > 0) position_ += r;
    return r;
  }
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    if (offset < 0 || length < 0 || offset > Size()) return -1;
    const int64_t n = std::min(Size() - offset, length);
    if (n > 0) std::memcpy(buffer, bytes() + offset, n);
    return n;
  }
  int64_t PWrite(int64_t offset, const void* buffer, int64_t length) override {
    if (offset < 0 || length < 0 || offset > Size()) return -1;
    int64_t n = length;
    if (is_string_) {
      Grow(offset + length);
    } else {
      n = std::min(buf_size_ - offset, length);
    }
    if (n > 0) std::memcpy(bytes() + offset, buffer, n);
    return n;
  }
  bool Truncate(int64_t length) override {
    return Truncate(length, file::Defaults()).ok();
  }
  absl::Status Stat(FileStat* stat, const file::Options& options) override {
    return file::compatibility::Stat(this, stat, options);
  }
  VANTRx_strings::MemBlock* TryMMap(int64_t position, int64_t size) override {
    return MMapBytes(bytes(), Size(), allow_mmap_, position, size);
  }
  bool IsLocalFile() override { return true; }
  bool Open() override { return false; }

 private:
  static int64_t ToSigned(uint64_t n) {
    return n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? -1
               : static_cast<int64_t>(n);
  }
  char* bytes() { return is_string_ ? &(*str_)[0] : buf_; }
  void Clamp() { position_ = std::min(position_, Size()); }
  // Grows the string (zero-filled) to at least `size` bytes, amortised.
  void Grow(int64_t size) {
    if (size <= Size()) return;
    if (static_cast<size_t>(size) > str_->capacity()) {
      str_->reserve(std::max<size_t>(size, 2 * str_->capacity()));
    }
    str_->resize(size);
  }
  void CopyOut(const absl::Cord& data, int64_t n, int64_t offset) {
    char* dst = bytes() + offset;
    for (absl::string_view chunk : data.Chunks()) {
      if (n <= 0) break;
      const int64_t k = std::min<int64_t>(chunk.size(), n);
      std::memcpy(dst, chunk.data(), k);
      dst += k;
      n -= k;
    }
  }

  const bool is_string_;
  std::string* const str_;
  char* const buf_;
  const int64_t buf_size_;
  const Ownership ownership_;
  int64_t position_;
  const AllowMMap allow_mmap_;
};

// ---------------------------------------------------------------------------
// Files made by the factory: they hold a reference on their contents, and
// their status (and close-time finalisation) goes through the path.

}  // namespace

// Applies the close options' mutability to `name`; the number comes
// straight from the options so that values outside the enumeration are
// reported.
absl::Status FinalizeClose(const std::string& name, int mutability) {
  switch (mutability) {
    case tech::file::CloseOptions::UNKNOWN:
      return absl::OkStatus();
    case tech::file::CloseOptions::MUTABLE:
    case tech::file::CloseOptions::IMMUTABLE: {
      tech::file::StatProto stat;
      stat.set_immutable(mutability == tech::file::CloseOptions::IMMUTABLE);
      return file::SetStat(name, tech::file::STAT_IMMUTABLE, stat,
                           file::Defaults());
    }
    default:
      return absl::InvalidArgumentError(
          absl::StrCat("Unrecognized Close() mutability value: ", mutability,
                       ", for ", name));
  }
}

namespace {

template <typename Base>
class FactoryFile : public Base {
 public:
  template <typename... Args>
  FactoryFile(FileContents* contents, Args&&... args)
      : Base(std::forward<Args>(args)...), contents_(contents) {}
  ~FactoryFile() override { mem_file_factory->Unref(contents_); }

  absl::Status Close(const file::Options& options) override {
    const absl::Status status =
        FinalizeClose(this->filename(), options.close().mutability());
    delete this;
    return status;
  }
  absl::Status Stat(tech::file::StatProto* stat,
                    const file::Options& options) override {
    return File::Stat(stat, options);
  }
  absl::Status Stat(FileStat* stat, const file::Options& options) override {
    return File::Stat(stat, options);
  }
  bool Open() override { return true; }

 private:
  FileContents* const contents_;
};

using MemFileFactoryFile = FactoryFile<MemFile>;
using CordMemFileFactoryFile = FactoryFile<CordMemFile>;

class BufferedFileContents : public FileContents {
 public:
  BufferedFileContents(std::string filename, absl::string_view bytes,
                       AllowMMap allow_mmap)
      : FileContents(std::move(filename)),
        data(bytes.data()),
        length(static_cast<int64_t>(bytes.size())),
        allow_mmap(allow_mmap) {}

  File* AllocateFile() override {
    return new MemFileFactoryFile(this, filename, data, length, nullptr,
                                  allow_mmap);
  }
  int64_t size() const override { return length; }

  const char* const data;
  const int64_t length;
  const AllowMMap allow_mmap;
};

class CordFileContents : public FileContents {
 public:
  CordFileContents(std::string filename, const absl::Cord& contents)
      : FileContents(std::move(filename)), contents(contents) {}

  File* AllocateFile() override {
    return new CordMemFileFactoryFile(this, filename, contents);
  }
  int64_t size() const override {
    return static_cast<int64_t>(contents.size());
  }

  const absl::Cord contents;
};

MemFileFactory* CheckedFactory() {
  CHECK(mem_file_factory != nullptr) << "Did you call InitQuillon()?";
  return mem_file_factory;
}

}  // namespace
}  // namespace memfile
}  // namespace file

using file::memfile::DefaultStatProto;

// ---------------------------------------------------------------------------
// Registry.

void MemFileRegister(absl::string_view path, absl::string_view contents,
                     AllowMMap allow_mmap) {
  MemFileFactory* factory = file::memfile::CheckedFactory();
  factory->RegisterFile(new file::memfile::BufferedFileContents(
      file::memfile::CleanMemFilePath(path), contents, allow_mmap));
}

void CordMemFileRegister(absl::string_view path, const absl::Cord& contents) {
  MemFileFactory* factory = file::memfile::CheckedFactory();
  factory->RegisterFile(new file::memfile::CordFileContents(
      file::memfile::CleanMemFilePath(path), contents));
}

bool MemFileUnregister(absl::string_view path) {
  if (mem_file_factory == nullptr) return false;
  return mem_file_factory->UnregisterFile(
      file::memfile::CleanMemFilePath(path));
}

std::vector<std::string> ListMemFiles() {
  if (mem_file_factory == nullptr) return {};
  return mem_file_factory->ListFiles();
}

// ---------------------------------------------------------------------------
// Stand-alone files.

File* StringFile(absl::string_view name, absl::string_view contents,
                 AllowMMap allow_mmap) {
  return new file::memfile::MemFile(name, contents.data(),
                                    static_cast<int64_t>(contents.size()),
                                    nullptr, allow_mmap);
}

File* MemBlockFile(absl::string_view name, VANTRx_strings::MemBlock* block,
                   Ownership ownership, AllowMMap allow_mmap) {
  return new file::memfile::MemFile(
      name, block->data(), static_cast<int64_t>(block->length()),
      ownership == TAKE_OWNERSHIP ? block : nullptr, allow_mmap);
}

File* CordFile(absl::string_view name, const absl::Cord& contents) {
  return new file::memfile::CordMemFile(name, contents);
}

File* DataBufferFile(absl::string_view name, const DataBuffer* buffer) {
  return new file::memfile::DataBufFile(name, buffer);
}

File* MutableStringFile(absl::string_view name, std::string* contents,
                        Ownership ownership, AllowMMap allow_mmap) {
  return new file::memfile::MutableStrFile(name, contents, nullptr, 0,
                                           ownership, allow_mmap);
}

File* MutableMemoryFile(absl::string_view name, char* buffer, int64_t size,
                        Ownership ownership, AllowMMap allow_mmap) {
  return new file::memfile::MutableStrFile(name, nullptr, buffer, size,
                                           ownership, allow_mmap);
}

// ---------------------------------------------------------------------------
// ReadOnlyFileFactory.

namespace {

absl::Status RefuseAll(absl::Status status, size_t count,
                       std::vector<absl::Status>* statuses) {
  if (statuses != nullptr) statuses->assign(count, status);
  return status;
}

}  // namespace

absl::Status ReadOnlyFileFactory::Rename(absl::string_view from,
                                         absl::string_view to,
                                         const file::Options& options) {
  return absl::UnimplementedError(absl::StrCat(
      "Rename is not implemented for read-only filesystems: ", from));
}

absl::Status ReadOnlyFileFactory::CreateDir(absl::string_view path,
                                            const file::Options& options) {
  return absl::UnimplementedError(absl::StrCat(
      "CreateDir is not implemented for read-only filesystems: ", path));
}

absl::Status ReadOnlyFileFactory::Delete(absl::string_view path,
                                         const file::Options& options) {
  return absl::UnimplementedError(absl::StrCat(
      "Delete is not implemented for read-only filesystems: ", path));
}

absl::Status ReadOnlyFileFactory::BulkDelete(
    const std::vector<absl::string_view>& names,
    std::vector<absl::Status>* statuses, const file::Options& options) {
  return RefuseAll(absl::UnimplementedError(
                       "BulkDelete is not implemented for read-only filesystems"),
                   names.size(), statuses);
}

absl::Status ReadOnlyFileFactory::BulkRename(
    const std::vector<absl::string_view>& sources,
    const std::vector<absl::string_view>& destinations,
    std::vector<absl::Status>* statuses, const file::Options& options) {
  return RefuseAll(absl::UnimplementedError(
                       "BulkRename is not implemented for read-only filesystems"),
                   sources.size(), statuses);
}

// ---------------------------------------------------------------------------
// MemFileFactory.

namespace {

// The pattern up to its first wildcard or escape.
absl::string_view LiteralPrefix(absl::string_view pattern) {
  return pattern.substr(0, std::min(pattern.size(),
                                    pattern.find_first_of("*?[\\")));
}

}  // namespace

MemFileFactory::~MemFileFactory() {
  absl::MutexLock lock(&mu_);
  for (auto& [path, contents] : files_) UnrefLocked(contents);
  files_.clear();
}

void MemFileFactory::AddRef(FileContents* contents) {
  mu_.AssertHeld();
  CHECK(contents->refcount >= 1);
  ++contents->refcount;
}

void MemFileFactory::UnrefLocked(FileContents* contents) {
  mu_.AssertHeld();
  CHECK(contents->refcount > 0);
  if (--contents->refcount == 0) delete contents;
}

void MemFileFactory::Unref(FileContents* contents) {
  absl::MutexLock lock(&mu_);
  UnrefLocked(contents);
}

void MemFileFactory::RegisterFile(FileContents* file_contents) {
  CHECK(file_contents != nullptr);
  const std::string& filename = file_contents->filename;
  CHECK(absl::StartsWith(filename, "/memfile")) << filename;
  absl::MutexLock lock(&mu_);
  FileContents*& slot = files_[filename];
  if (slot != nullptr) UnrefLocked(slot);
  slot = file_contents;
}

bool MemFileFactory::UnregisterFile(const std::string& path) {
  absl::MutexLock lock(&mu_);
  auto it = files_.find(path);
  if (it == files_.end()) return false;
  if (it->second->refcount != 1) {
    LOG_FIRST_N(ERROR, 3) << "MemFile still in use: " << path
                          << ". You should close your memfile before "
                             "unregistering it.";
  }
  UnrefLocked(it->second);
  files_.erase(it);
  stats_.erase(path);
  return true;
}

std::vector<std::string> MemFileFactory::ListFiles() {
  absl::MutexLock lock(&mu_);
  std::vector<std::string> paths;
  paths.reserve(files_.size());
  for (const auto& entry : files_) paths.push_back(entry.first);
  return paths;
}

File* MemFileFactory::AllocateLocked(const std::string& cleaned) {
  auto it = files_.find(cleaned);
  if (it == files_.end() || it->second == nullptr) return nullptr;
  File* file = it->second->AllocateFile();
  AddRef(it->second);
  return file;
}

absl::Status MemFileFactory::Open(absl::string_view filename,
                                  absl::string_view mode, File** f,
                                  const file::Options& options) {
  if (mode != "r" && mode != "rb" && mode != "rt") {
    return absl::InvalidArgumentError(
        absl::StrCat("Invalid mode string: ", mode,
                     ", only read-only modes are supported."));
  }
  const std::string cleaned = file::memfile::CleanMemFilePath(filename);
  File* file;
  {
    absl::MutexLock lock(&mu_);
    file = AllocateLocked(cleaned);
  }
  if (file == nullptr) {
    return absl::NotFoundError(absl::StrCat("File not found: ", filename));
  }
  // The file's destructor drops its reference under mu_, so it is deleted
  // (not leaked) outside the lock when the seek fails.
  absl::Status status = file->Seek(0, options);
  if (!status.ok()) {
    delete file;
    return status;
  }
  *f = file;
  return absl::OkStatus();
}

File* MemFileFactory::Create(const char* filename, const char* mode) {
  if (absl::string_view(mode) != "r") return nullptr;
  const std::string cleaned = file::memfile::CleanMemFilePath(filename);
  File* file;
  {
    absl::MutexLock lock(&mu_);
    file = AllocateLocked(cleaned);
  }
  if (file == nullptr) return nullptr;
  if (!file->Seek(0, file::Defaults()).ok()) {
    delete file;
    return nullptr;
  }
  return file;
}

bool MemFileFactory::Match(const char* pattern,
                           std::vector<std::string>* results,
                           file::MatchType type) {
  if (pattern == nullptr || results == nullptr) return false;
  const std::string prefix(LiteralPrefix(pattern));
  const int flags = FNM_PATHNAME | ((type & 1) != 0 ? 0 : FNM_PERIOD);
  absl::MutexLock lock(&mu_);
  for (auto it = files_.lower_bound(prefix);
       it != files_.end() && absl::StartsWith(it->first, prefix); ++it) {
    if (fnmatch(pattern, it->first.c_str(), flags) == 0) {
      results->push_back(it->first);
    }
  }
  return true;
}

absl::Status MemFileFactory::Match(absl::string_view pattern,
                                   const StatProtoMatchCallback& callback,
                                   const file::Options& options) {
  const std::string pattern_string(pattern);
  const std::string prefix(LiteralPrefix(pattern_string));
  const int flags =
      FNM_PATHNAME | (options.match().match_dot_files() ? 0 : FNM_PERIOD);
  const bool want_stat = options.stat().stat_mask() != 0;
  std::string next = prefix;
  bool inclusive = true;  // the first search may land on the prefix itself
  while (true) {
    std::string path;
    tech::file::StatProto stat;
    {
      absl::MutexLock lock(&mu_);
      auto it = inclusive ? files_.lower_bound(next) : files_.upper_bound(next);
      for (; it != files_.end() && absl::StartsWith(it->first, prefix); ++it) {
        if (fnmatch(pattern_string.c_str(), it->first.c_str(), flags) == 0) {
          break;
        }
      }
      if (it == files_.end() || !absl::StartsWith(it->first, prefix)) break;
      path = it->first;
      if (want_stat) {
        auto override_it = stats_.find(path);
        stat = override_it != stats_.end() ? override_it->second
                                           : DefaultStatProto(it->second->size());
      }
    }
    bool stop = false;
    callback(path, absl::StatusOr<tech::file::StatProto>(std::move(stat)),
             &stop);
    if (stop) break;
    next = std::move(path);
    inclusive = false;
  }
  return absl::OkStatus();
}

absl::Status MemFileFactory::Stat(absl::string_view path,
                                  tech::file::StatProto* stat,
                                  const file::Options& options) {
  const std::string key(path);
  absl::MutexLock lock(&mu_);
  if (auto it = stats_.find(key); it != stats_.end()) {
    if (stat != nullptr) *stat = it->second;
    return absl::OkStatus();
  }
  if (auto it = files_.find(key); it != files_.end()) {
    if (stat != nullptr) *stat = DefaultStatProto(it->second->size());
    return absl::OkStatus();
  }
  return absl::NotFoundError(absl::StrCat(path, " not found"));
}

absl::Status MemFileFactory::FSStat(absl::string_view path,
                                    tech::file::FSStat* stat,
                                    const file::Options& options) {
  uint64_t sum = 0;
  {
    absl::MutexLock lock(&mu_);
    for (const auto& entry : files_) sum += entry.second->size();
  }
  stat->mutable_available_bytes()->set_low(0);
  stat->mutable_used_bytes()->set_low(sum);
  stat->mutable_used_bytes()->clear_high();
  *stat->mutable_total_bytes() = stat->used_bytes();
  return absl::OkStatus();
}

tech::file::StatProto* MemFileFactory::MutableStatLocked(
    const std::string& path) {
  if (auto it = stats_.find(path); it != stats_.end()) return &it->second;
  auto file = files_.find(path);
  if (file == files_.end()) return nullptr;
  return &(stats_[path] = DefaultStatProto(file->second->size()));
}

absl::Status MemFileFactory::SetStat(absl::string_view path,
                                     tech::file::StatMask mask,
                                     const tech::file::StatProto& stat,
                                     const file::Options& options) {
  const uint32_t bits = static_cast<uint32_t>(mask);
  if ((bits & 0xff100006u) != 0) {
    return absl::UnimplementedError(absl::StrCat(
        "Unsupported property requested in SetStat mask: ", mask));
  }
  absl::MutexLock lock(&mu_);
  tech::file::StatProto* target = MutableStatLocked(std::string(path));
  if (target == nullptr) return absl::NotFoundError("Path not found");
  using namespace tech::file;  // NOLINT: the mask bits
  if (bits & STAT_VERSION) target->set_version(stat.version());
  if (bits & STAT_IMMUTABLE) target->set_immutable(stat.immutable());
  if (bits & STAT_PROTECTED) target->set_protected_(stat.protected_());
  if (bits & STAT_STICKY) target->set_sticky(stat.sticky());
  if (bits & STAT_OWNER) target->set_owner(stat.owner());
  if (bits & STAT_GROUP) target->set_group(stat.group());
  if (bits & STAT_MODE) target->set_mode(stat.mode());
  if (bits & STAT_CRC32C) target->set_crc32c(stat.crc32c());
  if (bits & STAT_PARTITION) target->set_partition(stat.partition());
  if (bits & STAT_ENCODING) target->set_encoding(stat.encoding());
  if (bits & STAT_TARGET_ENCODING) {
    target->set_target_encoding(stat.target_encoding());
  }
  if (bits & STAT_WRITE_QUANTUM) target->set_write_quantum(stat.write_quantum());
  if (bits & STAT_MTIME_NSECS) target->set_mtime_nsecs(stat.mtime_nsecs());
  if (bits & STAT_FUZZY_ATIME_NSECS) {
    target->set_fuzzy_atime_nsecs(stat.fuzzy_atime_nsecs());
  }
  if (bits & STAT_TTL_SECS) target->set_ttl_secs(stat.ttl_secs());
  if (bits & STAT_GC_DELAY_SECS) target->set_gc_delay_secs(stat.gc_delay_secs());
  if (bits & STAT_ENCRYPTION_PROPERTIES) {
    *target->mutable_encryption_properties() = stat.encryption_properties();
  }
  if (bits & STAT_CONTENT_PROPERTIES) {
    *target->mutable_content_properties() = stat.content_properties();
  }
  if (bits & STAT_SPACE_USAGE) *target->mutable_space_used() = stat.space_used();
  if (bits & STAT_LOCALITY) target->set_locality(stat.locality());
  if (bits & STAT_FIFO) target->set_fifo(stat.fifo());
  return absl::OkStatus();
}

bool MemFileFactory::Statfs(const char* path, int64_t* total, int64_t* used,
                            int64_t* available) {
  tech::file::FSStat fs;
  FSStat(path, &fs, file::Defaults()).IgnoreError();
  const int64_t kib = static_cast<int64_t>((fs.used_bytes().low() + 1023) / 1024);
  if (total != nullptr) *total = kib;
  if (used != nullptr) *used = kib;
  if (available != nullptr) *available = 0;
  return true;
}

bool MemFileFactory::SetMtime(const char* path, time_t mtime) {
  absl::MutexLock lock(&mu_);
  tech::file::StatProto* target = MutableStatLocked(path);
  if (target == nullptr) return false;
  target->set_mtime_nsecs(static_cast<int64_t>(mtime) * 1000000000);
  return true;
}

bool MemFileFactory::SetStatWithOp(const std::string& path,
                                   const file::SetStatOptions& options,
                                   file::Operation* op) {
  tech::file::StatProto stat;
  tech::file::StatMask mask = tech::file::STAT_NONE;
  file::SetStatOptionsToStatProtoAndStatMask(options, &stat, &mask);
  // This file system keeps none of these.
  stat.clear_already_encrypted();
  stat.clear_quota_accounting();
  stat.clear_blob_v2_bucket();
  stat.clear_blob_v2_object();
  mask = static_cast<tech::file::StatMask>(
      mask & ~(tech::file::STAT_ALREADY_ENCRYPTED |
               tech::file::STAT_QUOTA_ACCOUNTING |
               tech::file::STAT_FS_PROPERTIES));
  // 65535: the default mode of a new in-memory file.
  if ((mask & tech::file::STAT_MODE) && stat.mode() == 0xffff) {
    stat.set_mode(0666);
  }
  const absl::Status status = SetStat(path, mask, stat, file::Defaults());
  if (op != nullptr) op->set_status(status);
  return status.ok();
}

void RegisterNewMemFileFactory() {
  CHECK(mem_file_factory == nullptr)
      << "mem_file_factory already registered. Did you call InitQuillon "
         "already?";
  mem_file_factory = new MemFileFactory;
  FileFactory::RegisterFactory(mem_file_factory, FileFactory::mem_file);
}

REGISTER_MODULE_INITIALIZER(mem, { RegisterNewMemFileFactory(); });
DECLARE_MODULE_INITIALIZER(file);
REGISTER_MODULE_INITIALIZER_SEQUENCE(file, mem);
