// The toolkit's class registries: for each base class T one process-wide
// list of (name, factory), filled by static initialisers, from which
// feature functions, transition systems and the like are created by name.
//
// A base class gets a registry by defining its description once:
//
//   template <>
//   const char* const RegisterableClass<MyBase>::kRegistryName = "my base";
//
// (declared, without the value, in the base's header), and a class
// registers itself with a `static void RegisterClass();` member defined by
//
//   KELPM_REGISTER_CLASS(MyBase, "my-name", MyClass);
//
// in a library linked whole (ALWAYSLINK), so the initialiser is kept.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_REGISTRY_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_REGISTRY_H_

#include <cstring>
#include <string>

#include "nlp/kelp/components/common/mobile/lite_logging.h"

namespace nlp_kelp {
namespace mobile {

// A singly linked list of named factories, newest first. Names are static
// texts, not copied. Filled during static initialisation, then read only.
template <class Factory>
class ComponentRegistry {
 public:
  struct Entry {
    const char* name;
    Factory factory;
    const Entry* next;
  };

  explicit ComponentRegistry(const char* description)
      : description_(description) {}

  // False, after the error "Duplicate component: <name>", when the name is
  // taken.
  bool Add(const char* name, Factory factory) {
    for (const Entry* entry = first_; entry != nullptr; entry = entry->next) {
      if (std::strcmp(entry->name, name) == 0) {
        KELPM_LOG(ERROR) << "Duplicate component: " << name;
        return false;
      }
    }
    first_ = new Entry{name, factory, first_};
    return true;
  }

  // The factory registered under `name`; null, after the error
  // "Unknown <description> component: <name>", when there is none.
  Factory Lookup(const char* name) const {
    for (const Entry* entry = first_; entry != nullptr; entry = entry->next) {
      if (std::strcmp(entry->name, name) == 0) return entry->factory;
    }
    KELPM_LOG(ERROR) << "Unknown " << description_ << " component: " << name;
    return nullptr;
  }

  const char* description() const { return description_; }
  // The newest entry; follow `next` for the older ones.
  const Entry* first() const { return first_; }

 private:
  const char* const description_;
  const Entry* first_ = nullptr;
};

template <class T>
class RegisterableClass {
 public:
  using Factory = T* (*)();
  using Registry = ComponentRegistry<Factory>;

  // The registry's description, defined once per base class.
  static const char* const kRegistryName;

  // A new instance of the class registered under `name`, owned by the
  // caller; null, after the error "Unknown RegisterableClass <name>", when
  // there is none.
  static T* Create(const std::string& name) {
    const Factory factory = registry()->Lookup(name.c_str());
    if (factory == nullptr) {
      KELPM_LOG(ERROR) << "Unknown RegisterableClass " << name;
      return nullptr;
    }
    return factory();
  }

  // Created on first use, never destroyed.
  static Registry* registry() {
    static Registry* const registry = new Registry(kRegistryName);
    return registry;
  }
};

template <class Base, class Derived>
Base* CreateRegisteredClass() {
  return new Derived();
}

// Adds Derived to the registry of Base under `name`, at most once per
// process; a refused name is logged as "Problem registering <name>".
template <class Base, class Derived>
void RegisterClassOnce(const char* name) {
  static const bool kRegistered = [name] {
    if (!RegisterableClass<Base>::registry()->Add(
            name, &CreateRegisteredClass<Base, Derived>)) {
      KELPM_LOG(ERROR) << "Problem registering " << name;
      return false;
    }
    return true;
  }();
  static_cast<void>(kRegistered);
}

}  // namespace mobile
}  // namespace nlp_kelp

#define KELPM_REGISTRY_CONCAT_INNER(a, b) a##b
#define KELPM_REGISTRY_CONCAT(a, b) KELPM_REGISTRY_CONCAT_INNER(a, b)

// Defines `component::RegisterClass()` and calls it at program start.
#define KELPM_REGISTER_CLASS(base, name, component)                      \
  void component::RegisterClass() {                                      \
    ::nlp_kelp::mobile::RegisterClassOnce<base, component>(name);        \
  }                                                                      \
  static const bool KELPM_REGISTRY_CONCAT(kelpm_registered_, __LINE__) = \
      (component::RegisterClass(), true)

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_REGISTRY_H_
