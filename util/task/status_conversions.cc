#include "util/task/status_conversions.h"

#include <string>

#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "google/protobuf/any.pb.h"
#include "util/task/status.h"

namespace util {
namespace {

using status_internal::ErrorSpaceAndCode;
using status_internal::IsReservedPayloadKey;
using status_internal::kErrorSpaceUrl;
using status_internal::kMessageSetUrl;

absl::Status WithLocation(absl::Status status, absl::SourceLocation location) {
  AddSourceLocation(&status, location);
  return status;
}

// Payloads as the status library holds them, without the parts of the
// status type kept as payloads.
template <typename Fn>
void ForEachOrdinaryPayload(const absl::Status& status, Fn fn) {
  status.ForEachPayload([&fn](absl::string_view key, const absl::Cord& value) {
    if (!IsReservedPayloadKey(key)) fn(key, value);
  });
}

void SetPayloadFromMessage(const std::string& key, const std::string& value,
                           absl::Status* status) {
  if (IsReservedPayloadKey(key)) return;
  status->SetPayload(key, absl::Cord(value));
}

}  // namespace

absl::Status MakeStatus(const ErrorSpace* space, int code,
                        absl::string_view message,
                        const proto2::bridge::MessageSet* payloads,
                        absl::SourceLocation location) {
  absl::Status status = MakeStatus(space, code, message, location);
  if (payloads != nullptr && !status.ok()) {
    status.SetPayload(kMessageSetUrl, absl::Cord(payloads->SerializeAsString()));
  }
  return status;
}

proto2::bridge::MessageSet MakePayloadsSet(const absl::Status& status) {
  proto2::bridge::MessageSet message_set;
  if (HasPayload(status)) {
    message_set.ParsePartialFromString(
        std::string(InternalGetMessageSetPayloadString(status)));
  }
  return message_set;
}

void InternalSaveStatusToProto(const absl::Status& status, StatusProto* proto) {
  proto->Clear();
  const ErrorSpaceAndCode found =
      status_internal::ErrorSpacePayload::Retrieve(status);
  if (found.code() == 0) return;
  proto->set_code(found.code());
  proto->set_space(found.GetErrorSpaceName());
  if (!found.MatchErrorSpace(generic_space)) {
    proto->set_canonical_code(status_internal::RawCode(status));
  }
  if (!status.message().empty()) {
    proto->set_message(std::string(status.message()));
  }
  ForEachOrdinaryPayload(
      status, [proto](absl::string_view key, const absl::Cord& value) {
        if (key == kErrorSpaceUrl || key == kMessageSetUrl) return;
        google::protobuf::Any* any =
            proto->mutable_message_set()
                ->MutableExtension(NonMessageSetPayload::message_set_extension)
                ->add_payloads();
        any->set_type_url(std::string(key));
        any->set_value(std::string(value));
      });
}

void SaveStatusToProto(const absl::Status& status, StatusProto* proto) {
  InternalSaveStatusToProto(status, proto);
  if (HasPayload(status)) {
    proto->mutable_message_set()->MergeFrom(MakePayloadsSet(status));
  }
}

absl::Status MakeStatusFromProto(const StatusProto& proto,
                                 absl::SourceLocation location) {
  if (proto.code() == 0) return absl::OkStatus();
  const ErrorSpace* space = ErrorSpace::Find(proto.space());
  absl::Status status;
  if (space == generic_space) {
    status = MakeStatus(generic_space, proto.code(), proto.message(), location);
  } else {
    int canonical = static_cast<int>(absl::StatusCode::kUnknown);
    if (proto.has_canonical_code()) {
      canonical = proto.canonical_code();
    } else if (space != nullptr) {
      canonical = static_cast<int>(space->CanonicalCode(proto.code()));
    }
    if (space != nullptr) {
      status = MakeStatusWithCanonicalCode(
          space, proto.code(), proto.message(),
          static_cast<absl::StatusCode>(canonical), location);
    } else {
      if (canonical == 0) canonical = static_cast<int>(absl::StatusCode::kUnknown);
      status = WithLocation(
          absl::Status(static_cast<absl::StatusCode>(canonical),
                       absl::StrCat("invalid status ", proto.space(),
                                    "::", proto.code(), ": ",
                                    proto.message())),
          location);
    }
  }
  if (proto.has_message_set()) {
    proto2::bridge::MessageSet rest = proto.message_set();
    if (rest.HasExtension(NonMessageSetPayload::message_set_extension)) {
      for (const google::protobuf::Any& any :
           rest.GetExtension(NonMessageSetPayload::message_set_extension)
               .payloads()) {
        SetPayloadFromMessage(any.type_url(), any.value(), &status);
      }
      rest.ClearExtension(NonMessageSetPayload::message_set_extension);
    }
    if (rest.ByteSizeLong() != 0) {
      status.SetPayload(kMessageSetUrl, absl::Cord(rest.SerializeAsString()));
    }
  }
  return status;
}

quillon::rpc::Status SaveStatusAsRpcStatus(const absl::Status& status) {
  quillon::rpc::Status rpc_status;
  rpc_status.set_code(static_cast<int>(status_internal::CanonicalCode(status)));
  rpc_status.set_message(std::string(status.message()));
  ForEachOrdinaryPayload(
      status, [&rpc_status](absl::string_view key, const absl::Cord& value) {
        google::protobuf::Any* any = rpc_status.add_details();
        any->set_type_url(std::string(key));
        any->set_value(std::string(value));
      });
  return rpc_status;
}

absl::Status MakeStatusFromRpcStatus(const quillon::rpc::Status& rpc_status,
                                     absl::SourceLocation location) {
  if (rpc_status.code() == 0) return absl::OkStatus();
  absl::Status status = WithLocation(
      absl::Status(static_cast<absl::StatusCode>(rpc_status.code()),
                   rpc_status.message()),
      location);
  for (const google::protobuf::Any& any : rpc_status.details()) {
    SetPayloadFromMessage(any.type_url(), any.value(), &status);
  }
  return status;
}

}  // namespace util
