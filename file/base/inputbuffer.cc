#include "file/base/inputbuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "file/base/errorcode.h"
#include "file/base/file.h"
#include "file/base/operation.h"
#include "util/task/error_space.h"
#include "util/task/status.h"

// ---------------------------------------------------------------------------
// The wrapper in front of a file whose Tell fails: sequential reading through
// positioned reads at the one position it knows.

class UnseekableFileHelper : public File {
 public:
  UnseekableFileHelper(File* file, const InputBuffer* owner)
      : File(file->filename()), file_(file), owner_(owner) {}

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Truncate;
  using File::Write;

  absl::Status Close(const file::Options& options) override {
    absl::Status status;
    if (owner_->owns_file_) status = file_->Close(options);
    delete this;
    return status;
  }
  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    return ReadLocked(out, length, options);
  }
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    return WriteLocked(data, bytes_written, options);
  }
  absl::Status Flush(const file::Options& options) override {
    return file_->Flush(options);
  }
  absl::Status Seek(int64_t position, const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    if (position_ >= 0 && position == position_) return absl::OkStatus();
    return absl::InternalError("Can't Seek on unseekable file.");
  }
  absl::Status Tell(int64_t* position, const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    *position = position_;
    return absl::OkStatus();
  }
  bool eof() override { return file_->eof(); }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    if (position_ >= 0 && offset == position_) {
      return ReadLocked(out, length, options);
    }
    return absl::FailedPreconditionError("Can't PRead on unseekable file.");
  }
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    if (position_ >= 0 && offset == position_) {
      return WriteLocked(data, bytes_written, options);
    }
    if (bytes_written != nullptr) *bytes_written = -1;
    return absl::FailedPreconditionError("Can't PWrite on unseekable file.");
  }
  absl::Status Truncate(int64_t length,
                        const file::Options& options) override {
    absl::MutexLock lock(&mu_);
    absl::Status status = file_->Truncate(length, options);
    if (status.ok()) position_ = -1;
    return status;
  }
  int64_t Size() override { return -1; }
  int64_t Read(void* buffer, uint64_t length) override {
    absl::MutexLock lock(&mu_);
    return ReadRawLocked(buffer, length);
  }
  int64_t Write(const void* buffer, uint64_t length) override {
    return WriteWithLock(buffer, length);
  }
  int64_t PRead(int64_t offset, void* buffer, int64_t length) override {
    absl::MutexLock lock(&mu_);
    if (position_ < 0 || offset != position_ || length < 0) return -1;
    return ReadRawLocked(buffer, length);
  }
  int64_t PWrite(int64_t offset, const void* buffer, int64_t length) override {
    {
      absl::MutexLock lock(&mu_);
      if (position_ < 0 || offset != position_ || length < 0) return -1;
    }
    return WriteWithLock(buffer, length);
  }
  bool Truncate(int64_t length) override {
    absl::MutexLock lock(&mu_);
    const bool done = file_->Truncate(length);
    if (done) position_ = -1;
    return done;
  }
  bool Open() override { return file_->Open(); }

  int64_t WriteWithLock(const void* buffer, uint64_t length) {
    absl::MutexLock lock(&mu_);
    const int64_t r = file_->Write(buffer, length);
    if (r >= 0 && position_ >= 0) position_ += r;
    return r;
  }

 private:
  absl::Status ReadLocked(absl::Cord* out, int64_t length,
                          const file::Options& options)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    const size_t before = out->size();
    absl::Status status = file_->Read(out, length, options);
    if (out->size() > before && position_ >= 0) {
      position_ += out->size() - before;
    }
    return status;
  }
  absl::Status WriteLocked(const absl::Cord& data, int64_t* bytes_written,
                           const file::Options& options)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    int64_t written = 0;
    absl::Status status = file_->Write(data, &written, options);
    if (bytes_written != nullptr) *bytes_written = written;
    if (written >= 0 && position_ >= 0) position_ += written;
    return status;
  }
  int64_t ReadRawLocked(void* buffer, uint64_t length)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    const int64_t r = file_->Read(buffer, length);
    if (r >= 0 && position_ >= 0) position_ += r;
    return r;
  }

  File* const file_;
  const InputBuffer* const owner_;
  absl::Mutex mu_;
  int64_t position_ ABSL_GUARDED_BY(mu_) = 0;
};

namespace {

// Consumes n unread bytes of `buffer` and releases them.
void Discard(IOBuffer* buffer, int64_t n) {
  buffer->mutable_read_position()->Skip(n);
  buffer->buffer()->RemoveBefore(buffer->read_position());
}

absl::Status AIOFailure(int error) {
  const std::string as_file_error = util::StatusToString(util::MakeStatus(
      file::ErrorSpace(), error,
      file::ErrorToString(static_cast<file::ErrorCode>(error))));
  return absl::InternalError(absl::StrCat(
      "AsyncIO operation failed with error code ", error,
      " but we don't know for sure which error space that is in.  If it's "
      "really a file::ErrorCode, the error would be ",
      as_file_error,
      ".  If it's a canonical error code the error would be ",
      util::CanonicalErrorSpace()->String(error)));
}

int64_t RoundUp(int64_t value, int64_t unit) {
  return (value + unit - 1) / unit * unit;
}

InputBufferOptions MakeOptions(int memory_budget, int buffer_size,
                               int lookahead, bool fixed_size) {
  InputBufferOptions options;
  options.memory_budget = memory_budget;
  options.buffer_size = buffer_size;
  options.lookahead = lookahead;
  options.fixed_size = fixed_size;
  return options;
}

}  // namespace

// ---------------------------------------------------------------------------
// AIO.

InputBuffer::AIO::AIO(int64_t base, int64_t limit, AIOType type)
    : base_(base), start_(base), limit_(limit), type_(type) {}

InputBuffer::AIO::~AIO() {
  absl::MutexLock lock(&mutex_);
  delete alerts_;
}

void InputBuffer::AIO::AddAlert(AsyncIO* alert) {
  CHECK(alert != nullptr);
  mutex_.Lock();
  if (finished_) {
    mutex_.Unlock();
    alert->Finish(Error(), Bytes());
    return;
  }
  if (alerts_ == nullptr) alerts_ = new std::vector<AsyncIO*>;
  alerts_->push_back(alert);
  mutex_.Unlock();
}

std::vector<AsyncIO*> InputBuffer::AIO::TakePendingAlerts() {
  std::vector<AsyncIO*> pending;
  absl::MutexLock lock(&mutex_);
  if (alerts_ != nullptr) {
    pending.swap(*alerts_);
    delete alerts_;
    alerts_ = nullptr;
  }
  return pending;
}

void InputBuffer::AIO::HandleFinish() {
  std::vector<AsyncIO*>* alerts;
  {
    absl::MutexLock lock(&mutex_);
    VLOG(2) << "HandleFinish: start=" << start_ << ", limit=" << limit_;
    alerts = alerts_;
    alerts_ = nullptr;
    finished_ = true;
  }
  if (alerts == nullptr) return;
  const int error = Error();
  const int64_t bytes = Bytes();
  for (AsyncIO* alert : *alerts) alert->Finish(error, bytes);
  delete alerts;
}

// ---------------------------------------------------------------------------
// Construction and destruction.

InputBuffer::InputBuffer(File* file) { Init(file, InputBufferOptions()); }

InputBuffer::InputBuffer(File* file, int memory_budget) {
  Init(file, MakeOptions(memory_budget, 0, 0, true));
}

InputBuffer::InputBuffer(File* file, int memory_budget, int buffer_size) {
  Init(file, MakeOptions(memory_budget, buffer_size, 0, true));
}

InputBuffer::InputBuffer(File* file, int memory_budget, int buffer_size,
                         int lookahead) {
  Init(file, MakeOptions(memory_budget, buffer_size, lookahead, true));
}

InputBuffer::InputBuffer(File* file, int memory_budget, int buffer_size,
                         int lookahead, bool fixed_size) {
  Init(file, MakeOptions(memory_budget, buffer_size, lookahead, fixed_size));
}

InputBuffer::InputBuffer(File* file, const InputBufferOptions& options) {
  Init(file, options);
}

void InputBuffer::Init(File* file, const InputBufferOptions& options) {
  file_ = file;
  file_size_ = 0;
  aios_ = nullptr;
  fixed_size_ = options.fixed_size;
  owns_file_ = true;
  owns_wrapper_ = false;
  fatal_errors_ = true;

  const int64_t memory_budget = options.memory_budget;
  CHECK(memory_budget > 0);
  const int64_t buffer_size =
      options.buffer_size >= 1 ? options.buffer_size : memory_budget;
  CHECK(buffer_size <= memory_budget);
  cache_cap_ = static_cast<int32_t>(memory_budget - buffer_size);
  const int64_t lookahead = options.lookahead;
  CHECK(lookahead >= 0);
  CHECK(lookahead <= cache_cap_);
  alloc_size_ = buffer_size_ = static_cast<uint64_t>(buffer_size);
  if (lookahead <= 0) {
    lookahead_ = 0;
  } else if (lookahead + buffer_size <= cache_cap_) {
    lookahead_ = static_cast<int32_t>(lookahead);
  } else {
    lookahead_ =
        static_cast<int32_t>(std::max<int64_t>(cache_cap_ - buffer_size, 0));
  }
  VLOG(2) << "InputBuffer: alloc_size=" << buffer_size
          << ",cache_cap=" << cache_cap_ << ",lookahead=" << lookahead_;

  if (file_ != nullptr) {
    if (!file_->Tell(&filepos_, file::Defaults()).ok()) {
      file_ = new UnseekableFileHelper(file, this);
      owns_wrapper_ = true;
      CHECK(file_->Tell(&filepos_, file::Defaults()).ok());
    }
    SetUpAsyncReads(file_);
    if (options.lookahead_at_start) {
      StartAIOs(filepos_, lookahead_, kLookahead, nullptr);
    }
  } else {
    filepos_ = 0;
  }
  buf_ = new char[alloc_size_];
  pos_ = limit_ = buf_;
}

void InputBuffer::SetUpAsyncReads(File* file) {
  if (file == nullptr || cache_cap_ < 1) return;
  if (file->SupportsAsyncRead()) {
    if (aios_ == nullptr) aios_ = new AIOTable;
    if (fixed_size_) file_size_ = file->Size();
    return;
  }
  LOG(WARNING) << "asynchronous I/O not supported by " << file->filename();
  AbandonAllAIOs();
  delete aios_;
  aios_ = nullptr;
}

InputBuffer::~InputBuffer() {
  if (owns_file_) {
    const absl::Status status = CloseFileWithStatus();
    if (!status.ok()) LOG(WARNING) << "Close failed " << status;
  } else if (owns_wrapper_ && file_ != nullptr) {
    // Closes only the wrapper: the reader does not own the file.
    file_->Close(file::Defaults()).IgnoreError();
  }
  AbandonAllAIOs();
  delete aios_;
  delete[] buf_;
}

absl::Status InputBuffer::CloseFileWithStatus() {
  CHECK(owns_file_) << "Do not call CloseFile() after "
                    << "InputBuffer::RelinquishFileOwnership()";
  if (file_ == nullptr) return absl::OkStatus();
  const absl::Status status = file_->Close(file::Defaults());
  file_ = nullptr;
  return status;
}

// ---------------------------------------------------------------------------
// Refills and positioned reads.

void InputBuffer::LogReadError(const absl::Status& status, bool direct) {
  const std::string name = file_ != nullptr ? file_->filename() : "";
  if (direct) {
    LOG(ERROR) << "error while reading from " << name << " at " << filepos_
               << ".  Error = " << status;
  } else {
    LOG(ERROR) << "error while reading from " << name << " at " << filepos_
               << ".  " << " Error = " << status;
  }
}

absl::Status InputBuffer::PReadFailure(int64_t result) {
  absl::Status status = absl::UnknownError(
      absl::StrCat("PRead on ", file_->filename(), " failed returning ",
                   result, ": '", file_->GetCurrentErrorMessage(), "'"));
  util::AddSourceLocation(&status, absl::SourceLocation::current());
  LOG(WARNING) << status;
  return status;
}

absl::Status InputBuffer::FillBuffer(bool sync, AsyncIO* alert) {
  CHECK(file_ != nullptr);
  absl::StatusOr<int64_t> r = Fetch(filepos_, buffer_size_, buf_, sync, alert);
  if (!r.ok()) {
    LogReadError(r.status(), false);
    return r.status();
  }
  const int64_t n = std::max<int64_t>(*r, 0);
  VLOG(2) << "FillBuffer: start=" << filepos_ << ", len=" << n;
  filepos_ += n;
  pos_ = buf_;
  limit_ = buf_ + n;
  return absl::OkStatus();
}

absl::StatusOr<int64_t> InputBuffer::Fetch(int64_t pos, int64_t len,
                                           char* dst, bool sync,
                                           AsyncIO* alert) {
  if (aios_ == nullptr) {
    CHECK(sync);
    const int64_t r = file_->PRead(pos, dst, len);
    if (r < 0) return PReadFailure(r);
    return r;
  }
  if (len < 1) return 0;
  const int64_t end = pos + len;
  int64_t copied = 0;
  while (pos < end) {
    AIO* aio = LookupAIO(pos, sync);
    if (aio == nullptr || aio->start_ > pos) {
      if (sync) {
        const absl::Time start = absl::Now();
        const int64_t r = file_->PRead(pos, dst, end - pos);
        VLOG(1) << "Waited " << absl::ToInt64Milliseconds(absl::Now() - start)
                << " ms for PRead [" << pos << "," << end << ")";
        if (r < 0) return PReadFailure(r);
        copied += r;
      } else {
        StartAIOs(pos, end - pos, kFetch, copied == 0 ? alert : nullptr);
      }
      break;
    }
    CHECK(pos < aio->limit_);
    if (!aio->IsFinished()) {
      VLOG(1) << "Found AIO at " << aio->base_ << " ongoing";
      if (alert != nullptr && copied == 0) aio->AddAlert(alert);
      break;
    }
    VLOG(2) << "Found AIO at " << aio->base_ << " completed";
    if (const int error = aio->Error(); error != 0) {
      AbandonAIO(aio);
      return AIOFailure(error);
    }
    const int32_t skip = static_cast<int32_t>(pos - aio->start_);
    CHECK(skip >= 0);
    if (skip > 0) {
      CHECK(skip <= aio->data_.UnreadBytes());
      VLOG(1) << "Skip " << skip << "B in AIO at " << aio->base_;
      aio->start_ += skip;
      Discard(&aio->data_, skip);
    }
    while (!aio->data_.IsEmpty() && pos < end) {
      const absl::string_view src = aio->data_.mutable_read_position()->Peek();
      CHECK(src.data() != nullptr);
      CHECK(src.size() > 0);
      const int64_t n = std::min<int64_t>(src.size(), end - pos);
      std::memcpy(dst, src.data(), n);
      Discard(&aio->data_, n);
      pos += n;
      dst += n;
      copied += n;
      aio->start_ += n;
    }
    const int64_t used_limit = aio->limit_;
    if (aio->data_.IsEmpty()) {
      VLOG(2) << "Abandon emptied AIO at " << aio->base_;
      AbandonAIO(aio);
    }
    StartAIOs(used_limit, lookahead_, kLookahead, nullptr);
  }
  return copied;
}

// ---------------------------------------------------------------------------
// The AIO table.

void InputBuffer::StartAIOs(int64_t pos, int64_t len, AIOType type,
                            AsyncIO* alert) {
  CHECK(pos >= 0);
  CHECK(len >= 0);
  if (aios_ == nullptr || len < 1) return;
  VLOG(2) << "StartAIOs: pos=" << pos << ", len=" << len
          << ", type=" << static_cast<int>(type);
  const int64_t unit = static_cast<int64_t>(buffer_size_);
  int64_t end = pos + std::min<int64_t>(len, std::max<int64_t>(unit, cache_cap_));
  if (type == kLookahead) {
    const int64_t size_limit =
        fixed_size_ ? file_size_ : std::max(pos + unit, file_->SizeHint());
    end = std::min(end, size_limit);
  }
  bool first = true;
  for (int64_t p = pos; p < end; first = false) {
    const int64_t cut = RoundUp(std::min(p + unit / 2, end), unit);
    AIO* existing = LookupAIO(p, false);
    if (existing != nullptr && p >= existing->start_) {
      CHECK(p < existing->limit_);
      if (first && alert != nullptr) existing->AddAlert(alert);
      p = existing->limit_;
      continue;
    }
    const int64_t limit =
        existing != nullptr ? std::min(existing->start_, cut) : cut;
    AIO* aio = new AIO(p, limit, type);
    InsertAIO(aio);
    if (first && alert != nullptr) aio->AddAlert(alert);
    VLOG(2) << "Start AIO at " << aio->base_ << " for purpose "
            << static_cast<int>(type);
    ++aios_started_;
    if (!file_->PReadAsync(aio->start_, aio->limit_ - aio->start_, &aio->data_,
                           nullptr, aio)) {
      // Nothing will complete it: fail it here rather than wait forever.
      aio->Finish(file::INTERNAL_ERROR, 0);
    }
    p = aio->limit_;
    if (existing != nullptr && p >= existing->start_) p = existing->limit_;
  }
  if (alert != nullptr && end <= pos) alert->Finish(0, 0);
  ReclaimAIOs();
}

InputBuffer::AIO* InputBuffer::LookupAIO(int64_t pos, bool wait) {
  while (true) {
    auto it = aios_->upper_bound(pos);
    if (it == aios_->end()) return nullptr;
    AIO* aio = it->second;
    CHECK(pos < aio->limit_);
    if (wait && !aio->IsFinished()) {
      const absl::Time start = absl::Now();
      aio->Wait();
      VLOG(1) << "Waited " << absl::ToInt64Milliseconds(absl::Now() - start)
              << " ms for AIO at " << aio->base_ << " to complete";
    }
    // A failed read keeps its range so that the reader reports the failure.
    if (aio->IsFinished() && aio->Error() == 0) {
      const int64_t nbytes = aio->Bytes();
      if (aio->base_ + nbytes != aio->limit_) {
        CHECK(aio->limit_ > aio->base_ + nbytes);
        aios_->erase(it);
        aio->limit_ = aio->base_ + nbytes;
        if (aio->start_ >= aio->limit_) {
          aio->Abandon();
          continue;
        }
        InsertAIO(aio);
      }
    }
    if (pos < aio->limit_) return aio;
  }
}

void InputBuffer::InsertAIO(AIO* aio) {
  VLOG(2) << "InsertAIO: start=" << aio->start_ << ", limit=" << aio->limit_;
  const auto r = aios_->emplace(aio->limit_, aio);
  CHECK(r.second);
}

void InputBuffer::AbandonAIO(AIO* aio) {
  VLOG(3) << "Abandon AIO at " << aio->base_;
  const auto iter = aios_->find(aio->limit_);
  CHECK(iter != aios_->end());
  CHECK(iter->second == aio);
  aios_->erase(iter);
  GiveUp(aio);
}

void InputBuffer::AbandonAllAIOs() {
  if (aios_ == nullptr) return;
  AIOTable table;
  table.swap(*aios_);
  for (auto& entry : table) GiveUp(entry.second);
}

void InputBuffer::GiveUp(AIO* aio) {
  // Taken first: a read completing meanwhile then has nobody to tell, and
  // nobody is told twice.
  const std::vector<AsyncIO*> alerts = aio->TakePendingAlerts();
  aio->Abandon();
  for (AsyncIO* alert : alerts) alert->Finish(ECANCELED, 0);
}

void InputBuffer::ReclaimAIOs() {
  int64_t total = 0;
  for (const auto& entry : *aios_) {
    total += entry.second->limit_ - entry.second->start_;
  }
  if (total <= cache_cap_) return;
  const uint64_t position = static_cast<uint64_t>(Tell());
  // Reads behind the position first (nearest end first), then those ahead,
  // farthest first.
  auto priority = [position](const AIO* aio) {
    return static_cast<uint64_t>(aio->limit_) - position - 1;
  };
  std::vector<AIO*> finished;
  for (const auto& entry : *aios_) {
    if (entry.second->IsFinished()) finished.push_back(entry.second);
  }
  auto lower = [&](const AIO* a, const AIO* b) {
    return priority(a) < priority(b);
  };
  std::make_heap(finished.begin(), finished.end(), lower);
  while (total > cache_cap_ && !finished.empty()) {
    std::pop_heap(finished.begin(), finished.end(), lower);
    AIO* aio = finished.back();
    finished.pop_back();
    VLOG(1) << "Reclaim AIO at " << aio->base_;
    total -= aio->limit_ - aio->start_;
    AbandonAIO(aio);
  }
}

// ---------------------------------------------------------------------------
// Reading.

int64_t InputBuffer::ReadOrDie(char* dst, uint64_t n) {
  const int64_t len = static_cast<int64_t>(n);
  const int64_t retval = Read(dst, len);
  CHECK_EQ(retval, len) << "Read of " << n << " bytes failed" << " ("
                        << std::strerror(errno) << ")";
  return len;
}

absl::StatusOr<int64_t> InputBuffer::ReadExpensive(char* dst, int64_t n,
                                                   bool sync, AsyncIO* alert) {
  CHECK(sync || AsyncReadEnabled());
  VLOG(2) << "ReadExpensive: start=" << Tell() << ", requested=" << n;
  int64_t got = 0;
  while (got < n) {
    if (pos_ < limit_) {
      const int64_t k = std::min<int64_t>(n - got, limit_ - pos_);
      std::memcpy(dst + got, pos_, k);
      pos_ += k;
      got += k;
      alert = nullptr;
    } else if (n - got < static_cast<int64_t>(buffer_size_ / 2)) {
      const absl::Status status = FillBuffer(sync, alert);
      if (!status.ok()) {
        VLOG(2) << "ReadExpensive: failed to fill buffer: " << status;
        return status;
      }
      if (pos_ == limit_) break;
      alert = nullptr;
    } else {
      absl::StatusOr<int64_t> r = Fetch(filepos_, n - got, dst + got, sync, alert);
      if (!r.ok()) {
        LogReadError(r.status(), true);
        return r.status();
      }
      if (*r <= 0) break;
      filepos_ += *r;
      pos_ = limit_ = buf_;
      got += *r;
      alert = nullptr;
    }
  }
  VLOG(2) << "ReadExpensive: returned=" << got;
  return got;
}

bool InputBuffer::ReadLine(std::string* line) {
  line->clear();
  while (true) {
    const size_t available = limit_ - pos_;
    const void* feed = available > 0 ? std::memchr(pos_, '\n', available) : nullptr;
    if (feed != nullptr) {
      const char* end = static_cast<const char*>(feed);
      line->append(pos_, end - pos_);
      pos_ = const_cast<char*>(end) + 1;
      return true;
    }
    line->append(pos_, available);
    if (!FillBuffer(true, nullptr).ok()) return false;
    if (pos_ == limit_) return !line->empty();
  }
}

char* InputBuffer::ReadLine(char* buf, size_t size) {
  if (size <= 1) return nullptr;
  size_t n = 0;
  while (n < size - 1) {
    if (pos_ == limit_) {
      if (!FillBuffer(true, nullptr).ok()) return nullptr;
      if (pos_ == limit_) break;
    }
    const char c = *pos_++;
    buf[n++] = c;
    if (c == '\n') break;
  }
  if (n == 0) return nullptr;
  buf[n] = '\0';
  return buf;
}

std::string InputBuffer::ReadLineAsString(size_t max_length) {
  std::string out;
  if (max_length == 1) return out;
  size_t remaining = max_length - 1;
  while (true) {
    if (pos_ == limit_) {
      if (!FillBuffer(true, nullptr).ok() || pos_ == limit_) return out;
    }
    const size_t available = limit_ - pos_;
    const size_t take =
        max_length == 0 ? available : std::min(available, remaining);
    const void* feed = std::memchr(pos_, '\n', take);
    if (feed != nullptr) {
      const char* end = static_cast<const char*>(feed) + 1;
      out.append(pos_, end - pos_);
      pos_ = const_cast<char*>(end);
      return out;
    }
    out.append(pos_, take);
    pos_ += take;
    if (max_length != 0) {
      remaining -= take;
      if (remaining == 0) return out;
    }
  }
}

void InputBuffer::ReadToString(std::string* OUTPUT, int64_t max_length) {
  CHECK(OUTPUT != nullptr);
  if (max_length == -1 && Size() < 0) {
    char scratch[4096];
    while (true) {
      const int64_t r = Read(scratch, sizeof(scratch));
      if (r < 0) {
        OUTPUT->clear();
        return;
      }
      if (r == 0) return;
      OUTPUT->append(scratch, r);
    }
  }
  if (max_length == -1) max_length = Size() - Tell();
  CHECK(max_length >= 0);
  OUTPUT->resize(max_length);
  const int64_t rc = Read(&(*OUTPUT)[0], max_length);
  if (rc < 0) {
    OUTPUT->clear();
    return;
  }
  if (rc != max_length) {
    CHECK(rc < max_length);
    OUTPUT->resize(rc);
  }
}

bool InputBuffer::ReadVarint32(uint32_t* value) {
  uint32_t result = 0;
  for (int k = 0; k < 5; ++k) {
    unsigned char byte;
    if (pos_ < limit_) {
      byte = static_cast<unsigned char>(*pos_++);
    } else {
      absl::StatusOr<int64_t> r =
          ReadExpensive(reinterpret_cast<char*>(&byte), 1, true, nullptr);
      if (!r.ok() || *r != 1) return false;
    }
    result |= static_cast<uint32_t>(byte & 0x7f) << (7 * k);
    if ((byte & 0x80) == 0) break;
  }
  *value = result;
  return true;
}

// ---------------------------------------------------------------------------
// Positions and files.

bool InputBuffer::Seek(int64_t pos) {
  if (pos < 0) {
    LOG(ERROR) << "Error while negative seeking to " << pos << " of "
               << (file_ != nullptr ? file_->filename() : "");
    return false;
  }
  const int64_t window_start = filepos_ - (limit_ - buf_);
  if (window_start <= pos && pos < filepos_) {
    pos_ = buf_ + (pos - window_start);
    CHECK(pos_ >= buf_);
    CHECK(pos_ < limit_);
    return true;
  }
  pos_ = limit_ = buf_;
  filepos_ = pos;
  StartAIOs(pos, lookahead_, kLookahead, nullptr);
  return true;
}

int64_t InputBuffer::Size() const {
  CHECK(file_ != nullptr);
  return file_->Size();
}

bool InputBuffer::eof() const { return pos_ == limit_ && filepos_ == Size(); }

const std::string& InputBuffer::filename() const {
  CHECK(file_ != nullptr);
  return file_->filename();
}

void InputBuffer::SetFile(File* file, int64_t pos) {
  if (file != file_) {
    file_size_ = 0;
    AbandonAllAIOs();
    SetUpAsyncReads(file);
  }
  if (file != nullptr && file == file_) {
    Seek(pos);
    return;
  }
  pos_ = limit_ = buf_;
  file_ = file;
  filepos_ = pos;
}

void InputBuffer::Prefetch(int64_t pos, int64_t len, AsyncIO* alert) {
  if (aios_ == nullptr) return;
  StartAIOs(pos, len, kPrefetch, alert);
}

void InputBuffer::Unfetch(int64_t pos, int64_t len) {
  if (aios_ == nullptr) return;
  CHECK(pos >= 0);
  if (len < 1) return;
  const int64_t end = pos + len;
  int64_t walk = pos;
  while (walk < end) {
    auto it = aios_->upper_bound(walk);
    if (it == aios_->end()) break;
    AIO* aio = it->second;
    const int64_t next = aio->limit_;
    if (aio->start_ >= walk && aio->limit_ <= end) {
      VLOG(1) << "Abandon AIO at " << aio->base_ << ": unfetched";
      AbandonAIO(aio);
    }
    walk = next;
  }
}
