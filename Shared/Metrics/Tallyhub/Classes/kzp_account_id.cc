#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"

#include <functional>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"

namespace {

const platform::ComponentProtocol* const kAccountIDInherits[] = {
    &kSRLAccountIDProtocol, nullptr};
const platform::ComponentProtocol* const kVessaInherits[] = {
    &kKZPAccountIDProtocol, nullptr};
const platform::ComponentProtocol* const kNoAccountInherits[] = {
    &kKZPAccountIDProtocol, nullptr};

}  // namespace

const platform::ComponentProtocol kKZPAccountIDProtocol{"KZPAccountID",
                                                        kAccountIDInherits};
const platform::ComponentProtocol kVANTRx_KZPVessaAccountIDProtocol{
    "VANTRx_KZPVessaAccountID", kVessaInherits};
const platform::ComponentProtocol kVANTRx_KZPNoAccountIDProtocol{
    "VANTRx_KZPNoAccountID", kNoAccountInherits};

namespace {

constexpr char kVessaIDKey[] = "kKZPVessaAccountIDKey";
constexpr char kLegacyVessaIDKey[] = "vessaid";

const platform::ComponentProtocol* const kVessaInterfaces[] = {
    &kVANTRx_KZPVessaAccountIDProtocol, nullptr};
const platform::ComponentProtocol* const kNoAccountInterfaces[] = {
    &kVANTRx_KZPNoAccountIDProtocol, nullptr};

}  // namespace

const platform::ClassDescriptor VANTRx_KZPVessaAccountID::kClass{
    "VANTRx_KZPVessaAccountID", nullptr, kVessaInterfaces,
    &VANTRx_KZPVessaAccountID::initWithCoder};
const platform::ClassDescriptor VANTRx_KZPNoAccountID::kClass{
    "VANTRx_KZPNoAccountID", nullptr, kNoAccountInterfaces,
    &VANTRx_KZPNoAccountID::initWithCoder};

namespace {

const platform::ProtocolRegistration kAccountIDProtocolRegistration(
    kKZPAccountIDProtocol);
const platform::ProtocolRegistration kVessaProtocolRegistration(
    kVANTRx_KZPVessaAccountIDProtocol);
const platform::ProtocolRegistration kNoAccountProtocolRegistration(
    kVANTRx_KZPNoAccountIDProtocol);
const platform::ClassRegistration kVessaClassRegistration(
    VANTRx_KZPVessaAccountID::kClass);
const platform::ClassRegistration kNoAccountClassRegistration(
    VANTRx_KZPNoAccountID::kClass);

}  // namespace

std::shared_ptr<const VANTRx_KZPVessaAccountID>
VANTRx_KZPVessaAccountID::accountIDWithVessaID(std::string vessaID) {
  return std::make_shared<const VANTRx_KZPVessaAccountID>(std::move(vessaID));
}

std::shared_ptr<platform::TypedObject> VANTRx_KZPVessaAccountID::initWithCoder(
    platform::KeyedUnarchiver& coder) {
  absl::optional<std::string> id =
      coder.decodeString(coder.containsValueForKey(kLegacyVessaIDKey)
                             ? kLegacyVessaIDKey
                             : kVessaIDKey);
  if (!id) {
    coder.failWithError(
        absl::InvalidArgumentError("Vessa account id without an id text"));
    return nullptr;
  }
  return std::make_shared<VANTRx_KZPVessaAccountID>(std::move(*id));
}

void VANTRx_KZPVessaAccountID::encodeWithCoder(
    platform::KeyedArchiver& coder) const {
  coder.encodeString(kVessaIDKey, vessa_id_);
}

bool VANTRx_KZPVessaAccountID::isEqual(const SRLScopeTag& other) const {
  if (&other == this) return true;
  auto* vessa = dynamic_cast<const VANTRx_KZPVessaAccountID*>(&other);
  return vessa != nullptr && vessa->identifier() == identifier() &&
         vessa->vessaID() == vessa_id_;
}

uint64_t VANTRx_KZPVessaAccountID::hash() const {
  return std::hash<std::string>()(vessa_id_) + 2657;
}

std::string VANTRx_KZPVessaAccountID::description() const {
  return absl::StrCat("VESSA AccountID: ", vessa_id_);
}

std::shared_ptr<const VANTRx_KZPNoAccountID>
VANTRx_KZPNoAccountID::sharedInstance() {
  static const auto* instance =
      new std::shared_ptr<const VANTRx_KZPNoAccountID>(
          std::make_shared<const VANTRx_KZPNoAccountID>(PrivateTag{}));
  return *instance;
}

std::shared_ptr<platform::TypedObject> VANTRx_KZPNoAccountID::initWithCoder(
    platform::KeyedUnarchiver&) {
  return std::const_pointer_cast<VANTRx_KZPNoAccountID>(sharedInstance());
}

std::string VANTRx_KZPNoAccountID::identifier() const { return "NO_ACCOUNT"; }

bool VANTRx_KZPNoAccountID::isEqual(const SRLScopeTag& other) const {
  auto* none = dynamic_cast<const VANTRx_KZPNoAccountID*>(&other);
  return none != nullptr && none->identifier() == identifier();
}
