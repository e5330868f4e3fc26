// Incremental checksums over byte streams and files.
//
// ChecksumState: a running, seeded 64-bit checksum folded in 128-byte
// chunks, with its running value recorded at every 1 MiB of input so that
// two streams can be compared megabyte by megabyte and a stream cut back to
// a megabyte boundary and continued. The value depends on the bytes alone,
// not on how they were split into Add calls.
//
// Sha1Checksum: a SHA-1 digest fed from a file.
#ifndef FILE_BASE_CHECKSUMMER_H_
#define FILE_BASE_CHECKSUMMER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "util/sig/messagedigest.h"

class BandwidthLimit;
class File;

namespace file {
class Operation;
class Options;
}  // namespace file

class ChecksumState {
 public:
  // Spacing of the history entries.
  static constexpr int64_t kBlockSize = 1 << 20;

  ChecksumState() { Clear(); }
  ChecksumState(const ChecksumState& other) { *this = other; }
  ChecksumState& operator=(const ChecksumState& other);

  void Clear();
  void Add(const void* data, size_t n);

  // The checksum of all bytes fed so far.
  uint64_t Checksum() const;
  int64_t Length() const { return len_ + nbuf_; }
  // Entry i is the running value after i MiB; the caller keeps i in range.
  uint64_t History(int i) const { return history_[i]; }
  int HistoryLength() const { return static_cast<int>(history_.size()); }

  // Compares this (stored) state with `other` (the expected one); `diff`,
  // when given, describes the first difference.
  bool Equals(const ChecksumState* other, std::string* diff) const;

  // Whole named files and ranges of them: every failure is fatal.
  void AddFile(const char* filename);
  void AddFileWithOptions(const char* filename, const file::Options& options);
  void AddFileBytes(const char* filename, int64_t start_byte,
                    int64_t end_byte);

  // An open file positioned at its start, to its end; failures are logged
  // or recorded in `op`.
  bool AddOpenFile(File* f);
  bool AddOpenFileWithOp(File* f, file::Operation* op);
  // The range [start_byte, end_byte) of a file positioned at start_byte.
  bool AddOpenFileBytes(File* f, int64_t start_byte, int64_t end_byte);
  bool AddOpenFileBytesWithBandwidthLimit(File* f, int64_t start_byte,
                                          int64_t end_byte,
                                          BandwidthLimit* limit);

  // A cheap checksum of a file sampled at its size, head, middle and tail;
  // 0 means failure and is never a computed value. Leaves this state alone.
  static uint64_t SparseChecksumFile(absl::string_view filename);
  static uint64_t SparseChecksumFileWithOptions(absl::string_view filename,
                                                const file::Options& options);

  // Replaces the running value; position and history stay.
  void SetRunningChecksum(uint64_t value);
  // Cuts the state back to `position`, a multiple of kBlockSize not beyond
  // Length(); it then continues as if only that many bytes had been added.
  void TruncateToPosition(int64_t position);
  // The byte range [*start, *end) that history entry `index` covers; false
  // (with a log) for an index out of range.
  bool HistoryIndexToPositionRange(int index, int64_t* start,
                                   int64_t* end) const;

  // Same as above with a `const char*` (for the file readers).
  void Add(const char* data, size_t n) {
    Add(static_cast<const void*>(data), n);
  }

 private:
  static constexpr int kChunk = 128;

  char buf_[kChunk];       // pending bytes not yet folded into csum_
  int32_t nbuf_;           // 0 to 127 between calls
  uint64_t csum_;          // hash chain over the complete chunks
  int64_t len_;            // bytes folded into csum_; a multiple of 128
  int64_t next_history_len_;
  std::vector<uint64_t> history_;
};

// A SHA-1 digest fed from files; the digest is read through Sha1.
class Sha1Checksum : public Sha1 {
 public:
  void Add(const char* data, size_t n) { Update(data, n); }
  // As ChecksumState::AddOpenFile.
  bool AddOpenFile(File* f);
  // Logs "Could not open <name>" or "Could not checksum <name>" and
  // returns false on failure.
  bool AddFile(const char* filename);
};

// Reads [start_byte, end_byte) of `f`, which must be positioned at
// start_byte, in 1 MiB pieces into `state->Add`, pacing through `limit`
// when given. Instantiated for ChecksumState and Sha1Checksum.
template <typename T>
bool ChecksumBytesWithOp(T* state, File* f, int64_t start_byte,
                         int64_t end_byte, BandwidthLimit* limit,
                         file::Operation* op);
// The same, logging a failure.
template <typename T>
bool ChecksumBytes(T* state, File* f, int64_t start_byte, int64_t end_byte,
                   BandwidthLimit* limit);

#endif  // FILE_BASE_CHECKSUMMER_H_
