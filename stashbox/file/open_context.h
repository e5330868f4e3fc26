// Opening a stream through a back end and chaining the transforms a URI
// names over it, as a reusable step.
#ifndef STASHBOX_FILE_OPEN_CONTEXT_H_
#define STASHBOX_FILE_OPEN_CONTEXT_H_

#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "stashbox/file/backend.h"
#include "stashbox/file/transform.h"

namespace stashbox {

class FileStorage;

// Borrows the storage, back end and transform list, which must outlive it.
class OpenContext {
 public:
  OpenContext(const FileStorage* file_storage, const Backend* backend,
              const std::vector<const Transform*>* transforms, Uri uri)
      : file_storage_(file_storage),
        backend_(backend),
        transforms_(transforms),
        uri_(std::move(uri)) {}

  const FileStorage* file_storage() const { return file_storage_; }
  const Backend* backend() const { return backend_; }
  Uri uri() const { return uri_; }
  bool HasTransforms() const { return !transforms_->empty(); }

  // Wrap `base` in the transforms, the first named outermost, store the
  // outermost stream through `result` and return every layer, outermost
  // first and `base` last.
  absl::StatusOr<std::vector<InputStream*>> ChainTransformsForRead(
      std::unique_ptr<InputStream> base,
      std::unique_ptr<InputStream>* result) const;
  absl::StatusOr<std::vector<RandomAccessFile*>> ChainTransformsForRandomRead(
      std::unique_ptr<RandomAccessFile> base,
      std::unique_ptr<RandomAccessFile>* result) const;
  absl::StatusOr<std::vector<OutputStream*>> ChainTransformsForWrite(
      std::unique_ptr<OutputStream> base,
      std::unique_ptr<OutputStream>* result) const;
  absl::StatusOr<std::vector<OutputStream*>> ChainTransformsForAppend(
      std::unique_ptr<OutputStream> base,
      std::unique_ptr<OutputStream>* result) const;

 private:
  const FileStorage* file_storage_;
  const Backend* backend_;
  const std::vector<const Transform*>* transforms_;
  Uri uri_;
};

template <typename T>
class Opener {
 public:
  virtual ~Opener() = default;
  // The outermost stream (or region) of the context's URI.
  virtual absl::StatusOr<std::unique_ptr<T>> Open(
      const OpenContext& context) const = 0;
};

class ReadStreamOpener : public Opener<InputStream> {
 public:
  absl::StatusOr<std::unique_ptr<InputStream>> Open(
      const OpenContext& context) const override;
};

class RandomAccessFileOpener : public Opener<RandomAccessFile> {
 public:
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> Open(
      const OpenContext& context) const override;
};

class WriteStreamOpener : public Opener<OutputStream> {
 public:
  absl::StatusOr<std::unique_ptr<OutputStream>> Open(
      const OpenContext& context) const override;
};

class AppendStreamOpener : public Opener<OutputStream> {
 public:
  absl::StatusOr<std::unique_ptr<OutputStream>> Open(
      const OpenContext& context) const override;
};

// Refuses any URI that names a transform: a mapping cannot be transformed.
class ReadOnlyMemoryRegionOpener : public Opener<ReadOnlyMemoryRegion> {
 public:
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>> Open(
      const OpenContext& context) const override;
};

}  // namespace stashbox

#endif  // STASHBOX_FILE_OPEN_CONTEXT_H_
