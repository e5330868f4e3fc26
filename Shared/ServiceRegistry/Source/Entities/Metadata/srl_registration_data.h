// The static records that drive the service registry: one per service API,
// one per implementation, and the bindings module a host registers, which
// lists the implementations of each API. Generated code places them in
// read-only data; they are compared by address.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_REGISTRATION_DATA_H_
#define SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_REGISTRATION_DATA_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "Shared/ServiceRegistry/Source/Entities/InstanceType/srl_instance_type.h"
#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"
#include "absl/strings/string_view.h"

struct _SRLAPIRegistrationData;
struct _SRLImplementationRegistrationData;

using SRLServiceInstance = std::shared_ptr<platform::TypedObject>;

using SRLAPIInstanceTypeFunction =
    SRLInstanceType::Ptr (*)(const _SRLAPIRegistrationData* api);
using SRLImplementationInstanceTypeFunction =
    SRLInstanceType::Ptr (*)(const _SRLImplementationRegistrationData* impl);
// Takes the tag set already masked to the implementation's scope kinds.
using SRLFactoryFunction = SRLServiceInstance (*)(SRLScopeTagSet tags);

// Kinds of an API's type.
inline constexpr uint8_t kSRLTypeKindNames = 0;
inline constexpr uint8_t kSRLTypeKindFunction = 1;
inline constexpr uint8_t kSRLTypeKindUnknown = 2;

// Kind 0: the interface name and the class name (either may be absent);
// kind 1: a function answering the type.
union SRLAPIInstanceType {
  struct Names {
    const char* protocolName;
    const char* className;
  } names;
  SRLAPIInstanceTypeFunction function;

  constexpr SRLAPIInstanceType() : names{nullptr, nullptr} {}
  constexpr SRLAPIInstanceType(const char* protocolName, const char* className)
      : names{protocolName, className} {}
  constexpr SRLAPIInstanceType(SRLAPIInstanceTypeFunction f) : function(f) {}  // NOLINT
};

struct _SRLAPIRegistrationData {
  // The interface or class name followed by "_API".
  const char* identifier;
  SRLAPIInstanceType type;
  uint16_t identifierLength;
  SRLScopeType scopeType;
  uint8_t kind : 2;
  uint8_t multiBound : 1;
};

// Kind 0: a class name; kind 1: a function answering the type.
union SRLImplementationInstanceType {
  const char* className;
  SRLImplementationInstanceTypeFunction function;

  constexpr SRLImplementationInstanceType() : className(nullptr) {}
  constexpr SRLImplementationInstanceType(const char* name)  // NOLINT
      : className(name) {}
  constexpr SRLImplementationInstanceType(  // NOLINT
      SRLImplementationInstanceTypeFunction f)
      : function(f) {}
};

// Lifetimes of an implementation.
inline constexpr uint8_t kSRLLifetimePerScope = 0;
inline constexpr uint8_t kSRLLifetimePerRequest = 1;

struct _SRLImplementationRegistrationData {
  const char* name;
  SRLImplementationInstanceType instanceType;
  SRLImplementationInstanceType configurationType;
  SRLFactoryFunction factory;
  // Must be a subset of the API's.
  SRLScopeType scopeType;
  uint8_t instanceTypeKind : 2;
  uint8_t configurationTypeKind : 2;
  uint8_t lifetime : 1;
  uint8_t hasConfiguration : 1;
  uint8_t configurationRequired : 1;
};

// An API and its implementations, the list ending with a null entry.
struct _SRLBindingRegistrationData {
  const _SRLAPIRegistrationData* api;
  const _SRLImplementationRegistrationData* const* implementations;
};

using SRLConfigurationFactory = std::function<SRLServiceInstance()>;
using SRLConfigurationFactoryMap =
    std::unordered_map<const _SRLImplementationRegistrationData*,
                       SRLConfigurationFactory>;
using SRLConfigurationFactoryBuilder = SRLConfigurationFactoryMap (*)();

// The bindings module. Entries are sorted by identifier length, then by
// identifier bytes.
struct _SRLBindingsRegistrationData {
  const _SRLBindingRegistrationData* bindingsBegin;
  const _SRLBindingRegistrationData* bindingsEnd;
  SRLConfigurationFactoryBuilder configurationFactoryBuilder;
  const void* reserved;
};

// The type of an API record; kind 2 is reported and stops the process.
SRLInstanceType::Ptr VANTRx_SRLAPIRegistrationDataInstanceType(
    const _SRLAPIRegistrationData* api);
// The type of an implementation; nothing for kinds other than 0 and 1.
SRLInstanceType::Ptr VANTRx_SRLImplementationRegistrationDataInstanceType(
    const _SRLImplementationRegistrationData* impl);
// The configuration's type, when the implementation has one; configuration
// kind 2 is reported and stops the process.
SRLInstanceType::Ptr VANTRx_SRLImplementationRegistrationDataConfigInstanceType(
    const _SRLImplementationRegistrationData* impl);

// The static text, not copied (empty for none).
absl::string_view StringFromStaticString(const char* text);
// The registered class of that name, or null.
const platform::ClassDescriptor* ClassFromStaticString(const char* text);

#endif  // SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_REGISTRATION_DATA_H_
