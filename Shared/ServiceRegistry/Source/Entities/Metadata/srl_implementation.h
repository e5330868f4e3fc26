// What the registry knows of one bound implementation, and of its
// configuration object.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_IMPLEMENTATION_H_
#define SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_IMPLEMENTATION_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Shared/ServiceRegistry/Source/Entities/InstanceType/srl_instance_type.h"
#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_registration_data.h"

// Immutable; a copy is the object itself.
class VANTRx_SRLImplementationConfiguration : public platform::Describable {
 public:
  using Ptr = std::shared_ptr<const VANTRx_SRLImplementationConfiguration>;
  // Without an instance type: reported, nothing.
  static Ptr initWithConfigurationInstanceType(SRLInstanceType::Ptr instanceType,
                                               bool required);
  VANTRx_SRLImplementationConfiguration(SRLInstanceType::Ptr instanceType,
                                        bool required)
      : required_(required), instance_type_(std::move(instanceType)) {}

  bool isRequired() const { return required_; }
  const SRLInstanceType::Ptr& instanceType() const { return instance_type_; }
  // "VANTRx_SRLImplementationConfiguration<instanceType: T, required: 0>".
  std::string description() const override;
  uint64_t hash() const;
  bool isEqual(const VANTRx_SRLImplementationConfiguration* other) const;

 private:
  const bool required_;
  const SRLInstanceType::Ptr instance_type_;
};

class VANTRx_SRLImplementation : public platform::Describable {
 public:
  using Ptr = std::shared_ptr<const VANTRx_SRLImplementation>;
  using FactoryBlock = std::function<SRLServiceInstance(const SRLScopeTagSet&)>;

  static Ptr initWithInstanceType(
      SRLInstanceType::Ptr instanceType, uint64_t lifetime, SRLScopeType scope,
      FactoryBlock factoryBlock,
      VANTRx_SRLImplementationConfiguration::Ptr configuration);
  VANTRx_SRLImplementation(SRLScopeType scope, SRLInstanceType::Ptr instanceType,
                           uint64_t lifetime, FactoryBlock factoryBlock,
                           VANTRx_SRLImplementationConfiguration::Ptr configuration)
      : scope_type_(scope),
        instance_type_(std::move(instanceType)),
        lifetime_(lifetime),
        factory_block_(std::move(factoryBlock)),
        configuration_(std::move(configuration)) {}

  SRLScopeType scopeType() const { return scope_type_; }
  const SRLInstanceType::Ptr& instanceType() const { return instance_type_; }
  uint64_t lifetime() const { return lifetime_; }
  const FactoryBlock& factoryBlock() const { return factory_block_; }
  const VANTRx_SRLImplementationConfiguration::Ptr& configuration() const {
    return configuration_;
  }

  // "VANTRx_SRLImplementation<0x…, instanceType: T, lifetime: 0,
  // scopeType: 1, configuration: None>".
  std::string description() const override;
  // The factory takes no part in hash and equality: two bindings of one
  // record are equal.
  uint64_t hash() const;
  bool isEqual(const VANTRx_SRLImplementation* other) const;

 private:
  const SRLScopeType scope_type_;
  const SRLInstanceType::Ptr instance_type_;
  const uint64_t lifetime_;
  const FactoryBlock factory_block_;
  const VANTRx_SRLImplementationConfiguration::Ptr configuration_;
};

// Set membership of implementations by their equality.
struct SRLImplementationHasher {
  size_t operator()(const VANTRx_SRLImplementation::Ptr& impl) const {
    return impl == nullptr ? 0 : static_cast<size_t>(impl->hash());
  }
};
struct SRLImplementationEqual {
  bool operator()(const VANTRx_SRLImplementation::Ptr& a,
                  const VANTRx_SRLImplementation::Ptr& b) const {
    return a == b || (a != nullptr && a->isEqual(b.get()));
  }
};

#endif  // SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_IMPLEMENTATION_H_
