#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_implementation.h"

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"

namespace {

// Both absent counts as equal.
bool InstanceTypesEqual(const SRLInstanceType::Ptr& a,
                        const SRLInstanceType::Ptr& b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a == b || a->isEqual(b.get());
}

}  // namespace

VANTRx_SRLImplementationConfiguration::Ptr
VANTRx_SRLImplementationConfiguration::initWithConfigurationInstanceType(
    SRLInstanceType::Ptr instanceType, bool required) {
  if (instanceType == nullptr) {
    SRL_REPORT("SRLImplementationConfiguration requires a non-nil instanceType.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_SRLImplementationConfiguration>(
      std::move(instanceType), required);
}

std::string VANTRx_SRLImplementationConfiguration::description() const {
  return absl::StrCat("VANTRx_SRLImplementationConfiguration<instanceType: ",
                      instance_type_->description(),
                      ", required: ", required_ ? 1 : 0, ">");
}

uint64_t VANTRx_SRLImplementationConfiguration::hash() const {
  return instance_type_->hash() * 41 + (required_ ? 1 : 0);
}

bool VANTRx_SRLImplementationConfiguration::isEqual(
    const VANTRx_SRLImplementationConfiguration* other) const {
  return other != nullptr &&
         (other == this || (InstanceTypesEqual(instance_type_, other->instance_type_) &&
                            required_ == other->required_));
}

VANTRx_SRLImplementation::Ptr VANTRx_SRLImplementation::initWithInstanceType(
    SRLInstanceType::Ptr instanceType, uint64_t lifetime, SRLScopeType scope,
    FactoryBlock factoryBlock,
    VANTRx_SRLImplementationConfiguration::Ptr configuration) {
  return std::make_shared<const VANTRx_SRLImplementation>(
      scope, std::move(instanceType), lifetime, std::move(factoryBlock),
      std::move(configuration));
}

std::string VANTRx_SRLImplementation::description() const {
  return absl::StrFormat(
      "VANTRx_SRLImplementation<%p, instanceType: %s, lifetime: %u, scopeType: "
      "%u, configuration: %s>",
      static_cast<const void*>(this),
      instance_type_ == nullptr ? "(null)" : instance_type_->description(),
      lifetime_, scope_type_,
      configuration_ == nullptr ? "None" : configuration_->description());
}

uint64_t VANTRx_SRLImplementation::hash() const {
  const uint64_t type_hash = instance_type_ == nullptr ? 0 : instance_type_->hash();
  const uint64_t config_hash = configuration_ == nullptr ? 0 : configuration_->hash();
  return uint64_t{scope_type_} * 41 + lifetime_ * 1681 + type_hash * 68921 +
         config_hash;
}

bool VANTRx_SRLImplementation::isEqual(const VANTRx_SRLImplementation* other) const {
  if (other == this) return true;
  if (other == nullptr) return false;
  const bool configurations_equal =
      configuration_ == nullptr || other->configuration_ == nullptr
          ? configuration_ == other->configuration_
          : configuration_->isEqual(other->configuration_.get());
  return InstanceTypesEqual(instance_type_, other->instance_type_) &&
         lifetime_ == other->lifetime_ && scope_type_ == other->scope_type_ &&
         configurations_equal;
}
