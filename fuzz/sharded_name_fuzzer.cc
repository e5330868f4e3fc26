// Shard specifications and shard file names come from outside text: what
// parses generates back to a spec or name that parses to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "file/base/operation.h"
#include "file/base/shardedfile.h"

namespace {

// A "*" count is looked up on the file systems: not the parser's business.
void CheckSpec(absl::string_view text) {
  if (absl::StrContains(text, "@*")) return;
  absl::StatusOr<file::ParsedShardedFileSpec> spec =
      file::ParseShardedFileSpec(text, file::Defaults());
  if (!spec.ok()) return;
  CHECK(spec->num_shards.has_value());
  const int n = *spec->num_shards;
  CHECK_GT(n, 0);
  CHECK_LT(n, 1000000000);
  const std::string ext =
      spec->extension.empty() ? "" : spec->extension.substr(1);
  const std::string again = file::GenerateShardedFileSpec(spec->base, n, ext);
  absl::StatusOr<file::ParsedShardedFileSpec> reparsed =
      file::ParseShardedFileSpec(again, file::Defaults());
  CHECK(reparsed.ok()) << again;
  CHECK_EQ(reparsed->base, spec->base);
  CHECK(reparsed->num_shards == spec->num_shards);
  CHECK_EQ(reparsed->extension, spec->extension);
  file::GenerateShardedFilePattern(*spec, file::Defaults());
  file::GenerateShardedFilename(*spec, n - 1);
}

void CheckFilename(absl::string_view text) {
  std::string base, ext;
  int shard = 0, n = 0;
  if (!file::ParseShardedFilename(text, &base, &shard, &n, &ext)) return;
  CHECK_GE(shard, 0);
  CHECK_LT(shard, n);
  // Names have no room for larger counts: they do not parse.
  CHECK_LT(n, 1000000000);
  const std::string again = file::GenerateShardedFilename(base, shard, n, ext);
  std::string base2, ext2;
  int shard2 = -1, n2 = -1;
  CHECK(file::ParseShardedFilename(again, &base2, &shard2, &n2, &ext2))
      << again;
  CHECK_EQ(base2, base);
  CHECK_EQ(shard2, shard);
  CHECK_EQ(n2, n);
  CHECK_EQ(ext2, ext);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view text(reinterpret_cast<const char*>(data), size);
  CheckSpec(text);
  CheckFilename(text);
  int shard = -1, n = -1;
  file::ShardedBasenameWithNumShards(text, &shard, &n);
  CHECK_GE(shard, 0);
  CHECK_GE(n, 0);
  return 0;
}
