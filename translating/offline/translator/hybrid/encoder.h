// The hybrid model's encoder: runs the "encoder_0" network in an
// interpreter over a batch-major batch of source ids, giving the source
// encodings (and, for models that are not batch-major, the source paddings)
// that the decoder reads.
//
//   ASSIGN_OR_RETURN(auto encoder, Encoder::Create(files, params, context));
//   ASSIGN_OR_RETURN(EncoderOutput out, encoder->Run(batch));
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_ENCODER_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_ENCODER_H_

#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "platform/tflite/common.h"
#include "translating/offline/translator/hybrid/hybrid_model_params.pb.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace tflite {
class ExternalCpuBackendContext;
class FlatBufferModel;
class Interpreter;
}  // namespace tflite

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {

// File name (relative to the model directory) to its open handle.
using FileMap = absl::flat_hash_map<
    std::string,
    std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>>;

inline constexpr char kEncMethodName[] = "encoder_0";
inline constexpr char kInputIds[] = "feeds:src_ids:00";
inline constexpr char kInputPaddings[] = "feeds:src_paddings:00";
inline constexpr char kOutputEncodings[] = "fetches:src_encs:00";
inline constexpr char kOutputPaddings[] = "fetches:src_enc_paddings:00";

// Views of the interpreter's outputs, valid until the encoder runs or is
// resized again.
struct EncoderOutput {
  const TfLiteTensor* encodings = nullptr;
  // Null when the model is batch-major.
  const TfLiteTensor* paddings = nullptr;
};

class Encoder {
 public:
  // The network is the file that `tflite_model_paths` names for
  // "encoder_0"; its bytes are read in place and kept alive by the encoder.
  // `context` may be null; it must outlive the encoder.
  static absl::StatusOr<std::unique_ptr<Encoder>> Create(
      const FileMap& files, const HybridModelParams& params,
      tflite::ExternalCpuBackendContext* context);
  // Reads the network from the directory; names reaching outside it are
  // refused.
  static absl::StatusOr<std::unique_ptr<Encoder>> Create(
      absl::string_view model_dir, const HybridModelParams& params,
      tflite::ExternalCpuBackendContext* context);

  Encoder(bool batch_major, std::unique_ptr<tflite::FlatBufferModel> model,
          std::unique_ptr<tflite::Interpreter> interpreter);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void TakeOwnership(
      const std::string& path,
      const std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>&
          file);

  // Resizes the inputs to [batch_size, sequence_length] unless they have
  // that shape already.
  absl::Status MaybeResizeAndAllocateTensors(int batch_size,
                                             int sequence_length);

  // The batch must be batch-major.
  absl::StatusOr<EncoderOutput> Run(
      const wordferry::device::mt::embedded::Batch& batch);

 private:
  const bool batch_major_;
  std::unique_ptr<tflite::FlatBufferModel> model_;
  std::unique_ptr<tflite::Interpreter> interpreter_;
  absl::Mutex mutex_;
  FileMap owned_files_;
};

}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_HYBRID_ENCODER_H_
