// The embedded translation model: one encoder and one decoder over the
// pipelines of one model description, sharing one scheduler.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_MODEL_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_MODEL_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/decoded_sequence.h"
#include "wordferry/device/mt/embedded/model_files.h"
#include "wordferry/device/mt/embedded/translation_model.pb.h"

namespace wordferry {
namespace device {
namespace inference {
class Scheduler;
}  // namespace inference

namespace mt {
namespace embedded {

class Decoder;
class Encoder;

class Model {
 public:
  // A loaded model, or the first error of loading its encoder or decoder.
  static absl::StatusOr<std::unique_ptr<Model>> Create(
      std::shared_ptr<inference::Scheduler> scheduler,
      TranslationModelSpec spec, absl::string_view model_dir);
  static absl::StatusOr<std::unique_ptr<Model>> Create(
      std::shared_ptr<inference::Scheduler> scheduler,
      TranslationModelSpec spec, const ModelFileMap& files);

  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();

  absl::Status Load();
  // Encodes and decodes the batch into `out`, one entry per sentence.
  absl::Status Run(const Batch& batch,
                   std::vector<std::vector<DecodedSequence>>* out);

 private:
  Model(std::shared_ptr<inference::Scheduler> scheduler,
        TranslationModelSpec spec, std::string model_dir, ModelFileMap files);

  std::shared_ptr<inference::Scheduler> scheduler_;
  TranslationModelSpec spec_;
  std::string model_dir_;
  ModelFileMap model_files_;
  // Made from a file map, even an empty one.
  bool from_files_ = false;
  std::unique_ptr<Encoder> encoder_;
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_MODEL_H_
