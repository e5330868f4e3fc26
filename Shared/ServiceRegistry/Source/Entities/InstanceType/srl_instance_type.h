// Instance types: what class or interface a service must be. The registry
// checks that an implementation's class is of its API's type.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_INSTANCETYPE_SRL_INSTANCE_TYPE_H_
#define SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_INSTANCETYPE_SRL_INSTANCE_TYPE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/type_registry/type_registry.h"

// Immutable; a copy is the object itself.
class SRLInstanceType : public platform::Describable {
 public:
  using Ptr = std::shared_ptr<const SRLInstanceType>;
  // Whether instances of `cls` are of this type.
  virtual bool doesRepresentSupertypeOfClass(
      const platform::ClassDescriptor& cls) const = 0;
  virtual uint64_t hash() const = 0;
  // `other` must be of the same type class (or a subclass).
  virtual bool isEqual(const SRLInstanceType* other) const = 0;
};

// A class: the class itself and its subclasses.
class VANTRx_SRLClassType : public SRLInstanceType {
 public:
  // Without a class: reported, nothing.
  static Ptr initWithClass(const platform::ClassDescriptor* cls);
  explicit VANTRx_SRLClassType(const platform::ClassDescriptor& cls)
      : concrete_class_(cls) {}

  const platform::ClassDescriptor& concreteClass() const { return concrete_class_; }
  bool doesRepresentSupertypeOfClass(
      const platform::ClassDescriptor& cls) const override;
  // The class name.
  std::string description() const override;
  uint64_t hash() const override;
  bool isEqual(const SRLInstanceType* other) const override;

 private:
  const platform::ClassDescriptor& concrete_class_;
};

// An interface: every class conforming to it.
class VANTRx_SRLProtocolType : public SRLInstanceType {
 public:
  static Ptr initWithProtocol(const platform::ComponentProtocol* protocol);
  explicit VANTRx_SRLProtocolType(const platform::ComponentProtocol& protocol)
      : concrete_protocol_(protocol) {}

  const platform::ComponentProtocol& concreteProtocol() const {
    return concrete_protocol_;
  }
  bool doesRepresentSupertypeOfClass(
      const platform::ClassDescriptor& cls) const override;
  // "id<Name>".
  std::string description() const override;
  uint64_t hash() const override;
  bool isEqual(const SRLInstanceType* other) const override;

 private:
  const platform::ComponentProtocol& concrete_protocol_;
};

// A class constrained to an interface: its subclasses that conform.
class VANTRx_SRLClassProtocolType : public SRLInstanceType {
 public:
  static Ptr initWithClass(const platform::ClassDescriptor* cls,
                           const platform::ComponentProtocol* protocol);
  VANTRx_SRLClassProtocolType(const platform::ClassDescriptor& cls,
                              const platform::ComponentProtocol& protocol)
      : concrete_protocol_(protocol), concrete_class_(cls) {}

  const platform::ComponentProtocol& concreteProtocol() const {
    return concrete_protocol_;
  }
  const platform::ClassDescriptor& concreteClass() const { return concrete_class_; }
  bool doesRepresentSupertypeOfClass(
      const platform::ClassDescriptor& cls) const override;
  // "Class<Interface>".
  std::string description() const override;
  uint64_t hash() const override;
  bool isEqual(const SRLInstanceType* other) const override;

 private:
  const platform::ComponentProtocol& concrete_protocol_;
  const platform::ClassDescriptor& concrete_class_;
};

// The type of a class and/or an interface; with neither: reported,
// nothing.
SRLInstanceType::Ptr VANTRx_SRLMakeInstanceTypeContainer(
    const platform::ClassDescriptor* cls,
    const platform::ComponentProtocol* protocol);

#endif  // SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_INSTANCETYPE_SRL_INSTANCE_TYPE_H_
