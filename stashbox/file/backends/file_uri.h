// Conversions between POSIX paths and "file" URIs.
//
//   ASSIGN_OR_RETURN(Uri uri, FileUri::FromPosixPath("/d/model.bin"));
//   ASSIGN_OR_RETURN(std::string path, FileUriAdapter::ToPosixPath(uri));
#ifndef STASHBOX_FILE_BACKENDS_FILE_URI_H_
#define STASHBOX_FILE_BACKENDS_FILE_URI_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "search/common/quillon_uri/uri.h"

namespace stashbox {
namespace backends {

using ::search_common::quillon_uri::Uri;

// Builds a "file" URI from path segments and transform specs. The first
// error of FromUri or FromPosixPath sticks (a later one replaces it) and is
// what Build returns.
class FileUriBuilder {
 public:
  // The URI's decoded path segments; INVALID_ARGUMENT "Scheme must be
  // file." for any other scheme.
  FileUriBuilder& FromUri(const Uri& uri);
  // The pieces of `path` cut at every "/". INVALID_ARGUMENT "Absolute path
  // required." for a non-empty path not starting with "/"; an empty path is
  // the root.
  FileUriBuilder& FromPosixPath(absl::string_view path);
  FileUriBuilder& AddPathSegment(absl::string_view segment);
  FileUriBuilder& AddPathSegments(const std::vector<std::string>& segments);
  // Cuts `path` at every "/", empty pieces included.
  FileUriBuilder& AddRelativePath(absl::string_view path);
  // Never leaves the list empty: the root stays.
  FileUriBuilder& RemoveLastPathSegment();
  FileUriBuilder& WithTransform(absl::string_view transform_spec);

  // "file:" and the segments as an absolute path (empty segments vanish
  // except a final one), with the transforms in the fragment.
  absl::StatusOr<Uri> Build() const;

 private:
  std::vector<std::string> path_segments_;
  std::vector<std::string> transform_specs_;
  absl::Status error_;
};

class FileUri {
 public:
  static absl::StatusOr<Uri> FromPosixPath(absl::string_view path);
  // An absolute path becomes a "file" URI; any other text is parsed as a
  // URI of whatever scheme.
  static absl::StatusOr<Uri> ParseUriOrPath(absl::string_view text);
};

class FileUriAdapter {
 public:
  // The URI's path, not cleaned. The scheme must be exactly "file", the
  // authority empty and the URI not opaque (INVALID_ARGUMENT otherwise).
  static absl::StatusOr<std::string> ToPosixPath(const Uri& uri);
  static absl::StatusOr<std::string> ToPosixPath(absl::string_view uri_text);
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_FILE_URI_H_
