// The component container: classes register as registrants at load time; a
// container made for a host collects their components, keyed by protocol,
// and creates one instance per protocol on demand (or at once for eager
// components).
#ifndef PLATFORM_COMPONENTS_COMPONENT_CONTAINER_H_
#define PLATFORM_COMPONENTS_COMPONENT_CONTAINER_H_

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "platform/components/component_protocol.h"

namespace platform {

enum class InstantiationTiming { kLazy, kEager };

class ComponentContainer;

struct Component {
  // Creates the instance (or nothing); sets *is_cacheable to let the
  // container keep it.
  using CreationBlock = std::function<std::shared_ptr<void>(
      ComponentContainer* container, bool* is_cacheable)>;

  const ComponentProtocol* protocol = nullptr;
  InstantiationTiming timing = InstantiationTiming::kLazy;
  std::vector<const ComponentProtocol*> dependencies;
  CreationBlock creation_block;
};

using ComponentRegistrant = std::vector<Component> (*)();

// Adds a registrant; called by static initialisers (see
// ComponentRegistration). Libraries that register must be linked whole.
void RegisterComponentRegistrant(const char* name, ComponentRegistrant registrant);
// Names of the registrants, in registration order.
std::vector<std::string> RegisteredComponentRegistrantNames();

// Registers at load time: `static ComponentRegistration reg("Name", &Fn);`
class ComponentRegistration {
 public:
  ComponentRegistration(const char* name, ComponentRegistrant registrant) {
    RegisterComponentRegistrant(name, registrant);
  }
};

// What a container is made for (a context); kept without owning it.
class ComponentHost {
 public:
  virtual ~ComponentHost() = default;
};

class ComponentContainer {
 public:
  // Collects the components of every registered registrant.
  explicit ComponentContainer(std::weak_ptr<ComponentHost> host);
  // Collects the components of `registrants` only.
  ComponentContainer(std::weak_ptr<ComponentHost> host,
                     const std::vector<ComponentRegistrant>& registrants);
  ComponentContainer(const ComponentContainer&) = delete;
  ComponentContainer& operator=(const ComponentContainer&) = delete;

  // The host, or null once it is gone.
  std::shared_ptr<ComponentHost> host() const { return host_.lock(); }

  // Runs the creation block of every eager component once (caching what it
  // allows), then forgets the eager list.
  void InstantiateEagerComponents();
  // The cached instance for `protocol`, else a new one from its component
  // (cached when allowed); null when no component serves the protocol.
  std::shared_ptr<void> InstanceForProtocol(const ComponentProtocol& protocol);
  template <typename T>
  std::shared_ptr<T> Instance(const ComponentProtocol& protocol) {
    return std::static_pointer_cast<T>(InstanceForProtocol(protocol));
  }
  // Drops every cached instance; the next look-up creates new ones.
  void RemoveAllCachedInstances();

 private:
  void Collect(const std::vector<ComponentRegistrant>& registrants);

  const std::weak_ptr<ComponentHost> host_;
  // Recursive: creation blocks run under the lock and may look up others.
  std::recursive_mutex mutex_;
  std::map<const ComponentProtocol*, Component> components_;
  std::vector<const ComponentProtocol*> eager_;
  std::map<const ComponentProtocol*, std::shared_ptr<void>> cache_;
};

}  // namespace platform

#endif  // PLATFORM_COMPONENTS_COMPONENT_CONTAINER_H_
