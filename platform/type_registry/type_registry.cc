#include "platform/type_registry/type_registry.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "absl/strings/str_format.h"

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, const ClassDescriptor*, std::less<>> classes;
  std::map<std::string, const ComponentProtocol*, std::less<>> protocols;
};

// Never destroyed: static initialisers of other files register into it.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

std::string TypedObject::description() const {
  return absl::StrFormat("<%s: %p>", objectClass().name,
                         static_cast<const void*>(this));
}

void RegisterClass(const ClassDescriptor& descriptor) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.classes.emplace(descriptor.name, &descriptor);
}

void RegisterProtocol(const ComponentProtocol& protocol) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.protocols.emplace(protocol.name, &protocol);
}

const ClassDescriptor* ClassNamed(absl::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.classes.find(name);
  return it == registry.classes.end() ? nullptr : it->second;
}

const ComponentProtocol* ProtocolNamed(absl::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.protocols.find(name);
  return it == registry.protocols.end() ? nullptr : it->second;
}

std::vector<std::string> RegisteredClassNames() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<std::string> names;
  for (const auto& entry : registry.classes) names.push_back(entry.first);
  return names;
}

std::vector<std::string> RegisteredProtocolNames() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<std::string> names;
  for (const auto& entry : registry.protocols) names.push_back(entry.first);
  return names;
}

std::vector<const ClassDescriptor*> ClassesConformingToProtocol(
    const ComponentProtocol& protocol) {
  std::vector<const ClassDescriptor*> classes;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& entry : registry.classes) classes.push_back(entry.second);
  }
  classes.erase(std::remove_if(classes.begin(), classes.end(),
                               [&protocol](const ClassDescriptor* cls) {
                                 return !ClassConformsToProtocol(*cls,
                                                                 protocol);
                               }),
                classes.end());
  return classes;
}

bool IsSubclassOfClass(const ClassDescriptor& cls,
                       const ClassDescriptor& base) {
  for (const ClassDescriptor* c = &cls; c != nullptr; c = c->superclass) {
    if (c == &base) return true;
  }
  return false;
}

bool ProtocolConformsToProtocol(const ComponentProtocol& protocol,
                                const ComponentProtocol& other) {
  if (&protocol == &other) return true;
  if (protocol.inherited == nullptr) return false;
  for (const ComponentProtocol* const* p = protocol.inherited; *p != nullptr;
       ++p) {
    if (ProtocolConformsToProtocol(**p, other)) return true;
  }
  return false;
}

bool ClassConformsToProtocol(const ClassDescriptor& cls,
                             const ComponentProtocol& protocol) {
  for (const ClassDescriptor* c = &cls; c != nullptr; c = c->superclass) {
    if (c->interfaces == nullptr) continue;
    for (const ComponentProtocol* const* p = c->interfaces; *p != nullptr;
         ++p) {
      if (ProtocolConformsToProtocol(**p, protocol)) return true;
    }
  }
  return false;
}

}  // namespace platform
