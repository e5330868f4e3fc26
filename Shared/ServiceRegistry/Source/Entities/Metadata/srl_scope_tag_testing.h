// Scope tags for tests: a named tag and an account identifier, both
// registered with the run-time and decodable.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_SCOPE_TAG_TESTING_H_
#define SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_SCOPE_TAG_TESTING_H_

#include <functional>
#include <memory>
#include <string>

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"

// Equal by name; `salt` changes the hash only (to test that equality, not
// the hash, decides).
template <typename Base, const char* kName,
          const platform::ComponentProtocol* const* kInterfaces>
class SRLNamedTestTag : public Base {
 public:
  static const platform::ClassDescriptor kClass;

  explicit SRLNamedTestTag(std::string name, uint64_t salt = 0)
      : name_(std::move(name)), salt_(salt) {}
  static std::shared_ptr<const SRLNamedTestTag> Make(std::string name,
                                                     uint64_t salt = 0) {
    return std::make_shared<const SRLNamedTestTag>(std::move(name), salt);
  }
  static std::shared_ptr<platform::TypedObject> Decode(
      platform::KeyedUnarchiver& coder) {
    absl::optional<std::string> name = coder.decodeString("name");
    if (!name) return nullptr;
    return std::make_shared<SRLNamedTestTag>(*name);
  }

  const platform::ClassDescriptor& objectClass() const override {
    return kClass;
  }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    coder.encodeString("name", name_);
  }
  bool isEqual(const SRLScopeTag& other) const override {
    auto* same = dynamic_cast<const SRLNamedTestTag*>(&other);
    return same != nullptr && same->name_ == name_;
  }
  uint64_t hash() const override {
    return std::hash<std::string>()(name_) + salt_;
  }
  std::string description() const override { return name_; }
  std::string identifier() const { return name_; }

 private:
  std::string name_;
  uint64_t salt_;
};

template <typename Base, const char* kName,
          const platform::ComponentProtocol* const* kInterfaces>
const platform::ClassDescriptor
    SRLNamedTestTag<Base, kName, kInterfaces>::kClass{
        kName, nullptr, kInterfaces,
        &SRLNamedTestTag<Base, kName, kInterfaces>::Decode};

inline constexpr char kSRLTestTagName[] = "SRLTestTag";
inline constexpr char kSRLTestAccountIDName[] = "SRLTestAccountID";
inline const platform::ComponentProtocol* const kSRLTestTagInterfaces[] = {
    &kSRLScopeTagProtocol, nullptr};
inline const platform::ComponentProtocol* const kSRLTestAccountIDInterfaces[] = {
    &kSRLAccountIDProtocol, nullptr};

using SRLTestTag =
    SRLNamedTestTag<SRLScopeTag, kSRLTestTagName, kSRLTestTagInterfaces>;
using SRLTestAccountID = SRLNamedTestTag<SRLAccountID, kSRLTestAccountIDName,
                                         kSRLTestAccountIDInterfaces>;

inline const platform::ClassRegistration kSRLTestTagRegistration(
    SRLTestTag::kClass);
inline const platform::ClassRegistration kSRLTestAccountIDRegistration(
    SRLTestAccountID::kClass);

#endif  // SHARED_SERVICEREGISTRY_SOURCE_ENTITIES_METADATA_SRL_SCOPE_TAG_TESTING_H_
