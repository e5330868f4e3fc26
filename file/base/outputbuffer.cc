#include "file/base/outputbuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "base/freelist.h"
#include "file/base/aiopipe.h"
#include "file/base/asyncio.h"
#include "file/base/errorcode.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "iobuffer/iobuffer.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"
#include "util/task/error_space.h"
#include "util/task/status.h"

namespace {

// Writes queued in the pipe, and idle write records kept for reuse.
constexpr int kMaxQueuedWrites = 10;
constexpr int kFreeListRoom = 10;

// Where the writer chooses the split, the buffer stays within these bounds
// when a divisor of the budget allows, so that the rest holds several
// writes in flight.
constexpr int32_t kMinChosenBuffer = 131072;
constexpr int32_t kMaxChosenBuffer = 524288;
constexpr int32_t kLargestDividedBudget = 5767168;
constexpr int kLargestDivisor = 11;

int32_t ChooseBufferSize(int32_t memory_budget) {
  if (memory_budget > kLargestDividedBudget) {
    return memory_budget / kLargestDivisor;
  }
  for (int divisor = 2; divisor <= kLargestDivisor; ++divisor) {
    const int32_t size = memory_budget / divisor;
    if (size >= kMinChosenBuffer && size <= kMaxChosenBuffer) return size;
  }
  return memory_budget;
}

absl::Status NoFileError() {
  return absl::FailedPreconditionError("OutputBuffer has no file");
}

}  // namespace

void OutputBufferOptions::set_memory_budget(int32_t memory_budget) {
  CHECK(memory_budget > 0);
  this->memory_budget = memory_budget;
}

// One write behind: owns the block being written until the write completes.
class OutputBuffer::AIO : public AsyncIO {
 public:
  AIO() = default;
  ~AIO() override { delete[] block_; }

  // On the pipe's thread.
  void Finish(int error, int64_t nbytes) override;

 private:
  friend class OutputBuffer;

  OutputBuffer* owner_ = nullptr;
  const char* block_ = nullptr;
  IOBuffer data_{1024, 16, 0};
  int64_t length_ = 0;
  int64_t offset_ = 0;
};

void OutputBuffer::AIO::Finish(int error, int64_t nbytes) {
  OutputBuffer* const owner = owner_;
  if (error != 0) {
    owner->RecordAsyncWriteFailure(absl::DataLossError(
        absl::StrCat("error ", error, " while writing ", length_, " bytes to ",
                     owner->filename(), " at ", offset_)));
  } else if (nbytes != length_) {
    owner->RecordAsyncWriteFailure(absl::DataLossError(
        absl::StrCat("nbytes == length_ failed: wrote ", nbytes, " of ",
                     length_, " bytes to ", owner->filename(), " at ",
                     offset_)));
  }
  data_.Clear();
  delete[] block_;
  block_ = nullptr;
  owner_ = nullptr;
  length_ = 0;
  offset_ = 0;
  owner->free_list_->Delete(this);
}

OutputBuffer::OutputBuffer(File* file, int memory_budget, int aio_budget)
    : file_(file) {
  CHECK(file != nullptr);
  CHECK(memory_budget > 0);
  if (aio_budget == 0 || (aio_budget < 0 && !file->SupportsAsyncWrite())) {
    buf_size_ = memory_budget;
    aio_budget_ = 0;
  } else if (aio_budget < 0) {
    buf_size_ = ChooseBufferSize(memory_budget);
    aio_budget_ = memory_budget - buf_size_;
  } else {
    buf_size_ = memory_budget - aio_budget;
    aio_budget_ = aio_budget;
    CHECK(buf_size_ > 0);
  }
  CHECK(aio_budget_ >= 0);

  if (aio_budget_ > 0) {
    if (!file->SupportsAsyncWrite()) {
      VLOG(2) << "OutputBuffer with AIO budget " << aio_budget_
              << " does not write asynchronously because " << file->filename()
              << " does not support it";
    } else if (aio_budget_ < buf_size_) {
      LOG(WARNING) << "OutputBuffer with AIO budget " << aio_budget_
                   << " does not write asynchronously because "
                   << " budget is not enough for double buffering ";
    } else {
      pipe_ = new AIOPipe(file, kMaxQueuedWrites, aio_budget_);
      free_list_ = new ThreadSafeFreeList<AIO>(kFreeListRoom);
    }
  }

  start_ = new char[buf_size_];
  pos_ = start_;
  limit_ = start_ + buf_size_;
  high_water_ = 0;

  int64_t position = -1;
  file->Tell(&position, file::Defaults()).IgnoreError();
  if (position < 0) {
    LOG(WARNING) << "Failed to get current position in File. Assuming 0";
    position = 0;
  }
  file_offset_ = position;
  file_size_ = pipe_ != nullptr ? file->Size() : -1;
}

OutputBuffer::~OutputBuffer() {
  if (!owns_file_) {
    ReleaseFile();
  } else if (!CloseFile()) {
    LOG(ERROR) << "Error closing file";
  }
  delete[] start_;
  delete free_list_;
  delete pipe_;
}

OutputBuffer* OutputBuffer::OpenWithOptions(absl::string_view path,
                                            absl::string_view mode,
                                            const OutputBufferOptions& options) {
  file::Options open_options;
  tech::file::StatProto* stat = open_options.mutable_open_file()->mutable_stat();
  if (options.file_permissions != 0xFFFF) {
    stat->set_mode(options.file_permissions);
  }
  if (options.file_group != nullptr && options.file_group[0] != '\0') {
    stat->set_group(options.file_group);
  }
  File* file = nullptr;
  const absl::Status opened = file::Open(path, mode, &file, open_options);
  if (!opened.ok()) {
    LOG(WARNING) << "OutputBuffer could not open " << path << " with mode "
                 << mode << ": " << opened;
    return nullptr;
  }
  return OpenWithFile(file, options);
}

OutputBuffer* OutputBuffer::OpenWithFile(File* file,
                                         const OutputBufferOptions& options) {
  auto* buffer =
      new OutputBuffer(file, options.memory_budget, options.aio_budget);
  buffer->keep_checksum_ = options.calculate_checksum;
  return buffer;
}

size_t OutputBuffer::Write(const void* src, size_t n) {
  if (file_ == nullptr || async_write_failed_.load(std::memory_order_acquire)) {
    const absl::Status refused =
        file_ == nullptr ? NoFileError() : AsyncWriteFailure();
    LOG(ERROR) << "Write of " << n << " bytes refused: " << refused;
    return 0;
  }
  if (static_cast<size_t>(limit_ - pos_) < n) {
    const absl::Status written = WriteExpensive(src, n);
    if (!written.ok()) {
      LOG(ERROR) << "Write of " << n << " bytes to " << filename()
                 << " failed: " << written;
      return 0;
    }
  } else {
    std::memcpy(pos_, src, n);
    pos_ += n;
    high_water_ = std::max(high_water_, static_cast<int32_t>(pos_ - start_));
  }
  if (keep_checksum_) checksum_.Add(src, n);
  return n;
}

uint64_t OutputBuffer::WriteOrDie(const void* src, uint64_t n) {
  const uint64_t retval = Write(src, n);
  const uint64_t len = n;
  CHECK(retval == len) << "Write of " << n << " bytes failed"
                       << " (" << std::strerror(errno) << ")";
  return retval;
}

absl::Status OutputBuffer::WriteExpensive(const void* src, size_t n) {
  const int64_t length = static_cast<int64_t>(n);
  CHECK(length > 0);
  absl::Status status = WriteBuffer(/*repair=*/true);
  if (!status.ok()) return status;
  if (length <= limit_ - start_) {
    std::memcpy(start_, src, n);
    pos_ = start_ + n;
    high_water_ = static_cast<int32_t>(n);
    return absl::OkStatus();
  }
  status = WriteToFile(static_cast<const char*>(src), length, 0);
  if (!status.ok()) {
    return util::Annotate(status,
                          absl::StrCat("writing ", n, " bytes directly to file"));
  }
  return absl::OkStatus();
}

absl::Status OutputBuffer::WriteBuffer(bool repair) {
  if (high_water_ == 0) return absl::OkStatus();
  const int64_t desired_file_offset = Tell();
  if (pipe_ != nullptr) {
    absl::Status status = WriteToFile(start_, high_water_, buf_size_);
    if (!status.ok()) return status;
    // The write owns the old block now.
    start_ = new char[buf_size_];
    limit_ = start_ + buf_size_;
  } else {
    absl::Status status = WriteToFile(start_, high_water_, 0);
    if (!status.ok()) return status;
  }
  pos_ = start_;
  high_water_ = 0;
  if (repair && file_offset_ != desired_file_offset &&
      !SetInternalFileOffset(desired_file_offset)) {
    // The bytes are written; the file stays where they ended, which Tell()
    // now reports.
    return absl::UnknownError(
        absl::StrCat("SetInternalFileOffset(desired_file_offset) failed: ",
                     "could not return ", filename(), " to ",
                     desired_file_offset));
  }
  return absl::OkStatus();
}

absl::Status OutputBuffer::WriteToFile(const char* data, int64_t n,
                                       int64_t take) {
  if (file_ == nullptr) return NoFileError();
  if (pipe_ == nullptr) {
    const absl::Status status = WriteSync(data, n);
    if (take > 0) delete[] data;
    if (!status.ok()) {
      return absl::DataLossError(absl::StrCat(
          "Writing ", n, " bytes synchronously failed: ", status.message()));
    }
  } else {
    absl::Status failed = AsyncWriteFailure();
    if (!failed.ok()) return failed;
    if (!StartAsyncWrite(file_offset_, data, n, take)) {
      return absl::UnknownError("Starting async write failed");
    }
  }
  file_offset_ += n;
  if (pipe_ != nullptr && file_size_ < file_offset_) file_size_ = file_offset_;
  return absl::OkStatus();
}

bool OutputBuffer::StartAsyncWrite(int64_t position, const char* data,
                                   int64_t n, int64_t take) {
  const int64_t length = n;
  CHECK(position >= 0);
  CHECK(data != nullptr);
  CHECK(length > 0);
  const char* copied = nullptr;
  if (take == 0) {
    if (n > aio_budget_) {
      // Too large to queue: write it in place once the queue has drained.
      if (!Flush()) return false;
      const absl::Status sought = file_->Seek(file_offset_, file::Defaults());
      if (!sought.ok()) {
        LOG(ERROR) << "error while seeking " << filename() << " to "
                   << file_offset_ << ": " << sought;
        return false;
      }
      return WriteSync(data, n).ok();
    }
    char* copy = new char[n];
    std::memcpy(copy, data, n);
    data = copied = copy;
    take = n;
  }
  AIO* aio = free_list_->New();
  aio->owner_ = this;
  aio->block_ = data;
  aio->data_.AppendExternalMemory(absl::string_view(data, n), nullptr,
                                  nullptr);
  aio->length_ = n;
  aio->offset_ = position;
  AIOPipe::ControlArgs control;
  control.memory = static_cast<int32_t>(take);
  control.action = AIOPipe::PUSH_BACK;
  control.mode = AIOPipe::BLOCKING;
  control.callback = nullptr;
  // The write may complete, and the AIO be reused, before this returns.
  if (!pipe_->PWriteAsync(position, &aio->data_, nullptr, aio, control)) {
    aio->block_ = nullptr;
    aio->data_.Clear();
    aio->owner_ = nullptr;
    free_list_->Delete(aio);
    delete[] copied;
    return false;
  }
  return true;
}

bool OutputBuffer::SetInternalFileOffset(int64_t offset) {
  if (file_ == nullptr) return false;
  if (pipe_ == nullptr) {
    if (!file_->Seek(offset, file::Defaults()).ok()) return false;
  } else if (offset < 0 || offset > file_size_) {
    return false;
  }
  file_offset_ = offset;
  return true;
}

absl::Status OutputBuffer::WriteSync(const char* data, int64_t n) {
  absl::Status status = file::WriteString(file_, absl::string_view(data, n),
                                          file::Defaults());
  if (!status.ok()) {
    status = util::Annotate(status, absl::StrCat("writing to ", filename()));
    LOG(ERROR) << status;
  }
  return status;
}

absl::Status OutputBuffer::Flush(const file::Options& options) {
  if (file_ == nullptr) return NoFileError();
  absl::Status status = WriteBuffer(/*repair=*/true);
  if (!status.ok()) {
    return absl::DataLossError(absl::StrCat("error while writing buffer on Flush ",
                                            filename(), ": ",
                                            status.message()));
  }
  if (pipe_ != nullptr) {
    pipe_->Flush(/*wait=*/true, nullptr);
    status = AsyncWriteFailure();
    if (!status.ok()) return status;
  }
  return file_->Flush(options);
}

bool OutputBuffer::Flush() {
  const absl::Status status = Flush(file::FromMachine());
  if (!status.ok()) {
    LOG(ERROR) << status;
    return false;
  }
  return true;
}

bool OutputBuffer::Seek(int64_t position) {
  if (file_offset_ <= position && position <= file_offset_ + high_water_) {
    pos_ = start_ + (position - file_offset_);
    return true;
  }
  CHECK(!keep_checksum_|| (checksum_.Length() == position))
      << "seek conflicts with checksum";
  if (file_ == nullptr) {
    LOG(ERROR) << "Seek to " << position << ": " << NoFileError();
    return false;
  }
  const int64_t old_seek_offset = Tell();
  const absl::Status written = WriteBuffer(/*repair=*/false);
  if (!written.ok()) {
    LOG(ERROR) << "Seek of " << filename() << " to " << position
               << " failed: " << written;
    return false;
  }
  if (SetInternalFileOffset(position)) return true;
  LOG(ERROR) << "Seek of " << filename() << " to " << position << " failed";
  if (file_offset_ == old_seek_offset ||
      SetInternalFileOffset(old_seek_offset)) {
    return false;
  }
  // The file stays at the end of the bytes just written, as Tell() says.
  LOG(ERROR) << "SetInternalFileOffset(old_seek_offset) failed: could not "
             << "return " << filename() << " to " << old_seek_offset;
  return false;
}

int64_t OutputBuffer::Size() {
  const int64_t buffered_end = file_offset_ + high_water_;
  if (file_ == nullptr) return buffered_end;
  return std::max(file_->Size(), buffered_end);
}

bool OutputBuffer::Truncate(int64_t new_size) {
  CHECK(!keep_checksum_|| (checksum_.Length() <= new_size))
      << "truncate conflicts with checksum";
  if (!Flush()) return false;
  if (!file_->Truncate(new_size)) {
    LOG(ERROR) << "Truncating " << filename() << " to " << new_size
               << " failed";
    return false;
  }
  if (pipe_ != nullptr) file_size_ = new_size;
  return SetInternalFileOffset(std::min(file_offset_, new_size));
}

absl::Status OutputBuffer::Extend(int64_t size) {
  absl::Status status = Flush(file::Defaults());
  if (!status.ok()) return status;
  status = file::ExtendToSize(file_, "", size, file::Defaults());
  // Extending writes at the end of the file: without a pipe the file must
  // come back to where this writer's next bytes go.
  if (pipe_ != nullptr) {
    file_size_ = std::max(file_size_, file_->Size());
  } else if (!SetInternalFileOffset(file_offset_) && status.ok()) {
    status = absl::UnknownError(absl::StrCat(
        "could not return ", filename(), " to ", file_offset_,
        " after extending it"));
  }
  return status;
}

bool OutputBuffer::Align(int count, char fill) {
  if (count < 1) return true;
  const int64_t position = Tell();
  for (int64_t pad = (count - position % count) % count; pad > 0; --pad) {
    if (Write(&fill, 1) != 1) return false;
  }
  return true;
}

absl::Status OutputBuffer::ReleaseFileInternal(const file::Options& options) {
  if (file_ == nullptr) return absl::OkStatus();
  CHECK(!keep_checksum_ || (checksum_.Length() == Tell()));
  absl::Status status = Flush(options);
  if (!status.ok()) {
    status = util::Annotate(
        status,
        absl::StrCat("Error while flushing on release of File ", filename()));
    LOG(ERROR) << status;
  }
  if (pipe_ != nullptr) {
    pipe_->Close(/*wait=*/true, nullptr);
    delete pipe_;
    pipe_ = nullptr;
  }
  if (owns_file_) {
    int64_t position = -1;
    file_->Tell(&position, file::Defaults()).IgnoreError();
    const std::string name = file_->filename();
    absl::Status closed = file_->Close(file::Defaults());
    file_ = nullptr;
    if (!closed.ok()) {
      closed = util::Annotate(
          closed, absl::StrCat("Error while closing ", name, " at ", position));
      LOG(ERROR) << closed;
      return closed;
    }
  } else {
    file_ = nullptr;
  }
  return status;
}

absl::Status OutputBuffer::CloseFile(const file::Options& options) {
  CHECK(owns_file_) << "Do not call CloseFile() after "
                       "OutputBuffer::RelinquishFileOwnership()";
  return ReleaseFileInternal(options);
}

bool OutputBuffer::CloseFile() {
  const absl::Status status = CloseFile(file::FromMachine());
  if (!status.ok()) {
    LOG(ERROR) << status;
    return false;
  }
  return true;
}

absl::Status OutputBuffer::ReleaseFile(const file::Options& options) {
  CHECK(!owns_file_) << "Do not call ReleaseFile() if you haven't "
                        "called OutputBuffer::RelinquishFileOwnership().";
  return ReleaseFileInternal(options);
}

bool OutputBuffer::ReleaseFile() {
  const absl::Status status = ReleaseFile(file::FromMachine());
  if (!status.ok()) {
    LOG(ERROR) << status;
    return false;
  }
  return true;
}

absl::Status OutputBuffer::GetCurrentStatus() {
  if (file_ == nullptr) return absl::OkStatus();
  return util::MakeStatus(file::ErrorSpace(), file_->GetCurrentErrorCode(),
                          file_->GetCurrentErrorMessage());
}

const std::string& OutputBuffer::filename() const {
  static const std::string* const kNoName = new std::string;
  return file_ != nullptr ? file_->filename() : *kNoName;
}

void OutputBuffer::RecordAsyncWriteFailure(const absl::Status& status) {
  LOG(ERROR) << status.message();
  absl::MutexLock lock(&async_mutex_);
  if (async_failure_.ok()) async_failure_ = status;
  async_write_failed_.store(true, std::memory_order_release);
}

absl::Status OutputBuffer::AsyncWriteFailure() const {
  if (!async_write_failed_.load(std::memory_order_acquire)) {
    return absl::OkStatus();
  }
  absl::MutexLock lock(&async_mutex_);
  return async_failure_;
}
