// Credential messages read from outside: random bytes parsed, checking and
// partial, as each top-level credential message and as a message set
// holding the credential items; whatever parses serialises
// deterministically to bytes that parse to the same serialisation (once
// settled where a message set is held).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "credential_schemas/authenticator.pb.h"
#include "credential_schemas/bigseal.pb.h"
#include "credential_schemas/data_access_reason.pb.h"
#include "credential_schemas/data_access_reason_format.pb.h"
#include "credential_schemas/data_access_token.pb.h"
#include "credential_schemas/data_access_token_logging.pb.h"
#include "credential_schemas/data_access_token_scope.pb.h"
#include "credential_schemas/end_user_credentials.pb.h"
#include "credential_schemas/iam_request_attributes.pb.h"
#include "credential_schemas/loggable_authenticator.pb.h"
#include "credential_schemas/mint_logging.pb.h"
#include "credential_schemas/principal.pb.h"
#include "credential_schemas/principal_kinds.pb.h"
#include "credential_schemas/rpc_authority.pb.h"
#include "credential_schemas/session_cookies.pb.h"
#include "credential_schemas/slimseal.pb.h"
#include "credential_schemas/standard_dat_scope.pb.h"
#include "credential_schemas/token_authenticators.pb.h"
#include "absl/log/check.h"
#include "fuzz/message_round_trip.h"
#include "google/protobuf/stubs/logging.h"
#include "proto2/bridge/message_set.pb.h"

namespace {

namespace credentials = ::security::credentials;

const google::protobuf::MessageLite* const kCredentialMessages[] = {
    // Principal kinds.
    &credentials::VessaUserProto::default_instance(),
    &credentials::VessaGroupProto::default_instance(),
    &credentials::LdapUserProto::default_instance(),
    &credentials::SimpleSecretHolderProto::default_instance(),
    &credentials::SimpleSecretLabelProto::default_instance(),
    &credentials::SigningKeyPossessorProto::default_instance(),
    &credentials::AllAuthenticatedUsersProto::default_instance(),
    &credentials::OAuthConsumerProto::default_instance(),
    &credentials::HostProto::default_instance(),
    &credentials::SocialGraphNodeProto::default_instance(),
    &credentials::EmailOwnerProto::default_instance(),
    &credentials::CapTokenHolderProto::default_instance(),
    &credentials::CircleProto::default_instance(),
    &credentials::SquareProto::default_instance(),
    &credentials::EventProto::default_instance(),
    &credentials::ResourceRoleProto::default_instance(),
    &credentials::ChatProto::default_instance(),
    &credentials::RbacRoleProto::default_instance(),
    &credentials::RbacSubjectProto::default_instance(),
    &credentials::CloudPrincipalProto::default_instance(),
    // Principal union and user principals.
    &credentials::PrincipalProto::default_instance(),
    &credentials::UserProto::default_instance(),
    &credentials::UserPrincipalProto::default_instance(),
    &credentials::PrincipalExpressionProto::default_instance(),
    &credentials::LdapGroupProto::default_instance(),
    &credentials::TamskUserProto::default_instance(),
    &credentials::TamskGroupProto::default_instance(),
    &credentials::WendralUserProto::default_instance(),
    &credentials::VidrellUserProto::default_instance(),
    &credentials::BreadcrustSessionProto::default_instance(),
    &credentials::ContactGroupProto::default_instance(),
    // Request attributes.
    &credentials::IAMRequestAttributes::default_instance(),
    &credentials::LoggableIAMRequestAttributes::default_instance(),
    &credentials::IAMRequestExtension::default_instance(),
    // Seal tickets.
    &slimseal::SlimSeal::default_instance(),
    &slimseal::SlimSealArgs::default_instance(),
    &slimseal::MintResponse::default_instance(),
    &credentials::DataAccessTokenProto::default_instance(),
    // Session cookies.
    &credentials::VessaAuxCookiesProto::default_instance(),
    &credentials::VessaServiceCookieProto::default_instance(),
    &credentials::LoggableVessaServiceCookieProto::default_instance(),
    &credentials::VessaSidCookieProto::default_instance(),
    &credentials::LoggableVessaSidCookieProto::default_instance(),
    &credentials::VessaOsidCookieProto::default_instance(),
    &credentials::LoggableVessaOsidCookieProto::default_instance(),
    // Tickets, tokens and secrets.
    &credentials::WendralAuthTokenProto::default_instance(),
    &credentials::LoggableWendralAuthTokenProto::default_instance(),
    &credentials::InternalSsoTicketProto::default_instance(),
    &credentials::LoggableInternalSsoTicketProto::default_instance(),
    &credentials::LdapGroupMembershipProto::default_instance(),
    &credentials::OrvelRoleProto::default_instance(),
    &credentials::SimpleSecretProto::default_instance(),
    &credentials::LoggableSimpleSecretProto::default_instance(),
    &credentials::CapTokenProto::default_instance(),
    &credentials::GatepassRequestProto::default_instance(),
    &credentials::LoggableGatepassRequestProto::default_instance(),
    &credentials::LoggableVessaExternalAuthenticatorProto::default_instance(),
    &credentials::LoggableServiceControlTokenProto::default_instance(),
    // Data-access reasons and their format rules.
    &credentials::DataAccessReason::default_instance(),
    &credentials::DataAccessReasonsFile::default_instance(),
    &credentials::DataAccessReasonFormatValidator::default_instance(),
    &credentials::Justifications::default_instance(),
    // Data scopes below the token scope.
    &security::data_access::StandardDatScopeProto::default_instance(),
    &security::data_access::UserDataScopeProto::default_instance(),
    &security::data_access::DataScopeProto::default_instance(),
    &security::data_access::DocumentIdProto::default_instance(),
    // Token and mint logging.
    &credentials::DataAccessTokenLoggingParams::default_instance(),
    &credentials::RequesterCredential::default_instance(),
    &credentials::LoggableCredentialOrigin::default_instance(),
    &bigseal::BigSealUniverse::default_instance(),
    &credentials::LoggableBigSealProto::default_instance(),
    &credentials::LoggableVessaMintProto::default_instance(),
    // End-user credentials without authenticators.
    &credentials::InternalAccessParams::default_instance(),
    &credentials::LoggableInternalAccessParams::default_instance(),
};

// The runtime keeps a group nested inside a message-set item, unchecked, in
// the set's unknown fields, where the next parse reads it as an item of its
// own: a message holding a set settles after one round trip per nesting
// level, or its bytes stop parsing once such an item turns out malformed.
const google::protobuf::MessageLite* const kMessageSetCarriers[] = {
    &proto2::bridge::MessageSet::default_instance(),
    &slimseal::SlimSealDescription::default_instance(),
    &credentials::TestingAuthenticatorProto::default_instance(),
    &credentials::AuthenticatorProto::default_instance(),
    &credentials::DataAccessTokenScope::default_instance(),
    &credentials::LoggableDataAccessTokenProto::default_instance(),
    &credentials::LoggableAuthenticatorProto::default_instance(),
    &credentials::EndUserCredentialsProto::default_instance(),
    &credentials::LoggableEndUserCredentialsProto::default_instance(),
    &rpc::RpcAuthorityProto::default_instance(),
};

// Round trips until the serialisation stops changing or stops parsing;
// every nesting level takes at least two bytes, so that happens within
// `size` rounds.
void Settle(size_t size, google::protobuf::MessageLite* message,
            bool partial) {
  std::string bytes = lw_fuzz::SerializeDeterministically(*message);
  for (size_t round = 0;; ++round) {
    if (!(partial ? message->ParsePartialFromString(bytes)
                  : message->ParseFromString(bytes))) {
      return;
    }
    std::string again = lw_fuzz::SerializeDeterministically(*message);
    if (again == bytes) return;
    CHECK_LT(round, size) << message->GetTypeName() << " does not settle";
    bytes = std::move(again);
  }
}

// Checking and partial parses agree but for required fields; what parses
// comes back to the same bytes once settled.
void CheckParses(const std::string& bytes,
                 const google::protobuf::MessageLite& type, bool settle) {
  std::unique_ptr<google::protobuf::MessageLite> checked(type.New());
  std::unique_ptr<google::protobuf::MessageLite> partial(type.New());
  bool checked_parsed;
  bool partial_parsed;
  if (settle) {
    checked_parsed = checked->ParseFromString(bytes);
    partial_parsed = partial->ParsePartialFromString(bytes);
    if (checked_parsed) Settle(bytes.size(), checked.get(), false);
    if (partial_parsed) Settle(bytes.size(), partial.get(), true);
  } else {
    checked_parsed = lw_fuzz::ParseAndCheckRoundTrip(bytes, checked.get());
    partial_parsed =
        lw_fuzz::ParseAndCheckRoundTrip(bytes, partial.get(), /*partial=*/true);
  }
  CHECK_EQ(checked_parsed, partial_parsed && partial->IsInitialized())
      << type.GetTypeName();
  if (checked_parsed) {
    CHECK(lw_fuzz::SerializeDeterministically(*checked) ==
          lw_fuzz::SerializeDeterministically(*partial))
        << type.GetTypeName();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The runtime logs every failed checking parse; the inputs are noise.
  static const bool kQuiet = (google::protobuf::SetLogHandler(nullptr), true);
  (void)kQuiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const google::protobuf::MessageLite* type : kCredentialMessages) {
    CheckParses(bytes, *type, /*settle=*/false);
  }
  for (const google::protobuf::MessageLite* type : kMessageSetCarriers) {
    CheckParses(bytes, *type, /*settle=*/true);
  }
  return 0;
}
