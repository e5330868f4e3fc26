// SHA-256 of a downloaded model file, read in 1 MiB chunks with one reused
// buffer; the digest is 64 lower-case hexadecimal digits.
#ifndef SDK_COMMON_VNR_MODEL_HASHER_H_
#define SDK_COMMON_VNR_MODEL_HASHER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"

namespace security {
class SHA256;
}  // namespace security

inline constexpr size_t VNRModelHasherReadBufferLength = 1048576;

class VNRModelHasher {
 public:
  using Completion =
      std::function<void(absl::optional<std::string> sha256Hash, platform::ErrorPtr error)>;
  using TestBlock = std::function<void(Completion completion)>;

  VNRModelHasher();
  ~VNRModelHasher();
  VNRModelHasher(const VNRModelHasher&) = delete;
  VNRModelHasher& operator=(const VNRModelHasher&) = delete;

  // A hasher that answers exactly these values and reads no file.
  static std::shared_ptr<VNRModelHasher> fakeModelHasherWithSHA256Hash(
      absl::optional<std::string> sha256Hash, platform::ErrorPtr error);

  // Hashes the file on the calling thread, then calls the completion once
  // on `callbackQueue` with the digest or an error (a file that cannot be
  // opened answers unknown error 2 "Failed to open the model for hash").
  // One run at a time per hasher.
  void runWithFilePath(const std::string& filePath,
                       std::shared_ptr<platform::dispatch::Queue> callbackQueue,
                       Completion completion);

  void setTestBlock(TestBlock testBlock) { test_block_ = std::move(testBlock); }

 private:
  // Reads and hashes one chunk; false when the file is done or failed (the
  // run was then finished).
  bool hashMoreBytes();
  void finishWithError(platform::ErrorPtr error);

  std::unique_ptr<security::SHA256> context_;
  std::shared_ptr<platform::dispatch::Queue> callback_queue_;
  Completion completion_;
  int model_input_fd_ = -1;
  std::vector<char> read_buffer_;
  TestBlock test_block_;
};

#endif  // SDK_COMMON_VNR_MODEL_HASHER_H_
