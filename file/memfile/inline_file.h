// The inline file system: a path whose first component is "inline" carries
// the file's contents itself, in one of three encodings:
//   "/inline/b64/<web-safe base64>"            (standard base64 accepted)
//   "/inline/brk/<web-safe base64 of block-compressed data>"
//   "/inline/url/<RFC 2396 percent escapes>"
// and "/inline/empty" is the empty file. Read-only and stateless; the
// module initializer "inline_file" registers the factory at start-up.
#ifndef FILE_MEMFILE_INLINE_FILE_H_
#define FILE_MEMFILE_INLINE_FILE_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "file/base/filefactory.h"
#include "file/memfile/memfile.h"

// Paths that open as `data`; empty data gives "/inline/empty".
std::string GetInlineFilename(absl::string_view data);
std::string GetCompressedInlineFilename(absl::string_view data);
std::string GetUrlEncodedInlineFilename(absl::string_view data);

// Serves "/inline", factory name "inline-file". "/inline" and
// "/inline/{b64,brk,url}" (with or without one trailing "/") are
// execute-only directories for Stat and FSStat.
class InlineFileFactory : public ReadOnlyFileFactory {
 public:
  InlineFileFactory() = default;

  using FileFactory::Match;
  using FileFactory::Stat;

  // Modes "r", "rb" and "rt" only; a path that does not decode is NOT_FOUND.
  absl::Status Open(absl::string_view filename, absl::string_view mode,
                    File** f, const file::Options& options) override;
  File* Create(const char* filename, const char* mode) override;
  // Matches exact inline paths only: a pattern with a wildcard is
  // UNIMPLEMENTED; one that does not decode matches nothing.
  bool Match(const char* pattern, std::vector<std::string>* results,
             file::MatchType type) override;
  bool MatchWithOp(const char* pattern, std::vector<std::string>* results,
                   file::MatchType type, file::Operation* op) override;
  absl::Status Match(absl::string_view pattern,
                     const StatProtoMatchCallback& callback,
                     const file::Options& options) override;
  // A file reports its encoding (the kind) and its decoded length.
  absl::Status Stat(absl::string_view path, tech::file::StatProto* stat,
                    const file::Options& options) override;
  absl::Status FSStat(absl::string_view path, tech::file::FSStat* stat,
                      const file::Options& options) override;
};

#endif  // FILE_MEMFILE_INLINE_FILE_H_
