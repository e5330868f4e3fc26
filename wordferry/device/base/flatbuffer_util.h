// Verified FlatBuffers files in memory: a root table plus the release
// callback that owns the bytes behind it (a mapping, a string, a builder's
// detached buffer, a share of a larger file, or nothing).

#ifndef WORDFERRY_DEVICE_BASE_FLATBUFFER_UTIL_H_
#define WORDFERRY_DEVICE_BASE_FLATBUFFER_UTIL_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "flatbuffers/flatbuffers.h"
#include "util/task/status_macros.h"

namespace wordferry {
namespace device {

class FlatBufferFileBase {
 public:
  // Verifies the whole buffer the verifier was built over; `identifier` is
  // null when no file identifier is expected.
  using VerifierFn = bool (*)(const char* identifier,
                              flatbuffers::Verifier* verifier);

  FlatBufferFileBase() = default;
  FlatBufferFileBase(const FlatBufferFileBase&) = delete;
  FlatBufferFileBase& operator=(const FlatBufferFileBase&) = delete;
  // Runs the release once, then drops whatever it owns.
  virtual ~FlatBufferFileBase();

  absl::Status Create(const void* root, std::function<void()> release);
  // Owns a builder's detached buffer until destruction.
  absl::Status CreateWithBackingBuffer(const void* root,
                                       flatbuffers::DetachedBuffer buffer);
  // The caller keeps the bytes alive.
  absl::Status Wrap(const void* root);

  // Checks size and identifier and verifies the bytes; on failure `release`
  // is dropped (with what it owns) and nothing is stored.
  absl::Status FromBuffer(absl::optional<const char*> identifier,
                          absl::Span<const unsigned char> bytes,
                          std::function<void()> release, VerifierFn verifier);
  // The caller keeps the bytes alive for the holder and all built over it.
  absl::Status WrapBuffer(absl::optional<const char*> identifier,
                          absl::Span<const unsigned char> bytes,
                          VerifierFn verifier);
  absl::Status FromString(absl::optional<const char*> identifier,
                          std::string bytes, VerifierFn verifier);
  // Maps the file read-only; the mapping lives as long as the holder.
  absl::Status LoadFile(absl::optional<const char*> identifier,
                        absl::string_view path, VerifierFn verifier);

 protected:
  const void* root_ = nullptr;
  std::function<void()> release_;
};

template <typename T>
class FlatBufferFile : public FlatBufferFileBase {
 public:
  using FilePtr = std::unique_ptr<FlatBufferFile<T>>;

  const T* root() const { return static_cast<const T*>(root_); }

  static bool VerifierFnT(const char* identifier,
                          flatbuffers::Verifier* verifier) {
    return verifier->VerifyBuffer<T>(identifier);
  }

  static absl::StatusOr<FilePtr> LoadFile(
      absl::optional<const char*> identifier, absl::string_view path) {
    FilePtr file(new FlatBufferFile<T>());
    RETURN_IF_ERROR(
        file->FlatBufferFileBase::LoadFile(identifier, path, &VerifierFnT));
    return file;
  }

  static absl::StatusOr<FilePtr> WrapBuffer(
      absl::optional<const char*> identifier,
      absl::Span<const unsigned char> bytes) {
    FilePtr file(new FlatBufferFile<T>());
    RETURN_IF_ERROR(
        file->FlatBufferFileBase::WrapBuffer(identifier, bytes, &VerifierFnT));
    return file;
  }

  // A file viewing `root` that runs `release` when destroyed.
  static absl::StatusOr<FilePtr> Create(const T* root,
                                        std::function<void()> release) {
    FilePtr file(new FlatBufferFile<T>());
    RETURN_IF_ERROR(
        file->FlatBufferFileBase::Create(root, std::move(release)));
    return file;
  }

  // `count` files over the root of `file` that together keep it alive; it
  // is released when the last of them is destroyed (at once for a count
  // below 1).
  static absl::StatusOr<std::vector<FilePtr>> CreateShareGroup(FilePtr file,
                                                               int count) {
    std::shared_ptr<FlatBufferFile<T>> source(std::move(file));
    std::vector<FilePtr> shares;
    if (count < 1) return shares;
    shares.reserve(count);
    for (int i = 0; i < count; ++i) {
      ASSIGN_OR_RETURN(FilePtr share, Create(source->root(), [source] {}));
      shares.push_back(std::move(share));
    }
    return shares;
  }
};

}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_BASE_FLATBUFFER_UTIL_H_
