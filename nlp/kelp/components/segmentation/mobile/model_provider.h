// Where the word segmenter gets its model: providers registered by name in
// one process-wide registry. The segmenter is built with a provider's name
// and stores it in its task context, where its features find it again.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "nlp/kelp/components/common/mobile/registry.h"

namespace nlp_kelp {

class EmbeddingNetworkParams;

namespace mobile {

class TaskContext;

// Character vocabulary: the UTF-8 bytes of one character to its id
// (0 .. size - 1). The keys point into the provider's data.
class CJKTCharacterMap : public absl::flat_hash_map<absl::string_view, int32_t> {
 public:
  // The built-in model's 6000 characters.
  CJKTCharacterMap();
  // From `merged_tokens`: zero-terminated entries, the list ending with an
  // empty one; entry k gets id k. The keys point into the list, which must
  // outlive the map. A repeated entry is fatal ("duplicate key: ").
  explicit CJKTCharacterMap(const char* merged_tokens);
};
// The same for pairs of consecutive characters.
class CJKTCharBigramMap
    : public absl::flat_hash_map<absl::string_view, int32_t> {
 public:
  // The built-in model's 15000 bigrams.
  CJKTCharBigramMap();
  explicit CJKTCharBigramMap(const char* merged_tokens);
};

namespace segmenter {

// Everything a segmenter model needs. The getters may answer null; what
// they return belongs to the provider.
class ModelProvider : public RegisterableClass<ModelProvider> {
 public:
  virtual ~ModelProvider() = default;

  // Does nothing and returns false.
  virtual bool Init(absl::string_view spec) { return false; }
  virtual const TaskContext* GetTaskContext() const = 0;
  virtual const EmbeddingNetworkParams* GetNnParams() const = 0;
  virtual const CJKTCharacterMap* GetCharMap() const = 0;
  virtual const CJKTCharBigramMap* GetCharBigramMap() const = 0;

  // The task-context parameter that names the segmenter's provider:
  // "segmentation-model-provider-#%12".
  static const std::string& GetTaskContextParameterName();
};

// Takes ownership of `provider`. False, and `provider` is deleted, when the
// name is taken; the registered provider stays.
bool RegisterModelProvider(const std::string& name, ModelProvider* provider);

// The provider registered under `name`, not owned; null when there is none.
ModelProvider* GetModelProvider(const std::string& name);

// The provider named by the context's parameter (the empty name when it is
// absent); null, after the error "context is nullptr", for a null context.
ModelProvider* GetModelProvider(TaskContext* context);

// Registers under `name` what `factory` makes, at most once per name in the
// process: later calls answer the first call's outcome without calling the
// factory. Returns `name` on success, else the empty text (also when the
// factory fails). An empty factory is a programming error (fatal).
std::string RegisterModelProviderCached(
    const std::string& name,
    const std::function<bool(std::unique_ptr<ModelProvider>*)>& factory);

// Registers a provider under a fresh random name for the registrar's life.
class ScopedModelProviderRegistrar {
 public:
  explicit ScopedModelProviderRegistrar(
      std::unique_ptr<ModelProvider> provider);
  ~ScopedModelProviderRegistrar();
  ScopedModelProviderRegistrar(const ScopedModelProviderRegistrar&) = delete;
  ScopedModelProviderRegistrar& operator=(const ScopedModelProviderRegistrar&) =
      delete;

  // "scoped-provider" and 16 to 32 hexadecimal digits; empty when no free
  // name was found (the provider was then deleted).
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace segmenter

template <>
const char* const RegisterableClass<segmenter::ModelProvider>::kRegistryName;

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_MODEL_PROVIDER_H_
