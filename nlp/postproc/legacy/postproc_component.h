// Postprocessing components: thin wrappers, created by name from a
// specification such as "LatinPostprocessor/en:language=ENGLISH", that own
// one legacy postprocessor of their family; and the process-wide factory
// that keeps them and finds them by specification, short name or language.
#ifndef NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_H_
#define NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/common/internal/nlp_component_registrar.h"

class PreProcText;

namespace nlp {

class ComponentWorkerSpec;

// One post-processing call.
struct PostprocOptions {
  PostprocOptions() = default;
  explicit PostprocOptions(i18n::languages::Language language)
      : language(language) {}
  PostprocOptions(i18n::languages::Language language,
                  absl::string_view source_sentence, bool keep_initial_case,
                  bool case_hint)
      : language(language),
        source_sentence(source_sentence),
        keep_initial_case(keep_initial_case),
        case_hint(case_hint) {}

  i18n::languages::Language language = i18n::languages::UNKNOWN_LANGUAGE;
  std::string source_sentence;
  // The Latin family leaves the first word's case alone.
  bool keep_initial_case = false;
  // Passed on; no postprocessor reads it.
  bool case_hint = false;
};

class PostprocComponent : public RegistrableNLPComponent {
 public:
  PostprocComponent();
  ~PostprocComponent() override;

  virtual void Initialize(const std::string& options);
  // Fatal unless a subclass provides it.
  virtual bool Postprocess(const PostprocOptions& options,
                           PreProcText* text) const;
  virtual i18n::languages::Language Language() const { return language_; }

  // The specification's type and short names; fatal before the factory
  // attached the specification.
  std::string GetName() const;
  std::string GetShortName() const;
  void SetSpec(std::unique_ptr<ComponentWorkerSpec> spec);
  const ComponentWorkerSpec* spec() const { return spec_.get(); }

  void IncrementCounter(const std::string& name);
  void IncrementCounterBy(const std::string& name, uint64_t n);
  // Adds every counter into `*counters` (when not null), then empties them.
  void ClearCounters(absl::flat_hash_map<std::string, uint64_t>* counters);

 protected:
  i18n::languages::Language language_ = i18n::languages::UNKNOWN_LANGUAGE;

 private:
  std::unique_ptr<ComponentWorkerSpec> spec_;
  absl::Mutex counters_mutex_;
  absl::flat_hash_map<std::string, uint64_t> counters_
      ABSL_GUARDED_BY(counters_mutex_);
};

class PostprocComponentFactory : public NLPComponentFactory<PostprocComponent> {
 public:
  PostprocComponentFactory();
  ~PostprocComponentFactory() override;

  // The process-wide factory, created on first use and never freed.
  static PostprocComponentFactory* GetSingletonFactory();

  // The component of the specification (or of its short name), created,
  // initialised and registered on first request. Fatal for a type nobody
  // registered and for a short name or language already taken.
  PostprocComponent* CreateComponent(const std::string& spec);
  // By specification or short name; null when absent.
  PostprocComponent* GetComponent(const std::string& spec_or_short_name) const;
  PostprocComponent* GetComponent(i18n::languages::Language language) const;
  PostprocComponent* GetComponentOrDie(
      i18n::languages::Language language) const;
  void GetAllComponents(std::vector<PostprocComponent*>* out) const;
  void ExtractAndClearCounters(
      absl::flat_hash_map<std::string, uint64_t>* counters) const;
  // Takes ownership of `component`.
  void RegisterComponent(const std::string& spec, PostprocComponent* component);
  void Clear();

 private:
  absl::Mutex* GetMutexForSpec(const std::string& spec);
  PostprocComponent* GetComponentLocked(const std::string& spec_or_short_name)
      const ABSL_SHARED_LOCKS_REQUIRED(mutex_);

  mutable absl::Mutex mutex_;
  absl::node_hash_map<std::string, std::unique_ptr<PostprocComponent>>
      components_ ABSL_GUARDED_BY(mutex_);
  absl::flat_hash_map<i18n::languages::Language, PostprocComponent*>
      language_components_ ABSL_GUARDED_BY(mutex_);
  absl::flat_hash_map<std::string, std::string> shortnames_
      ABSL_GUARDED_BY(mutex_);
  absl::flat_hash_map<std::string, std::unique_ptr<absl::Mutex>> spec_mutexes_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace nlp

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PostprocComponent,
                                     "nlp::PostprocComponent");

#endif  // NLP_POSTPROC_LEGACY_POSTPROC_COMPONENT_H_
