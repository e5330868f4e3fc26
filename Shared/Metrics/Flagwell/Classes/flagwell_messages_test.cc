// The flag-sync messages, the flag store's records and the flag log events:
// wire form, enum ranges, oneofs, unused numbers and scopes as keys.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/device_experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fetch_reason.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flag_values.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Flagwell/Classes/registration_infos.pb.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "gmock/gmock.h"
#include "google/protobuf/descriptor.h"
#include "google/protobuf/message_lite.h"
#include "gtest/gtest.h"
#include "proto2/util/message_equality.h"
#include "tech/file/wire_hex_testing.h"

namespace experiments {
namespace {

using ::experiments::flagwell::ios::ConfigurationSnapshot;
using ::experiments::flagwell::ios::LogSourceMapping;
using ::experiments::flagwell::logging::FlagwellLogEvent;
using ::experiments::tidemark::ExperimentsAndConfigsRequest;
using ::experiments::tidemark::FetchReason;
using ::experiments::tidemark::Scope;
using ::proto2::util::MessageEq;
using ::proto2::util::MessageHasher;
using ::proto2::util::MessagesEqual;
using ::wire_hex_testing::UnknownFieldBytes;

std::string FlagwellWireBytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

Scope SampleScope() {
  Scope scope;
  scope.set_config_package("com.quillon.ios.tallyhub#app");
  scope.set_version_code(3);
  scope.mutable_device_account()->set_auth_token_index(-1);
  return scope;
}

TEST(TidemarkMessagesTest, ScopeWithoutDeviceAccountReadsTokenIndexZero) {
  Scope scope;
  ASSERT_TRUE(scope.ParseFromString(FlagwellWireBytes({0x0a, 0x01, 'p'})));
  EXPECT_FALSE(scope.has_device_account());
  EXPECT_EQ(scope.device_account().auth_token_index(), 0);
}

TEST(TidemarkMessagesTest, ScopesKeySetsByAllFieldsAndPresence) {
  absl::flat_hash_set<Scope, MessageHasher, MessageEq> scopes;
  scopes.insert(SampleScope());
  Scope with_baseline = SampleScope();
  with_baseline.set_baseline_cl(0);
  scopes.insert(with_baseline);
  EXPECT_EQ(scopes.size(), 2u);
  EXPECT_FALSE(MessagesEqual(SampleScope(), with_baseline));
  scopes.insert(SampleScope());
  EXPECT_EQ(scopes.size(), 2u);
  EXPECT_TRUE(scopes.contains(SampleScope()));

  Scope signed_in = SampleScope();
  signed_in.mutable_device_account()->set_auth_token_index(0);
  EXPECT_FALSE(scopes.contains(signed_in));
}

TEST(TidemarkMessagesTest, EnumValidity) {
  for (int n = -1; n <= 23; ++n) {
    EXPECT_EQ(FetchReason::Type_IsValid(n), n >= 0 && n <= 22) << n;
  }
  int client_types = 0;
  for (int n = -1; n <= 5000; ++n) {
    client_types += ExperimentsAndConfigsRequest::ClientType_IsValid(n);
  }
  EXPECT_EQ(client_types, 21);
  for (int n : {0, 1, 2, 64, 65, 66, 128, 256, 1024, 1025, 2048, 3000, 3500,
                3900}) {
    EXPECT_TRUE(ExperimentsAndConfigsRequest::ClientType_IsValid(n)) << n;
  }
  for (int n : {3, 63, 67, 1026, 3050, 4000}) {
    EXPECT_FALSE(ExperimentsAndConfigsRequest::ClientType_IsValid(n)) << n;
  }
  EXPECT_EQ(ExperimentsAndConfigsRequest::IOS_FLAT_FILE_FLAGWELL, 65);
  EXPECT_EQ(ExperimentsAndConfigsRequest::IOS_INTERNAL_FLAGWELL, 66);
  EXPECT_EQ(FetchReason::FLAG_CORRUPTION, 20);
  EXPECT_EQ(FetchReason::Type_Name(FetchReason::NEW_REGISTER_VERSION),
            "NEW_REGISTER_VERSION");
  EXPECT_FALSE(tidemark::Param::ParamValueType_IsValid(6));
  EXPECT_FALSE(tidemark::ParamPartition::UpdateType_IsValid(3));
  EXPECT_FALSE(tidemark::CrossAppDescriptor::DiversionProvenance_IsValid(5));
  EXPECT_FALSE(tidemark::ConfigurationTier::Tier_IsValid(3));
}

// "NEW_APP_PROPERTIES" -> "NewAppProperties".
std::string UpperCamel(const std::string& upper_snake) {
  std::string camel;
  bool word_start = true;
  for (const char c : upper_snake) {
    if (c == '_') {
      word_start = true;
      continue;
    }
    camel += word_start ? c : absl::ascii_tolower(c);
    word_start = false;
  }
  return camel;
}

// The messages carry descriptors: fields and enum values by name.
TEST(TidemarkMessagesTest, DescriptorsNameFieldsAndEnumValues) {
  const google::protobuf::Descriptor* scope = Scope::descriptor();
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->full_name(), "experiments.tidemark.Scope");
  const std::vector<std::pair<int, std::string>> scope_fields = {
      {1, "configPackage"},
      {2, "versionCode"},
      {3, "deviceAccount"},
      {4, "baselineCl"},
      {5, "hostApplicationIdentifier"}};
  ASSERT_EQ(scope->field_count(), static_cast<int>(scope_fields.size()));
  for (int i = 0; i < scope->field_count(); ++i) {
    EXPECT_EQ(scope->field(i)->number(), scope_fields[i].first);
    EXPECT_EQ(scope->field(i)->camelcase_name(), scope_fields[i].second);
  }

  const google::protobuf::EnumDescriptor* reasons =
      FetchReason::Type_descriptor();
  ASSERT_NE(reasons, nullptr);
  EXPECT_EQ(reasons->full_name(), "experiments.tidemark.FetchReason.Type");
  EXPECT_EQ(reasons->value_count(), 23);
  const std::vector<std::pair<int, std::string>> named = {
      {0, "Unspecified"},         {1, "Periodic"},
      {2, "Adaptive"},            {4, "ApplicationPush"},
      {5, "NewUser"},             {6, "NewApplication"},
      {7, "NewRegisterVersion"},  {8, "NewRegisterOther"},
      {10, "RetryAfter"},         {11, "ApplicationPushRetry"},
      {12, "NewUserSync"},        {13, "NewApplicationSync"},
      {14, "NewRegisterVersionSync"}, {15, "NewRegisterOtherSync"},
      {16, "NewAppProperties"},   {19, "ForceSync"},
      {20, "FlagCorruption"},     {21, "FlagOverride"}};
  for (const auto& [number, name] : named) {
    const google::protobuf::EnumValueDescriptor* value =
        reasons->FindValueByNumber(number);
    ASSERT_NE(value, nullptr) << number;
    EXPECT_EQ(UpperCamel(value->name()), name) << number;
  }

  EXPECT_EQ(tidemark::ExperimentIds::descriptor()->full_name(),
            "experiments.tidemark.ExperimentIds");
  EXPECT_EQ(tidemark::DeviceExperimentIds::descriptor()->field_count(), 4);
}

TEST(TidemarkMessagesTest, InvalidEnumOnTheWireIsKeptUnknown) {
  // ExperimentsAndConfigsRequest.fetch_reason = 23; client_type is an int32
  // and keeps 67.
  const std::string bytes = FlagwellWireBytes({0x20, 0x17, 0x28, 0x43});
  ExperimentsAndConfigsRequest request;
  ASSERT_TRUE(request.ParseFromString(bytes));
  EXPECT_FALSE(request.has_fetch_reason());
  EXPECT_EQ(request.client_type(), 67);
  EXPECT_EQ(UnknownFieldBytes(request.unknown_fields()),
            FlagwellWireBytes({0x20, 0x17}));
}

TEST(TidemarkMessagesTest, ParamWithoutValueTypeCarriesNoValue) {
  tidemark::Param param;
  ASSERT_TRUE(param.ParseFromString(FlagwellWireBytes({0x0a, 0x01, 'f'})));
  EXPECT_EQ(param.value_type(), tidemark::Param::UNKNOWN);
  EXPECT_FALSE(param.has_int_value() || param.has_bool_value() ||
               param.has_float64_value() || param.has_string_value() ||
               param.has_extension_value());
}

TEST(TidemarkMessagesTest, ResponseRoundTrips) {
  tidemark::ExperimentsAndConfigsResponse response;
  tidemark::ApplicationResponse* app = response.add_application_response();
  *app->mutable_scope() = SampleScope();
  tidemark::ParamPartition* partition = app->add_param_partition();
  partition->set_update_type(tidemark::ParamPartition::PATCH);
  partition->mutable_param_partition_tag()->set_id(9);
  tidemark::Param* param = partition->add_param();
  param->set_name("flag");
  param->set_value_type(tidemark::Param::EXTENSION_VALUE);
  param->mutable_extension_value()->set_serialized_value("\x08\x01");
  app->add_cross_app_descriptor()->set_provenance(
      tidemark::CrossAppDescriptor::ALWAYS_CROSS);
  app->mutable_configuration_tier()->set_tier(tidemark::ConfigurationTier::DEVICE);
  response.add_invalid_auth_token_index(2);
  response.add_invalid_auth_token_index(3);

  tidemark::ExperimentsAndConfigsResponse parsed;
  ASSERT_TRUE(parsed.ParseFromString(response.SerializeAsString()));
  EXPECT_TRUE(MessagesEqual(parsed, response));
  // invalid_auth_token_index (6) is not packed.
  tidemark::ExperimentsAndConfigsResponse indices;
  indices.add_invalid_auth_token_index(2);
  EXPECT_EQ(indices.SerializeAsString(), FlagwellWireBytes({0x30, 0x02}));
}

TEST(FlagStoreRecordsTest, EmptyUserIsPresentOnTheWire) {
  ConfigurationSnapshot snapshot;
  snapshot.set_obfuscated_vessa_id("");
  EXPECT_EQ(snapshot.SerializeAsString(), FlagwellWireBytes({0x1a, 0x00}));
  ConfigurationSnapshot parsed;
  ASSERT_TRUE(parsed.ParseFromString(snapshot.SerializeAsString()));
  EXPECT_TRUE(parsed.has_obfuscated_vessa_id());
  EXPECT_FALSE(parsed.has_snapshot_token());
}

TEST(FlagStoreRecordsTest, EmptyLogSourceEntrySurvivesRoundTrip) {
  LogSourceMapping mapping;
  (*mapping.mutable_entry())[715];
  LogSourceMapping::Entry& full = (*mapping.mutable_entry())[69];
  full.add_config_package("b");
  full.add_config_package("a");
  (*full.mutable_external_experiment_ids())["module"].set_clear_blob("x");

  LogSourceMapping parsed;
  ASSERT_TRUE(parsed.ParseFromString(
      proto2::util::DeterministicBytes(mapping)));
  ASSERT_EQ(parsed.entry().size(), 2u);
  ASSERT_EQ(parsed.entry().count(715), 1u);
  EXPECT_EQ(parsed.entry().at(715).config_package_size(), 0);
  EXPECT_THAT(parsed.entry().at(69).config_package(),
              ::testing::ElementsAre("b", "a"));
  EXPECT_EQ(parsed.entry().at(69).external_experiment_ids().at("module")
                .clear_blob(),
            "x");
  EXPECT_TRUE(MessagesEqual(parsed, mapping));
}

TEST(FlagStoreRecordsTest, MapsSerialiseInKeyOrder) {
  ConfigurationSnapshot first;
  ConfigurationSnapshot second;
  for (const char* name : {"b", "c", "a"}) {
    (*first.mutable_flag_overrides())[name].set_name(name);
  }
  for (const char* name : {"a", "c", "b"}) {
    (*second.mutable_flag_overrides())[name].set_name(name);
  }
  EXPECT_EQ(proto2::util::DeterministicBytes(first),
            proto2::util::DeterministicBytes(second));
  EXPECT_TRUE(MessagesEqual(first, second));
  EXPECT_EQ(proto2::util::MessageHash(first), proto2::util::MessageHash(second));
}

TEST(FlagStoreRecordsTest, SyncMetadataAndTokensRoundTrip) {
  flagwell::ios::SyncMetadata metadata;
  *metadata.add_synced_scope() = SampleScope();
  metadata.add_synced_obfuscated_vessa_id("");
  metadata.set_corrupt_flag_state(
      flagwell::ios::SyncMetadata::CORRUPTION_DETECTED);
  flagwell::ios::SyncMetadata parsed;
  ASSERT_TRUE(parsed.ParseFromString(metadata.SerializeAsString()));
  EXPECT_TRUE(MessagesEqual(parsed, metadata));
  EXPECT_FALSE(flagwell::ios::SyncMetadata::CorruptFlagState_IsValid(3));

  flagwell::ios::CrossExperimentTokens tokens;
  flagwell::ios::CrossExperimentToken* token = tokens.add_token();
  token->set_experiment_token("t");
  token->set_provenance(tidemark::CrossAppDescriptor::PSEUDONYMOUS);
  flagwell::ios::CrossExperimentTokens parsed_tokens;
  ASSERT_TRUE(parsed_tokens.ParseFromString(tokens.SerializeAsString()));
  EXPECT_EQ(parsed_tokens.token(0).provenance(),
            tidemark::CrossAppDescriptor::PSEUDONYMOUS);

  // baseline_cl is sfixed64: eight bytes whatever the value.
  flagwell::ios::RegistrationData registration;
  registration.set_baseline_cl(-1);
  EXPECT_EQ(registration.SerializeAsString(),
            FlagwellWireBytes({0x31, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                               0xff}));
}

TEST(FlagLogEventsTest, EventTypesAndDefaults) {
  EXPECT_TRUE(FlagwellLogEvent::FlagwellEventType_IsValid(39));
  EXPECT_FALSE(FlagwellLogEvent::FlagwellEventType_IsValid(40));
  EXPECT_FALSE(FlagwellLogEvent::FlagwellEventType_IsValid(-1));
  EXPECT_EQ(FlagwellLogEvent::SYNC, 28);
  EXPECT_EQ(FlagwellLogEvent::FlagwellEventType_Name(
                FlagwellLogEvent::SET_APP_SPECIFIC_PROPERTIES),
            "SET_APP_SPECIFIC_PROPERTIES");
  flagwell::logging::TidemarkSingleSync single;
  EXPECT_EQ(single.single_sync_error_type(),
            flagwell::logging::TidemarkSingleSync::UNSET);
  EXPECT_FALSE(
      flagwell::logging::TidemarkSingleSync::SingleSyncErrorType_IsValid(13));
  EXPECT_FALSE(flagwell::logging::TidemarkSingleSync::RequestType_IsValid(4));
  flagwell::logging::TidemarkSyncInfo info;
  EXPECT_EQ(info.client_type(), ExperimentsAndConfigsRequest::UNKNOWN);
  EXPECT_EQ(info.fetch_reason(), FetchReason::UNSPECIFIED);

  // ApplicationInfo.log_source: repeated enum, not packed.
  flagwell::logging::ApplicationInfo app;
  app.add_log_source(tallyhub::logsource::LOG_SOURCE_69);
  EXPECT_EQ(app.SerializeAsString(), FlagwellWireBytes({0x20, 0x45}));
}

// Numbers the schemas leave unused are kept as unknown fields.
TEST(FlagLogEventsTest, UnusedNumbersAreUnknownFields) {
  flagwell::logging::ApplicationInfo app;
  FlagwellLogEvent event3;
  FlagwellLogEvent event5;
  FlagwellLogEvent event6;
  flagwell::logging::PeriodicTaskInfo task;
  flagwell::logging::TidemarkSyncInfo sync;
  flagwell::logging::FlagwellInfo info;
  tidemark::ApplicationResponse response;
  flagwell::tools::FlagValue::ProtoValue proto_value;
  const std::pair<const char*, std::pair<google::protobuf::MessageLite*, std::string>>
      cases[] = {
          {"ApplicationInfo 13", {&app, FlagwellWireBytes({0x68, 0x01})}},
          {"FlagwellLogEvent 3", {&event3, FlagwellWireBytes({0x18, 0x01})}},
          {"FlagwellLogEvent 5", {&event5, FlagwellWireBytes({0x28, 0x01})}},
          {"FlagwellLogEvent 6", {&event6, FlagwellWireBytes({0x30, 0x01})}},
          {"PeriodicTaskInfo 2", {&task, FlagwellWireBytes({0x10, 0x01})}},
          {"TidemarkSyncInfo 6", {&sync, FlagwellWireBytes({0x30, 0x01})}},
          {"FlagwellInfo 4", {&info, FlagwellWireBytes({0x20, 0x01})}},
          {"ApplicationResponse 8", {&response, FlagwellWireBytes({0x40, 0x01})}},
          {"ProtoValue 1", {&proto_value, FlagwellWireBytes({0x08, 0x01})}},
      };
  for (const auto& c : cases) {
    google::protobuf::MessageLite* message = c.second.first;
    ASSERT_TRUE(message->ParseFromString(c.second.second)) << c.first;
    EXPECT_EQ(message->SerializeAsString(), c.second.second) << c.first;
  }
  EXPECT_EQ(UnknownFieldBytes(app.unknown_fields()), cases[0].second.second);
  EXPECT_EQ(UnknownFieldBytes(event6.unknown_fields()),
            cases[3].second.second);
  EXPECT_EQ(UnknownFieldBytes(response.unknown_fields()),
            cases[7].second.second);
  EXPECT_EQ(UnknownFieldBytes(proto_value.unknown_fields()),
            cases[8].second.second);
}

TEST(RegistrationInfoTest, OneofMembersClearEachOther) {
  flagwell::RegistrationInfo info;
  info.set_version(3);
  info.set_ios_version(4);
  EXPECT_FALSE(info.has_version());
  EXPECT_EQ(info.package_version_case(), flagwell::RegistrationInfo::kIosVersion);
  info.set_version(5);
  EXPECT_FALSE(info.has_ios_version());
  EXPECT_EQ(info.version(), 5);

  info.set_tarsier_package("t");
  info.set_ios_bundle("b");
  EXPECT_FALSE(info.has_tarsier_package());
  EXPECT_EQ(info.application_info_case(), flagwell::RegistrationInfo::kIosBundle);
  info.clear_application_info();
  EXPECT_EQ(info.application_info_case(),
            flagwell::RegistrationInfo::APPLICATION_INFO_NOT_SET);
  EXPECT_EQ(info.package_version_case(), flagwell::RegistrationInfo::kVersion);
  info.clear_package_version();
  EXPECT_EQ(info.SerializeAsString(), "");

  // experiment_id (4) is packed.
  flagwell::RegistrationInfo ids;
  ids.add_experiment_id(1);
  ids.add_experiment_id(2);
  EXPECT_EQ(ids.SerializeAsString(), FlagwellWireBytes({0x22, 0x02, 0x01, 0x02}));
}

TEST(FlagValueTest, ValueIsOneOfFive) {
  flagwell::tools::FlagValue value;
  value.set_int_val(1);
  value.set_double_val(2.5);
  EXPECT_FALSE(value.has_int_val());
  value.set_bool_val(true);
  value.set_string_val("s");
  value.mutable_proto_val()->set_proto_bytes("p");
  EXPECT_EQ(value.value_case(), flagwell::tools::FlagValue::kProtoVal);
  EXPECT_FALSE(value.has_string_val() || value.has_bool_val() ||
               value.has_double_val());
  value.set_int_val(7);
  EXPECT_FALSE(value.has_proto_val());
  value.clear_value();
  EXPECT_EQ(value.value_case(), flagwell::tools::FlagValue::VALUE_NOT_SET);
}

TEST(ExperimentIdsTest, RepeatedIdsAreNotPacked) {
  tidemark::DeviceExperimentIds ids;
  ids.add_always(1);
  ids.add_always(2);
  EXPECT_EQ(ids.SerializeAsString(),
            FlagwellWireBytes({0x18, 0x01, 0x18, 0x02}));
  tidemark::ExperimentIds blobs;
  blobs.add_encrypted_blob("e");
  blobs.set_users_match(false);
  EXPECT_EQ(blobs.SerializeAsString(),
            FlagwellWireBytes({0x12, 0x01, 'e', 0x18, 0x00}));
}

}  // namespace
}  // namespace experiments
