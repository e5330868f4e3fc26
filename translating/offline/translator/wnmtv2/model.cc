#include "translating/offline/translator/wnmtv2/model.h"

#include <utility>

#include "translating/offline/translator/api/embedded_model_factory.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/scheduler.h"

namespace translating::offline::translator::wnmtv2 {

namespace embedded = ::wordferry::device::mt::embedded;

absl::StatusOr<std::unique_ptr<base::MTModel>> Model::Create(
    std::shared_ptr<wordferry::device::inference::Scheduler> scheduler,
    embedded::TranslationModelSpec spec, absl::string_view model_dir) {
  ASSIGN_OR_RETURN(std::unique_ptr<embedded::Model> model,
                   embedded::Model::Create(std::move(scheduler),
                                           std::move(spec), model_dir));
  return std::unique_ptr<base::MTModel>(new Model(std::move(model)));
}

absl::StatusOr<std::unique_ptr<base::MTModel>> Model::Create(
    std::shared_ptr<wordferry::device::inference::Scheduler> scheduler,
    embedded::TranslationModelSpec spec, const embedded::ModelFileMap& files) {
  ASSIGN_OR_RETURN(
      std::unique_ptr<embedded::Model> model,
      embedded::Model::Create(std::move(scheduler), std::move(spec), files));
  return std::unique_ptr<base::MTModel>(new Model(std::move(model)));
}

Model::Model(std::unique_ptr<embedded::Model> model)
    : model_(std::move(model)) {}

Model::~Model() { model_.reset(); }

absl::Status Model::Run(
    const embedded::Batch& batch,
    std::vector<std::vector<embedded::DecodedSequence>>* out) {
  return model_->Run(batch, out);
}

namespace {

// Every translator model instance gets a scheduler of its own.
const bool kRegistered = [] {
  SetEmbeddedModelFactory(
      [](const embedded::TranslationModelSpec& spec,
         const embedded::ModelFileMap& files) {
        return Model::Create(
            std::make_shared<wordferry::device::inference::Scheduler>(), spec,
            files);
      });
  return true;
}();

}  // namespace

}  // namespace translating::offline::translator::wnmtv2
