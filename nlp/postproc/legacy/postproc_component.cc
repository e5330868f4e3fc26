#include "nlp/postproc/legacy/postproc_component.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/components/component_spec.h"
#include "nlp/components/component_utilities.h"
#include "nlp/postproc/legacy/arabic_postprocessor.h"
#include "nlp/postproc/legacy/cjk_postprocessor.h"
#include "nlp/postproc/legacy/korean_postprocessor.h"
#include "nlp/postproc/legacy/latin_postprocessor.h"

namespace nlp {

PostprocComponent::PostprocComponent() = default;
PostprocComponent::~PostprocComponent() = default;

void PostprocComponent::Initialize(const std::string& options) {}

bool PostprocComponent::Postprocess(const PostprocOptions& options,
                                    PreProcText* text) const {
  LOG(FATAL) << "You need to provide an implementation for component "
             << GetName();
  return false;
}

std::string PostprocComponent::GetName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

std::string PostprocComponent::GetShortName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetShortName();
}

void PostprocComponent::SetSpec(std::unique_ptr<ComponentWorkerSpec> spec) {
  spec_ = std::move(spec);
}

void PostprocComponent::IncrementCounter(const std::string& name) {
  IncrementCounterBy(name, 1);
}

void PostprocComponent::IncrementCounterBy(const std::string& name,
                                           uint64_t n) {
  absl::MutexLock lock(&counters_mutex_);
  counters_[name] += n;
}

void PostprocComponent::ClearCounters(
    absl::flat_hash_map<std::string, uint64_t>* counters) {
  absl::MutexLock lock(&counters_mutex_);
  if (counters != nullptr) {
    for (const auto& [name, count] : counters_) (*counters)[name] += count;
  }
  counters_.clear();
}

namespace {

// A component that owns one legacy postprocessor of type P.
template <typename P>
class LegacyPostprocComponent : public PostprocComponent {
 public:
  ~LegacyPostprocComponent() override { postprocessor_.reset(); }

  void Initialize(const std::string& options) override {
    ComponentUtilities::OptionList option_list;
    const absl::Status parsed =
        ComponentUtilities::ParseOptionsString(options, &option_list);
    CHECK(parsed.ok()) << parsed;
    for (const auto& [key, value] : option_list) {
      if (key == "language") {
        CHECK(LanguageFromName(value, &language_))
            << "Could not parse language '" << value << "'";
      } else {
        LOG(FATAL) << "Unknown option \"" << key << "\"";
      }
    }
    postprocessor_ = std::make_unique<P>(language_);
  }

  bool Postprocess(const PostprocOptions& options,
                   PreProcText* text) const override {
    CHECK(postprocessor_ != nullptr) << "postprocessor_";
    return postprocessor_->PostProcess(
        options.language, options.source_sentence, options.keep_initial_case,
        options.case_hint, text);
  }

 private:
  std::unique_ptr<legacy_postproc::BasePostProcessor> postprocessor_;
};

}  // namespace

class ArabicPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::ArabicPostProcessor> {};
class ChinesePostprocessor
    : public LegacyPostprocComponent<legacy_postproc::ChinesePostProcessor> {};
class DandaPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::DandaPostProcessor> {};
class JapanesePostprocessor
    : public LegacyPostprocComponent<legacy_postproc::JapanesePostProcessor> {};
class KazakhPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::KazakhPostProcessor> {};
class KoreanPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::KoreanPostProcessor> {};
class LatinPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::LatinPostProcessor> {};
class PolynesianPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::PolynesianPostProcessor> {
};
class ThaiPostprocessor
    : public LegacyPostprocComponent<legacy_postproc::ThaiPostProcessor> {};

REGISTER_NLP_COMPONENT(PostprocComponent, ArabicPostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, ChinesePostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, DandaPostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, JapanesePostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, KazakhPostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, KoreanPostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, LatinPostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, PolynesianPostprocessor);
REGISTER_NLP_COMPONENT(PostprocComponent, ThaiPostprocessor);

PostprocComponentFactory::PostprocComponentFactory()
    : NLPComponentFactory<PostprocComponent>("PostprocComponent") {}

PostprocComponentFactory::~PostprocComponentFactory() { Clear(); }

PostprocComponentFactory* PostprocComponentFactory::GetSingletonFactory() {
  static PostprocComponentFactory* const factory = new PostprocComponentFactory;
  return factory;
}

absl::Mutex* PostprocComponentFactory::GetMutexForSpec(
    const std::string& spec) {
  absl::MutexLock lock(&mutex_);
  std::unique_ptr<absl::Mutex>& spec_mutex = spec_mutexes_[spec];
  if (spec_mutex == nullptr) spec_mutex = std::make_unique<absl::Mutex>();
  return spec_mutex.get();
}

PostprocComponent* PostprocComponentFactory::CreateComponent(
    const std::string& spec) {
  absl::MutexLock spec_lock(GetMutexForSpec(spec));
  if (PostprocComponent* existing = GetComponent(spec)) return existing;
  VLOG(1) << "Create component with spec: " << spec;
  const ComponentWorkerSpec parsed(spec);
  PostprocComponent* component = CreateNoInitialize(parsed.GetName());
  CHECK(component) << "Failed to create PostprocComponent with spec '" << spec
                   << "'";
  component->SetSpec(std::make_unique<ComponentWorkerSpec>(spec));
  component->Initialize(component->spec()->GetOptions());
  RegisterComponent(spec, component);
  return component;
}

PostprocComponent* PostprocComponentFactory::GetComponentLocked(
    const std::string& spec_or_short_name) const {
  const auto short_name = shortnames_.find(spec_or_short_name);
  const std::string& spec =
      short_name != shortnames_.end() ? short_name->second : spec_or_short_name;
  const auto component = components_.find(spec);
  return component != components_.end() ? component->second.get() : nullptr;
}

PostprocComponent* PostprocComponentFactory::GetComponent(
    const std::string& spec_or_short_name) const {
  absl::ReaderMutexLock lock(&mutex_);
  return GetComponentLocked(spec_or_short_name);
}

PostprocComponent* PostprocComponentFactory::GetComponent(
    i18n::languages::Language language) const {
  absl::ReaderMutexLock lock(&mutex_);
  const auto component = language_components_.find(language);
  return component != language_components_.end() ? component->second : nullptr;
}

PostprocComponent* PostprocComponentFactory::GetComponentOrDie(
    i18n::languages::Language language) const {
  PostprocComponent* component = GetComponent(language);
  CHECK(component != nullptr)
      << "Unable to get component for language: " << LanguageName(language);
  return component;
}

void PostprocComponentFactory::GetAllComponents(
    std::vector<PostprocComponent*>* out) const {
  absl::ReaderMutexLock lock(&mutex_);
  out->clear();
  out->reserve(components_.size());
  for (const auto& p : components_) {
    CHECK(p.second != nullptr);
    out->push_back(p.second.get());
  }
}

void PostprocComponentFactory::ExtractAndClearCounters(
    absl::flat_hash_map<std::string, uint64_t>* counters) const {
  absl::ReaderMutexLock lock(&mutex_);
  for (const auto& p : components_) p.second->ClearCounters(counters);
}

void PostprocComponentFactory::RegisterComponent(const std::string& spec,
                                                 PostprocComponent* component) {
  absl::MutexLock lock(&mutex_);
  const bool inserted =
      components_.emplace(spec, std::unique_ptr<PostprocComponent>(component))
          .second;
  CHECK(inserted) << "Double insertion of component: " << spec;
  const std::string short_name = component->GetShortName();
  CHECK(shortnames_.emplace(short_name, spec).second)
      << "Double insertion of component: " << spec << " "
      << "and shortname: " << short_name << ". ";
  CHECK(language_components_.emplace(component->Language(), component).second)
      << "Double insertion of component for language: "
      << LanguageName(component->Language());
}

void PostprocComponentFactory::Clear() {
  absl::MutexLock lock(&mutex_);
  language_components_.clear();
  shortnames_.clear();
  components_.clear();
  spec_mutexes_.clear();
}

}  // namespace nlp
