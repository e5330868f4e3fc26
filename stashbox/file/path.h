// Path helpers of the file storage. CleanPath works on plain paths; Dirname,
// Basename and Extension read their argument as a URI text.
#ifndef STASHBOX_FILE_PATH_H_
#define STASHBOX_FILE_PATH_H_

#include <string>

#include "absl/strings/string_view.h"
#include "search/common/quillon_uri/uri.h"

namespace stashbox {
namespace io {

bool IsAbsolutePath(absl::string_view path);

// The canonical form of a plain path (file::CleanPath).
std::string CleanPath(absl::string_view path);

// For a URI text: scheme, "://", the decoded authority and the decoded path
// up to and with its last "/" (file:/a/b gives file:///a/). A text that is
// no URI is its own directory part.
std::string Dirname(absl::string_view uri);
// The decoded last path component of a URI text; empty for a text that is
// no URI or whose path ends with "/".
std::string Basename(absl::string_view uri);
// The text after the last "." of Basename; empty without one.
std::string Extension(absl::string_view uri);

// `uri` with the pieces of `path`, split at every "/" (empty pieces kept),
// appended as path segments.
search_common::quillon_uri::Uri UriJoinPath(
    const search_common::quillon_uri::Uri& uri, absl::string_view path);

}  // namespace io
}  // namespace stashbox

#endif  // STASHBOX_FILE_PATH_H_
