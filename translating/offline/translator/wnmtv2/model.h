// The embedded model behind the translator's model interface. Loading the
// library registers a factory with the translator that makes, per model
// instance, a model with a scheduler of its own.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_WNMTV2_MODEL_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_WNMTV2_MODEL_H_

#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "translating/offline/translator/base/mt_model.h"
#include "wordferry/device/mt/embedded/model.h"

namespace translating::offline::translator::wnmtv2 {

class Model : public base::MTModel {
 public:
  static absl::StatusOr<std::unique_ptr<base::MTModel>> Create(
      std::shared_ptr<wordferry::device::inference::Scheduler> scheduler,
      wordferry::device::mt::embedded::TranslationModelSpec spec,
      absl::string_view model_dir);
  static absl::StatusOr<std::unique_ptr<base::MTModel>> Create(
      std::shared_ptr<wordferry::device::inference::Scheduler> scheduler,
      wordferry::device::mt::embedded::TranslationModelSpec spec,
      const wordferry::device::mt::embedded::ModelFileMap& files);

  explicit Model(std::unique_ptr<wordferry::device::mt::embedded::Model> model);
  ~Model() override;

  absl::Status Run(
      const wordferry::device::mt::embedded::Batch& batch,
      std::vector<std::vector<wordferry::device::mt::embedded::DecodedSequence>>*
          out) override;

 private:
  std::unique_ptr<wordferry::device::mt::embedded::Model> model_;
};

}  // namespace translating::offline::translator::wnmtv2

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_WNMTV2_MODEL_H_
