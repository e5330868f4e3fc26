// OutputBuffer: the buffered writer over an open File.
//
//   OutputBuffer* out = OutputBuffer::OpenWithOptions(path, "w", options);
//   out->Write(data, n);
//   if (!out->CloseFile()) ...;   // flushes, then closes the file
//   delete out;
//
// Bytes collect in one buffer, written out when it is full, on Flush, on a
// seek that leaves the buffered range, and on release or close. Given an
// asynchronous budget on a file that supports asynchronous writes, the
// writer writes behind: a full buffer is handed whole to an ordered
// asynchronous write pipe and a fresh one is allocated, so that filling and
// writing overlap. Optionally it keeps a running checksum of every byte
// written.
//
// Failed writes, flushes, seeks and closes are logged at error severity and
// reported through the results (Write returns 0, the bool forms false, the
// status forms the status); they never stop the process. A failed write
// behind is reported as DATA_LOSS by the next Write, Flush or close, and the
// writer accepts no byte after it. Misuse (a seek or truncation that
// contradicts the checksum, the ownership rules) is a fatal check.
//
// One thread at a time uses a writer.
#ifndef FILE_BASE_OUTPUTBUFFER_H_
#define FILE_BASE_OUTPUTBUFFER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "file/base/checksummer.h"

class AIOPipe;
class File;
template <typename T>
class ThreadSafeFreeList;

namespace file {
class Options;
}  // namespace file

class OutputBufferOptions {
 public:
  // For a file that OpenWithOptions creates; null or empty means none.
  const char* file_group = nullptr;
  // For a file that OpenWithOptions creates; 0xFFFF means not set.
  uint16_t file_permissions = 0xFFFF;
  // Bytes of the memory budget for writes in flight: 0 none (synchronous),
  // negative lets the writer choose the split, positive is used unchanged.
  int32_t aio_budget = 0;
  // Buffer plus writes in flight.
  int32_t memory_budget = 524288;
  bool calculate_checksum = false;

  void set_file_group(const char* group) { file_group = group; }
  void set_file_permissions(uint16_t permissions) {
    file_permissions = permissions;
  }
  void set_aio_budget(int32_t budget) { aio_budget = budget; }
  // Fatal unless budget > 0.
  void set_memory_budget(int32_t budget);
  void set_calculate_checksum(bool calculate) {
    calculate_checksum = calculate;
  }
};

class OutputBuffer {
 public:
  class AIO;

  // Takes and owns `file`; divides `memory_budget` between the buffer and
  // writes in flight as `aio_budget` says (see OutputBufferOptions).
  OutputBuffer(File* file, int memory_budget, int aio_budget);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  // Closes an owned file (ReleaseFile otherwise); a failure is logged.
  ~OutputBuffer();

  // Opens `path` with `mode`, passing the options' permissions and group
  // for a file that the open creates; null when the open fails.
  static OutputBuffer* OpenWithOptions(absl::string_view path,
                                       absl::string_view mode,
                                       const OutputBufferOptions& options);
  static OutputBuffer* OpenWithFile(File* file,
                                    const OutputBufferOptions& options);

  // n, or 0 when the bytes could not be written (nothing of them is
  // checksummed then).
  size_t Write(const void* src, size_t n);
  // n, or a fatal error.
  uint64_t WriteOrDie(const void* src, uint64_t n);

  int64_t Tell() const { return file_offset_ + (pos_ - start_); }
  // Within the buffered bytes only the cursor moves.
  bool Seek(int64_t position);
  // Counts buffered bytes not yet written.
  int64_t Size();
  bool Truncate(int64_t size);
  // Flushes, then grows the file to `size` with NUL bytes.
  absl::Status Extend(int64_t size);
  // Writes fill bytes up to the next multiple of count; true for count < 1.
  bool Align(int count, char fill);
  bool AlignDefault(char fill) { return Align(8, fill); }

  bool Flush();
  absl::Status Flush(const file::Options& options);

  // Flush and close an owned file; the status forms return the first
  // failure. After either, the writer has no file and a second call is OK.
  bool CloseFile();
  absl::Status CloseFile(const file::Options& options);
  // The same for a file whose ownership was relinquished (left open).
  bool ReleaseFile();
  absl::Status ReleaseFile(const file::Options& options);
  void RelinquishFileOwnership() { owns_file_ = false; }

  void GetChecksum(ChecksumState* checksum) const { *checksum = checksum_; }
  // The file's current error in the file error space; OK without a file.
  absl::Status GetCurrentStatus();
  const std::string& filename() const;

  // Kept for the record: failures are reported whatever its value.
  void set_die_on_error(bool die_on_error) { die_on_error_ = die_on_error; }

  // For tests: the split of the budget and whether the writer writes behind.
  int32_t buffer_size() const { return buf_size_; }
  int32_t aio_budget() const { return aio_budget_; }
  bool WritesBehind() const { return pipe_ != nullptr; }

 private:
  absl::Status WriteExpensive(const void* src, size_t n);
  absl::Status WriteBuffer(bool repair);
  // Writes n bytes at file_offset_. `take` is the size of the block at
  // `data` handed over for freeing, or 0 for the caller's own bytes.
  absl::Status WriteToFile(const char* data, int64_t n, int64_t take);
  bool StartAsyncWrite(int64_t position, const char* data, int64_t n,
                       int64_t take);
  bool SetInternalFileOffset(int64_t offset);
  absl::Status WriteSync(const char* data, int64_t n);
  absl::Status ReleaseFileInternal(const file::Options& options);
  // Called by a write behind that failed, on the pipe's thread.
  void RecordAsyncWriteFailure(const absl::Status& status);
  // The failure of a write behind, or OK.
  absl::Status AsyncWriteFailure() const;

  File* file_;
  int32_t buf_size_ = 0;
  int32_t aio_budget_ = 0;
  int64_t file_offset_ = 0;
  char* start_ = nullptr;
  char* pos_ = nullptr;
  char* limit_ = nullptr;
  int32_t high_water_ = 0;
  ChecksumState checksum_;
  bool keep_checksum_ = false;
  bool owns_file_ = true;
  bool die_on_error_ = true;
  AIOPipe* pipe_ = nullptr;
  ThreadSafeFreeList<AIO>* free_list_ = nullptr;
  int64_t file_size_ = -1;

  std::atomic<bool> async_write_failed_{false};
  mutable absl::Mutex async_mutex_;
  absl::Status async_failure_ ABSL_GUARDED_BY(async_mutex_);
};

#endif  // FILE_BASE_OUTPUTBUFFER_H_
