#include "wordferry/device/base/flatbuffer_util.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "util/task/status_builder.h"

namespace wordferry {
namespace device {
namespace {

// Every FlatBuffers buffer holds at least a root offset, an identifier and
// a vtable; anything this short cannot be one.
constexpr size_t kMinimumBufferSize = 16;

std::string ErrnoText(int error_number) {
  char buffer[256];
  // GNU strerror_r returns the text, not necessarily in `buffer`.
  return strerror_r(error_number, buffer, sizeof(buffer));
}

// Owns one read-only mapping of a whole file.
class FileMapping {
 public:
  FileMapping(void* data, size_t size) : data_(data), size_(size) {}
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping() {
    if (munmap(data_, size_) != 0) {
      LOG(WARNING) << "Unable to unmap file: " << ErrnoText(errno);
    }
  }

  const unsigned char* data() const {
    return static_cast<const unsigned char*>(data_);
  }
  size_t size() const { return size_; }

 private:
  void* data_;
  size_t size_;
};

bool HasIdentifier(absl::Span<const unsigned char> bytes,
                   const char* identifier) {
  for (int i = 0; i < 4 && identifier[i] != '\0'; ++i) {
    if (bytes[4 + i] != static_cast<unsigned char>(identifier[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

FlatBufferFileBase::~FlatBufferFileBase() {
  if (release_) release_();
  release_ = nullptr;
}

absl::Status FlatBufferFileBase::Create(const void* root,
                                        std::function<void()> release) {
  root_ = root;
  release_ = std::move(release);
  return absl::OkStatus();
}

absl::Status FlatBufferFileBase::CreateWithBackingBuffer(
    const void* root, flatbuffers::DetachedBuffer buffer) {
  // std::function needs a copyable callable; the shared owner frees the
  // buffer (through its allocator, if any) when the release is dropped.
  auto owned =
      std::make_shared<flatbuffers::DetachedBuffer>(std::move(buffer));
  return Create(root, [owned] {});
}

absl::Status FlatBufferFileBase::Wrap(const void* root) {
  return Create(root, [] {});
}

absl::Status FlatBufferFileBase::FromBuffer(
    absl::optional<const char*> identifier,
    absl::Span<const unsigned char> bytes, std::function<void()> release,
    VerifierFn verifier) {
  if (bytes.size() < kMinimumBufferSize) {
    return util::InvalidArgumentErrorBuilder()
           << "Provided serialized flatbuffer buffer is too small to be "
              "legit at size="
           << bytes.size();
  }
  const char* expected = identifier.has_value() ? *identifier : nullptr;
  if (expected != nullptr && !HasIdentifier(bytes, expected)) {
    return util::InvalidArgumentErrorBuilder()
           << "Provided serialized buffer does not contain the expected "
              "type; magic bytes mismatch (expected "
           << expected << ")";
  }
  flatbuffers::Verifier flatbuffer_verifier(bytes.data(), bytes.size(),
                                            /*max_depth=*/64,
                                            /*max_tables=*/1000000,
                                            /*check_alignment=*/true);
  if (!verifier(expected, &flatbuffer_verifier)) {
    return util::InvalidArgumentErrorBuilder()
           << "FlatBuffer failed to verify as expected type; possibly "
              "corrupt input";
  }
  return Create(bytes.data() + flatbuffers::ReadScalar<uint32_t>(bytes.data()),
                std::move(release));
}

absl::Status FlatBufferFileBase::WrapBuffer(
    absl::optional<const char*> identifier,
    absl::Span<const unsigned char> bytes, VerifierFn verifier) {
  return FromBuffer(identifier, bytes, [] {}, verifier);
}

absl::Status FlatBufferFileBase::FromString(
    absl::optional<const char*> identifier, std::string bytes,
    VerifierFn verifier) {
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  absl::Span<const unsigned char> span(
      reinterpret_cast<const unsigned char*>(owned->data()), owned->size());
  return FromBuffer(identifier, span, [owned] {}, verifier);
}

absl::Status FlatBufferFileBase::LoadFile(
    absl::optional<const char*> identifier, absl::string_view path,
    VerifierFn verifier) {
  const std::string path_string(path);
  struct stat file_stat;
  if (stat(path_string.c_str(), &file_stat) != 0) {
    return util::NotFoundErrorBuilder() << "Unable to stat file " << path
                                        << ": " << ErrnoText(errno);
  }
  int fd = open(path_string.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return util::UnavailableErrorBuilder() << "Unable to open file " << path
                                           << ": " << ErrnoText(errno);
  }
  const size_t size = static_cast<size_t>(file_stat.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (data == MAP_FAILED) {
    return util::UnavailableErrorBuilder()
           << "Mapping failed on file (ensure uncompressed): " << path;
  }
  auto mapping = std::make_shared<const FileMapping>(data, size);
  absl::Span<const unsigned char> bytes(mapping->data(), mapping->size());
  return FromBuffer(identifier, bytes, [mapping] {}, verifier);
}

}  // namespace device
}  // namespace wordferry
