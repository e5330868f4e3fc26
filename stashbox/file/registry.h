// Owned instances by exact name. A registered factory is called once, at
// registration, and its product is stored.
#ifndef STASHBOX_FILE_REGISTRY_H_
#define STASHBOX_FILE_REGISTRY_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "util/task/status_builder.h"

namespace stashbox {

template <typename T>
class Registry {
 public:
  using Factory = std::function<std::unique_ptr<T>()>;

  // ALREADY_EXISTS when `name` is taken; the factory is then not called.
  absl::Status Register(absl::string_view name, const Factory& factory) {
    if (instances_.contains(name)) return AlreadyRegistered(name);
    instances_.emplace(std::string(name), factory());
    return absl::OkStatus();
  }
  // ALREADY_EXISTS when `name` is taken; `instance` is then destroyed.
  absl::Status Register(absl::string_view name, std::unique_ptr<T> instance) {
    if (instances_.contains(name)) return AlreadyRegistered(name);
    instances_.emplace(std::string(name), std::move(instance));
    return absl::OkStatus();
  }

  // Null when nothing is registered under `name`.
  const T* Get(absl::string_view name) const {
    auto it = instances_.find(name);
    return it == instances_.end() ? nullptr : it->second.get();
  }

  // In the map's order, which carries no meaning.
  std::vector<std::string> GetNames() const {
    std::vector<std::string> names;
    names.reserve(instances_.size());
    for (const auto& entry : instances_) names.push_back(entry.first);
    return names;
  }

 private:
  static absl::Status AlreadyRegistered(absl::string_view name) {
    return util::AlreadyExistsErrorBuilder()
           << "Factory for " << name << " already registered";
  }

  absl::flat_hash_map<std::string, std::unique_ptr<T>> instances_;
};

}  // namespace stashbox

#endif  // STASHBOX_FILE_REGISTRY_H_
