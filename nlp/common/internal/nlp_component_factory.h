// Creation of registered components from specification texts
// ("<type>[:<options>]"), forgiving small differences in how the type is
// written, and a process-wide table of shared, reference-counted
// components.
//
//   nlp::NLPComponentFactory<nlp::PostprocComponent> factory("PostprocComponent");
//   std::unique_ptr<nlp::PostprocComponent> arabic(
//       factory.Create("ArabicPostprocessor:x=1"));  // null when unknown
//
// The caching factory nlp::ComponentFactory<T> (nlp/components/
// component_factory.h) builds on this one.
#ifndef NLP_COMMON_INTERNAL_NLP_COMPONENT_FACTORY_H_
#define NLP_COMMON_INTERNAL_NLP_COMPONENT_FACTORY_H_

#include <map>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "nlp/common/internal/nlp_component_registrar.h"

namespace nlp {

class NLPComponentFactoryImpl {
 public:
  // Splits at the first ':' into type and options (no ':': no options).
  // False when the type is empty.
  static bool ParseSpec(const std::string& spec, std::string* type,
                        std::string* options);

  // The first registered name of the group among: the type, the type with
  // the suffix, that with its first letter upper-cased, and the upper-cased
  // type with the suffix. Copied to `valid_type` (may be null) when found;
  // otherwise a warning lists the group's types.
  static bool FindValidTypeImpl(const char* group, absl::string_view type,
                                absl::string_view suffix,
                                std::string* valid_type);

  // "<group>::<type>:<options>".
  static std::string FullName(absl::string_view group, absl::string_view type,
                              absl::string_view options);

  // The shared component of the full name, created on first request
  // (`*is_new` then true); each call counts one reference. Null, and
  // nothing counted, when the registrar cannot create the type.
  static RegistrableNLPComponent* CreateSharedNoInitializeImpl(
      const char* group, absl::string_view type, absl::string_view options,
      bool* is_new) ABSL_EXCLUSIVE_LOCKS_REQUIRED(create_shared_lock_);

  // Gives one reference back; the last one deletes the component. False,
  // with an error log, for a component that is not shared.
  static bool ReleaseSharedImpl(RegistrableNLPComponent* component)
      ABSL_LOCKS_EXCLUDED(create_shared_lock_);

  // Serialises shared creation (including Initialize of a new component)
  // and release.
  static absl::Mutex create_shared_lock_;

 private:
  static std::map<std::string, RegistrableNLPComponent*> spec_to_pointer_map_
      ABSL_GUARDED_BY(create_shared_lock_);
  static std::map<RegistrableNLPComponent*, int> pointer_to_count_map_
      ABSL_GUARDED_BY(create_shared_lock_);
};

// Creates components of the registrar group of T. `type_suffix` is the
// suffix the type matching tries.
template <typename T>
class NLPComponentFactory {
 public:
  explicit NLPComponentFactory(absl::string_view type_suffix)
      : type_suffix_(type_suffix) {}
  virtual ~NLPComponentFactory() = default;
  NLPComponentFactory(const NLPComponentFactory&) = delete;
  NLPComponentFactory& operator=(const NLPComponentFactory&) = delete;

  virtual bool FindValidType(absl::string_view type,
                             std::string* valid_type) const {
    return NLPComponentFactoryImpl::FindValidTypeImpl(
        NLPComponentRegistrar<T>::kGroupName, type, type_suffix_, valid_type);
  }

  // New, initialised components owned by the caller; null when the type
  // matches no registered one. `valid_type` (may be null) receives the
  // matched type.
  virtual T* Create(absl::string_view spec, std::string* valid_type) {
    std::string type;
    std::string options;
    if (!NLPComponentFactoryImpl::ParseSpec(std::string(spec), &type,
                                            &options)) {
      return nullptr;
    }
    return Create(type, options, valid_type);
  }
  virtual T* Create(absl::string_view type, absl::string_view options,
                    std::string* valid_type) {
    T* component = CreateNoInitialize(type, valid_type);
    if (component != nullptr) component->Initialize(std::string(options));
    return component;
  }
  virtual T* Create(absl::string_view spec) { return Create(spec, nullptr); }
  virtual T* Create(absl::string_view type, absl::string_view options) {
    return Create(type, options, nullptr);
  }

  // The process-wide component of the type and options, initialised once;
  // give each reference back with NLPComponentFactoryImpl::ReleaseSharedImpl.
  virtual T* CreateShared(absl::string_view type, absl::string_view options,
                          std::string* valid_type) {
    std::string matched;
    if (!FindValidType(type, &matched)) return nullptr;
    if (valid_type != nullptr) *valid_type = matched;
    absl::MutexLock lock(&NLPComponentFactoryImpl::create_shared_lock_);
    bool is_new = false;
    T* component =
        static_cast<T*>(NLPComponentFactoryImpl::CreateSharedNoInitializeImpl(
            NLPComponentRegistrar<T>::kGroupName, matched, options, &is_new));
    // Still under the lock: nobody sees the component uninitialised.
    if (component != nullptr && is_new) {
      component->Initialize(std::string(options));
    }
    return component;
  }
  virtual T* CreateShared(absl::string_view spec, std::string* valid_type) {
    std::string type;
    std::string options;
    if (!NLPComponentFactoryImpl::ParseSpec(std::string(spec), &type,
                                            &options)) {
      return nullptr;
    }
    return CreateShared(type, options, valid_type);
  }
  virtual T* CreateShared(absl::string_view type, absl::string_view options) {
    return CreateShared(type, options, nullptr);
  }
  virtual T* CreateShared(absl::string_view spec) {
    return CreateShared(spec, nullptr);
  }

  // A new component owned by the caller, not yet initialised.
  virtual T* CreateNoInitialize(absl::string_view type,
                                std::string* valid_type) {
    std::string matched;
    if (!FindValidType(type, &matched)) return nullptr;
    if (valid_type != nullptr) *valid_type = matched;
    return NLPComponentRegistrar<T>::TryCreateByName(matched);
  }
  virtual T* CreateNoInitialize(absl::string_view type) {
    return CreateNoInitialize(type, nullptr);
  }

 protected:
  const std::string type_suffix_;
};

}  // namespace nlp

#endif  // NLP_COMMON_INTERNAL_NLP_COMPONENT_FACTORY_H_
