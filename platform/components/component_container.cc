#include "platform/components/component_container.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace {

struct Registrants {
  absl::Mutex mutex;
  std::vector<std::pair<std::string, ComponentRegistrant>> list;
};

Registrants& AllRegistrants() {
  static auto* registrants = new Registrants();
  return *registrants;
}

}  // namespace

void RegisterComponentRegistrant(const char* name, ComponentRegistrant registrant) {
  Registrants& all = AllRegistrants();
  absl::MutexLock lock(&all.mutex);
  all.list.emplace_back(name, registrant);
}

std::vector<std::string> RegisteredComponentRegistrantNames() {
  Registrants& all = AllRegistrants();
  absl::MutexLock lock(&all.mutex);
  std::vector<std::string> names;
  for (const auto& entry : all.list) names.push_back(entry.first);
  return names;
}

ComponentContainer::ComponentContainer(std::weak_ptr<ComponentHost> host)
    : host_(std::move(host)) {
  std::vector<ComponentRegistrant> registrants;
  {
    Registrants& all = AllRegistrants();
    absl::MutexLock lock(&all.mutex);
    for (const auto& entry : all.list) registrants.push_back(entry.second);
  }
  Collect(registrants);
}

ComponentContainer::ComponentContainer(
    std::weak_ptr<ComponentHost> host,
    const std::vector<ComponentRegistrant>& registrants)
    : host_(std::move(host)) {
  Collect(registrants);
}

void ComponentContainer::Collect(
    const std::vector<ComponentRegistrant>& registrants) {
  for (ComponentRegistrant registrant : registrants) {
    for (Component& component : registrant()) {
      if (component.protocol == nullptr || !component.creation_block) {
        LOG(ERROR) << "Component container: ignoring a component without "
                      "protocol or creation block";
        continue;
      }
      const ComponentProtocol* protocol = component.protocol;
      if (components_.count(protocol) > 0) {
        LOG(ERROR) << "Component container: a component for protocol "
                   << protocol->name << " was already registered; ignoring "
                   << "the second one";
        continue;
      }
      if (component.timing == InstantiationTiming::kEager) {
        eager_.push_back(protocol);
      }
      components_.emplace(protocol, std::move(component));
    }
  }
}

void ComponentContainer::InstantiateEagerComponents() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<const ComponentProtocol*> eager;
  eager.swap(eager_);
  for (const ComponentProtocol* protocol : eager) {
    if (cache_.count(protocol) > 0) continue;
    bool cacheable = false;
    std::shared_ptr<void> instance =
        components_.at(protocol).creation_block(this, &cacheable);
    if (cacheable && instance != nullptr) cache_[protocol] = std::move(instance);
  }
}

std::shared_ptr<void> ComponentContainer::InstanceForProtocol(
    const ComponentProtocol& protocol) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto cached = cache_.find(&protocol);
  if (cached != cache_.end()) return cached->second;
  auto component = components_.find(&protocol);
  if (component == components_.end()) return nullptr;
  bool cacheable = false;
  std::shared_ptr<void> instance = component->second.creation_block(this, &cacheable);
  if (cacheable && instance != nullptr) cache_[&protocol] = instance;
  return instance;
}

void ComponentContainer::RemoveAllCachedInstances() {
  std::map<const ComponentProtocol*, std::shared_ptr<void>> dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    dropped.swap(cache_);
  }
  // Instances are destroyed outside the lock.
}

}  // namespace platform
