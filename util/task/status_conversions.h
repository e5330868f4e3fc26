// Statuses that leave the process and come back: as a util::StatusProto,
// which keeps the error space by name, or as a quillon::rpc::Status, which
// keeps payloads as typed values. Also the message-set payload of a status
// as a message.
//
// Source locations and saved stack traces are parts of the status, not
// payloads: no conversion writes them, and none produces them from a message.
#ifndef UTIL_TASK_STATUS_CONVERSIONS_H_
#define UTIL_TASK_STATUS_CONVERSIONS_H_

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/source_location.h"
#include "google/protobuf/extension_set.h"
#include "google/protobuf/wire_format_lite.h"
#include "proto2/bridge/message_set.pb.h"
#include "quillon/rpc/status.pb.h"
#include "util/task/error_space.h"
#include "util/task/status.pb.h"

namespace util {

// MakeStatus, then `payloads` (when not null) stored as the message-set
// payload.
absl::Status MakeStatus(
    const ErrorSpace* space, int code, absl::string_view message,
    const proto2::bridge::MessageSet* payloads,
    absl::SourceLocation location = absl::SourceLocation::current());

// The message-set payload, parsed as far as it goes; empty when absent.
proto2::bridge::MessageSet MakePayloadsSet(const absl::Status& status);

// The identifier of message type M as a member of a message set (a message's
// `message_set_extension`).
template <typename M>
using MessageSetExtension = google::protobuf::internal::ExtensionIdentifier<
    proto2::bridge::MessageSet, google::protobuf::internal::MessageTypeTraits<M>,
    google::protobuf::internal::WireFormatLite::TYPE_MESSAGE, false>;

// Whether the status's message-set payload holds `extension`.
template <typename M>
bool HasPayloadWithType(const absl::Status& status,
                        const MessageSetExtension<M>& extension) {
  return MakePayloadsSet(status).HasExtension(extension);
}

// Code, space, message and ordinary payloads; not the message-set payload.
void InternalSaveStatusToProto(const absl::Status& status, StatusProto* proto);
// Also merges the message-set payload into `message_set`.
void SaveStatusToProto(const absl::Status& status, StatusProto* proto);
// A space this process does not know gives "invalid status <space>::<code>:
// <message>" with the saved canonical code (else UNKNOWN).
absl::Status MakeStatusFromProto(
    const StatusProto& proto,
    absl::SourceLocation location = absl::SourceLocation::current());

// Canonical code, message and one detail per payload (type URL = key).
quillon::rpc::Status SaveStatusAsRpcStatus(const absl::Status& status);
absl::Status MakeStatusFromRpcStatus(
    const quillon::rpc::Status& rpc_status,
    absl::SourceLocation location = absl::SourceLocation::current());

}  // namespace util

#endif  // UTIL_TASK_STATUS_CONVERSIONS_H_
