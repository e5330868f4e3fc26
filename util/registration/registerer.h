// Name-to-factory registries. Each kind of pluggable component has one
// process-wide registry from a name to the creator (a permanent result
// callback) of that component; each source file providing a component
// registers its creator by static initialisation:
//
//   struct WidgetInterfaceRegisterer {
//     using Creator = ResultCallback<WidgetInterface*>;
//   };
//   static const auto kToken =
//       util_registration::internal::RegisterStatically<
//           WidgetInterfaceRegisterer>("RoundWidget", __FILE__,
//                                      NewPermanentCallback(&NewRoundWidget));
//
// and users create components by name:
//
//   auto* registry = util_registration::internal::GetRegistry<
//       WidgetInterfaceRegisterer::Creator>();
//   if (!registry->Contains(name)) return NotFound(...);
//   auto* creator = static_cast<WidgetInterfaceRegisterer::Creator*>(
//       registry->Lookup(name).object);
//   WidgetInterface* widget = creator->Run();  // owned by the caller
//
// A name may be registered any number of times from one source file (later
// registrations are refused and their creators deleted); registering it from
// two different files stops the process. File names are compared cleaned,
// so "./a/b.h", "a//b.h" and "a/b.h" are one file. Registries are filled
// before main and only read afterwards; reads take no lock.
//
// Libraries holding registrations must be linked whole (ALWAYSLINK), or the
// linker drops their static initialisers.
#ifndef UTIL_REGISTRATION_REGISTERER_H_
#define UTIL_REGISTRATION_REGISTERER_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/container/internal/hash_function_defaults.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "util/hash/string_hash.h"
#include "util/ztl/lockfree_hashmap.h"

namespace util_registration {
namespace internal {

class alignas(64) Registry {
 public:
  struct ObjectAndMetadata {
    ObjectAndMetadata(void* object, std::string filename)
        : object(object), filename(std::move(filename)) {}
    // The registered object, typically a permanent creator callback; the
    // registry keeps it for the life of the process.
    void* object;
    // The cleaned name of the registering source file.
    std::string filename;
  };

  // An empty registry, listed at the head of the process-wide list. It
  // lives until the process ends: the list keeps pointing at it.
  Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry() = delete;

  // True when `name` was added; false, changing nothing, when it is already
  // registered from the same file (the caller keeps `object`). Fatal when it
  // is registered from another file.
  bool Insert(absl::string_view name, void* object, absl::string_view file);
  // Fatal when `name` is not registered.
  const ObjectAndMetadata& Lookup(absl::string_view name) const;
  bool Contains(absl::string_view name) const;
  // Removes `name` and returns its object, which the caller now owns; null
  // when the name is not registered.
  void* Erase(absl::string_view name);
  // Every registered name, sorted.
  std::vector<std::string> GetNames() const;

  // Every registry of the process, the newest first.
  static std::vector<Registry*> GetAllRegistries();

 private:
  ztl::LockFreeHashMap<std::string, ObjectAndMetadata,
                       absl::container_internal::StringHash,
                       absl::container_internal::StringEq>
      objects_;
  Registry* next_ = nullptr;

  static Registry* registries_list_ ABSL_GUARDED_BY(registries_mutex_);
  static absl::Mutex registries_mutex_;
};

// Alternative names of registered names.
class alignas(64) AliasRegistry {
 public:
  AliasRegistry();
  AliasRegistry(const AliasRegistry&) = delete;
  AliasRegistry& operator=(const AliasRegistry&) = delete;

  // Records `alias` for `name`. Repeating the same definition from the same
  // file changes nothing; the alias from another file, or for another name,
  // is fatal.
  void Insert(absl::string_view alias, absl::string_view name,
              absl::string_view file);
  // The name behind `alias`; fatal when the alias is not defined.
  const std::string& Lookup(absl::string_view alias) const;
  bool Contains(absl::string_view alias) const;
  // Replaces `*aliases` by every alias, sorted.
  void GetAliases(std::vector<std::string>* aliases) const;

 private:
  // Alias to (registered name, cleaned file name).
  ztl::LockFreeHashMap<std::string, std::pair<std::string, std::string>,
                       VANTRx_util_hash::StringHash, VANTRx_util_hash::StringEq>
      aliases_;
};

// The process-wide registry of a creator type, created on first use and
// never destroyed.
template <typename Creator>
Registry* GetRegistry() {
  static Registry* const registry = new Registry;
  return registry;
}

// The process-wide alias registry of a component interface.
template <typename Interface>
AliasRegistry* GetAliasRegistry() {
  static AliasRegistry* const registry = new AliasRegistry;
  return registry;
}

// Lets a registration initialise a namespace-scope variable.
struct StaticRegistrationToken {};

// Registers `creator` under `name` in the registry of
// Registerer::Creator. A refused creator (the name is already registered
// from the same file) is deleted.
template <typename Registerer>
StaticRegistrationToken RegisterStatically(
    absl::string_view name, absl::string_view file,
    typename Registerer::Creator* creator) {
  if (!GetRegistry<typename Registerer::Creator>()->Insert(name, creator,
                                                           file) &&
      creator != nullptr) {
    delete creator;
  }
  return StaticRegistrationToken();
}

}  // namespace internal
}  // namespace util_registration

#endif  // UTIL_REGISTRATION_REGISTERER_H_
