// Toolkit models held in memory, reached through a task context: a scope
// object registers a memory image under a model key and fills its own task
// context from the image's task specification; whoever holds that context
// asks for an input's bytes by name.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_IN_MEMORY_MODEL_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_IN_MEMORY_MODEL_H_

#include <map>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "nlp/kelp/components/common/mobile/memory_reader.h"
#include "nlp/kelp/components/common/mobile/task_context.h"

namespace nlp_kelp {
namespace mobile {

class InMemoryModelData;

// "MODEL-KEY-1@%": the task-context parameter holding the key under which
// the context's model is registered.
const std::string& GetParameterNameForModelKey();

// The process-wide map from model key to model data.
class InMemoryModelRegistry {
 public:
  // Takes `data` under the first free key of `base_key`, `base_key`_1 ...
  // `base_key`_99 and returns that key; deletes `data` and returns the empty
  // text, after an error, when all are taken.
  std::string Register(const std::string& base_key,
                       std::unique_ptr<InMemoryModelData> data);
  // Null when `key` is not registered.
  const InMemoryModelData* Find(const std::string& key) const;
  // Deletes the data registered under `key`.
  void Unregister(const std::string& key);

 private:
  mutable absl::Mutex mutex_;
  std::map<std::string, std::unique_ptr<InMemoryModelData>> models_
      ABSL_GUARDED_BY(mutex_);
};

// Created on first use, never destroyed.
InMemoryModelRegistry& GetInMemoryModelRegistry();

// The bytes of input `input_name` of a context bound to an in-memory model,
// in place; the empty view, after an error, when the input, the model key or
// the model is missing.
DataBlobView GetBytesForInput(TaskContext* context,
                              const std::string& input_name);

// A task context bound, for its whole life, to a model whose bytes the
// caller keeps alive and unchanged. When the image holds no usable task
// specification, or every key is taken, the context stays unregistered (it
// has no model key) after an error.
class ScopedInMemoryModel : public TaskContext {
 public:
  ScopedInMemoryModel(const std::string& model_key,
                      absl::string_view model_bytes);
  ~ScopedInMemoryModel();
  ScopedInMemoryModel(const ScopedInMemoryModel&) = delete;
  ScopedInMemoryModel& operator=(const ScopedInMemoryModel&) = delete;

 private:
  // What this object registered, whatever the context's parameters say
  // later; empty when it registered nothing.
  std::string registered_key_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_IN_MEMORY_MODEL_H_
