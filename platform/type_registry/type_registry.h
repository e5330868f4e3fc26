// Classes and interfaces by name: the platform's run-time registry of
// classes. Static records describe classes (name, superclass, interfaces)
// and interfaces (platform::ComponentProtocol with its inherited ones);
// static initialisers register them, and code looks them up by name.
// Libraries that register must be linked whole (ALWAYSLINK).
#ifndef PLATFORM_TYPE_REGISTRY_TYPE_REGISTRY_H_
#define PLATFORM_TYPE_REGISTRY_TYPE_REGISTRY_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "platform/components/component_protocol.h"
#include "platform/toolbox_log/log_arguments.h"

namespace platform {

class KeyedUnarchiver;
class TypedObject;

struct ClassDescriptor {
  // Makes an instance from an archive (the class's decoding initialiser);
  // null when it gives none.
  using DecodeFunction =
      std::shared_ptr<TypedObject> (*)(KeyedUnarchiver& decoder);

  const char* name;
  const ClassDescriptor* superclass = nullptr;
  // The interfaces the class declares, ending with a null entry; null for
  // none.
  const ComponentProtocol* const* interfaces = nullptr;
  // Null for classes that cannot be decoded.
  DecodeFunction decode = nullptr;
};

// The base of objects whose class the run-time knows.
class TypedObject : public Describable {
 public:
  virtual const ClassDescriptor& objectClass() const = 0;
  // "<Name: 0x…>".
  std::string description() const override;
};

// Registration; a second record under a taken name is ignored (the first
// stays). The records must outlive the process.
void RegisterClass(const ClassDescriptor& descriptor);
void RegisterProtocol(const ComponentProtocol& protocol);

// Registers at load time: `static const ClassRegistration reg(kMyClass);`.
class ClassRegistration {
 public:
  explicit ClassRegistration(const ClassDescriptor& descriptor) {
    RegisterClass(descriptor);
  }
};
class ProtocolRegistration {
 public:
  explicit ProtocolRegistration(const ComponentProtocol& protocol) {
    RegisterProtocol(protocol);
  }
};

// Null when no such class or interface is registered.
const ClassDescriptor* ClassNamed(absl::string_view name);
const ComponentProtocol* ProtocolNamed(absl::string_view name);

// Sorted names of everything registered.
std::vector<std::string> RegisteredClassNames();
std::vector<std::string> RegisteredProtocolNames();
// The registered classes that conform to `protocol`, sorted by name.
std::vector<const ClassDescriptor*> ClassesConformingToProtocol(
    const ComponentProtocol& protocol);

// Whether `cls` is `base` or one of its subclasses.
bool IsSubclassOfClass(const ClassDescriptor& cls, const ClassDescriptor& base);
// Whether `protocol` is `other` or inherits it, directly or not.
bool ProtocolConformsToProtocol(const ComponentProtocol& protocol,
                                const ComponentProtocol& other);
// Whether `cls` or one of its superclasses declares an interface that
// conforms to `protocol`.
bool ClassConformsToProtocol(const ClassDescriptor& cls,
                             const ComponentProtocol& protocol);

}  // namespace platform

#endif  // PLATFORM_TYPE_REGISTRY_TYPE_REGISTRY_H_
