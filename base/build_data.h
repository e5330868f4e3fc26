// The build stamps: who built the program, from which source revision,
// when and how. The build writes none, so every text stamp holds
// "<fake build info>" and the integers hold their "unknown" values.
#ifndef BASE_BUILD_DATA_H_
#define BASE_BUILD_DATA_H_

#include <cstdint>

#include "absl/strings/string_view.h"

class VANTRx_BuildData {
 public:
  static absl::string_view BuildInfo();
  static absl::string_view BuildTool();
  static absl::string_view BuildId();
  static absl::string_view BuildDir();
  static absl::string_view SourceUri();
  static absl::string_view BuildHost();
  static absl::string_view BuildTarget();  // the monorepo build target
  static absl::string_view Timestamp();    // the precooked timestamp
  static absl::string_view BuildDepotPath();
  static absl::string_view TargetName();  // the build target
  static absl::string_view QPlatform();   // the compiler
  static absl::string_view FdoType();
  static absl::string_view LtoType();
  static absl::string_view PropellerType();
  // The stamp, or "" when it is empty.
  static absl::string_view BuildLabel();
  static absl::string_view BuildClient();
  static absl::string_view ClientInfo();  // the precooked client info

  static bool BuildDebugMode();
  static int64_t TimestampAsInt();
  // "" for -1, the changelist text when non-zero, else "<unknown>".
  static absl::string_view Changelist();
  // The integer when positive, else -1.
  static int64_t ChangelistAsInt();
  static int64_t BaselineChangelistAsInt();
  // 0 "mint" (stamp 1), 1 "modified" (stamp 0), 2 "unknown".
  static int ClientStatus();
  static absl::string_view ClientStatusAsString();
  static bool IsCoverageEnabled();
  static bool IsVerifiable();

  // The source-workspace snapshot, as Changelist() and ChangelistAsInt().
  static absl::string_view SourceSnapshot();
  static int32_t SourceSnapshotAsInt();
  static absl::string_view SourceWorkspaceId();
};

namespace base {
namespace build_data_internal {
// The rules of the accessors, over any stamp values.
absl::string_view RevisionText(int64_t value, absl::string_view text);
int64_t PositiveOrMinusOne(int64_t value);
int ClientStatusFromStamp(int32_t stamp);
absl::string_view ClientStatusName(int32_t stamp);
}  // namespace build_data_internal
}  // namespace base

#endif  // BASE_BUILD_DATA_H_
