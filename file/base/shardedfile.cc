#include "file/base/shardedfile.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "file/base/filesystem.h"
#include "file/path/path.h"
#include "re2/re2.h"
#include "util/regexp/re2/glob.h"

namespace file {
namespace {

// Shard names have room for at most nine digits of count.
constexpr int32_t kMaxShards = 1000000000;

const RE2& SpecRegexp() {
  static const RE2* const re = new RE2(R"re((.*)@(\*|\d*[1-9]\d*)(?:(\..+))?)re");
  return *re;
}

const RE2& FilenameRegexp() {
  static const RE2* const re =
      new RE2(R"re((.*)-(\d+)-of-(\d*[1-9]\d*)(?:\.(.+))?)re");
  return *re;
}

const RE2& BasenameRegexp() {
  static const RE2* const re =
      new RE2(R"re((.*)-(\d{5,})-of-(\d{5,})(?:\..+)?)re");
  return *re;
}

re2::StringPiece Piece(absl::string_view text) {
  return re2::StringPiece(text.data(), text.size());
}

int ShardWidth(int n) {
  if (n < 100000) return 5;
  if (n < 1000000) return 6;
  if (n < 10000000) return 7;
  if (n < 100000000) return 8;
  if (n < kMaxShards) return 9;
  LOG(FATAL) << "num_shards == " << n << ": Unsupported";
  return 0;
}

// `ext` carries its dot.
std::string ShardedFilename(absl::string_view base, int shard, int n,
                            absl::string_view ext) {
  return absl::StrFormat("%s-%0*d-of-%05d%s", base, ShardWidth(n), shard, n,
                         ext);
}

// The glob's expression without its anchors, for embedding.
bool UnanchoredRegexp(absl::string_view glob, std::string* out) {
  absl::StatusOr<std::string> re = util::GlobToRegexp(glob, util::GlobOptions());
  if (!re.ok() || re->size() < 2) return false;
  *out = re->substr(1, re->size() - 2);
  return true;
}

std::string WithoutDot(const std::string& ext) {
  return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

std::string ExtensionWithDot(absl::string_view ext) {
  return ext.empty() ? std::string() : absl::StrCat(".", ext);
}

std::string GenerateShardedFileSpec(absl::string_view base, int n,
                                    absl::string_view ext) {
  return absl::StrCat(base, "@", n == 0 ? "*" : absl::StrCat(n),
                      ExtensionWithDot(ext));
}

std::string GenerateShardedFileSpec(absl::string_view base, int n) {
  return GenerateShardedFileSpec(base, n, "");
}

absl::StatusOr<ParsedShardedFileSpec> ParseShardedFileSpec(
    absl::string_view spec, const Options& options) {
  ParsedShardedFileSpec parsed;
  std::string count;
  if (!RE2::FullMatch(Piece(spec), SpecRegexp(), &parsed.base, &count,
                      &parsed.extension)) {
    return absl::InvalidArgumentError(
        absl::StrCat("'", spec, "' is not a valid sharded file spec."));
  }
  if (count == "*") {
    int n = 0;
    if (DetectNumberOfShards(parsed.base, parsed.extension, &n, options)) {
      parsed.num_shards = n;
    }
    return parsed;
  }
  int32_t n = 0;
  if (!absl::SimpleAtoi(count, &n) || n >= kMaxShards) {
    return absl::OutOfRangeError(
        absl::StrCat("'", spec, "' is not a valid sharded file spec. '", count,
                     "' is too large to represent as an integer."));
  }
  parsed.num_shards = n;
  return parsed;
}

bool ParseShardedFileSpec(absl::string_view spec, std::string* base, int* n,
                          std::string* ext, const Options& options) {
  absl::StatusOr<ParsedShardedFileSpec> parsed =
      ParseShardedFileSpec(spec, options);
  if (!parsed.ok() || !parsed->num_shards.has_value()) return false;
  if (base != nullptr) *base = parsed->base;
  if (n != nullptr) *n = *parsed->num_shards;
  if (ext != nullptr) *ext = WithoutDot(parsed->extension);
  return true;
}

bool ParseShardedFileSpec(absl::string_view spec, std::string* base, int* n,
                          const Options& options) {
  return ParseShardedFileSpec(spec, base, n, nullptr, options);
}

bool DetectNumberOfShards(absl::string_view base, absl::string_view ext,
                          int* n, const Options& options) {
  const std::string collapsed = CollapseSlashes(base);
  std::vector<std::string> names;
  if (!Match(absl::StrCat(collapsed, "-00000*-of-?????*", ext), &names, options)
           .ok()) {
    return false;
  }
  std::string base_re, ext_re;
  if (!UnanchoredRegexp(collapsed, &base_re) ||
      !UnanchoredRegexp(ext, &ext_re)) {
    return false;
  }
  const RE2 first_shard(
      absl::StrCat(base_re, R"re(-(0{5,})-of-(\d{5,}))re", ext_re));
  if (!first_shard.ok()) return false;
  std::string count;
  for (const std::string& name : names) {
    std::string zeros, this_count;
    if (!RE2::FullMatch(name, first_shard, &zeros, &this_count)) continue;
    if (zeros.size() > this_count.size()) continue;
    if (!count.empty()) return false;  // first shards of two data sets
    count = this_count;
  }
  int32_t found = 0;
  // A count no shard name has room for is no count.
  if (count.empty() || !absl::SimpleAtoi(count, &found) || found >= kMaxShards) {
    return false;
  }
  *n = found;
  return true;
}

bool DetectNumberOfShards(absl::string_view base, int* n,
                          const Options& options) {
  return DetectNumberOfShards(base, "", n, options);
}

std::string GenerateShardedFilePattern(const ParsedShardedFileSpec& spec,
                                       const Options& options) {
  int n = spec.num_shards.value_or(0);
  if (n == 0 && !DetectNumberOfShards(spec.base, spec.extension, &n, options)) {
    return absl::StrCat(spec.base, "-?????*-of-?????*", spec.extension);
  }
  return absl::StrFormat("%s-%s-of-%05d%s", spec.base,
                         ShardWidth(n) == 5 ? "?????" : "?????*", n,
                         spec.extension);
}

std::string GenerateShardedFilePattern(absl::string_view base, int n,
                                       absl::string_view ext,
                                       const Options& options) {
  return GenerateShardedFilePattern(
      ParsedShardedFileSpec{std::string(base), n, ExtensionWithDot(ext)},
      options);
}

std::string GenerateShardedFilePattern(absl::string_view base, int n,
                                       const Options& options) {
  return GenerateShardedFilePattern(base, n, "", options);
}

std::string NormalizeToShardedFilePattern(absl::string_view text,
                                          const Options& options) {
  absl::StatusOr<ParsedShardedFileSpec> parsed =
      ParseShardedFileSpec(text, options);
  if (!parsed.ok() || !parsed->num_shards.has_value()) return std::string(text);
  return GenerateShardedFilePattern(*parsed, options);
}

std::string GenerateShardedFilename(const ParsedShardedFileSpec& spec,
                                    int shard) {
  return ShardedFilename(spec.base, shard, spec.num_shards.value_or(0),
                         spec.extension);
}

std::string GenerateShardedFilename(absl::string_view base, int shard, int n,
                                    absl::string_view ext) {
  return ShardedFilename(base, shard, n, ExtensionWithDot(ext));
}

std::string GenerateShardedFilename(absl::string_view base, int shard, int n) {
  return ShardedFilename(base, shard, n, "");
}

std::vector<std::string> GenerateShardedFilenames(
    const ParsedShardedFileSpec& spec) {
  std::vector<std::string> names;
  const int n = spec.num_shards.value_or(0);
  if (n <= 0) return names;
  names.reserve(n);
  for (int shard = 0; shard < n; ++shard) {
    names.push_back(ShardedFilename(spec.base, shard, n, spec.extension));
  }
  return names;
}

std::vector<std::string> GenerateShardedFilenames(absl::string_view base,
                                                  int n,
                                                  absl::string_view ext) {
  return GenerateShardedFilenames(
      ParsedShardedFileSpec{std::string(base), n, ExtensionWithDot(ext)});
}

std::vector<std::string> GenerateShardedFilenames(absl::string_view base,
                                                  int n) {
  return GenerateShardedFilenames(base, n, "");
}

bool GenerateShardedFilenames(absl::string_view spec,
                              std::vector<std::string>* out,
                              const Options& options) {
  std::string base, ext;
  int n = 0;
  if (!ParseShardedFileSpec(spec, &base, &n, &ext, options)) return false;
  *out = GenerateShardedFilenames(base, n, ext);
  return true;
}

bool ParseShardedFilename(absl::string_view name, std::string* base,
                          int* shard, int* n, std::string* ext) {
  std::string parsed_base, shard_text, count_text, parsed_ext;
  if (!RE2::FullMatch(Piece(name), FilenameRegexp(), &parsed_base, &shard_text,
                      &count_text, &parsed_ext)) {
    return false;
  }
  int32_t parsed_shard = 0, parsed_n = 0;
  // A count no shard name has room for is no count, as for specs.
  if (!absl::SimpleAtoi(shard_text, &parsed_shard) ||
      !absl::SimpleAtoi(count_text, &parsed_n) || parsed_shard >= parsed_n ||
      parsed_n >= kMaxShards) {
    return false;
  }
  if (base != nullptr) *base = std::move(parsed_base);
  if (shard != nullptr) *shard = parsed_shard;
  if (n != nullptr) *n = parsed_n;
  if (ext != nullptr) *ext = std::move(parsed_ext);
  return true;
}

std::string ShardedBasenameWithNumShards(absl::string_view path, int* shard,
                                         int* n) {
  const absl::string_view name = Basename(path);
  std::string base, shard_text, count_text;
  int32_t parsed_shard = 0, parsed_n = 0;
  // Numbers too large for an int32 are no shard suffix.
  if (!RE2::FullMatch(Piece(name), BasenameRegexp(), &base, &shard_text,
                      &count_text) ||
      !absl::SimpleAtoi(shard_text, &parsed_shard) ||
      !absl::SimpleAtoi(count_text, &parsed_n)) {
    base = std::string(name);
    parsed_shard = 0;
    parsed_n = 0;
  }
  if (shard != nullptr) *shard = parsed_shard;
  if (n != nullptr) *n = parsed_n;
  return base;
}

std::string ShardedBasename(absl::string_view path) {
  return ShardedBasenameWithNumShards(path, nullptr, nullptr);
}

}  // namespace file
