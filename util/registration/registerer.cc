#include "util/registration/registerer.h"

#include <algorithm>

#include "absl/log/check.h"
#include "file/path/path.h"

namespace util_registration {
namespace internal {

ABSL_CONST_INIT Registry* Registry::registries_list_ = nullptr;
ABSL_CONST_INIT absl::Mutex Registry::registries_mutex_(absl::kConstInit);

Registry::Registry() : objects_(4) {
  absl::MutexLock lock(&registries_mutex_);
  next_ = registries_list_;
  registries_list_ = this;
}

bool Registry::Insert(absl::string_view name, void* object,
                      absl::string_view file) {
  std::string canonical_filename = file::CleanPath(file);
  auto result = objects_.try_emplace(name, object, canonical_filename);
  if (result.second) return true;
  auto iter = result.first;
  CHECK_EQ(iter->second.filename, canonical_filename)
      << ": Object " << name
      << " is defined in different files. Please fix the name conflict.";
  return false;
}

const Registry::ObjectAndMetadata& Registry::Lookup(
    absl::string_view name) const {
  auto item = objects_.find(name);
  CHECK(item != objects_.end())
      << ": Object \"" << name << "\" hasn't been "
      << "defined; maybe you forgot to link the library containing this class, "
      << "or BUILD rule of the library is missing "
      << "\"alwayslink = 1\"? "
      << "This could also occur as the result of the job being killed "
      << "by Drovel (especially if the error was sporadic).";
  return item->second;
}

bool Registry::Contains(absl::string_view name) const {
  return objects_.find(name) != objects_.end();
}

void* Registry::Erase(absl::string_view name) {
  const auto* erased = objects_.EraseKey(name);
  return erased == nullptr ? nullptr : erased->second.object;
}

std::vector<std::string> Registry::GetNames() const {
  std::vector<std::string> names;
  for (const auto& entry : objects_) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Registry*> Registry::GetAllRegistries() {
  std::vector<Registry*> registries;
  absl::MutexLock lock(&registries_mutex_);
  for (Registry* r = registries_list_; r != nullptr; r = r->next_) {
    registries.push_back(r);
  }
  return registries;
}

AliasRegistry::AliasRegistry() : aliases_(4) {}

void AliasRegistry::Insert(absl::string_view alias, absl::string_view name,
                           absl::string_view file) {
  std::string canonical_filename = file::CleanPath(file);
  auto result = aliases_.try_emplace(alias, std::string(name),
                                     canonical_filename);
  if (result.second) return;
  auto iter = result.first;
  CHECK_EQ(iter->second.second, canonical_filename)
      << ": Alias " << alias << " is defined in two different files. "
      << "Please fix the alias conflict.";
  CHECK_EQ(iter->second.first, name)
      << ": Alias " << alias << " was defined for two different names. "
      << "Please fix the alias conflict.";
}

const std::string& AliasRegistry::Lookup(absl::string_view alias) const {
  auto item = aliases_.find(alias);
  CHECK(item != aliases_.end())
      << ": Alias " << alias
      << " hasn't been defined; maybe you forgot to link the library "
         "containing"
      << " this class, or BUILD rule of the library is missing"
      << " "
      << "\"alwayslink = 1\""
      << "?";
  return item->second.first;
}

bool AliasRegistry::Contains(absl::string_view alias) const {
  return aliases_.find(alias) != aliases_.end();
}

void AliasRegistry::GetAliases(std::vector<std::string>* aliases) const {
  CHECK(aliases);
  aliases->clear();
  for (const auto& entry : aliases_) aliases->push_back(entry.first);
  std::sort(aliases->begin(), aliases->end());
}

}  // namespace internal
}  // namespace util_registration
