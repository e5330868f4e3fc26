// An open File as the base library's byte source and byte sink, for generic
// stream code (message parsing and serialisation, copies). Neither owns its
// file, which must outlive it; failures go only to the optional status
// output.
#ifndef FILE_BASE_FILEBYTESTREAM_H_
#define FILE_BASE_FILEBYTESTREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "strings/bytestream.h"
#include "strings/cord_reader.h"

class File;

namespace file {

class Options;

// Reads the file in chunks of `chunk_size` bytes, the first at construction;
// the end of the file shows as an empty Peek().
class FileByteSource : public VANTRx_strings::ByteSource {
 public:
  // `status` (may be null) gets the status of every chunk read, the end of
  // the file being OK. Of `options` only the credential ticket is used.
  FileByteSource(File* file, int chunk_size, absl::Status* status,
                 const Options& options);
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  ~FileByteSource() override;

  size_t Available() const override;
  absl::string_view Peek() override;
  void Skip(size_t n) override;

 private:
  void ReadChunk();

  File* const file_;
  absl::Status* const status_;
  // Held by pointer: the header needs no generated message code.
  const std::unique_ptr<const Options> read_options_;
  absl::Cord chunk_;
  VANTRx_CordReader reader_;
  int64_t remaining_;  // estimate of the bytes not yet read from the file
  const int chunk_size_;
};

// Writes every Append at once; the first failure, annotated, goes to the
// status output.
class FileByteSink : public VANTRx_strings::ByteSink {
 public:
  FileByteSink(File* file, absl::Status* status, const Options& options);
  ~FileByteSink() override;

  void Append(const char* bytes, size_t n) override;
  void Flush() override;

 private:
  void Fail(const absl::Status& failure, absl::string_view what);

  File* const file_;
  absl::Status* const status_;
  const std::unique_ptr<const Options> write_options_;
};

// Chunks of 512 KiB, no status output, file::Defaults().
FileByteSource* NewFileByteSource(File* file);
FileByteSource* NewFileByteSource(File* file, int chunk_size);
FileByteSource* NewFileByteSource(File* file, int chunk_size,
                                  absl::Status* status,
                                  const Options& options);
FileByteSink* NewFileByteSink(File* file);
FileByteSink* NewFileByteSink(File* file, absl::Status* status,
                              const Options& options);

}  // namespace file

#endif  // FILE_BASE_FILEBYTESTREAM_H_
