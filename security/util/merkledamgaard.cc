#include "security/util/merkledamgaard.h"

#include <cstddef>

#include "absl/flags/flag.h"

ABSL_FLAG(int32_t, merkledamgaard_update_after_final_log_level, -1,
          "Severity of the line logged when a finalized digest is updated: "
          "0 INFO, 1 WARNING, 2 ERROR, 3 FATAL; below 0 means INFO, above 3 "
          "ERROR.");

namespace security {

void MerkleDamgaard::Update(absl::string_view data) {
  constexpr size_t kMaxPiece = size_t{1} << 30;
  while (data.size() > kMaxPiece) {
    Update(data.data(), static_cast<int>(kMaxPiece));
    data.remove_prefix(kMaxPiece);
  }
  Update(data.data(), static_cast<int>(data.size()));
}

std::string MerkleDamgaard::Digest() {
  const uint8_t* digest = DigestData();
  return std::string(reinterpret_cast<const char*>(digest), DigestSize());
}

namespace internal {

absl::LogSeverity UpdateAfterFinalizationSeverity() {
  const int32_t level =
      absl::GetFlag(FLAGS_merkledamgaard_update_after_final_log_level);
  if (level < 0) return absl::LogSeverity::kInfo;
  if (level > 3) return absl::LogSeverity::kError;
  return static_cast<absl::LogSeverity>(level);
}

}  // namespace internal
}  // namespace security
