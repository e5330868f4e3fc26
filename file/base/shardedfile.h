// Sharded file names: a data set split into N files is named by a spec
// "base@N.ext" (or "base@*.ext" when N is to be found on disk), and its
// files by "base-SSSSS-of-NNNNN.ext". These functions build and parse specs
// and shard names, list the names, make a glob that matches every shard and
// find N from the files present.
#ifndef FILE_BASE_SHARDEDFILE_H_
#define FILE_BASE_SHARDEDFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace file {

class Options;

struct ParsedShardedFileSpec {
  std::string base;
  // Absent when the count is "*" and no shards were found.
  absl::optional<int32_t> num_shards;
  // With its leading dot, or empty.
  std::string extension;
};

// "" for an empty extension, else "." + ext.
std::string ExtensionWithDot(absl::string_view ext);

// base@n.ext, or base@*.ext for n == 0.
std::string GenerateShardedFileSpec(absl::string_view base, int n,
                                    absl::string_view ext);
std::string GenerateShardedFileSpec(absl::string_view base, int n);

// INVALID_ARGUMENT for text that is not a spec, OUT_OF_RANGE for a count
// that does not fit an int32 or is 10^9 or more (no name has room for it).
// A "*" count is looked up on disk; when that fails the count is absent.
absl::StatusOr<ParsedShardedFileSpec> ParseShardedFileSpec(
    absl::string_view spec, const Options& options);
// False when the spec does not parse or its count stays unknown. Each
// output is optional; ext gets the extension without its dot.
bool ParseShardedFileSpec(absl::string_view spec, std::string* base, int* n,
                          std::string* ext, const Options& options);
bool ParseShardedFileSpec(absl::string_view spec, std::string* base, int* n,
                          const Options& options);

// Finds the count from the first shard on disk; false when there is none,
// more than one, or the match fails. `ext` carries its dot.
bool DetectNumberOfShards(absl::string_view base, absl::string_view ext,
                          int* n, const Options& options);
bool DetectNumberOfShards(absl::string_view base, int* n,
                          const Options& options);

// A glob that matches every shard; for an unknown count (0 or absent and
// not found on disk) one that matches any count. The spec's extension
// carries its dot, the `ext` of the other forms does not.
std::string GenerateShardedFilePattern(const ParsedShardedFileSpec& spec,
                                       const Options& options);
std::string GenerateShardedFilePattern(absl::string_view base, int n,
                                       absl::string_view ext,
                                       const Options& options);
std::string GenerateShardedFilePattern(absl::string_view base, int n,
                                       const Options& options);

// The pattern of `text` when it is a spec with a known count, else `text`.
std::string NormalizeToShardedFilePattern(absl::string_view text,
                                          const Options& options);

// base-SSSSS-of-NNNNN.ext; the shard is padded to the count's width. A
// count of 10^9 or more is fatal ("Unsupported"). `ext` has no dot.
std::string GenerateShardedFilename(const ParsedShardedFileSpec& spec,
                                    int shard);
std::string GenerateShardedFilename(absl::string_view base, int shard, int n,
                                    absl::string_view ext);
std::string GenerateShardedFilename(absl::string_view base, int shard, int n);

// The names of shards 0 .. n-1; empty for an absent or non-positive count.
std::vector<std::string> GenerateShardedFilenames(
    const ParsedShardedFileSpec& spec);
std::vector<std::string> GenerateShardedFilenames(absl::string_view base,
                                                  int n,
                                                  absl::string_view ext);
std::vector<std::string> GenerateShardedFilenames(absl::string_view base,
                                                  int n);
// False, with *out untouched, when the spec does not parse to a count.
bool GenerateShardedFilenames(absl::string_view spec,
                              std::vector<std::string>* out,
                              const Options& options);

// False unless `name` is a shard name whose shard is below its count and
// whose count is below 10^9 (the counts names have room for). Each output
// is optional; ext gets the extension without its dot, or "".
bool ParseShardedFilename(absl::string_view name, std::string* base,
                          int* shard, int* n, std::string* ext);

// The final component of `path` without its shard suffix (shard and count
// of at least five digits each), or the whole component (and 0s) when it
// has none.
std::string ShardedBasenameWithNumShards(absl::string_view path, int* shard,
                                         int* n);
std::string ShardedBasename(absl::string_view path);

}  // namespace file

#endif  // FILE_BASE_SHARDEDFILE_H_
