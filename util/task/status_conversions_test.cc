#include "util/task/status_conversions.h"

#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/escaping.h"
#include "google/protobuf/any.pb.h"
#include "google/protobuf/extension_set.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status.h"
#include "util/task/status_matchers.h"

namespace util {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;

class RemoteSpace : public ErrorSpaceImpl<RemoteSpace> {
 public:
  static std::string space_name() { return "conversions_test.remote"; }
  static std::string code_to_string(int code) {
    return "remote_" + std::to_string(code);
  }
  // Code 9 maps to OK: a failure the caller treats as success.
  static absl::StatusCode canonical_code(int code) {
    return code == 9 ? absl::StatusCode::kOk : absl::StatusCode::kUnavailable;
  }
};

// A name long enough for the payload to be assembled on the heap.
class LongNameSpace : public ErrorSpaceImpl<LongNameSpace> {
 public:
  static std::string space_name() { return std::string(200, 'n'); }
  static std::string code_to_string(int code) { return std::to_string(code); }
  static absl::StatusCode canonical_code(int) {
    return absl::StatusCode::kInternal;
  }
};

const char kKey[] = "type.example.com/k";

std::vector<std::pair<std::string, std::string>> OrdinaryPayloads(
    const absl::Status& status) {
  std::vector<std::pair<std::string, std::string>> payloads;
  status.ForEachPayload([&](absl::string_view key, const absl::Cord& value) {
    if (!status_internal::IsReservedPayloadKey(key)) {
      payloads.emplace_back(std::string(key), std::string(value));
    }
  });
  std::sort(payloads.begin(), payloads.end());
  return payloads;
}

proto2::bridge::MessageSet SetWithStackTraces() {
  proto2::bridge::MessageSet set;
  set.MutableExtension(StackTraces::message_set_extension)
      ->add_traces()
      ->add_frames(42);
  return set;
}

TEST(StatusProtoTest, OkSavesEmptyAndRestoresOk) {
  StatusProto proto;
  proto.set_message("stale");
  SaveStatusToProto(absl::OkStatus(), &proto);
  EXPECT_EQ(proto.ByteSizeLong(), 0u);
  EXPECT_OK(MakeStatusFromProto(proto));
}

TEST(StatusProtoTest, GenericSpace) {
  StatusProto proto;
  SaveStatusToProto(absl::NotFoundError("m"), &proto);
  EXPECT_EQ(proto.code(), 5);
  EXPECT_EQ(proto.space(), "generic");
  EXPECT_EQ(proto.message(), "m");
  EXPECT_FALSE(proto.has_canonical_code());
  EXPECT_FALSE(proto.has_message_set());
  const absl::Status restored = MakeStatusFromProto(proto);
  EXPECT_THAT(restored, StatusIs(absl::StatusCode::kNotFound, "m"));
  EXPECT_THAT(OrdinaryPayloads(restored), IsEmpty());
}

TEST(StatusProtoTest, UnregisteredSpace) {
  StatusProto proto;
  proto.set_code(7);
  proto.set_space("s");
  proto.set_message("m");
  absl::Status restored = MakeStatusFromProto(proto);
  EXPECT_THAT(restored,
              StatusIs(absl::StatusCode::kUnknown, "invalid status s::7: m"));
  EXPECT_THAT(OrdinaryPayloads(restored), IsEmpty());

  proto.set_canonical_code(5);
  EXPECT_THAT(MakeStatusFromProto(proto),
              StatusIs(absl::StatusCode::kNotFound, "invalid status s::7: m"));
  proto.set_canonical_code(0);
  EXPECT_THAT(MakeStatusFromProto(proto),
              StatusIs(absl::StatusCode::kUnknown, "invalid status s::7: m"));
}

TEST(StatusProtoTest, RegisteredSpaceKeepsSpaceCodeAndCanonicalCode) {
  StatusProto proto;
  SaveStatusToProto(MakeStatus(RemoteSpace::Get(), 3, "m"), &proto);
  EXPECT_EQ(proto.code(), 3);
  EXPECT_EQ(proto.space(), "conversions_test.remote");
  EXPECT_EQ(proto.canonical_code(), 14);
  absl::Status restored = MakeStatusFromProto(proto);
  EXPECT_THAT(restored, StatusIs(absl::StatusCode::kUnavailable, "m"));
  EXPECT_TRUE(HasErrorCode(restored, RemoteSpace::Get(), 3));

  // A saved canonical code wins over the space's mapping.
  proto.set_canonical_code(8);
  EXPECT_THAT(MakeStatusFromProto(proto),
              StatusIs(absl::StatusCode::kResourceExhausted, "m"));
  proto.clear_canonical_code();
  EXPECT_THAT(MakeStatusFromProto(proto),
              StatusIs(absl::StatusCode::kUnavailable, "m"));

  // A failure whose canonical code is OK stays a failure of code 9.
  SaveStatusToProto(MakeStatus(RemoteSpace::Get(), 9, "quiet"), &proto);
  EXPECT_EQ(proto.canonical_code(), 0);
  restored = MakeStatusFromProto(proto);
  EXPECT_FALSE(restored.ok());
  EXPECT_EQ(status_internal::CanonicalCode(restored), absl::StatusCode::kOk);
  EXPECT_TRUE(HasErrorCode(restored, RemoteSpace::Get(), 9));
}

TEST(StatusProtoTest, PayloadsAndMessageSetSurvive) {
  const proto2::bridge::MessageSet set = SetWithStackTraces();
  absl::Status status = MakeStatus(RemoteSpace::Get(), 4, "m", &set);
  status.SetPayload(kKey, absl::Cord(std::string("v\0w", 3)));
  ASSERT_TRUE(HasPayload(status));

  StatusProto proto;
  SaveStatusToProto(status, &proto);
  const auto& carried =
      proto.message_set().GetExtension(NonMessageSetPayload::message_set_extension);
  ASSERT_EQ(carried.payloads_size(), 1);
  EXPECT_EQ(carried.payloads(0).type_url(), kKey);
  EXPECT_TRUE(proto.message_set().HasExtension(StackTraces::message_set_extension));

  // Through the wire, as a stored message would come back.
  StatusProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(proto.SerializeAsString()));
  const absl::Status restored = MakeStatusFromProto(parsed);
  EXPECT_THAT(OrdinaryPayloads(restored), OrdinaryPayloads(status));
  EXPECT_EQ(MakePayloadsSet(restored).SerializeAsString(),
            set.SerializeAsString());

  // Without the message-set payload, nothing but the ordinary payloads.
  InternalSaveStatusToProto(status, &proto);
  EXPECT_FALSE(proto.message_set().HasExtension(StackTraces::message_set_extension));
  EXPECT_FALSE(HasPayload(MakeStatusFromProto(proto)));
}

TEST(StatusProtoTest, SourceLocationsAndStackTracesAreNotPayloads) {
  absl::Status status = absl::InternalError("m");
  AddSourceLocation(&status, absl::SourceLocation::current());
  SaveStackTraceToStatus(&status, 10, 0);
  ASSERT_THAT(GetSourceLocations(status), SizeIs(1));
  ASSERT_THAT(GetStackTraces(status), SizeIs(1));

  StatusProto proto;
  SaveStatusToProto(status, &proto);
  EXPECT_FALSE(proto.has_message_set());
  EXPECT_EQ(SaveStatusAsRpcStatus(status).details_size(), 0);

  // Reserved keys arriving in a message make nothing.
  auto* any = proto.mutable_message_set()
                  ->MutableExtension(NonMessageSetPayload::message_set_extension)
                  ->add_payloads();
  any->set_type_url(status_internal::kSourceLocationsKey);
  any->set_value("forged.cc:1\n");
  const absl::Status restored = MakeStatusFromProto(proto, kNoLocation);
  EXPECT_THAT(GetSourceLocations(restored), IsEmpty());
  quillon::rpc::Status rpc = SaveStatusAsRpcStatus(status);
  *rpc.add_details() = *any;
  EXPECT_THAT(GetSourceLocations(MakeStatusFromRpcStatus(rpc, kNoLocation)),
              IsEmpty());
}

TEST(RpcStatusTest, RoundTripKeepsCodeMessagePayloadsAndSpace) {
  const proto2::bridge::MessageSet set = SetWithStackTraces();
  absl::Status status = MakeStatus(RemoteSpace::Get(), 4, "m", &set);
  status.SetPayload(kKey, absl::Cord("v"));

  const quillon::rpc::Status rpc = SaveStatusAsRpcStatus(status);
  EXPECT_EQ(rpc.code(), 14);
  EXPECT_EQ(rpc.details_size(), 3);
  quillon::rpc::Status parsed;
  ASSERT_TRUE(parsed.ParseFromString(rpc.SerializeAsString()));
  const absl::Status restored = MakeStatusFromRpcStatus(parsed);
  EXPECT_THAT(restored, StatusIs(absl::StatusCode::kUnavailable, "m"));
  EXPECT_TRUE(HasErrorCode(restored, RemoteSpace::Get(), 4));
  EXPECT_THAT(OrdinaryPayloads(restored), OrdinaryPayloads(status));
  EXPECT_EQ(StatusToString(restored), StatusToString(status));
}

TEST(RpcStatusTest, CodeZeroIsOkAndLaterDetailsReplaceEarlier) {
  quillon::rpc::Status rpc;
  rpc.set_message("ignored");
  rpc.add_details()->set_type_url(kKey);
  EXPECT_OK(MakeStatusFromRpcStatus(rpc));

  rpc.set_code(3);
  rpc.mutable_details(0)->set_value("first");
  auto* second = rpc.add_details();
  second->set_type_url(kKey);
  second->set_value("second");
  const absl::Status restored = MakeStatusFromRpcStatus(rpc);
  EXPECT_THAT(restored, StatusIs(absl::StatusCode::kInvalidArgument, "ignored"));
  EXPECT_EQ(restored.GetPayload(kKey), absl::Cord("second"));
}

TEST(RpcStatusTest, MessageMustBeUtf8) {
  quillon::rpc::Status rpc;
  rpc.set_code(2);
  rpc.set_message("bad \xFF byte");
  const std::string bytes = rpc.SerializeAsString();  // written anyway
  EXPECT_FALSE(bytes.empty());
  quillon::rpc::Status parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes));
}

TEST(StatusSchemaTest, StackTraceIsWrittenPackedAndReadEitherWay) {
  StackTrace trace;
  for (uint64_t frame : {1, 2, 300}) trace.add_frames(frame);
  EXPECT_EQ(absl::BytesToHexString(trace.SerializeAsString()), "0a040102ac02");

  StackTrace unpacked;
  ASSERT_TRUE(unpacked.ParseFromString(
      absl::HexStringToBytes("080108020" "8ac02")));
  EXPECT_THAT(unpacked.frames(), ElementsAre(1, 2, 300));
}

TEST(StatusSchemaTest, HandEncodedErrorSpacePayloadIsTheMessage) {
  for (const ErrorSpace* space : {RemoteSpace::Get(), LongNameSpace::Get()}) {
    for (int code : {1, 127, 128, 300000, 0x7FFFFFFF}) {
      absl::Status status = absl::UnknownError("");
      status_internal::ErrorSpacePayload::Set(space, code, &status);
      const std::string hand = std::string(
          *status.GetPayload(status_internal::kErrorSpaceUrl));
      ErrorSpacePayload message;
      message.set_code(code);
      message.set_space_name(space->SpaceName());
      EXPECT_EQ(absl::BytesToHexString(hand),
                absl::BytesToHexString(message.SerializeAsString()))
          << code;
      ErrorSpacePayload parsed;
      ASSERT_TRUE(parsed.ParseFromString(hand));
      EXPECT_EQ(parsed.code(), code);
      const auto read =
          status_internal::ParseErrorSpacePayload(absl::Cord(message.SerializeAsString()));
      EXPECT_EQ(read.code(), code);
      EXPECT_EQ(read.GetErrorSpaceName(), space->SpaceName());
    }
  }
  // Negative codes: the stored form takes 5 bytes, the message's 10; each
  // side reads the other.
  absl::Status status = absl::UnknownError("");
  status_internal::ErrorSpacePayload::Set(RemoteSpace::Get(), -3, &status);
  ErrorSpacePayload parsed;
  ASSERT_TRUE(parsed.ParseFromString(
      std::string(*status.GetPayload(status_internal::kErrorSpaceUrl))));
  EXPECT_EQ(parsed.code(), -3);
  parsed.set_code(-4);
  EXPECT_EQ(status_internal::ParseErrorSpacePayload(
                absl::Cord(parsed.SerializeAsString()))
                .code(),
            -4);
}

TEST(StatusSchemaTest, MessageSetExtensionsAreRegistered) {
  google::protobuf::internal::GeneratedExtensionFinder finder(
      &proto2::bridge::MessageSet::default_instance());
  for (int number : {258191113, 181005703}) {
    google::protobuf::internal::ExtensionInfo info;
    EXPECT_TRUE(finder.Find(number, &info)) << number;
  }
}

TEST(MessageSetPayloadTest, MakeStatusAndMakePayloadsSet) {
  EXPECT_EQ(MakePayloadsSet(absl::InternalError("m")).ByteSizeLong(), 0u);
  EXPECT_FALSE(HasPayload(MakeStatus(RemoteSpace::Get(), 4, "m", nullptr)));
  EXPECT_OK(MakeStatus(RemoteSpace::Get(), 0, "m", nullptr));

  const proto2::bridge::MessageSet set = SetWithStackTraces();
  const absl::Status status = MakeStatus(RemoteSpace::Get(), 4, "m", &set);
  EXPECT_TRUE(HasPayload(status));
  EXPECT_EQ(std::string(InternalGetMessageSetPayloadString(status)),
            set.SerializeAsString());
  const proto2::bridge::MessageSet back = MakePayloadsSet(status);
  ASSERT_TRUE(back.HasExtension(StackTraces::message_set_extension));
  EXPECT_THAT(back.GetExtension(StackTraces::message_set_extension)
                  .traces(0)
                  .frames(),
              ElementsAre(42));
}

TEST(MessageSetPayloadTest, HasPayloadWithTypeLooksForOneMember) {
  const proto2::bridge::MessageSet set = SetWithStackTraces();
  const absl::Status status = MakeStatus(RemoteSpace::Get(), 4, "m", &set);
  EXPECT_TRUE(HasPayloadWithType<StackTraces>(
      status, StackTraces::message_set_extension));
  EXPECT_FALSE(HasPayloadWithType<NonMessageSetPayload>(
      status, NonMessageSetPayload::message_set_extension));
  EXPECT_FALSE(HasPayloadWithType<StackTraces>(
      absl::InternalError("m"), StackTraces::message_set_extension));
}

}  // namespace
}  // namespace util
