#include "Shared/ServiceRegistry/Source/Entities/InstanceType/srl_instance_type.h"

#include <functional>

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"

namespace {

uint64_t ClassHash(const platform::ClassDescriptor& cls) {
  return std::hash<const void*>()(&cls);
}

uint64_t ProtocolNameHash(const platform::ComponentProtocol& protocol) {
  return std::hash<std::string>()(protocol.name);
}

}  // namespace

SRLInstanceType::Ptr VANTRx_SRLClassType::initWithClass(
    const platform::ClassDescriptor* cls) {
  if (cls == nullptr) {
    SRL_REPORT("SRLClassType's concreteClass must not be nil.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_SRLClassType>(*cls);
}

bool VANTRx_SRLClassType::doesRepresentSupertypeOfClass(
    const platform::ClassDescriptor& cls) const {
  return platform::IsSubclassOfClass(cls, concrete_class_);
}

std::string VANTRx_SRLClassType::description() const {
  return concrete_class_.name;
}

uint64_t VANTRx_SRLClassType::hash() const { return ClassHash(concrete_class_); }

bool VANTRx_SRLClassType::isEqual(const SRLInstanceType* other) const {
  auto* same = dynamic_cast<const VANTRx_SRLClassType*>(other);
  return same != nullptr && &same->concrete_class_ == &concrete_class_;
}

SRLInstanceType::Ptr VANTRx_SRLProtocolType::initWithProtocol(
    const platform::ComponentProtocol* protocol) {
  if (protocol == nullptr) {
    SRL_REPORT("SRLProtocolType's concreteProtocol must not be nil.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_SRLProtocolType>(*protocol);
}

bool VANTRx_SRLProtocolType::doesRepresentSupertypeOfClass(
    const platform::ClassDescriptor& cls) const {
  return platform::ClassConformsToProtocol(cls, concrete_protocol_);
}

std::string VANTRx_SRLProtocolType::description() const {
  return absl::StrCat("id<", concrete_protocol_.name, ">");
}

uint64_t VANTRx_SRLProtocolType::hash() const {
  return ProtocolNameHash(concrete_protocol_);
}

bool VANTRx_SRLProtocolType::isEqual(const SRLInstanceType* other) const {
  auto* same = dynamic_cast<const VANTRx_SRLProtocolType*>(other);
  return same != nullptr && &same->concrete_protocol_ == &concrete_protocol_;
}

SRLInstanceType::Ptr VANTRx_SRLClassProtocolType::initWithClass(
    const platform::ClassDescriptor* cls,
    const platform::ComponentProtocol* protocol) {
  if (cls == nullptr || protocol == nullptr) {
    SRL_REPORT("concreteClass and concreteProtocol must be provided.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_SRLClassProtocolType>(*cls, *protocol);
}

bool VANTRx_SRLClassProtocolType::doesRepresentSupertypeOfClass(
    const platform::ClassDescriptor& cls) const {
  return platform::ClassConformsToProtocol(cls, concrete_protocol_) &&
         platform::IsSubclassOfClass(cls, concrete_class_);
}

std::string VANTRx_SRLClassProtocolType::description() const {
  return absl::StrCat(concrete_class_.name, "<", concrete_protocol_.name, ">");
}

uint64_t VANTRx_SRLClassProtocolType::hash() const {
  return ProtocolNameHash(concrete_protocol_) * 41 + ClassHash(concrete_class_);
}

bool VANTRx_SRLClassProtocolType::isEqual(const SRLInstanceType* other) const {
  auto* same = dynamic_cast<const VANTRx_SRLClassProtocolType*>(other);
  return same != nullptr && &same->concrete_protocol_ == &concrete_protocol_ &&
         &same->concrete_class_ == &concrete_class_;
}

SRLInstanceType::Ptr VANTRx_SRLMakeInstanceTypeContainer(
    const platform::ClassDescriptor* cls,
    const platform::ComponentProtocol* protocol) {
  if (cls != nullptr && protocol != nullptr) {
    return VANTRx_SRLClassProtocolType::initWithClass(cls, protocol);
  }
  if (protocol != nullptr) return VANTRx_SRLProtocolType::initWithProtocol(protocol);
  if (cls != nullptr) return VANTRx_SRLClassType::initWithClass(cls);
  SRL_REPORT("Either instanceClass or instanceProtocol must be provided.");
  return nullptr;
}
