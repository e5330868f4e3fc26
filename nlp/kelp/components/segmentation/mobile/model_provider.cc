#include "nlp/kelp/components/segmentation/mobile/model_provider.h"

#include <cstdlib>
#include <map>

#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "nlp/kelp/components/common/mobile/task_context.h"

namespace nlp_kelp {
namespace mobile {

template <>
const char* const RegisterableClass<segmenter::ModelProvider>::kRegistryName =
    "model provider";

namespace segmenter {
namespace {

struct ProviderRegistry {
  absl::Mutex mutex;
  std::map<std::string, std::unique_ptr<ModelProvider>> providers
      ABSL_GUARDED_BY(mutex);
};

// Created on first use, never destroyed: providers may be looked up while
// the process exits.
ProviderRegistry& Registry() {
  static ProviderRegistry* const registry = new ProviderRegistry;
  return *registry;
}

// "scoped-provider" and 16 random bytes, each in hexadecimal without
// leading zeros.
std::string ScopedProviderCandidate() {
  std::string name = "scoped-provider";
  for (int i = 0; i < 16; ++i) {
    absl::StrAppend(&name, absl::Hex(std::rand() >> 23));
  }
  return name;
}

}  // namespace

const std::string& ModelProvider::GetTaskContextParameterName() {
  static const std::string* const kName =
      new std::string("segmentation-model-provider-#%12");
  return *kName;
}

bool RegisterModelProvider(const std::string& name, ModelProvider* provider) {
  std::unique_ptr<ModelProvider> owned(provider);
  ProviderRegistry& registry = Registry();
  absl::MutexLock lock(&registry.mutex);
  return registry.providers.emplace(name, std::move(owned)).second;
}

ModelProvider* GetModelProvider(const std::string& name) {
  ProviderRegistry& registry = Registry();
  absl::MutexLock lock(&registry.mutex);
  const auto it = registry.providers.find(name);
  return it == registry.providers.end() ? nullptr : it->second.get();
}

ModelProvider* GetModelProvider(TaskContext* context) {
  if (context == nullptr) {
    LOG(ERROR) << "context is nullptr";
    return nullptr;
  }
  return GetModelProvider(
      context->Get(ModelProvider::GetTaskContextParameterName(), ""));
}

std::string RegisterModelProviderCached(
    const std::string& name,
    const std::function<bool(std::unique_ptr<ModelProvider>*)>& factory) {
  static absl::Mutex mutex;
  static auto* const outcomes =
      new absl::flat_hash_map<std::string, bool>;
  absl::MutexLock lock(&mutex);
  const auto it = outcomes->find(name);
  if (it != outcomes->end()) return it->second ? name : std::string();

  CHECK(factory) << "RegisterModelProviderCached with an empty factory";
  std::unique_ptr<ModelProvider> provider;
  bool registered = false;
  if (factory(&provider)) {
    registered = RegisterModelProvider(name, provider.release());
  }
  (*outcomes)[name] = registered;
  return registered ? name : std::string();
}

ScopedModelProviderRegistrar::ScopedModelProviderRegistrar(
    std::unique_ptr<ModelProvider> provider) {
  ProviderRegistry& registry = Registry();
  absl::MutexLock lock(&registry.mutex);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string candidate = ScopedProviderCandidate();
    if (registry.providers.count(candidate) != 0) continue;
    registry.providers.emplace(candidate, std::move(provider));
    name_ = std::move(candidate);
    return;
  }
}

ScopedModelProviderRegistrar::~ScopedModelProviderRegistrar() {
  if (name_.empty()) return;
  ProviderRegistry& registry = Registry();
  absl::MutexLock lock(&registry.mutex);
  registry.providers.erase(name_);
}

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_kelp
