#include "stashbox/file/backends/file_uri.h"

#include <utility>

#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/file_storage.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {

using ::search_common::quillon_uri::UriBuilder;

FileUriBuilder& FileUriBuilder::FromUri(const Uri& uri) {
  if (uri.scheme() != "file") {
    error_ = util::InvalidArgumentErrorBuilder() << "Scheme must be file.";
    return *this;
  }
  path_segments_ = uri.path_segments();
  return *this;
}

FileUriBuilder& FileUriBuilder::FromPosixPath(absl::string_view path) {
  if (!path.empty() && path.front() != '/') {
    error_ = util::InvalidArgumentErrorBuilder() << "Absolute path required.";
    return *this;
  }
  path_segments_ = absl::StrSplit(path, '/');
  return *this;
}

FileUriBuilder& FileUriBuilder::AddPathSegment(absl::string_view segment) {
  path_segments_.emplace_back(segment);
  return *this;
}

FileUriBuilder& FileUriBuilder::AddPathSegments(
    const std::vector<std::string>& segments) {
  path_segments_.insert(path_segments_.end(), segments.begin(), segments.end());
  return *this;
}

FileUriBuilder& FileUriBuilder::AddRelativePath(absl::string_view path) {
  for (absl::string_view piece : absl::StrSplit(path, '/')) {
    path_segments_.emplace_back(piece);
  }
  return *this;
}

FileUriBuilder& FileUriBuilder::RemoveLastPathSegment() {
  if (path_segments_.empty()) return *this;
  path_segments_.pop_back();
  if (path_segments_.empty()) path_segments_.emplace_back();
  return *this;
}

FileUriBuilder& FileUriBuilder::WithTransform(
    absl::string_view transform_spec) {
  transform_specs_.emplace_back(transform_spec);
  return *this;
}

absl::StatusOr<Uri> FileUriBuilder::Build() const {
  if (!error_.ok()) return util::StatusBuilder(error_);
  UriBuilder builder;
  builder.set_scheme("file")
      .AddPathSegments(path_segments_)
      .set_encoded_fragment(JoinTransformSpecs(transform_specs_));
  return builder.Build();
}

absl::StatusOr<Uri> FileUri::FromPosixPath(absl::string_view path) {
  return FileUriBuilder().FromPosixPath(path).Build();
}

absl::StatusOr<Uri> FileUri::ParseUriOrPath(absl::string_view text) {
  if (absl::StartsWith(text, "/")) return FromPosixPath(text);
  return Uri::Parse(text);
}

absl::StatusOr<std::string> FileUriAdapter::ToPosixPath(const Uri& uri) {
  if (uri.scheme() != "file") {
    return util::InvalidArgumentErrorBuilder()
           << "Scheme must be file: " << uri.scheme();
  }
  if (!uri.authority().empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "Authority must be empty: " << uri.authority();
  }
  if (uri.IsOpaque()) {
    return util::InvalidArgumentErrorBuilder() << "Must not be opaque";
  }
  return uri.Path();
}

absl::StatusOr<std::string> FileUriAdapter::ToPosixPath(
    absl::string_view uri_text) {
  ASSIGN_OR_RETURN(Uri uri, Uri::Parse(uri_text));
  return ToPosixPath(uri);
}

}  // namespace backends
}  // namespace stashbox
