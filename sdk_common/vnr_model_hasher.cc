#include "sdk_common/vnr_model_hasher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "absl/strings/escaping.h"
#include "sdk_common/vnr_errors.h"
#include "security/util/sha256.h"

VNRModelHasher::VNRModelHasher() : context_(std::make_unique<security::SHA256>()) {}

VNRModelHasher::~VNRModelHasher() {
  if (model_input_fd_ >= 0) close(model_input_fd_);
}

std::shared_ptr<VNRModelHasher> VNRModelHasher::fakeModelHasherWithSHA256Hash(
    absl::optional<std::string> sha256Hash, platform::ErrorPtr error) {
  auto hasher = std::make_shared<VNRModelHasher>();
  hasher->setTestBlock([sha256Hash, error](Completion completion) {
    if (completion) completion(sha256Hash, error);
  });
  return hasher;
}

void VNRModelHasher::runWithFilePath(const std::string& filePath,
                                     std::shared_ptr<platform::dispatch::Queue> callbackQueue,
                                     Completion completion) {
  if (test_block_) {
    callbackQueue->Async([testBlock = test_block_, completion = std::move(completion)] {
      testBlock(completion);
    });
    return;
  }
  completion_ = std::move(completion);
  callback_queue_ = std::move(callbackQueue);
  read_buffer_.assign(VNRModelHasherReadBufferLength, 0);
  if (model_input_fd_ >= 0) close(model_input_fd_);
  model_input_fd_ = open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (model_input_fd_ < 0) {
    // Without an answer the downloader would wait for ever.
    finishWithError(vnr_unknownMLErrorWithDescription("Failed to open the model for hash"));
    return;
  }
  context_->Reset();
  while (hashMoreBytes()) {
  }
}

bool VNRModelHasher::hashMoreBytes() {
  ssize_t count;
  do {
    count = read(model_input_fd_, read_buffer_.data(), read_buffer_.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    finishWithError(vnr_unknownMLErrorWithDescription("Failed to read the model for hash"));
    return false;
  }
  if (count == 0) {
    finishWithError(nullptr);
    return false;
  }
  context_->Update(read_buffer_.data(), static_cast<int>(count));
  return true;
}

void VNRModelHasher::finishWithError(platform::ErrorPtr error) {
  absl::optional<std::string> digest;
  if (error == nullptr) digest = absl::BytesToHexString(context_->Digest());
  if (model_input_fd_ >= 0) {
    close(model_input_fd_);
    model_input_fd_ = -1;
  }
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  callback_queue_->Async([completion = std::move(completion), digest = std::move(digest),
                          error = std::move(error)] {
    if (completion) completion(digest, error);
  });
}
