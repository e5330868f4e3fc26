#include "file/base/helpers.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "file/bandwidthlimit/bandwidthlimit.h"
#include "file/bandwidthlimit/ratelimit.h"
#include "file/base/file.h"
#include "file/base/filecloser.h"
#include "file/base/filefactory.h"
#include "file/base/filestat.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/options.pb.h"
#include "file/base/outputbuffer.h"
#include "file/base/text_helpers.h"
#include "google/protobuf/io/tokenizer.h"
#include "google/protobuf/message.h"
#include "google/protobuf/message_lite.h"
#include "google/protobuf/text_format.h"
#include "tech/file/options.pb.h"
#include "tech/file/stat.pb.h"

ABSL_FLAG(int32_t, mbs_to_copy_at_a_time, 1,
          "MiB that a copy reads at a time unless its options say otherwise.");
ABSL_FLAG(int32_t, mbs_to_flush_at_a_time, -1,
          "MiB between flushes of a copy's destination; below 1, never.");

namespace file {
namespace {

constexpr int64_t kUnknownSizeChunk = 4096;
constexpr int64_t kMiB = 1 << 20;

void AppendCord(const absl::Cord& cord, std::string* output) {
  for (absl::string_view chunk : cord.Chunks()) {
    output->append(chunk.data(), chunk.size());
  }
}

// Copies the Cord's bytes to `buffer`; returns their count.
int64_t CopyCordToBuffer(const absl::Cord& cord, char* buffer) {
  int64_t copied = 0;
  for (absl::string_view chunk : cord.Chunks()) {
    std::copy(chunk.begin(), chunk.end(), buffer + copied);
    copied += static_cast<int64_t>(chunk.size());
  }
  return copied;
}

// Reads n bytes with `read` (a sequential or positioned Cord read) into
// `buffer`.
template <typename ReadFn>
absl::Status ReadIntoBuffer(ReadFn read, char* buffer, int64_t* bytes_read,
                            const Options& options) {
  if (bytes_read == nullptr && options.read().allow_partial_read()) {
    return absl::InvalidArgumentError(
        "bytes_read must be non-null if partial reads are requested");
  }
  absl::Cord cord;
  const absl::Status status = read(&cord);
  const int64_t count = status.ok() || absl::IsOutOfRange(status)
                            ? CopyCordToBuffer(cord, buffer)
                            : -1;
  if (bytes_read != nullptr) *bytes_read = count;
  return status;
}

int64_t BytesPerRead(const CopyOptions& copy) {
  if (copy.bytes_to_copy_at_a_time() > 0) return copy.bytes_to_copy_at_a_time();
  const int32_t mbs = absl::GetFlag(FLAGS_mbs_to_copy_at_a_time);
  CHECK_GE(mbs, 1) << "--mbs_to_copy_at_a_time must be at least 1";
  return mbs * kMiB;
}

// Bytes between flushes; -1 for never.
int64_t FlushInterval(const CopyOptions& copy) {
  if (copy.bytes_to_flush_at_a_time() > 0) {
    return copy.bytes_to_flush_at_a_time();
  }
  const int32_t mbs = absl::GetFlag(FLAGS_mbs_to_flush_at_a_time);
  return mbs < 1 ? -1 : mbs * kMiB;
}

// Copies `nbytes` bytes, or up to the end of `from` when it is negative.
absl::Status CopyBytesInternal(File* from, File* to, int64_t nbytes,
                               BandwidthLimit* limit, const Options& options) {
  std::unique_ptr<BandwidthLimit> unlimited;
  if (limit == nullptr) {
    unlimited = std::make_unique<bandwidthlimit::RateLimit>(
        0, bandwidthlimit::RateLimit::kSinceLastThrottle, false);
    limit = unlimited.get();
  }
  int64_t start = 0;
  if (!from->Tell(&start, options).ok()) start = 0;
  limit->AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kStart, start);
  limit->Throttle(0);

  const CopyOptions& copy = options.copy();
  const int64_t bytes_per_read = BytesPerRead(copy);
  const int64_t flush_interval = FlushInterval(copy);
  Options write_options = options;
  if (copy.has_destination_slimseal()) {
    *write_options.mutable_slimseal() = copy.destination_slimseal();
  } else {
    write_options.clear_slimseal();
  }

  absl::Cord buffer;
  int64_t bytes_read = 0;
  int64_t bytes_written = 0;
  int64_t written_at_last_flush = 0;
  bool at_end = false;
  while (true) {
    if (nbytes >= 0 && bytes_written >= nbytes) return absl::OkStatus();
    if (at_end && buffer.empty()) {
      if (nbytes < 0) return absl::OkStatus();
      return absl::OutOfRangeError(absl::StrCat(
          "Copied ", bytes_written, " of ", nbytes, " bytes from ",
          from->filename(), ": the source gave no more bytes"));
    }
    if (!at_end) {
      int64_t wanted = bytes_per_read - static_cast<int64_t>(buffer.size());
      if (nbytes >= 0) wanted = std::min(wanted, nbytes - bytes_read);
      if (wanted > 0) {
        const size_t before = buffer.size();
        const absl::Status status = from->Read(&buffer, wanted, options);
        if (status.ok()) {
          const int64_t added = static_cast<int64_t>(buffer.size() - before);
          limit->AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kRead, added);
          bytes_read += added;
          // A read that adds nothing before the end would repeat forever.
          if (added == 0) at_end = true;
        } else if (absl::IsOutOfRange(status) && nbytes < 0) {
          at_end = true;
          continue;
        } else {
          limit->AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kReadError,
                          wanted);
          return status;
        }
        if (at_end) continue;
      }
    }
    int64_t written = 0;
    const absl::Status status = to->Write(buffer, &written, write_options);
    if (!status.ok()) {
      limit->AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kWriteError,
                      static_cast<int64_t>(buffer.size()));
      return status;
    }
    if (written <= 0 && !buffer.empty()) {
      return absl::UnknownError(absl::StrCat(
          "Write to ", to->filename(), " accepted none of ", buffer.size(),
          " bytes"));
    }
    written = std::min<int64_t>(written, static_cast<int64_t>(buffer.size()));
    buffer.RemovePrefix(static_cast<size_t>(written));
    limit->AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kWrite, written);
    bytes_written += written;
    if (flush_interval > 0 &&
        bytes_written - written_at_last_flush > flush_interval) {
      const absl::Status flushed = to->Flush(FromMachine());
      if (!flushed.ok()) {
        limit->AddEvent(BandwidthLimit::kCopy, BandwidthLimit::kWriteError,
                        nbytes - bytes_written);
        return flushed;
      }
      written_at_last_flush = bytes_written;
    }
    limit->Throttle(written);
  }
}

// Records only the first error of a text parse.
class FirstErrorCollector : public google::protobuf::io::ErrorCollector {
 public:
  FirstErrorCollector(std::string type_name, absl::string_view path)
      : type_name_(std::move(type_name)), path_(path) {}

  void AddError(int line, google::protobuf::io::ColumnNumber column,
                const std::string& message) override {
    if (!status_.ok()) return;
    status_ = absl::FailedPreconditionError(absl::StrCat(
        "Failed to parse ", type_name_,
        " proto from text.  First failure is at line ", line, " column ",
        column, " in file '", path_, "'.  Proto parser error:\n", message));
  }

  const absl::Status& status() const { return status_; }

 private:
  const std::string type_name_;
  const absl::string_view path_;
  absl::Status status_;
};

}  // namespace

absl::Status GetSize(File* file, int64_t* size, const Options& options) {
  Options length_only = options;
  length_only.mutable_stat()->set_stat_mask(tech::file::STAT_LENGTH);
  FileStat stat;
  const absl::Status status = file->Stat(&stat, length_only);
  *size = status.ok() ? stat.length : -1;
  return status;
}

absl::StatusOr<int64_t> GetSize(File* file, const Options& options) {
  int64_t size = -1;
  absl::Status status = GetSize(file, &size, options);
  if (!status.ok()) return status;
  return size;
}

absl::Status ReadFileToCord(File* file, absl::Cord* output,
                            const Options& options) {
  const int64_t size = file->Size();
  output->Clear();
  if (size > 0) return file->Read(output, size, options);
  Options partial = options;
  partial.mutable_read()->set_allow_partial_read(true);
  while (!file->eof()) {
    const size_t before = output->size();
    absl::Status status = file->Read(output, kUnknownSizeChunk, partial);
    if (!status.ok()) return status;
    // A read that adds nothing before the end would repeat forever.
    if (output->size() == before) break;
  }
  return absl::OkStatus();
}

absl::StatusOr<absl::Cord> ReadFileToCord(File* file, const Options& options) {
  absl::Cord cord;
  absl::Status status = ReadFileToCord(file, &cord, options);
  if (!status.ok()) return status;
  return cord;
}

absl::Status ReadFileToString(File* file, std::string* output,
                              const Options& options) {
  const int64_t size = file->Size();
  output->clear();
  if (size > 0) {
    if (output->capacity() < static_cast<size_t>(size)) output->reserve(size);
    return ReadString(file, output, size, options);
  }
  char chunk[kUnknownSizeChunk];
  while (true) {
    const int64_t n = file->Read(chunk, sizeof(chunk));
    if (n == 0) return absl::OkStatus();
    if (n < 0) {
      return absl::UnknownError(
          absl::StrCat("Failed to read chunk from ", file->filename()));
    }
    output->append(chunk, n);
  }
}

absl::StatusOr<std::string> ReadFileToString(File* file,
                                             const Options& options) {
  std::string output;
  absl::Status status = ReadFileToString(file, &output, options);
  if (!status.ok()) return status;
  return output;
}

absl::Status ReadString(File* file, std::string* output, int64_t n,
                        const Options& options) {
  absl::Cord cord;
  const absl::Status status = file->Read(&cord, n, options);
  AppendCord(cord, output);
  return status;
}

absl::StatusOr<std::string> ReadString(File* file, int64_t n,
                                       const Options& options) {
  std::string output;
  absl::Status status = ReadString(file, &output, n, options);
  if (status.ok() || (absl::IsOutOfRange(status) && !output.empty())) {
    return output;
  }
  return status;
}

namespace {

// Opens `path`, reads it whole with `read` and closes it; a short file is
// no error.
template <typename ReadFn>
absl::Status ReadWholeFile(absl::string_view path, const Options& options,
                           ReadFn read) {
  File* file = nullptr;
  absl::Status status = Open(path, "r", &file, options);
  if (!status.ok()) return status;
  FileCloser closer(file, options);
  status = read(file);
  if (absl::IsOutOfRange(status)) return absl::OkStatus();
  return status;
}

}  // namespace

absl::Status GetContents(absl::string_view path, std::string* output,
                         const Options& options) {
  return ReadWholeFile(path, options, [&](File* file) {
    return ReadFileToString(file, output, options);
  });
}

absl::StatusOr<std::string> GetContents(absl::string_view path,
                                        const Options& options) {
  std::string output;
  absl::Status status = GetContents(path, &output, options);
  if (!status.ok()) return status;
  return output;
}

absl::Status GetContents(absl::string_view path, absl::Cord* output,
                         const Options& options) {
  return ReadWholeFile(path, options, [&](File* file) {
    return ReadFileToCord(file, output, options);
  });
}

absl::Status WriteString(File* file, absl::string_view data,
                         const Options& options) {
  return file->Write(absl::Cord(data), nullptr, options);
}

absl::Status ReadToBuffer(File* file, char* buffer, int64_t n,
                          int64_t* bytes_read, const Options& options) {
  return ReadIntoBuffer(
      [&](absl::Cord* cord) { return file->Read(cord, n, options); }, buffer,
      bytes_read, options);
}

absl::Status PReadToBuffer(File* file, int64_t offset, char* buffer, int64_t n,
                           int64_t* bytes_read, const Options& options) {
  return ReadIntoBuffer(
      [&](absl::Cord* cord) { return file->PRead(offset, cord, n, options); },
      buffer, bytes_read, options);
}

absl::Status ExtendToSize(absl::string_view path, absl::string_view pattern,
                          int64_t size, const Options& options) {
  File* file = nullptr;
  absl::Status status = Open(path, "a", &file, options);
  if (!status.ok()) return status;
  FileCloser closer(file, options);
  return ExtendToSize(file, pattern, size, options);
}

absl::Status ExtendToSize(File* file, absl::string_view pattern, int64_t size,
                          const Options& options) {
  if (file == nullptr) return absl::InvalidArgumentError("file is null");
  const int64_t current = file->Size();
  if (current < 0) {
    return absl::UnknownError(absl::StrCat("Getting the size of ",
                                           file->filename(), " failed (",
                                           file->GetCurrentErrorMessage(), ")"));
  }
  if (current >= size) return absl::OkStatus();
  absl::Status status = file->Seek(current, Defaults());
  if (!status.ok()) return status;

  // The file stays open when the writer goes.
  std::unique_ptr<OutputBuffer> out(
      OutputBuffer::OpenWithFile(file, OutputBufferOptions()));
  out->RelinquishFileOwnership();
  out->set_die_on_error(false);

  // Whole repetitions of the pattern, about 1 KiB, written as often as they
  // fit and then cut for the rest.
  const int64_t remaining = size - current;
  const size_t block = static_cast<size_t>(std::min<int64_t>(remaining, 1024));
  const absl::string_view unit =
      pattern.empty() ? absl::string_view("\0", 1) : pattern;
  std::string fill;
  while (fill.size() < block) fill.append(unit.data(), unit.size());

  auto write_all = [&](absl::string_view piece) {
    for (size_t done = 0; done < piece.size();) {
      const size_t written =
          out->Write(piece.data() + done, piece.size() - done);
      if (written == 0) {
        return absl::UnknownError(absl::StrCat(
            "Write of ", piece.size(), " bytes in file ", file->filename(),
            " failed (", file->GetCurrentErrorMessage(), ")"));
      }
      done += written;
    }
    return absl::OkStatus();
  };
  int64_t left = remaining;
  for (; left >= static_cast<int64_t>(fill.size()); left -= fill.size()) {
    status = write_all(fill);
    if (!status.ok()) return status;
  }
  if (left > 0) {
    status = write_all(absl::string_view(fill).substr(0, left));
    if (!status.ok()) return status;
  }
  if (!out->Flush()) {
    return absl::UnknownError(absl::StrCat("Flushing ", file->filename(),
                                           " failed (",
                                           file->GetCurrentErrorMessage(), ")"));
  }
  return absl::OkStatus();
}

absl::Status SetContents(absl::string_view path, absl::string_view data,
                         const Options& options) {
  return SetContents(path, absl::Cord(data), options);
}

absl::Status SetContents(absl::string_view path, const absl::Cord& data,
                         const Options& options) {
  Options whole = options;
  whole.mutable_write()->set_allow_partial_write(false);
  // Immutability is asked for at close, once the bytes are in.
  bool immutable = false;
  if (whole.open_file().stat().immutable()) {
    whole.mutable_open_file()->mutable_stat()->clear_immutable();
    immutable = true;
  }
  File* file = nullptr;
  const absl::Status opened = Open(path, "w", &file, whole);
  if (!opened.ok()) return opened;
  absl::Status written;
  if (!data.empty()) written = file->Write(data, nullptr, whole);
  if (immutable && written.ok()) {
    whole.mutable_close()->set_mutability(tech::file::CloseOptions::IMMUTABLE);
  }
  const absl::Status closed = file->Close(whole);
  return written.ok() ? closed : written;
}

absl::Status GetBinaryProto(absl::string_view path,
                            google::protobuf::MessageLite* message,
                            const Options& options) {
  std::string contents;
  const absl::Status status = GetContents(path, &contents, options);
  if (!status.ok()) return status;
  if (!message->ParsePartialFromString(contents)) {
    return absl::FailedPreconditionError(
        absl::StrCat("Could not parse file contents of ", path,
                     " as wire-format protobuf of type ",
                     message->GetTypeName()));
  }
  if (!message->IsInitialized()) {
    return absl::FailedPreconditionError(
        absl::StrCat("Could not parse file contents of ", path,
                     ", result uninitialized: ",
                     message->InitializationErrorString()));
  }
  return absl::OkStatus();
}

namespace {

absl::Status MissingRequiredField(
    const google::protobuf::MessageLite& message) {
  return absl::FailedPreconditionError(
      absl::StrCat("Cannot serialize proto, missing required field ",
                   message.InitializationErrorString()));
}

absl::Status SerializingTooLarge(absl::string_view what,
                                 absl::string_view path) {
  return absl::FailedPreconditionError(absl::StrCat(
      what, path,
      " (this generally stems from massive protobufs that either exhaust "
      "memory or overflow a 32-bit buffer somewhere)."));
}

}  // namespace

absl::Status SetBinaryProto(absl::string_view path,
                            const google::protobuf::MessageLite& message,
                            const Options& options) {
  if (!message.IsInitialized()) return MissingRequiredField(message);
  std::string bytes;
  if (!message.AppendToString(&bytes)) {
    return SerializingTooLarge(
        "Failed to serialize proto to binary string for saving to ", path);
  }
  return SetContents(path, absl::Cord(std::move(bytes)), options);
}

absl::Status GetTextProto(absl::string_view path,
                          google::protobuf::Message* message,
                          const Options& options) {
  return GetTextProto(path, message, google::protobuf::TextFormat::Parser(),
                      options);
}

absl::Status GetTextProto(absl::string_view path,
                          google::protobuf::Message* message,
                          const google::protobuf::TextFormat::Parser& parser,
                          const Options& options) {
  std::string contents;
  const absl::Status status = GetContents(path, &contents, options);
  if (!status.ok()) return status;
  FirstErrorCollector errors(message->GetDescriptor()->full_name(), path);
  google::protobuf::TextFormat::Parser recording_parser = parser;
  recording_parser.RecordErrorsTo(&errors);
  recording_parser.ParseFromString(contents, message);
  return errors.status();
}

absl::Status SetTextProto(absl::string_view path,
                          const google::protobuf::Message& message,
                          const Options& options) {
  if (!message.IsInitialized()) return MissingRequiredField(message);
  std::string text;
  if (!google::protobuf::TextFormat::PrintToString(message, &text)) {
    return SerializingTooLarge("Failed to convert proto to text for saving to ",
                               path);
  }
  return SetContents(path, text, options);
}

absl::Status AppendStringToFile(absl::string_view path, absl::string_view data,
                                const Options& options) {
  const bool readable = Readable(path, Defaults()).ok();
  File* file = nullptr;
  const absl::Status opened =
      Open(path, readable ? "r+" : "w", &file, options);
  if (!opened.ok()) return opened;
  absl::Status result;
  if (readable) result = file->Seek(file->Size(), Defaults());
  if (result.ok()) result = WriteString(file, data, options);
  const absl::Status closed = file->Close(options);
  return result.ok() ? closed : result;
}

absl::Status CopyBytes(File* from, File* to, int64_t nbytes,
                       BandwidthLimit* limit, const Options& options) {
  if (from == nullptr) return absl::InvalidArgumentError("from");
  if (to == nullptr) return absl::InvalidArgumentError("to");
  if (nbytes < 0) return absl::InvalidArgumentError("nbytes");
  return CopyBytesInternal(from, to, nbytes, limit, options);
}

absl::Status CopyBytesToEnd(File* from, File* to, BandwidthLimit* limit,
                            const Options& options) {
  if (from == nullptr) return absl::InvalidArgumentError("from");
  if (to == nullptr) return absl::InvalidArgumentError("to");
  return CopyBytesInternal(from, to, -1, limit, options);
}

}  // namespace file
