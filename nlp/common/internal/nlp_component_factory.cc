#include "nlp/common/internal/nlp_component_factory.h"

#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "strings/case.h"

namespace nlp {

ABSL_CONST_INIT absl::Mutex NLPComponentFactoryImpl::create_shared_lock_(
    absl::kConstInit);
std::map<std::string, RegistrableNLPComponent*>
    NLPComponentFactoryImpl::spec_to_pointer_map_;
std::map<RegistrableNLPComponent*, int>
    NLPComponentFactoryImpl::pointer_to_count_map_;

bool NLPComponentFactoryImpl::ParseSpec(const std::string& spec,
                                        std::string* type,
                                        std::string* options) {
  CHECK(type != nullptr);
  CHECK(options != nullptr);
  const size_t colon = spec.find(':');
  if (colon == std::string::npos) {
    *type = spec;
    options->clear();
  } else {
    *type = spec.substr(0, colon);
    *options = spec.substr(colon + 1);
  }
  return !type->empty();
}

bool NLPComponentFactoryImpl::FindValidTypeImpl(const char* group,
                                                absl::string_view type,
                                                absl::string_view suffix,
                                                std::string* valid_type) {
  const std::string with_suffix = absl::StrCat(type, suffix);
  const std::string candidates[] = {
      std::string(type),
      with_suffix,
      VANTRx_strings::MakeAsciiTitlecase(with_suffix, ""),
      absl::StrCat(absl::AsciiStrToUpper(type), suffix),
  };
  for (const std::string& candidate : candidates) {
    if (NLPComponentRegistrarImpl::IsValidName(group, candidate.c_str())) {
      if (valid_type != nullptr) *valid_type = candidate;
      return true;
    }
  }
  const absl::string_view group_text =
      group == nullptr ? absl::string_view() : absl::string_view(group);
  std::vector<std::string> available;
  NLPComponentRegistrarImpl::ListComponents(group_text, &available);
  LOG(WARNING) << "Couldn't match type " << type << " in group " << group_text
               << " (should compile components with 'alwayslink = 1')."
               << " Available types: " << absl::StrJoin(available, ",");
  return false;
}

std::string NLPComponentFactoryImpl::FullName(absl::string_view group,
                                              absl::string_view type,
                                              absl::string_view options) {
  return absl::StrCat(group, NLPComponentRegistrarImpl::kGroupSeparator, type,
                      ":", options);
}

RegistrableNLPComponent* NLPComponentFactoryImpl::CreateSharedNoInitializeImpl(
    const char* group, absl::string_view type, absl::string_view options,
    bool* is_new) {
  CHECK(is_new != nullptr);
  const absl::string_view group_text =
      group == nullptr ? absl::string_view() : absl::string_view(group);
  const std::string full_name = FullName(group_text, type, options);
  RegistrableNLPComponent* component;
  const auto found = spec_to_pointer_map_.find(full_name);
  if (found != spec_to_pointer_map_.end()) {
    component = found->second;
    *is_new = false;
  } else {
    component = NLPComponentRegistrarImpl::TryCreateByName(group_text, type);
    if (component == nullptr) {
      *is_new = false;
      return nullptr;
    }
    spec_to_pointer_map_[full_name] = component;
    *is_new = true;
  }
  ++pointer_to_count_map_[component];
  return component;
}

bool NLPComponentFactoryImpl::ReleaseSharedImpl(
    RegistrableNLPComponent* component) {
  absl::MutexLock lock(&create_shared_lock_);
  const auto iter = pointer_to_count_map_.find(component);
  if (iter == pointer_to_count_map_.end()) {
    LOG(ERROR) << "Trying to delete non-shared component";
    return false;
  }
  CHECK(iter->second > 0)
      << "Shared component should have been deleted in a previous call";
  if (--iter->second > 0) return true;
  auto entry = spec_to_pointer_map_.begin();
  while (entry != spec_to_pointer_map_.end() && entry->second != component) {
    ++entry;
  }
  if (entry == spec_to_pointer_map_.end()) {
    LOG(FATAL) << "Component in PointerToCountMap but not in SpecToPointerMap";
  }
  LOG(INFO) << "Delete shared component " << entry->first;
  spec_to_pointer_map_.erase(entry);
  pointer_to_count_map_.erase(iter);
  delete component;
  return true;
}

}  // namespace nlp
