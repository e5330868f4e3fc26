// A model read from `.tflite` bytes, checked before anything else reads it.
#ifndef PLATFORM_TFLITE_MODEL_H_
#define PLATFORM_TFLITE_MODEL_H_

#include <cstddef>
#include <memory>

#include "platform/tflite/allocation.h"
#include "platform/tflite/error_reporter.h"

namespace tflite {

struct Model;  // The generated root table.

// An extra check run over the bytes after the built-in ones.
class TfLiteVerifier {
 public:
  virtual ~TfLiteVerifier() = default;
  virtual bool Verify(const char* data, int length,
                      ErrorReporter* reporter) = 0;
};

class FlatBufferModel {
 public:
  // Every build path verifies the flatbuffer and runs the loader checks
  // first; a failure reports once, naming the check, and returns null. The
  // bytes are read in place and must outlive the model; bytes that are not
  // 8-byte aligned are copied once instead.
  static std::unique_ptr<FlatBufferModel> BuildFromBuffer(
      const char* caller_owned_buffer, size_t buffer_size,
      ErrorReporter* error_reporter = DefaultErrorReporter());
  static std::unique_ptr<FlatBufferModel> VerifyAndBuildFromBuffer(
      const char* caller_owned_buffer, size_t buffer_size,
      TfLiteVerifier* extra_verifier = nullptr,
      ErrorReporter* error_reporter = DefaultErrorReporter());
  // Maps the file read-only for the model's lifetime.
  static std::unique_ptr<FlatBufferModel> VerifyAndBuildFromFile(
      const char* filename, TfLiteVerifier* extra_verifier = nullptr,
      ErrorReporter* error_reporter = DefaultErrorReporter());

  FlatBufferModel(const FlatBufferModel&) = delete;
  FlatBufferModel& operator=(const FlatBufferModel&) = delete;

  const Model* GetModel() const { return model_; }
  ErrorReporter* error_reporter() const { return error_reporter_; }
  const Allocation* allocation() const { return allocation_.get(); }
  bool initialized() const { return model_ != nullptr; }

 private:
  FlatBufferModel(std::unique_ptr<Allocation> allocation, const Model* model,
                  ErrorReporter* error_reporter)
      : allocation_(std::move(allocation)),
        model_(model),
        error_reporter_(error_reporter) {}

  static std::unique_ptr<FlatBufferModel> Build(
      std::unique_ptr<Allocation> allocation, TfLiteVerifier* extra_verifier,
      ErrorReporter* error_reporter);

  std::unique_ptr<Allocation> allocation_;
  const Model* model_;
  ErrorReporter* error_reporter_;
};

namespace internal {
// The loader checks over model bytes; reports the first failed check.
bool CheckModelBytes(const uint8_t* data, size_t size, ErrorReporter* reporter);
}  // namespace internal

}  // namespace tflite

#endif  // PLATFORM_TFLITE_MODEL_H_
