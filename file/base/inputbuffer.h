// InputBuffer: the buffered reader over an open File. Byte reads, line
// reads, the rest of the file into a string, varints and seeking.
//
//   InputBuffer reader(file::OpenOrDie(path, "r", file::Defaults()));
//   std::string line;
//   while (reader.ReadLine(&line)) Use(line);
//   // the destructor closes the file
//
// With the default options the reader is synchronous: every refill is one
// positioned read of up to one 512 KiB buffer. Given a memory budget larger
// than its buffer and a file that supports asynchronous reads, it keeps
// asynchronous positioned reads (AIOs) running ahead of the read position,
// with explicit Prefetch and Unfetch and non-blocking reads that notify an
// AsyncIO when data arrives.
//
// Read errors are logged and reported through the results (-1, false,
// null, a status); they never stop the process.
#ifndef FILE_BASE_INPUTBUFFER_H_
#define FILE_BASE_INPUTBUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "file/base/asyncio.h"
#include "iobuffer/iobuffer.h"

class File;
class UnseekableFileHelper;

struct InputBufferOptions {
  // Bytes the reader may hold: its buffer plus the data of outstanding
  // asynchronous reads. At least 1.
  int32_t memory_budget = 524288;
  // Below 1: as large as the budget. At most the budget.
  int32_t buffer_size = 0;
  // Read-ahead kept requested beyond the read position; 0 to
  // memory_budget - buffer size.
  int32_t lookahead = 0;
  // Read the file's size once and never read ahead past it.
  bool fixed_size = true;
  // Start the read-ahead at construction.
  bool lookahead_at_start = true;
};

class InputBuffer {
 public:
  enum AIOType { kLookahead = 0, kPrefetch = 1, kFetch = 2 };
  class AIO;

  // Each takes the file (open, positioned anywhere; may be null) and owns
  // it.
  explicit InputBuffer(File* file);
  InputBuffer(File* file, int memory_budget);
  InputBuffer(File* file, int memory_budget, int buffer_size);
  InputBuffer(File* file, int memory_budget, int buffer_size, int lookahead);
  InputBuffer(File* file, int memory_budget, int buffer_size, int lookahead,
              bool fixed_size);
  InputBuffer(File* file, const InputBufferOptions& options);
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;
  // Closes an owned file (a failure is logged) and gives up every AIO.
  ~InputBuffer();

  // Up to n bytes; fewer only at end of file; -1 on error.
  int64_t Read(char* dst, int64_t n) {
    if (limit_ - pos_ >= n && n >= 0) {
      std::memcpy(dst, pos_, n);
      pos_ += n;
      return n;
    }
    absl::StatusOr<int64_t> r = ReadExpensive(dst, n, true, nullptr);
    return r.ok() ? *r : -1;
  }
  // Exactly n bytes, or a fatal error.
  int64_t ReadOrDie(char* dst, uint64_t n);
  // The slow path of every read. With sync false it never blocks and may
  // return fewer bytes, having arranged for `alert` to be notified.
  absl::StatusOr<int64_t> ReadExpensive(char* dst, int64_t n, bool sync,
                                        AsyncIO* alert);

  // The next line without its line feed; false at end of data or on error.
  bool ReadLine(std::string* line);
  // The next line with its line feed, at most size - 1 bytes,
  // NUL-terminated; buf, or null when nothing was read.
  char* ReadLine(char* buf, size_t size);
  // The next line with its line feed, at most max_length - 1 bytes; 0 is
  // no limit.
  std::string ReadLineAsString(size_t max_length);
  // Up to max_length bytes, or with -1 the rest of the file; empty on error.
  void ReadToString(std::string* OUTPUT, int64_t max_length);
  // One base-128 varint of at most five bytes.
  bool ReadVarint32(uint32_t* value);

  int64_t Tell() const { return filepos_ - (limit_ - pos_); }
  // False for a negative position.
  bool Seek(int64_t pos);
  int64_t Size() const;
  bool eof() const;
  const std::string& filename() const;

  // Reads `file` (or the same one again) from `pos`; the previous file is
  // neither closed nor released.
  void SetFile(File* file, int64_t pos);

  // Cache control; nothing while asynchronous reading is off.
  void Prefetch(int64_t pos, int64_t len, AsyncIO* alert);
  void Unfetch(int64_t pos, int64_t len);

  absl::Status CloseFileWithStatus();
  bool CloseFile() { return CloseFileWithStatus().ok(); }
  // The reader will no longer close the file.
  void RelinquishFileOwnership() { owns_file_ = false; }

  bool AsyncReadEnabled() const { return aios_ != nullptr; }

  // For tests: the effective read-ahead and the cache cap.
  int32_t lookahead() const { return lookahead_; }
  int32_t cache_cap() const { return cache_cap_; }
  // For tests: the number of asynchronous reads ever started.
  int64_t aios_started() const { return aios_started_; }

 private:
  friend class UnseekableFileHelper;
  using AIOTable = std::map<int64_t, AIO*>;

  void Init(File* file, const InputBufferOptions& options);
  absl::Status FillBuffer(bool sync, AsyncIO* alert);
  absl::StatusOr<int64_t> Fetch(int64_t pos, int64_t len, char* dst,
                                bool sync, AsyncIO* alert);
  void StartAIOs(int64_t pos, int64_t len, AIOType type, AsyncIO* alert);
  AIO* LookupAIO(int64_t pos, bool wait);
  void InsertAIO(AIO* aio);
  void AbandonAIO(AIO* aio);
  void AbandonAllAIOs();
  // Gives a read up; alerts still waiting for it are finished with
  // ECANCELED, since its completion will not be reported to them.
  static void GiveUp(AIO* aio);
  void ReclaimAIOs();
  // Creates the AIO table when the budget and `file` allow it, else drops
  // it with a warning.
  void SetUpAsyncReads(File* file);
  // A negative count of a positioned read, as a status.
  absl::Status PReadFailure(int64_t result);
  void LogReadError(const absl::Status& status, bool direct);

  File* file_;
  int64_t filepos_ = 0;
  uint64_t alloc_size_ = 0;
  uint64_t buffer_size_ = 0;
  char* buf_ = nullptr;
  char* pos_ = nullptr;
  char* limit_ = nullptr;
  int32_t lookahead_ = 0;
  int32_t cache_cap_ = 0;
  int64_t file_size_ = 0;
  AIOTable* aios_ = nullptr;
  bool fixed_size_ = true;
  bool owns_file_ = true;
  bool owns_wrapper_ = false;
  // Kept for the record; read errors are logged at error severity and
  // reported, never fatal, since callers handle a failed read.
  bool fatal_errors_ = true;
  int64_t aios_started_ = 0;
};

// One asynchronous positioned read of an InputBuffer.
class InputBuffer::AIO : public AsyncIOWatcher {
 public:
  AIO(int64_t base, int64_t limit, AIOType type);
  ~AIO() override;

  // Notifies `alert` when the read completes, or at once when it has.
  void AddAlert(AsyncIO* alert);
  // The alerts not notified yet (none once HandleFinish took them).
  std::vector<AsyncIO*> TakePendingAlerts();

 protected:
  void HandleFinish() override;

 private:
  friend class InputBuffer;

  bool finished_ ABSL_GUARDED_BY(mutex_) = false;
  int64_t base_;
  int64_t start_;
  int64_t limit_;
  AIOType type_ = kFetch;
  IOBuffer data_{1024, 16, 0};
  std::vector<AsyncIO*>* alerts_ ABSL_GUARDED_BY(mutex_) = nullptr;
};

#endif  // FILE_BASE_INPUTBUFFER_H_
