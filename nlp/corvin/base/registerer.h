// Process-wide registries of named factories, filled by static objects at
// start-up and read by alias afterwards. Each instantiation
// `Registerer<Factory, Meta>` has its own maps: class name → (factory,
// source file), alias → class name and class name → metadata. A registering
// object removes its entries when it is destroyed (at process exit).
//
// Registration takes the registry's mutex; lookups do not, and rely on all
// registrations having happened during static initialisation. Duplicate
// names or aliases and unknown aliases are programming errors and stop the
// process.
#ifndef NLP_CORVIN_BASE_REGISTERER_H_
#define NLP_CORVIN_BASE_REGISTERER_H_

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "absl/base/call_once.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"

namespace corvin {
namespace base {

template <typename Factory, typename Meta = int>
class Registerer {
 public:
  Registerer(const std::string& name, const std::string& alias,
             const std::string& file, Meta meta, Factory factory)
      : mutex_(Mutex()), name_(name), alias_(alias) {
    absl::call_once(init_, &Registerer::Init);
    absl::MutexLock lock(mutex_);
    const auto r = objects_->emplace(
        name_, std::make_pair(std::move(factory), file));
    CHECK(r.second) << "Object " << name_ << " is defined in multiple files.";
    CHECK(aliases_->emplace(alias_, name_).second)
        << "Alias " << alias_ << " registered twice.";
    CHECK(metadata_->emplace(name_, meta).second);
  }

  Registerer(const Registerer&) = delete;
  Registerer& operator=(const Registerer&) = delete;

  ~Registerer() {
    absl::MutexLock lock(mutex_);
    objects_->erase(name_);
    metadata_->erase(name_);
    aliases_->erase(alias_);
  }

  static const Factory& GetByAlias(const std::string& alias) {
    absl::call_once(init_, &Registerer::Init);
    const auto al = aliases_->find(alias);
    CHECK(al != aliases_->end()) << "Undefined alias \"" << alias << "\"";
    const auto it = objects_->find(al->second);
    CHECK(it != objects_->end())
        << "Undefined object \"" << al->second << "\".";
    return it->second.first;
  }

  // The registered aliases, sorted.
  static std::vector<std::string> Aliases() {
    absl::call_once(init_, &Registerer::Init);
    absl::MutexLock lock(Mutex());
    std::vector<std::string> aliases;
    for (const auto& entry : *aliases_) aliases.push_back(entry.first);
    std::sort(aliases.begin(), aliases.end());
    return aliases;
  }

 private:
  using Objects =
      std::unordered_map<std::string, std::pair<Factory, std::string>>;
  using AliasMap = std::unordered_map<std::string, std::string>;
  using Metadata = std::unordered_map<std::string, Meta>;

  static void Init() {
    objects_ = new Objects;
    aliases_ = new AliasMap;
    metadata_ = new Metadata;
    objects_->max_load_factor(1.0f);
    aliases_->max_load_factor(1.0f);
    metadata_->max_load_factor(1.0f);
  }

  // Never destroyed: registering objects are destroyed at exit in any
  // order and still need it.
  static absl::Mutex* Mutex() {
    static absl::Mutex* const mutex = new absl::Mutex;
    return mutex;
  }

  static inline absl::once_flag init_;
  static inline Objects* objects_ = nullptr;
  static inline AliasMap* aliases_ = nullptr;
  static inline Metadata* metadata_ = nullptr;

  absl::Mutex* mutex_;
  std::string name_;
  std::string alias_;
};

// The registry of factories `Base*(Args...)`.
template <typename Base, typename... Args>
class FactoryRegisterer
    : public Registerer<std::function<Base*(Args...)>, int> {
 public:
  using Function = std::function<Base*(Args...)>;

  // A null function registers an empty factory.
  FactoryRegisterer(const std::string& name, const std::string& alias,
                    const std::string& file, int meta,
                    Base* (*factory)(Args...))
      : Registerer<Function, int>(name, alias, file, meta,
                                  factory ? Function(factory) : Function()) {}

  // A new object owned by the caller; an empty factory is fatal.
  static Base* CreateByAlias(const std::string& alias, Args... args) {
    const Function& factory = FactoryRegisterer::GetByAlias(alias);
    CHECK(factory) << "No factory registered for alias \"" << alias << "\"";
    return factory(std::move(args)...);
  }
};

// The factory of class T for a registry of `Base*(Args...)`.
template <typename Base, typename T, typename... Args>
struct ClassRegisterer {
  static Base* Create(Args... args) { return new T(std::move(args)...); }
};

// What a static registration defines.
template <typename R>
class RegistererWrapper {
 public:
  template <typename Factory>
  RegistererWrapper(const char* name, const char* alias, const char* file,
                    int meta, Factory factory)
      : registerer_(std::string(name), std::string(alias), std::string(file),
                    meta, factory) {}

 private:
  R registerer_;
};

}  // namespace base
}  // namespace corvin

#endif  // NLP_CORVIN_BASE_REGISTERER_H_
