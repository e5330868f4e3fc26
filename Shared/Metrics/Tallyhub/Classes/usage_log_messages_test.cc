// The usage-log messages' wire form, defaults, enum ranges and unknown
// fields, and log contexts as map keys and directory names.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/ios_accessibility_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/list_params.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/log_source.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/container/flat_hash_map.h"
#include "absl/strings/escaping.h"
#include "gmock/gmock.h"
#include "google/protobuf/message_lite.h"
#include "gtest/gtest.h"
#include "proto2/util/message_equality.h"
#include "security/util/md5.h"
#include "tech/file/wire_hex_testing.h"

namespace tallyhub {
namespace {

using ::proto2::util::DeterministicBytes;
using ::proto2::util::MessageEq;
using ::wire_hex_testing::UnknownFieldBytes;
using ::proto2::util::MessageHash;
using ::proto2::util::MessageHasher;
using ::proto2::util::MessagesEqual;
using ::tallyhub::logsource::LogSource;
using ::tallyhub::logsource::LogSource_IsValid;

std::string WireBytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The context directory's name: the MD5 hex of the context's bytes.
std::string ContextDirectoryName(const ios::LogContext& context) {
  security::MD5 md5;
  md5.Update(DeterministicBytes(context));
  return absl::BytesToHexString(md5.Digest());
}

ios::LogContext SampleLogContext() {
  ios::LogContext context;
  context.set_log_source(logsource::LOG_SOURCE_715);
  context.set_pseudonymous_id("pseudo");
  context.mutable_client_info()->set_client_type(wire::ClientInfo::IOS_V2);
  context.mutable_client_info()->mutable_ios_client_info()->set_model("iPhone");
  context.set_qos_tier(2);
  context.set_is_anonymous(true);
  context.set_app_appmark_id_code(7);
  return context;
}

TEST(UsageLogWireTest, LogEventWritesFieldsInNumberOrder) {
  wire::LogEvent event;
  event.set_event_uptime_ms(3);
  event.set_timezone_offset_seconds(2);
  event.set_event_time_ms(1);
  EXPECT_EQ(event.SerializeAsString(),
            WireBytes({0x08, 0x01, 0x78, 0x04, 0x88, 0x01, 0x03}));

  wire::LogEvent parsed;
  ASSERT_TRUE(parsed.ParseFromString(event.SerializeAsString()));
  EXPECT_EQ(parsed.timezone_offset_seconds(), 2);
  EXPECT_EQ(parsed.event_uptime_ms(), 3);
}

TEST(UsageLogWireTest, UnsetFieldsReadTheirDeclaredDefaults) {
  wire::LogEvent event;
  EXPECT_FALSE(event.has_timezone_offset_seconds());
  EXPECT_EQ(event.timezone_offset_seconds(), 180000);
  EXPECT_EQ(event.SerializeAsString(), "");
  EXPECT_EQ(wire::LogResponse().next_request_wait_millis(), -1);
  EXPECT_EQ(wire::LogRequest().log_source(), logsource::UNKNOWN);
  EXPECT_EQ(wire::LogRequest().log_source(), -1);
  EXPECT_EQ(wire::LogRequest().qos_tier(), wire::QosTierConfiguration::DEFAULT);
  EXPECT_EQ(wire::QosTierConfiguration().log_source(), -1);
  EXPECT_EQ(wire::MetalogCounterDimensions().log_source(), -1);
  EXPECT_EQ(ios::LogContext().log_source(), -1);
}

TEST(UsageLogWireTest, UnsetMessageFieldReadsEmptyAndIsSetOnceWritten) {
  wire::LogEvent event;
  EXPECT_FALSE(event.has_experiment_ids());
  EXPECT_FALSE(event.experiment_ids().has_clear_blob());
  EXPECT_FALSE(event.has_experiment_ids());
  event.mutable_experiment_ids()->set_clear_blob("ids");
  EXPECT_TRUE(event.has_experiment_ids());
  // An empty message is still carried when set.
  wire::LogEvent with_network;
  with_network.mutable_network_connection_info();
  EXPECT_EQ(with_network.SerializeAsString(), WireBytes({0xba, 0x01, 0x00}));
}

TEST(UsageLogWireTest, RepeatedFieldsKeepTheirPacking) {
  wire::LogEvent event;
  event.add_test_code(1);
  event.add_test_code(2);
  event.add_generic_dimensions(3);
  event.add_generic_dimensions(4);
  // test_code (20) one tag per element; generic_dimensions (27) packed.
  EXPECT_EQ(event.SerializeAsString(),
            WireBytes({0xa0, 0x01, 0x01, 0xa0, 0x01, 0x02,
                       0xda, 0x01, 0x02, 0x03, 0x04}));
}

TEST(LogSourceTest, ValidExactlyOverTheNumberedRange) {
  EXPECT_FALSE(LogSource_IsValid(298));
  EXPECT_TRUE(LogSource_IsValid(297));
  EXPECT_TRUE(LogSource_IsValid(299));
  EXPECT_TRUE(LogSource_IsValid(-1));
  EXPECT_TRUE(LogSource_IsValid(1920));
  EXPECT_FALSE(LogSource_IsValid(-2));
  EXPECT_FALSE(LogSource_IsValid(1921));
  for (int retired : {298, 324, 380, 381, 435, 542, 592, 620, 629, 839, 864,
                      1594, 1595, 1738}) {
    EXPECT_FALSE(LogSource_IsValid(retired)) << retired;
  }
  int valid = 0;
  for (int number = -100; number <= 3000; ++number) {
    valid += LogSource_IsValid(number);
  }
  EXPECT_EQ(valid, 1908);
}

TEST(LogSourceTest, NamesRoundTrip) {
  EXPECT_EQ(logsource::LogSource_Name(logsource::UNKNOWN), "UNKNOWN");
  EXPECT_EQ(logsource::LogSource_Name(logsource::LOG_SOURCE_715),
            "LOG_SOURCE_715");
  LogSource parsed;
  ASSERT_TRUE(logsource::LogSource_Parse("LOG_SOURCE_69", &parsed));
  EXPECT_EQ(parsed, 69);
  EXPECT_FALSE(logsource::LogSource_Parse("LOG_SOURCE_298", &parsed));
}

TEST(LogSourceTest, UnknownNumberIsKeptAsUnknownField) {
  // LogRequest.log_source = 298, then request_time_ms = 5.
  const std::string bytes = WireBytes({0x10, 0xaa, 0x02, 0x20, 0x05});
  wire::LogRequest request;
  ASSERT_TRUE(request.ParseFromString(bytes));
  EXPECT_FALSE(request.has_log_source());
  EXPECT_EQ(request.log_source(), -1);
  EXPECT_EQ(request.request_time_ms(), 5);
  EXPECT_EQ(UnknownFieldBytes(request.unknown_fields()),
            WireBytes({0x10, 0xaa, 0x02}));
  // Re-serialised: the known field, then the kept unknown one.
  EXPECT_EQ(request.SerializeAsString(),
            WireBytes({0x20, 0x05, 0x10, 0xaa, 0x02}));
}

TEST(UsageLogWireTest, EnumValidityMatchesTheirRanges) {
  for (int n = -1; n <= 31; ++n) {
    EXPECT_EQ(wire::ClientInfo::ClientType_IsValid(n), n >= 0 && n < 30) << n;
    EXPECT_EQ(wire::QosTierConfiguration::QosTier_IsValid(n), n >= 0 && n <= 4)
        << n;
    EXPECT_EQ(wire::LogResponseDetails::ResponseAction_IsValid(n),
              n >= 0 && n <= 2)
        << n;
    EXPECT_EQ(accessibility::IosAccessibilityState::ContentSizeCategory_IsValid(n),
              n >= 0 && n <= 12)
        << n;
  }
  EXPECT_EQ(wire::ClientInfo::IOS_V2, 10);
  EXPECT_EQ(wire::QosTierConfiguration::QosTier_Name(
                wire::QosTierConfiguration::FAST_IF_RADIO_AWAKE),
            "FAST_IF_RADIO_AWAKE");
}

// Fields in the extension ranges and numbers the schema leaves unused are
// kept and written back.
TEST(UsageLogWireTest, KeepsUnknownAndExtensionRangeFields) {
  struct Case {
    const char* what;
    google::protobuf::MessageLite* message;
    std::string bytes;
  };
  wire::LogEvent event;
  wire::LogEvent event_high;
  wire::LogRequest request;
  wire::LogResponse response;
  ios::UploaderState state;
  const Case cases[] = {
      // LogEvent field 31 (varint 9).
      {"LogEvent 31", &event, WireBytes({0xf8, 0x01, 0x09})},
      // LogEvent field 536870911 (varint 1).
      {"LogEvent max", &event_high,
       WireBytes({0xf8, 0xff, 0xff, 0xff, 0x0f, 0x01})},
      // LogRequest field 17 (varint 1).
      {"LogRequest 17", &request, WireBytes({0x88, 0x01, 0x01})},
      // LogResponse field 1000 (length-delimited "ab").
      {"LogResponse 1000", &response,
       WireBytes({0xc2, 0x3e, 0x02, 'a', 'b'})},
      // UploaderState field 9 is not a field of the schema.
      {"UploaderState 9", &state, WireBytes({0x48, 0x01})},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.message->ParseFromString(c.bytes)) << c.what;
    EXPECT_EQ(c.message->SerializeAsString(), c.bytes) << c.what;
  }
  EXPECT_EQ(UnknownFieldBytes(response.unknown_fields()), cases[3].bytes);
  EXPECT_EQ(response.next_request_wait_millis(), -1);
  EXPECT_EQ(UnknownFieldBytes(state.unknown_fields()), cases[4].bytes);
}

TEST(UsageLogWireTest, MalformedBytesFailToParse) {
  const std::string inputs[] = {
      WireBytes({0x08}),                    // varint cut short
      WireBytes({0x32, 0x05, 'a'}),         // bytes longer than the input
      WireBytes({0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                 0xff, 0x01}),              // varint of eleven bytes
      WireBytes({0x00, 0x01}),              // field number 0
      WireBytes({0x0f}),                    // wire type 7
  };
  for (const std::string& input : inputs) {
    wire::LogEvent event;
    EXPECT_FALSE(event.ParseFromString(input)) << absl::BytesToHexString(input);
    wire::LogResponse response;
    EXPECT_FALSE(response.ParseFromString(input))
        << absl::BytesToHexString(input);
  }
}

TEST(LogContextTest, EqualValuesGiveEqualBytesHashesAndDirectoryNames) {
  const ios::LogContext a = SampleLogContext();
  const ios::LogContext b = SampleLogContext();
  EXPECT_TRUE(MessagesEqual(a, b));
  EXPECT_EQ(DeterministicBytes(a), DeterministicBytes(b));
  EXPECT_EQ(MessageHash(a), MessageHash(b));
  const std::string name = ContextDirectoryName(a);
  EXPECT_THAT(name, ::testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(ContextDirectoryName(b), name);

  ios::LogContext other_tier = SampleLogContext();
  other_tier.set_qos_tier(3);
  EXPECT_FALSE(MessagesEqual(a, other_tier));
  EXPECT_NE(DeterministicBytes(a), DeterministicBytes(other_tier));
  EXPECT_NE(MessageHash(a), MessageHash(other_tier));
  EXPECT_NE(ContextDirectoryName(other_tier), name);

  // Presence counts: a field set to its default differs from an unset one.
  ios::LogContext unset_anonymity = SampleLogContext();
  unset_anonymity.clear_is_anonymous();
  ios::LogContext false_anonymity = SampleLogContext();
  false_anonymity.set_is_anonymous(false);
  EXPECT_FALSE(MessagesEqual(unset_anonymity, false_anonymity));
}

TEST(LogContextTest, KeysAHashMap) {
  absl::flat_hash_map<ios::LogContext, int, MessageHasher, MessageEq> files;
  files[SampleLogContext()] = 1;
  ios::LogContext other_tier = SampleLogContext();
  other_tier.set_qos_tier(0);
  files[other_tier] = 2;
  files[SampleLogContext()] += 10;
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[SampleLogContext()], 11);
  EXPECT_EQ(files[other_tier], 2);
}

TEST(MessageEqualityTest, MessagesOfDifferentTypesDiffer) {
  // Both serialise to no bytes.
  EXPECT_FALSE(MessagesEqual(wire::CollectForDebug(), wire::LogEvent()));
  EXPECT_TRUE(MessagesEqual(wire::LogEvent(), wire::LogEvent()));
}

TEST(UploaderStateTest, NoOverridesWithoutTheirMessage) {
  ios::UploaderState state;
  state.set_last_upload_time_milliseconds(10);
  ios::UploaderState parsed;
  ASSERT_TRUE(parsed.ParseFromString(state.SerializeAsString()));
  EXPECT_FALSE(parsed.has_qos_tier());
  EXPECT_EQ(parsed.qos_tier().qos_tier_configuration_size(), 0);
}

TEST(CountersTest, CounterIdIsOneOfTwoNames) {
  counters::Counter counter;
  counter.set_hashed_name(0xfeedfacecafebeefULL);
  EXPECT_EQ(counter.counter_id_case(), counters::Counter::kHashedName);
  counter.set_ephemeral_hashed_name(-5);
  EXPECT_FALSE(counter.has_hashed_name());
  EXPECT_TRUE(counter.has_ephemeral_hashed_name());
  EXPECT_EQ(counter.counter_id_case(), counters::Counter::kEphemeralHashedName);
  // Only the last member reaches the wire: field 4, varint -5.
  EXPECT_EQ(counter.SerializeAsString(),
            WireBytes({0x20, 0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                       0xff, 0x01}));
  counter.clear_counter_id();
  EXPECT_EQ(counter.counter_id_case(), counters::Counter::COUNTER_ID_NOT_SET);
  EXPECT_EQ(counter.SerializeAsString(), "");

  // Of two members on the wire, the last wins.
  counters::Counter parsed;
  ASSERT_TRUE(parsed.ParseFromString(
      WireBytes({0x20, 0x01, 0x09, 1, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(parsed.counter_id_case(), counters::Counter::kHashedName);
  EXPECT_EQ(parsed.hashed_name(), 1u);
}

TEST(ListParamsTest, Int64ListParsesPackedAndUnpacked) {
  const std::string packed = WireBytes({0x0a, 0x03, 0x01, 0x02, 0x03});
  const std::string unpacked =
      WireBytes({0x08, 0x01, 0x08, 0x02, 0x08, 0x03});
  experiments::proto::Int64ListParam from_packed;
  experiments::proto::Int64ListParam from_unpacked;
  ASSERT_TRUE(from_packed.ParseFromString(packed));
  ASSERT_TRUE(from_unpacked.ParseFromString(unpacked));
  EXPECT_THAT(from_packed.element(), ::testing::ElementsAre(1, 2, 3));
  EXPECT_THAT(from_unpacked.element(), ::testing::ElementsAre(1, 2, 3));
  // Written packed either way.
  EXPECT_EQ(from_unpacked.SerializeAsString(), packed);

  experiments::proto::StringListParam strings;
  strings.add_element("a");
  strings.add_element("");
  EXPECT_EQ(strings.SerializeAsString(),
            WireBytes({0x0a, 0x01, 'a', 0x0a, 0x00}));
}

TEST(SamplingRulesTest, RulesRoundTrip) {
  wire::LogSamplingRules rules;
  wire::LogSamplingRules::Rule* rule = rules.add_rules();
  rule->set_event_code(4);
  rule->set_correlation_token("token");
  rule->set_keep_numerator(1);
  rule->set_keep_denominator(10);
  rule->set_applied_sampling_rate_override(0.5);
  rules.add_rules()->set_event_code(5);
  wire::LogSamplingRules parsed;
  ASSERT_TRUE(parsed.ParseFromString(rules.SerializeAsString()));
  EXPECT_TRUE(MessagesEqual(parsed, rules));
  ASSERT_EQ(parsed.rules_size(), 2);
  EXPECT_EQ(parsed.rules(0).applied_sampling_rate_override(), 0.5);
  EXPECT_FALSE(parsed.rules(1).has_keep_denominator());
}

}  // namespace
}  // namespace tallyhub
