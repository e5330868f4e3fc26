#include "file/memfile/inline_file.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "base/quillon_initializer.h"
#include "file/base/operation.h"
#include "file/base/wrappedfile.h"
#include "file/path/path.h"
#include "strings/escaping.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"
#include "util/compression/brioko/internal/brioko.h"
#include "util/regexp/re2/glob.h"
#include "webutil/url/url.h"

namespace {

constexpr char kPrefix[] = "/inline";
constexpr char kEmptyPath[] = "/inline/empty";
constexpr char kNoCompressor[] =
    "Unable to load compressor instance. No Brioko, you go hungry.";

// The decoded contents, kept beside the in-memory file that reads them.
class InlineMemFile : public WrappedFile {
 public:
  // Takes `data`.
  InlineMemFile(absl::string_view path, std::string* data)
      : WrappedFile(StringFile(path, *data, kDisallowMMap), path,
                    TAKE_OWNERSHIP),
        data_(data) {}

  bool Open() override { return true; }
  bool OpenWithOp(file::Operation* op) override {
    return File::OpenWithOp(op);
  }

 private:
  const std::unique_ptr<std::string> data_;
};

std::string InlinePath(absl::string_view kind, absl::string_view encoded) {
  return absl::StrCat(kPrefix, "/", kind, "/", encoded);
}

std::string WebSafeBase64(absl::string_view data) {
  std::string encoded;
  VANTRx_strings::WebSafeBase64EscapeWithPadding(data, &encoded);
  return encoded;
}

absl::Status Base64Decode(absl::string_view data, std::string* out) {
  if (absl::WebSafeBase64Unescape(data, out) || absl::Base64Unescape(data, out)) {
    return absl::OkStatus();
  }
  return absl::NotFoundError(
      absl::StrCat("Could not base64 decode data ", data));
}

// Decodes an inline path into its contents and kind.
absl::Status DecodeInlinePath(absl::string_view path, std::string* contents,
                              std::string* kind) {
  absl::string_view encoded;
  if (path == kEmptyPath) {
    *kind = "empty";
  } else {
    // A relative path is named as such even when it is also short of
    // slashes.
    if (!absl::StartsWith(path, "/")) {
      return absl::NotFoundError(
          absl::StrCat("inline file path '", path, "' must be absolute."));
    }
    const std::vector<absl::string_view> pieces =
        absl::StrSplit(path, absl::MaxSplits('/', 3));
    if (pieces.size() < 4) {
      return absl::NotFoundError(absl::StrCat(
          "inline file path '", path, "' should contain exactly 3 slashes."));
    }
    if (pieces[1] != "inline") {
      return absl::NotFoundError(absl::StrCat(
          "inline file path '", path, "' does not start with ", kPrefix));
    }
    *kind = std::string(pieces[2]);
    encoded = pieces[3];
  }
  contents->clear();
  if (*kind == "b64") return Base64Decode(encoded, contents);
  if (*kind == "brk") {
    std::string compressed;
    if (absl::Status status = Base64Decode(encoded, &compressed);
        !status.ok()) {
      return status;
    }
    util::compression::Compressor* brioko =
        util::compression::BriokoCompressor();
    if (brioko == nullptr) return absl::NotFoundError(kNoCompressor);
    if (!brioko->Uncompress(compressed, contents)) {
      return absl::NotFoundError(absl::StrCat(
          "Brioko could not decompress data contained in ", encoded));
    }
    return absl::OkStatus();
  }
  if (*kind == "url") {
    URL::UnescapeString(encoded, contents);
    return absl::OkStatus();
  }
  if (*kind == "empty") return absl::OkStatus();
  return absl::NotFoundError(
      absl::StrCat("Unknown inline file format: ", *kind));
}

bool IsExecuteOnlyDirectory(absl::string_view path) {
  if (absl::EndsWith(path, "/")) path.remove_suffix(1);
  return path == "/inline" || path == "/inline/b64" || path == "/inline/brk" ||
         path == "/inline/url";
}

// The file case of Stat.
absl::Status StatInlineFile(absl::string_view path,
                            tech::file::StatProto* stat) {
  std::string contents;
  std::string kind;
  if (absl::Status status = DecodeInlinePath(path, &contents, &kind);
      !status.ok()) {
    return status;
  }
  if (stat != nullptr) {
    stat->set_file_type(tech::file::FILE);
    stat->set_encoding(kind);
    stat->set_length(static_cast<int64_t>(contents.size()));
    stat->set_mtime_nsecs(0);
    stat->set_immutable(true);
    stat->set_protected_(true);
    stat->set_mode(0444);
    stat->set_owner("nobody");
    stat->set_group("none");
  }
  return absl::OkStatus();
}

void SetSize(uint64_t bytes, tech::file::Unsigned128* size) {
  size->set_low(bytes);
  size->set_high(0);
}

}  // namespace

std::string GetInlineFilename(absl::string_view data) {
  if (data.empty()) return kEmptyPath;
  return InlinePath("b64", WebSafeBase64(data));
}

std::string GetCompressedInlineFilename(absl::string_view data) {
  if (data.empty()) return kEmptyPath;
  util::compression::Compressor* brioko =
      util::compression::BriokoCompressor();
  CHECK(brioko) << kNoCompressor;
  std::string compressed;
  brioko->Compress(data, &compressed);
  return InlinePath("brk", WebSafeBase64(compressed));
}

std::string GetUrlEncodedInlineFilename(absl::string_view data) {
  if (data.empty()) return kEmptyPath;
  // "%" is escaped here rather than left to the escaper, which may keep
  // escapes that are already there.
  std::string escaped;
  bool first = true;
  for (absl::string_view piece : absl::StrSplit(data, '%')) {
    if (!first) escaped += "%25";
    first = false;
    escaped += URL::EscapeRFC2396(piece);
  }
  return file::JoinPath("/inline/url", escaped);
}

absl::Status InlineFileFactory::Open(absl::string_view filename,
                                     absl::string_view mode, File** f,
                                     const file::Options& options) {
  if (mode != "r" && mode != "rb" && mode != "rt") {
    return absl::InvalidArgumentError(
        absl::StrCat("InlineFile only supports mode \"r\", but was given \"",
                     mode, "\"."));
  }
  auto contents = std::make_unique<std::string>();
  std::string kind;
  if (absl::Status status = DecodeInlinePath(filename, contents.get(), &kind);
      !status.ok()) {
    return status;
  }
  *f = new InlineMemFile(filename, contents.release());
  return absl::OkStatus();
}

File* InlineFileFactory::Create(const char* filename, const char* mode) {
  CHECK(filename != nullptr);
  CHECK(mode != nullptr);
  const absl::string_view m(mode);
  if (!absl::StrContains(m, 'r') || absl::StrContains(m, 'w') ||
      absl::StrContains(m, 'a') || absl::StrContains(m, '+')) {
    return nullptr;
  }
  auto contents = std::make_unique<std::string>();
  std::string kind;
  if (!DecodeInlinePath(filename, contents.get(), &kind).ok()) return nullptr;
  return new InlineMemFile(filename, contents.release());
}

absl::Status InlineFileFactory::Match(absl::string_view pattern,
                                      const StatProtoMatchCallback& callback,
                                      const file::Options& options) {
  if (util::GlobEscape(pattern) != pattern) {
    return absl::UnimplementedError(
        absl::StrCat("Unsupported match request \"", pattern, "\". ",
                     "Inline files have limited match support"));
  }
  tech::file::StatProto stat;
  if (StatInlineFile(pattern, &stat).ok()) {
    bool stop = false;
    callback(pattern, stat, &stop);
  }
  return absl::OkStatus();
}

namespace {

// The callback form of Match collecting the names into `results`.
absl::Status MatchNames(InlineFileFactory* factory, const char* pattern,
                        std::vector<std::string>* results) {
  CHECK(pattern != nullptr);
  CHECK(results != nullptr);
  return factory->Match(
      pattern,
      [results](absl::string_view name,
                const absl::StatusOr<tech::file::StatProto>&, bool*) {
        results->emplace_back(name);
      },
      file::Defaults());
}

}  // namespace

bool InlineFileFactory::Match(const char* pattern,
                              std::vector<std::string>* results,
                              file::MatchType type) {
  return MatchNames(this, pattern, results).ok();
}

bool InlineFileFactory::MatchWithOp(const char* pattern,
                                    std::vector<std::string>* results,
                                    file::MatchType type,
                                    file::Operation* op) {
  const absl::Status status = MatchNames(this, pattern, results);
  if (!status.ok()) {
    file::SetOpStatus(status, op);
    return false;
  }
  return true;
}

absl::Status InlineFileFactory::Stat(absl::string_view path,
                                     tech::file::StatProto* stat,
                                     const file::Options& options) {
  if (IsExecuteOnlyDirectory(path)) {
    if (stat != nullptr) {
      stat->set_file_type(tech::file::DIRECTORY);
      stat->set_length(0);
      stat->set_mtime_nsecs(0);
      stat->set_mode(0111);
      stat->set_sticky(true);
      stat->set_owner("nobody");
      stat->set_group("none");
    }
    return absl::OkStatus();
  }
  return StatInlineFile(path, stat);
}

absl::Status InlineFileFactory::FSStat(absl::string_view path,
                                       tech::file::FSStat* stat,
                                       const file::Options& options) {
  if (stat == nullptr) {
    return absl::InvalidArgumentError("Null tech::file::FSStat passed in.");
  }
  uint64_t size = 0;
  if (!IsExecuteOnlyDirectory(path)) {
    std::string contents;
    std::string kind;
    if (absl::Status status = DecodeInlinePath(path, &contents, &kind);
        !status.ok()) {
      return status;
    }
    size = contents.size();
  }
  SetSize(size, stat->mutable_total_bytes());
  SetSize(size, stat->mutable_used_bytes());
  SetSize(0, stat->mutable_available_bytes());
  return absl::OkStatus();
}

REGISTER_MODULE_INITIALIZER(inline_file, {
  FileFactory::RegisterFactory(new InlineFileFactory,
                               FileFactory::inline_file);
});
DECLARE_MODULE_INITIALIZER(file);
REGISTER_MODULE_INITIALIZER_SEQUENCE(file, inline_file);
