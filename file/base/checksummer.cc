#include "file/base/checksummer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/substitute.h"
#include "file/bandwidthlimit/bandwidthlimit.h"
#include "file/base/file.h"
#include "file/base/filecloser.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "util/hash/hash.h"
#include "util/task/status.h"

namespace {

constexpr int64_t kReadPiece = 1 << 20;
constexpr int64_t kSparseSample = 4096;

// The file's position into *position; a failure is recorded in `op`.
bool TellInto(File* f, int64_t* position, file::Operation* op) {
  const absl::Status status = f->Tell(position, file::Defaults());
  if (!status.ok()) {
    op->set_status(status);
    return false;
  }
  return true;
}

// Checks that `f` is at its start and returns its size in *size.
bool AtStartWithSize(File* f, int64_t* size, file::Operation* op) {
  CHECK(op != nullptr);
  int64_t position = 0;
  if (!TellInto(f, &position, op)) return false;
  if (position != 0) {
    op->set_status(absl::InvalidArgumentError(absl::StrCat(
        "Checksum requested of file with pointer not at beginning. Pos=",
        position)));
    return false;
  }
  *size = f->Size();
  return true;
}

// Runs `with_op` with a fresh operation and logs its failure.
template <typename Fn>
bool LoggingFailure(Fn with_op) {
  file::Operation op;
  const bool ok = with_op(&op);
  if (!op.status().ok()) LOG(ERROR) << util::StatusToString(op.status());
  return ok;
}

}  // namespace

template <typename T>
bool ChecksumBytesWithOp(T* state, File* f, int64_t start_byte,
                         int64_t end_byte, BandwidthLimit* limit,
                         file::Operation* op) {
  CHECK(op != nullptr);
  int64_t position = 0;
  if (!TellInto(f, &position, op)) return false;
  if (position != start_byte) {
    op->set_status(absl::InvalidArgumentError(absl::Substitute(
        "Checksum requested of file with pointer at position : Pos=$0 : "
        "Required position is $1",
        position, start_byte)));
    return false;
  }
  const std::unique_ptr<char[]> buffer(new char[kReadPiece]);
  if (limit != nullptr) limit->Throttle(0);
  while (position < end_byte) {
    const int64_t n = std::min(end_byte - position, kReadPiece);
    const int64_t got = f->ReadWithOp(buffer.get(), n, op);
    if (got != n) {
      if (op->status().ok()) {
        op->set_status(absl::UnknownError(absl::Substitute(
            "Read of $0 bytes read only $1 bytes.", n, got)));
      }
      return false;
    }
    position += n;
    state->Add(buffer.get(), static_cast<size_t>(n));
    if (limit != nullptr) limit->Throttle(n);
  }
  return true;
}

template <typename T>
bool ChecksumBytes(T* state, File* f, int64_t start_byte, int64_t end_byte,
                   BandwidthLimit* limit) {
  return LoggingFailure([&](file::Operation* op) {
    return ChecksumBytesWithOp(state, f, start_byte, end_byte, limit, op);
  });
}

template bool ChecksumBytesWithOp<ChecksumState>(ChecksumState*, File*,
                                                 int64_t, int64_t,
                                                 BandwidthLimit*,
                                                 file::Operation*);
template bool ChecksumBytes<ChecksumState>(ChecksumState*, File*, int64_t,
                                           int64_t, BandwidthLimit*);
template bool ChecksumBytesWithOp<Sha1Checksum>(Sha1Checksum*, File*, int64_t,
                                                int64_t, BandwidthLimit*,
                                                file::Operation*);
template bool ChecksumBytes<Sha1Checksum>(Sha1Checksum*, File*, int64_t,
                                          int64_t, BandwidthLimit*);

ChecksumState& ChecksumState::operator=(const ChecksumState& other) {
  if (this == &other) return *this;
  memcpy(buf_, other.buf_, other.nbuf_);
  nbuf_ = other.nbuf_;
  csum_ = other.csum_;
  len_ = other.len_;
  next_history_len_ = other.next_history_len_;
  history_ = other.history_;
  return *this;
}

void ChecksumState::Clear() {
  nbuf_ = 0;
  csum_ = 0;
  len_ = 0;
  history_.assign(1, 0);
  next_history_len_ = kBlockSize;
}

void ChecksumState::Add(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  const size_t room = kChunk - nbuf_;
  if (n < room) {
    memcpy(buf_ + nbuf_, p, n);
    nbuf_ += static_cast<int32_t>(n);
    return;
  }
  memcpy(buf_ + nbuf_, p, room);
  csum_ = VANTRx_Hash64StringWithSeed(buf_, kChunk, csum_);
  len_ += kChunk;
  nbuf_ = 0;
  p += room;
  n -= room;
  while (true) {
    if (len_ == next_history_len_) {
      CHECK(len_ == static_cast<uint64_t>(history_.size()) * kBlockSize);
      history_.push_back(csum_);
      next_history_len_ += kBlockSize;
    }
    if (n < static_cast<size_t>(kChunk)) break;
    // Whole chunks straight from the caller's memory.
    csum_ = VANTRx_Hash64StringWithSeed(p, kChunk, csum_);
    len_ += kChunk;
    p += kChunk;
    n -= kChunk;
  }
  memcpy(buf_, p, n);
  nbuf_ = static_cast<int32_t>(n);
}

uint64_t ChecksumState::Checksum() const {
  return nbuf_ == 0 ? csum_ : VANTRx_Hash64StringWithSeed(buf_, nbuf_, csum_);
}

bool ChecksumState::Equals(const ChecksumState* other,
                           std::string* diff) const {
  if (diff != nullptr) diff->clear();
  bool equal = true;
  const auto note = [diff](const std::string& text) {
    if (diff == nullptr) return;
    if (!diff->empty()) diff->push_back(' ');
    diff->append(text);
  };
  if (history_.size() < other->history_.size()) {
    equal = false;
    note("stored history is too small");
  } else if (history_.size() > other->history_.size()) {
    equal = false;
    note("stored history is too big");
  } else {
    for (size_t i = 0; i < history_.size(); ++i) {
      if (history_[i] != other->history_[i]) {
        equal = false;
        note(absl::StrFormat("difference @%d-%dMB", i, i + 1));
        break;
      }
    }
  }
  if (Checksum() != other->Checksum()) {
    equal = false;
    note(absl::StrFormat("expected: %x; found %x", other->Checksum(),
                         Checksum()));
  } else if (csum_ != other->csum_) {
    equal = false;
    note(absl::StrFormat("aligned: expected: %x; found %x", other->csum_,
                         csum_));
  }
  return equal;
}

void ChecksumState::AddFile(const char* filename) {
  AddFileWithOptions(filename, file::Defaults());
}

void ChecksumState::AddFileWithOptions(const char* filename,
                                       const file::Options& options) {
  File* f = file::OpenOrDie(filename, "r", options);
  CHECK(AddOpenFile(f));
  CHECK_OK(f->Close(options));
}

void ChecksumState::AddFileBytes(const char* filename, int64_t start_byte,
                                 int64_t end_byte) {
  File* f = file::OpenOrDie(filename, "r", file::Defaults());
  // A failed seek shows as the position error of the checksum.
  f->Seek(start_byte, file::Defaults()).IgnoreError();
  CHECK(AddOpenFileBytes(f, start_byte, end_byte));
  CHECK_OK(f->Close(file::Defaults()));
}

bool ChecksumState::AddOpenFile(File* f) {
  return LoggingFailure(
      [&](file::Operation* op) { return AddOpenFileWithOp(f, op); });
}

bool ChecksumState::AddOpenFileWithOp(File* f, file::Operation* op) {
  int64_t size = 0;
  if (!AtStartWithSize(f, &size, op)) return false;
  return ChecksumBytesWithOp(this, f, 0, size, nullptr, op);
}

bool ChecksumState::AddOpenFileBytes(File* f, int64_t start_byte,
                                     int64_t end_byte) {
  return ChecksumBytes(this, f, start_byte, end_byte, nullptr);
}

bool ChecksumState::AddOpenFileBytesWithBandwidthLimit(File* f,
                                                       int64_t start_byte,
                                                       int64_t end_byte,
                                                       BandwidthLimit* limit) {
  return ChecksumBytes(this, f, start_byte, end_byte, limit);
}

uint64_t ChecksumState::SparseChecksumFile(absl::string_view filename) {
  return SparseChecksumFileWithOptions(filename, file::Defaults());
}

uint64_t ChecksumState::SparseChecksumFileWithOptions(
    absl::string_view filename, const file::Options& options) {
  File* opened = nullptr;
  const absl::Status status = file::Open(filename, "r", &opened, options);
  if (!status.ok()) {
    LOG(WARNING) << "SparseChecksumFileWithOptions on " << filename
                 << " failed with status: " << util::StatusToString(status);
    return 0;
  }
  FileCloser fp(opened);
  const int64_t size = fp->Size();
  // Sampling with a bogus size would report a checksum of nothing.
  if (size < 0) return 0;
  ChecksumState sample;
  char size_bytes[8];
  for (int i = 0; i < 8; ++i) {
    size_bytes[i] = static_cast<char>(static_cast<uint64_t>(size) >> (8 * i));
  }
  sample.Add(size_bytes, sizeof(size_bytes));

  char buffer[kSparseSample];
  const auto read_at = [&](int64_t position, int64_t n) {
    if (position >= 0 && !fp->Seek(position, file::Defaults()).ok()) {
      return false;
    }
    if (!file::ReadToBuffer(fp.get(), buffer, n, nullptr, options).ok()) {
      return false;
    }
    sample.Add(buffer, static_cast<size_t>(n));
    return true;
  };
  if (!read_at(-1, std::min(size, kSparseSample))) return 0;
  if (size >= 3 * kSparseSample && !read_at(size / 2, kSparseSample)) return 0;
  if (size > kSparseSample && !read_at(size - kSparseSample, kSparseSample)) {
    return 0;
  }
  const absl::Status closed = fp.release()->Close(options);
  if (!closed.ok()) {
    LOG(WARNING) << "SparseChecksumFileWithOptions on " << filename
                 << " could not close: " << util::StatusToString(closed);
    return 0;
  }
  const uint64_t checksum = sample.Checksum();
  return checksum == 0 ? 1 : checksum;
}

void ChecksumState::SetRunningChecksum(uint64_t value) {
  VLOG(1) << "Setting csum_ to " << absl::StrFormat("%x", value);
  csum_ = value;
}

void ChecksumState::TruncateToPosition(int64_t position) {
  const int64_t offset_in_block = position % kBlockSize;
  CHECK(offset_in_block == 0);
  CHECK(position <= len_ + nbuf_);
  nbuf_ = 0;
  history_.resize(position / kBlockSize + 1);
  csum_ = history_.back();
  len_ = position;
  next_history_len_ = position + kBlockSize;
}

bool ChecksumState::HistoryIndexToPositionRange(int index, int64_t* start,
                                                int64_t* end) const {
  if (index == 0) {
    *start = *end = 0;
    return true;
  }
  *start = (static_cast<int64_t>(index) - 1) * kBlockSize;
  *end = *start + kBlockSize;
  if (index >= 1 && index < HistoryLength()) return true;
  LOG(ERROR) << "Invalid history block " << index << ".  Valid range [ 0, "
             << HistoryLength() << ")";
  return false;
}

bool Sha1Checksum::AddOpenFile(File* f) {
  return LoggingFailure([&](file::Operation* op) {
    int64_t size = 0;
    if (!AtStartWithSize(f, &size, op)) return false;
    return ChecksumBytesWithOp(this, f, 0, size, nullptr, op);
  });
}

bool Sha1Checksum::AddFile(const char* filename) {
  FileCloser f(File::Open(filename, "r"));
  if (f == nullptr) {
    LOG(ERROR) << "Could not open " << filename;
    return false;
  }
  if (!AddOpenFile(f.get())) {
    LOG(ERROR) << "Could not checksum " << filename;
    return false;
  }
  return true;
}
