#include "base/build_data.h"

namespace {

constexpr char kFake[] = "<fake build info>";

constexpr const char* kBuildChangelist = kFake;
constexpr const char* kSourceSnapshot = kFake;
constexpr const char* kSourceWorkspaceId = kFake;
constexpr const char* kSourceUri = kFake;
constexpr const char* kBuildClient = kFake;
constexpr const char* kClientStatus = kFake;
constexpr const char* kCompiler = kFake;
constexpr const char* kBuildDateTime = kFake;
constexpr const char* kDepotPath = kFake;
constexpr const char* kBuildId = kFake;
constexpr const char* kBuildInfo =
    "<fake build info>@<fake build info>:<fake build info>";
constexpr const char* kBuildLabel = kFake;
constexpr const char* kBuildTarget = kFake;
constexpr const char* kBuildTimestamp = kFake;
constexpr const char* kBuildTool = kFake;
constexpr const char* kMonorepoBuildTarget = kFake;
constexpr const char* kVerifiable = kFake;
constexpr const char* kFdoType = kFake;
constexpr const char* kBaselineChangelist = kFake;
constexpr const char* kLtoType = kFake;
constexpr const char* kPropellerType = kFake;
constexpr const char* kUserName = kFake;
constexpr const char* kHostName = kFake;
constexpr const char* kBuildDirectory = kFake;
constexpr const char* kPrecookedTimestamp = kFake;
constexpr const char* kPrecookedClientInfo = kFake;

constexpr int64_t kBuildChangelistInt = -1;
constexpr int32_t kSourceSnapshotInt = -1;
constexpr int32_t kClientStatusInt = -2;
constexpr int64_t kBuildTimestampInt = 0;
constexpr int32_t kVerifiableInt = 0;
constexpr int32_t kCoverageEnabledInt = -1;
constexpr int64_t kBaselineChangelistInt = -1;

absl::string_view EmptyIfEmpty(const char* stamp) {
  return stamp[0] == '\0' ? absl::string_view() : absl::string_view(stamp);
}

}  // namespace

namespace base {
namespace build_data_internal {

absl::string_view RevisionText(int64_t value, absl::string_view text) {
  if (value == -1) return "";
  if (value != 0) return text;
  return "<unknown>";
}

int64_t PositiveOrMinusOne(int64_t value) { return value > 0 ? value : -1; }

int ClientStatusFromStamp(int32_t stamp) {
  if (stamp == 1) return 0;
  if (stamp == 0) return 1;
  return 2;
}

absl::string_view ClientStatusName(int32_t stamp) {
  if (stamp == 1) return "mint";
  if (stamp == 0) return "modified";
  return "unknown";
}

}  // namespace build_data_internal
}  // namespace base

namespace internal = base::build_data_internal;

absl::string_view VANTRx_BuildData::BuildInfo() { return kBuildInfo; }
absl::string_view VANTRx_BuildData::BuildTool() { return kBuildTool; }
absl::string_view VANTRx_BuildData::BuildId() { return kBuildId; }
absl::string_view VANTRx_BuildData::BuildDir() { return kBuildDirectory; }
absl::string_view VANTRx_BuildData::SourceUri() { return kSourceUri; }
absl::string_view VANTRx_BuildData::BuildHost() { return kHostName; }
absl::string_view VANTRx_BuildData::BuildTarget() {
  return kMonorepoBuildTarget;
}
absl::string_view VANTRx_BuildData::Timestamp() { return kPrecookedTimestamp; }
absl::string_view VANTRx_BuildData::BuildDepotPath() { return kDepotPath; }
absl::string_view VANTRx_BuildData::TargetName() { return kBuildTarget; }
absl::string_view VANTRx_BuildData::QPlatform() { return kCompiler; }
absl::string_view VANTRx_BuildData::FdoType() { return kFdoType; }
absl::string_view VANTRx_BuildData::LtoType() { return kLtoType; }
absl::string_view VANTRx_BuildData::PropellerType() { return kPropellerType; }
absl::string_view VANTRx_BuildData::BuildLabel() {
  return EmptyIfEmpty(kBuildLabel);
}
absl::string_view VANTRx_BuildData::BuildClient() {
  return EmptyIfEmpty(kBuildClient);
}
absl::string_view VANTRx_BuildData::ClientInfo() {
  return EmptyIfEmpty(kPrecookedClientInfo);
}

bool VANTRx_BuildData::BuildDebugMode() { return false; }
int64_t VANTRx_BuildData::TimestampAsInt() { return kBuildTimestampInt; }
absl::string_view VANTRx_BuildData::Changelist() {
  return internal::RevisionText(kBuildChangelistInt, kBuildChangelist);
}
int64_t VANTRx_BuildData::ChangelistAsInt() {
  return internal::PositiveOrMinusOne(kBuildChangelistInt);
}
int64_t VANTRx_BuildData::BaselineChangelistAsInt() {
  return internal::PositiveOrMinusOne(kBaselineChangelistInt);
}
int VANTRx_BuildData::ClientStatus() {
  return internal::ClientStatusFromStamp(kClientStatusInt);
}
absl::string_view VANTRx_BuildData::ClientStatusAsString() {
  return internal::ClientStatusName(kClientStatusInt);
}
bool VANTRx_BuildData::IsCoverageEnabled() { return kCoverageEnabledInt != 0; }
bool VANTRx_BuildData::IsVerifiable() { return kVerifiableInt != 0; }
absl::string_view VANTRx_BuildData::SourceSnapshot() {
  return internal::RevisionText(kSourceSnapshotInt, kSourceSnapshot);
}
int32_t VANTRx_BuildData::SourceSnapshotAsInt() {
  return static_cast<int32_t>(internal::PositiveOrMinusOne(kSourceSnapshotInt));
}
absl::string_view VANTRx_BuildData::SourceWorkspaceId() {
  return kSourceWorkspaceId;
}
