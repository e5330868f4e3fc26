#include "nlp/common/internal/nlp_component_registrar.h"

#include <map>

#include "absl/base/call_once.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"

namespace {

using Creators = std::map<std::string, NLPComponentRegistrarImpl::Creator>;

// Written only by registration, which happens during static
// initialisation; lookups therefore read it without the lock.
Creators* creators() {
  static Creators* const table = new Creators;
  return table;
}

absl::once_flag module_init;
absl::Mutex* creators_lock = nullptr;

void InitModule() { creators_lock = new absl::Mutex; }

std::string Key(absl::string_view group, absl::string_view type) {
  return absl::StrCat(group, NLPComponentRegistrarImpl::kGroupSeparator, type);
}

absl::string_view OrEmpty(const char* text) {
  return text == nullptr ? absl::string_view() : absl::string_view(text);
}

}  // namespace

void NLPComponentRegistrarImpl::RegisterComponent(const char* group,
                                                  const char* type,
                                                  Creator creator) {
  VLOG(1) << "Registering NLPComponent '" << OrEmpty(type)
          << "' with group name '" << OrEmpty(group) << "'";
  absl::call_once(module_init, InitModule);
  absl::MutexLock lock(creators_lock);
  auto [it, inserted] =
      creators()->emplace(Key(OrEmpty(group), OrEmpty(type)), creator);
  if (!inserted) {
    LOG(DFATAL) << "Duplicate NLPComponent '" << OrEmpty(type)
                << "' with group name '" << OrEmpty(group) << "'.";
    it->second = creator;
  }
}

bool NLPComponentRegistrarImpl::IsValidName(const char* group,
                                            const char* type) {
  const std::string key = Key(OrEmpty(group), OrEmpty(type));
  CHECK(!creators()->empty())
      << "No NLP components ever registered when asking for " << key;
  return creators()->count(key) > 0;
}

RegistrableNLPComponent* NLPComponentRegistrarImpl::TryCreateByName(
    absl::string_view group, absl::string_view type) {
  const std::string key = Key(group, type);
  CHECK(!creators()->empty())
      << "No NLP components ever registered when asking for " << key;
  const auto it = creators()->find(key);
  return it == creators()->end() ? nullptr : it->second();
}

RegistrableNLPComponent* NLPComponentRegistrarImpl::CreateByName(
    absl::string_view group, absl::string_view type) {
  RegistrableNLPComponent* component = TryCreateByName(group, type);
  if (component == nullptr) {
    std::vector<std::string> members;
    ListComponents(group, &members);
    std::string listed;
    for (const std::string& member : members) {
      absl::StrAppend(&listed, member, ", ");
    }
    LOG(FATAL) << "Failed to create " << group << " of type " << type
               << "; registered " << group << " members are: " << listed;
  }
  return component;
}

void NLPComponentRegistrarImpl::ListComponents(
    absl::string_view group, std::vector<std::string>* components) {
  CHECK(components);
  components->clear();
  const std::string prefix = absl::StrCat(group, kGroupSeparator);
  for (auto it = creators()->lower_bound(prefix);
       it != creators()->end() && absl::StartsWith(it->first, prefix); ++it) {
    components->push_back(it->first);
  }
}
