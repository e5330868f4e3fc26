// Account identifiers: on whose behalf logs are written and flags synced.
// A signed-in account is a Vessa id; the absence of an account is the one
// "no account" instance. Both are immutable scope tags of the account scope
// and archive through the keyed coder.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_KZP_ACCOUNT_ID_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_KZP_ACCOUNT_ID_H_

#include <cstdint>
#include <memory>
#include <string>

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"

// Interfaces of the run-time.
extern const platform::ComponentProtocol kKZPAccountIDProtocol;
extern const platform::ComponentProtocol kVANTRx_KZPVessaAccountIDProtocol;
extern const platform::ComponentProtocol kVANTRx_KZPNoAccountIDProtocol;

// The common interface; `identifier` comes from the account scope tag.
class KZPAccountID : public SRLAccountID {
 public:
  // Value types to the cross-process object proxy.
  static bool isObjectProxyValueType() { return true; }
};

class VANTRx_KZPVessaAccountID final : public KZPAccountID {
 public:
  static const platform::ClassDescriptor kClass;

  explicit VANTRx_KZPVessaAccountID(std::string vessaID)
      : vessa_id_(std::move(vessaID)) {}
  static std::shared_ptr<const VANTRx_KZPVessaAccountID> accountIDWithVessaID(
      std::string vessaID);
  // The decoding initialiser: the id under "vessaid", else under
  // "kKZPVessaAccountIDKey"; null (with the decoder's error) without one.
  static std::shared_ptr<platform::TypedObject> initWithCoder(
      platform::KeyedUnarchiver& coder);

  std::string identifier() const override { return vessa_id_; }
  const std::string& vessaID() const { return vessa_id_; }
  bool isVessaAccountID() const { return true; }

  const platform::ClassDescriptor& objectClass() const override {
    return kClass;
  }
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool isEqual(const SRLScopeTag& other) const override;
  uint64_t hash() const override;
  // "VESSA AccountID: <id>".
  std::string description() const override;

 private:
  std::string vessa_id_;
};

class VANTRx_KZPNoAccountID final : public KZPAccountID {
 public:
  static const platform::ClassDescriptor kClass;

  static std::shared_ptr<const VANTRx_KZPNoAccountID> sharedInstance();
  // Decoding yields the shared instance.
  static std::shared_ptr<platform::TypedObject> initWithCoder(
      platform::KeyedUnarchiver& coder);

  // "NO_ACCOUNT".
  std::string identifier() const override;
  bool isNoAccountID() const { return true; }

  const platform::ClassDescriptor& objectClass() const override {
    return kClass;
  }
  // Writes nothing.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override {}
  bool isEqual(const SRLScopeTag& other) const override;
  uint64_t hash() const override { return 6389; }
  std::string description() const override { return "NoAccount AccountID"; }

 private:
  struct PrivateTag {};

 public:
  explicit VANTRx_KZPNoAccountID(PrivateTag) {}
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_KZP_ACCOUNT_ID_H_
