#include "stashbox/file/path.h"

#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "file/path/path.h"
#include "search/common/quillon_uri/uri_builder.h"

namespace stashbox {
namespace io {
namespace {

using ::search_common::quillon_uri::Uri;
using ::search_common::quillon_uri::UriBuilder;

// (directory part, base name) of a URI text.
std::pair<std::string, std::string> SplitPath(absl::string_view text) {
  absl::StatusOr<Uri> uri = Uri::Parse(text);
  if (!uri.ok()) return {std::string(text), std::string()};
  const std::string path = uri->Path();
  const size_t base = path.rfind('/') + 1;
  return {absl::StrCat(uri->scheme(), "://", uri->authority(),
                       absl::string_view(path).substr(0, base)),
          path.substr(base)};
}

}  // namespace

bool IsAbsolutePath(absl::string_view path) {
  return file::IsAbsolutePath(path);
}

std::string CleanPath(absl::string_view path) { return file::CleanPath(path); }

std::string Dirname(absl::string_view uri) { return SplitPath(uri).first; }

std::string Basename(absl::string_view uri) { return SplitPath(uri).second; }

std::string Extension(absl::string_view uri) {
  const std::string base = Basename(uri);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

Uri UriJoinPath(const Uri& uri, absl::string_view path) {
  std::vector<std::string> pieces = absl::StrSplit(path, '/');
  absl::StatusOr<Uri> joined = UriBuilder(uri).AddPathSegments(pieces).Build();
  // Segments are encoded when built, so a valid URI always takes them.
  CHECK_OK(joined.status());
  return *std::move(joined);
}

}  // namespace io
}  // namespace stashbox
