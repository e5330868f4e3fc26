// A factory that creates each distinct component specification once, owns
// the components, and finds them again by specification text or by short
// name:
//
//   nlp::ComponentFactory<Widget> factory;
//   Widget* w = factory.CreateComponent("WidgetImpl/w:size=3");
//   factory.GetComponent("w") == w;
//   factory.GetComponent("WidgetImpl/w:size=3") == w;
//
// Components are initialised with their option string before anyone else
// can see them and must not be deleted by callers. Short names are unique
// within one factory. T derives from RegistrableNLPComponent and has a
// `std::unique_ptr<ComponentWorkerSpec> spec_` that this class may set.
//
// Locks: a specification's own mutex is taken before the factory mutex,
// never the other way round.
#ifndef NLP_COMPONENTS_COMPONENT_FACTORY_H_
#define NLP_COMPONENTS_COMPONENT_FACTORY_H_

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/components/component_spec.h"
#include "util/tuple/dump_vars.h"
#include "util/ztl/map_util.h"

namespace nlp {

template <typename T>
class ComponentFactory;

// The class of the process-wide factories of T. A subclass of
// ComponentFactory<T> that adds no fields specialises this next to its
// definition, so that its GetSharedFactory and GetSingletonFactory can hand
// out the base's factories as its own.
template <typename T>
struct ComponentFactoryClass {
  using type = ComponentFactory<T>;
};

template <typename T>
class ComponentFactory : public NLPComponentFactory<T> {
 public:
  // Runs on a freshly created component (null when creation failed) before
  // it is initialised.
  using Callback = std::function<void(const ComponentWorkerSpec&, T*)>;

  ComponentFactory() : NLPComponentFactory<T>(typeid(T).name()) {}
  ~ComponentFactory() override { Clear(nullptr); }

  // The component of the specification, created on the first request. A
  // specification that does not parse or names no registered type, and a
  // short name already taken by another specification, are fatal.
  T* CreateComponent(absl::string_view spec) {
    return CreateComponent(spec, Callback());
  }
  T* CreateComponent(absl::string_view spec, const Callback& callback) {
    const std::string spec_text(spec);
    absl::MutexLock spec_lock(GetMutexForSpec(spec_text));
    if (T* existing = GetComponent(spec_text)) return existing;
    ComponentWorkerSpec parsed(spec_text);
    if (!parsed.status().ok()) {
      LOG(FATAL) << "Failed to create " << typeid(T).name() << " "
                 << "with spec '" << spec_text << "': " << parsed.status();
    }
    T* component = this->CreateNoInitialize(parsed.GetName());
    if (callback) callback(parsed, component);
    if (component == nullptr) {
      LOG(FATAL) << "Failed to create " << typeid(T).name() << " "
                 << "with spec '" << spec_text << "'";
    }
    component->spec_ = std::make_unique<ComponentWorkerSpec>(parsed);
    component->Initialize(parsed.GetOptions());
    RegisterComponent(spec_text, component);
    return component;
  }

  // The component whose short name, or else whose specification text, is
  // `id`; null when there is none.
  T* GetComponent(absl::string_view id) const {
    absl::ReaderMutexLock lock(&mutex_);
    absl::string_view spec = id;
    if (const auto it = shortnames_.find(id); it != shortnames_.end()) {
      spec = it->second;
    }
    const auto it = components_.find(spec);
    return it == components_.end() ? nullptr : it->second;
  }
  T* GetComponentOrDie(absl::string_view id) const {
    T* component = GetComponent(id);
    CHECK(component != nullptr) << "Unable to get " << typeid(T).name() << " "
                                << "for spec: '" << id << "'";
    return component;
  }

  // In no defined order.
  std::vector<const T*> GetAllComponents() const {
    absl::ReaderMutexLock lock(&mutex_);
    std::vector<const T*> all;
    all.reserve(components_.size());
    for (const auto& [spec, component] : components_) {
      CHECK(component);
      all.push_back(component);
    }
    return all;
  }

  // Sorted.
  std::vector<std::string> GetShortNames() const {
    absl::ReaderMutexLock lock(&mutex_);
    return SortedShortNames();
  }

  // Enters a created component; used by CreateComponent.
  void RegisterComponent(const std::string& spec, T* component) {
    absl::MutexLock lock(&mutex_);
    CHECK(ztl::InsertIfNotPresent(&components_, spec, component))
        << "Double insertion of " << typeid(T).name() << " '" << spec << "'";
    CHECK(ztl::InsertIfNotPresent(&shortnames_,
                                  component->spec_->GetShortName(), spec))
        << "Double insertion of " << typeid(T).name() << " '" << spec
        << "' and short name '" << component->spec_->GetShortName() << "'. "
        << "Existing short names: "
        << util::tuple::internal_dump_vars::make_dump_vars(
               "GetShortNames()", SortedShortNames());
  }

  // The specification's own mutex, created on the first request.
  absl::Mutex* GetMutexForSpec(const std::string& spec) const {
    absl::MutexLock lock(&mutex_);
    std::unique_ptr<absl::Mutex>& mutex = spec_mutexes_[spec];
    if (mutex == nullptr) mutex = std::make_unique<absl::Mutex>();
    return mutex.get();
  }

  // Calls (component->*method)(args...) on every component.
  template <typename Method, typename... Args>
  void Apply(Method method, const Args&... args) const {
    absl::ReaderMutexLock lock(&mutex_);
    for (const auto& [spec, component] : components_) {
      (component->*method)(args...);
    }
  }

  // Deletes every component and specification mutex and forgets every
  // short name, then calls `then` (if any) with the factory still locked.
  void Clear(const std::function<void()>& then) {
    absl::MutexLock lock(&mutex_);
    for (auto& [spec, component] : components_) delete component;
    components_.clear();
    spec_mutexes_.clear();
    shortnames_.clear();
    if (then) then();
  }

  // A process-wide factory, created on first use and never destroyed.
  static ComponentFactory* GetSingletonFactory() {
    static ComponentFactory* const factory =
        new typename ComponentFactoryClass<T>::type;
    return factory;
  }

  // The factory of all current holders. It lives as long as its last
  // holder; the next request after that gets a new, empty factory.
  static std::shared_ptr<ComponentFactory> GetSharedFactory() {
    absl::MutexLock lock(&shared_factory_mutex_);
    if (std::shared_ptr<ComponentFactory> factory = factory_ptr_.lock()) {
      return factory;
    }
    std::shared_ptr<ComponentFactory> factory =
        std::make_shared<typename ComponentFactoryClass<T>::type>();
    factory_ptr_ = factory;
    return factory;
  }

 private:
  std::vector<std::string> SortedShortNames() const
      ABSL_SHARED_LOCKS_REQUIRED(mutex_) {
    std::vector<std::string> names;
    names.reserve(shortnames_.size());
    for (const auto& [name, spec] : shortnames_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  mutable absl::Mutex mutex_;
  absl::flat_hash_map<std::string, T*> components_ ABSL_GUARDED_BY(mutex_);
  absl::flat_hash_map<std::string, std::string> shortnames_
      ABSL_GUARDED_BY(mutex_);
  mutable absl::flat_hash_map<std::string, std::unique_ptr<absl::Mutex>>
      spec_mutexes_ ABSL_GUARDED_BY(mutex_);

  static absl::Mutex shared_factory_mutex_;
  static std::weak_ptr<ComponentFactory> factory_ptr_
      ABSL_GUARDED_BY(shared_factory_mutex_);
};

template <typename T>
ABSL_CONST_INIT absl::Mutex ComponentFactory<T>::shared_factory_mutex_(
    absl::kConstInit);
template <typename T>
std::weak_ptr<ComponentFactory<T>> ComponentFactory<T>::factory_ptr_;

}  // namespace nlp

#endif  // NLP_COMPONENTS_COMPONENT_FACTORY_H_
