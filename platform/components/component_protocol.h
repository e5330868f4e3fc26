// A protocol (interface) descriptor of the platform's run-time: a static
// record compared by identity. Kept apart from the component container so
// that the type registry and headers naming protocols stay light.
#ifndef PLATFORM_COMPONENTS_COMPONENT_PROTOCOL_H_
#define PLATFORM_COMPONENTS_COMPONENT_PROTOCOL_H_

namespace platform {

struct ComponentProtocol {
  const char* name;
  // The protocols this one inherits, ending with a null entry; null for
  // none.
  const ComponentProtocol* const* inherited = nullptr;
};

}  // namespace platform

#endif  // PLATFORM_COMPONENTS_COMPONENT_PROTOCOL_H_
