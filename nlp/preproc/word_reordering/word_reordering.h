// Word-reordering models and the factory that caches them: a model puts the
// tokens of a segment into an order closer to the target language. Models
// register in the group "WordReordering" and are created, one per
// specification, by a WordReorderingFactory.
#ifndef NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_H_
#define NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/common/internal/nlp_component_registrar.h"

namespace nlp {

class AnnotatableSegment;
class ComponentWorkerSpec;

class WordReordering : public RegistrableNLPComponent {
 public:
  WordReordering();
  ~WordReordering() override;
  WordReordering(const WordReordering&) = delete;
  WordReordering& operator=(const WordReordering&) = delete;

  // Reads the model's options; a configuration error is recorded with
  // SetConfigurationError. The base reads nothing.
  virtual void Initialize(const std::string& options) {}
  virtual bool NeedsParse() const = 0;
  virtual bool SupportsNbest() const { return false; }
  // Replaces `orders` (source token indices in their new order) and
  // `scores`; returns the reordered sentence. The base stops the process.
  virtual std::string Reorder(int32_t nbest, const AnnotatableSegment& segment,
                              std::vector<std::vector<int32_t>>* orders,
                              std::vector<double>* scores) const;

  // Reorders bare token texts; `order` (may be null) receives the order.
  std::string ReorderTokens(const std::vector<std::string>& tokens,
                            std::vector<int32_t>* order) const;

  // What names the model beyond the text of its options: a digest of model
  // bytes read in place, which another model can occupy later at the same
  // address. Empty (the base) when the options name the model alone.
  virtual std::string InPlaceModelIdentity(const std::string& options) const {
    return "";
  }

  // The type and short name of the specification the factory gave.
  std::string GetName() const;
  std::string GetShortName() const;

  // OK, or the first configuration error of Initialize.
  const absl::Status& configuration_status() const {
    return configuration_status_;
  }

 protected:
  void SetConfigurationError(absl::string_view message);

 private:
  friend class WordReorderingFactory;

  std::unique_ptr<ComponentWorkerSpec> spec_;
  std::string in_place_model_identity_;
  absl::Status configuration_status_;
};

class WordReorderingFactory : public NLPComponentFactory<WordReordering> {
 public:
  WordReorderingFactory();
  ~WordReorderingFactory() override;

  // The process-wide factory, created on first use and never destroyed.
  static WordReorderingFactory* GetSingletonFactory();

  // The cached component of `spec`, or a new one, initialised and cached.
  // A component whose model is read in place is cached only while the bytes
  // there are those it was made from: otherwise a new one takes its place
  // (the old one stays valid until Clear). INVALID_ARGUMENT for a
  // specification that does not parse, a type not registered in
  // "WordReordering", a configuration error of the model (nothing cached
  // then) and a short name another specification holds.
  absl::StatusOr<WordReordering*> CreateComponent(const std::string& spec);
  // The cached component of a specification or short name; null when none.
  WordReordering* GetComponent(const std::string& key) const;
  // Caches `component` (taking it over) under `spec` and its short name;
  // on a taken specification or short name the component is destroyed and
  // the error says which ("Double insertion of component: ...").
  absl::Status RegisterComponent(const std::string& spec,
                                 std::unique_ptr<WordReordering> component);
  // The creation lock of `spec`, made on first use.
  absl::Mutex* GetMutexForSpec(const std::string& spec);
  // Destroys every cached component and creation lock.
  void Clear();

 private:
  mutable absl::Mutex mutex_;
  absl::flat_hash_map<std::string, std::unique_ptr<WordReordering>> components_
      ABSL_GUARDED_BY(mutex_);
  absl::flat_hash_map<std::string, std::string> shortnames_
      ABSL_GUARDED_BY(mutex_);
  absl::flat_hash_map<std::string, std::unique_ptr<absl::Mutex>> spec_mutexes_
      ABSL_GUARDED_BY(mutex_);
  // Components replaced because their model's bytes changed; handed-out
  // pointers to them stay valid.
  std::vector<std::unique_ptr<WordReordering>> replaced_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace nlp

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::WordReordering, "WordReordering");

#endif  // NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_H_
