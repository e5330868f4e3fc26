#include "nlp/preproc/word_reordering/word_reordering.h"

#include <memory>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {
namespace {

// At most this many existing short names are listed in an error.
constexpr int kMaxListedShortNames = 100;

}  // namespace

WordReordering::WordReordering() = default;
WordReordering::~WordReordering() = default;

std::string WordReordering::Reorder(int32_t nbest,
                                    const AnnotatableSegment& segment,
                                    std::vector<std::vector<int32_t>>* orders,
                                    std::vector<double>* scores) const {
  LOG(FATAL) << "Reorder must be implemented";
  return "";
}

std::string WordReordering::ReorderTokens(const std::vector<std::string>& tokens,
                                          std::vector<int32_t>* order) const {
  // The tokenizable view owns (and deletes) its segment: it gets a heap
  // segment, which it hands back.
  TokenizableSegment tokenizable(new Segment);
  tokenizable.SetText(
      std::vector<absl::string_view>(tokens.begin(), tokens.end()), "");
  const std::unique_ptr<Segment> segment(tokenizable.Release());
  const AnnotatableSegment annotatable(segment.get());
  std::vector<std::vector<int32_t>> orders;
  std::vector<double> scores;
  const std::string text = Reorder(1, annotatable, &orders, &scores);
  CHECK(1 == orders.size());
  if (order != nullptr) *order = orders[0];
  return text;
}

std::string WordReordering::GetName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

std::string WordReordering::GetShortName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetShortName();
}

void WordReordering::SetConfigurationError(absl::string_view message) {
  LOG(ERROR) << message;
  if (configuration_status_.ok()) {
    configuration_status_ = absl::InvalidArgumentError(message);
  }
}

WordReorderingFactory::WordReorderingFactory()
    : NLPComponentFactory<WordReordering>("WordReordering") {}

WordReorderingFactory::~WordReorderingFactory() { Clear(); }

WordReorderingFactory* WordReorderingFactory::GetSingletonFactory() {
  static WordReorderingFactory* const factory = new WordReorderingFactory();
  return factory;
}

absl::StatusOr<WordReordering*> WordReorderingFactory::CreateComponent(
    const std::string& spec) {
  absl::MutexLock creation_lock(GetMutexForSpec(spec));
  auto parsed = std::make_unique<ComponentWorkerSpec>(spec);
  if (!parsed->status().ok()) return parsed->status();
  std::unique_ptr<WordReordering> component(
      CreateNoInitialize(parsed->GetName(), nullptr));
  if (component == nullptr) {
    return absl::InvalidArgumentError(
        absl::StrCat("Failed to create WordReordering with spec '", spec, "'"));
  }
  const std::string options = parsed->GetOptions();
  // An address in the specification may hold another model by now.
  const std::string identity = component->InPlaceModelIdentity(options);
  WordReordering* const cached = GetComponent(spec);
  if (cached != nullptr && cached->in_place_model_identity_ == identity) {
    return cached;
  }
  LOG(INFO) << "Create component with spec: " << spec;
  component->spec_ = std::move(parsed);
  component->in_place_model_identity_ = identity;
  component->Initialize(options);
  if (!component->configuration_status().ok()) {
    return component->configuration_status();
  }
  if (cached != nullptr) {
    absl::WriterMutexLock lock(&mutex_);
    if (auto it = components_.find(spec); it != components_.end()) {
      shortnames_.erase(it->second->GetShortName());
      replaced_.push_back(std::move(it->second));
      components_.erase(it);
    }
  }
  WordReordering* const created = component.get();
  const absl::Status registered = RegisterComponent(spec, std::move(component));
  if (!registered.ok()) return registered;
  return created;
}

WordReordering* WordReorderingFactory::GetComponent(
    const std::string& key) const {
  absl::ReaderMutexLock lock(&mutex_);
  const auto shortname = shortnames_.find(key);
  const std::string& spec =
      shortname == shortnames_.end() ? key : shortname->second;
  const auto it = components_.find(spec);
  return it == components_.end() ? nullptr : it->second.get();
}

absl::Status WordReorderingFactory::RegisterComponent(
    const std::string& spec, std::unique_ptr<WordReordering> component) {
  absl::WriterMutexLock lock(&mutex_);
  if (components_.contains(spec)) {
    return absl::InvalidArgumentError(
        absl::StrCat("Double insertion of component: ", spec));
  }
  const std::string short_name = component->GetShortName();
  if (shortnames_.contains(short_name)) {
    std::string existing = "[";
    int listed = 0;
    for (const auto& [name, existing_spec] : shortnames_) {
      if (listed == kMaxListedShortNames) {
        absl::StrAppend(&existing, ", ...");
        break;
      }
      absl::StrAppend(&existing, listed > 0 ? ", " : "", "(", name, ", ",
                      existing_spec, ")");
      ++listed;
    }
    existing += "]";
    return absl::InvalidArgumentError(absl::StrCat(
        "Double insertion of component: ", spec, " and shortname: ",
        short_name, ". Existing shortname: ", existing));
  }
  shortnames_.emplace(short_name, spec);
  components_.emplace(spec, std::move(component));
  return absl::OkStatus();
}

absl::Mutex* WordReorderingFactory::GetMutexForSpec(const std::string& spec) {
  absl::WriterMutexLock lock(&mutex_);
  std::unique_ptr<absl::Mutex>& spec_mutex = spec_mutexes_[spec];
  if (spec_mutex == nullptr) spec_mutex = std::make_unique<absl::Mutex>();
  return spec_mutex.get();
}

void WordReorderingFactory::Clear() {
  absl::WriterMutexLock lock(&mutex_);
  components_.clear();
  replaced_.clear();
  shortnames_.clear();
  spec_mutexes_.clear();
}

}  // namespace nlp
