#include "file/base/filebytestream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "file/base/file.h"
#include "file/base/options.pb.h"
#include "file/base/operation.h"
#include "util/task/status.h"

namespace file {
namespace {

constexpr int kDefaultChunkSize = 512 << 10;

// `preset` with the caller's credential ticket, when there is one.
Options WithCallerTicket(const Options& preset, const Options& caller) {
  Options options = preset;
  if (caller.has_slimseal()) *options.mutable_slimseal() = caller.slimseal();
  return options;
}

}  // namespace

FileByteSource::FileByteSource(File* file, int chunk_size,
                               absl::Status* status, const Options& options)
    : file_(file),
      status_(status),
      read_options_(std::make_unique<const Options>(
          WithCallerTicket(PartialRead(), options))),
      reader_(chunk_),
      remaining_(std::max<int64_t>(file->Size(), 0)),
      chunk_size_(chunk_size) {
  ReadChunk();
}

FileByteSource::~FileByteSource() = default;

void FileByteSource::ReadChunk() {
  chunk_.Clear();
  absl::Status status = file_->Read(&chunk_, chunk_size_, *read_options_);
  if (absl::IsOutOfRange(status)) status = absl::OkStatus();
  if (status_ != nullptr) *status_ = status;
  reader_.Reset(chunk_);
  remaining_ = std::max<int64_t>(
      remaining_ - static_cast<int64_t>(chunk_.size()), 0);
}

size_t FileByteSource::Available() const {
  return reader_.Available() + static_cast<size_t>(remaining_);
}

absl::string_view FileByteSource::Peek() {
  if (reader_.Available() == 0) ReadChunk();
  return reader_.Peek();
}

void FileByteSource::Skip(size_t n) {
  while (n >= reader_.Available()) {
    const size_t left = reader_.Available();
    if (left == 0) return;  // the end of the file
    n -= left;
    ReadChunk();
  }
  reader_.Skip(n);
}

FileByteSink::FileByteSink(File* file, absl::Status* status,
                           const Options& options)
    : file_(file),
      status_(status),
      write_options_(std::make_unique<const Options>(
          WithCallerTicket(Defaults(), options))) {}

FileByteSink::~FileByteSink() = default;

void FileByteSink::Fail(const absl::Status& failure, absl::string_view what) {
  if (status_ != nullptr && status_->ok()) {
    *status_ = util::Annotate(failure, what);
  }
}

void FileByteSink::Append(const char* bytes, size_t n) {
  const absl::Status status = file_->Write(
      absl::Cord(absl::string_view(bytes, n)), nullptr, *write_options_);
  if (!status.ok()) Fail(status, "writing to file");
}

void FileByteSink::Flush() {
  const absl::Status status = file_->Flush(*write_options_);
  if (!status.ok()) Fail(status, "flushing file");
}

FileByteSource* NewFileByteSource(File* file) {
  return new FileByteSource(file, kDefaultChunkSize, nullptr, Defaults());
}

FileByteSource* NewFileByteSource(File* file, int chunk_size) {
  return new FileByteSource(file, chunk_size, nullptr, Defaults());
}

FileByteSource* NewFileByteSource(File* file, int chunk_size,
                                  absl::Status* status,
                                  const Options& options) {
  return new FileByteSource(file, chunk_size, status, options);
}

FileByteSink* NewFileByteSink(File* file) {
  return new FileByteSink(file, nullptr, Defaults());
}

FileByteSink* NewFileByteSink(File* file, absl::Status* status,
                              const Options& options) {
  return new FileByteSink(file, status, options);
}

}  // namespace file
