#include "nlp/kelp/components/common/mobile/in_memory_model.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "nlp/kelp/components/common/mobile/in_memory_model_data.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

// Keys tried for one base key: itself and 99 numbered ones.
constexpr int kMaxKeysPerBase = 100;

}  // namespace

const std::string& GetParameterNameForModelKey() {
  static const std::string* const name = new std::string("MODEL-KEY-1@%");
  return *name;
}

std::string InMemoryModelRegistry::Register(
    const std::string& base_key, std::unique_ptr<InMemoryModelData> data) {
  absl::MutexLock lock(&mutex_);
  for (int i = 0; i < kMaxKeysPerBase; ++i) {
    std::string key = i == 0 ? base_key : absl::StrCat(base_key, "_", i);
    if (models_.count(key) > 0) continue;
    models_.emplace(key, std::move(data));
    LOG(INFO) << "Registered model under key " << key;
    return key;
  }
  LOG(ERROR) << "Unable to register " << base_key;
  return std::string();
}

const InMemoryModelData* InMemoryModelRegistry::Find(
    const std::string& key) const {
  absl::MutexLock lock(&mutex_);
  const auto it = models_.find(key);
  return it == models_.end() ? nullptr : it->second.get();
}

void InMemoryModelRegistry::Unregister(const std::string& key) {
  std::unique_ptr<InMemoryModelData> data;
  {
    absl::MutexLock lock(&mutex_);
    const auto it = models_.find(key);
    if (it == models_.end()) return;
    data = std::move(it->second);
    models_.erase(it);
  }
}

InMemoryModelRegistry& GetInMemoryModelRegistry() {
  static InMemoryModelRegistry* const registry = new InMemoryModelRegistry;
  return *registry;
}

DataBlobView GetBytesForInput(TaskContext* context,
                              const std::string& input_name) {
  const std::string file = context->GetInputPath(input_name);
  if (file.empty()) {
    LOG(ERROR) << "No file name for TaskInput " << input_name;
    return DataBlobView();
  }
  const std::string key = context->Get(GetParameterNameForModelKey(), "");
  if (key.empty()) {
    LOG(ERROR) << "No model key among TaskContext parameters";
    return DataBlobView();
  }
  const InMemoryModelData* model = GetInMemoryModelRegistry().Find(key);
  if (model == nullptr) {
    LOG(ERROR) << "No model registered under key " << key
               << "; most likely, this is an internal error";
    return DataBlobView();
  }
  return model->GetBytesForInputFile(file);
}

ScopedInMemoryModel::ScopedInMemoryModel(const std::string& model_key,
                                         absl::string_view model_bytes) {
  auto data = std::make_unique<InMemoryModelData>(model_bytes);
  TaskSpec spec;
  if (!data->GetTaskSpec(&spec)) {
    LOG(ERROR) << "Unable to get TaskSpec";
    return;
  }
  if (!FillTaskContextFromSpec(this, spec)) {
    LOG(ERROR) << "Unable to fill TaskContext from spec";
    return;
  }
  registered_key_ = GetInMemoryModelRegistry().Register(model_key,
                                                        std::move(data));
  // Also replaces a model key the specification may carry, so that an
  // unregistered context never points at another scope's model.
  const std::string& key_name = GetParameterNameForModelKey();
  if (!registered_key_.empty() || !Get(key_name, "").empty()) {
    SetParameter(key_name, registered_key_);
  }
}

ScopedInMemoryModel::~ScopedInMemoryModel() {
  if (!registered_key_.empty()) {
    GetInMemoryModelRegistry().Unregister(registered_key_);
  }
}

}  // namespace mobile
}  // namespace nlp_kelp
