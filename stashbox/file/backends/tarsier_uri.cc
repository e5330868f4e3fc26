#include "stashbox/file/backends/tarsier_uri.h"

#include <utility>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "search/common/quillon_uri/percent_encoder.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/file_storage.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace backends {
namespace {

using ::search_common::kPathSegmentEncoder;
using ::search_common::quillon_uri::UriBuilder;

bool IsReservedModuleName(absl::string_view module) {
  static const auto* const kReserved = new absl::flat_hash_set<absl::string_view>{
      "default", "unused", "special", "reserved", "shared", "virtual"};
  return kReserved->contains(module);
}

bool IsReservedAccountId(absl::string_view account) {
  static const auto* const kReserved = new absl::flat_hash_set<absl::string_view>{
      "common", "default", "unused", "special", "reserved", "virtual"};
  return kReserved->contains(account);
}

// Segments are joined under the base directory as they are, so one that
// could climb out of it or split into several is refused.
absl::Status CheckPlainSegment(absl::string_view what,
                               absl::string_view segment) {
  if (segment == "." || segment == ".." ||
      segment.find_first_of(absl::string_view("/\0", 2)) !=
          absl::string_view::npos) {
    return util::InvalidArgumentErrorBuilder()
           << what << " \"" << absl::CEscape(segment)
           << "\" is not a plain path segment.";
  }
  return absl::OkStatus();
}

absl::string_view WithoutTrailingSlash(absl::string_view path) {
  absl::ConsumeSuffix(&path, "/");
  return path;
}

}  // namespace

TarsierUriBuilder::TarsierUriBuilder(absl::string_view package_name,
                                     absl::string_view base_directory)
    : base_directory_(WithoutTrailingSlash(base_directory)),
      package_name_(package_name) {}

TarsierUriBuilder& TarsierUriBuilder::FromUri(const Uri& uri) {
  if (uri.scheme() != "tarsier") {
    error_ = util::InvalidArgumentErrorBuilder() << "Scheme must be tarsier.";
    return *this;
  }
  package_name_ = uri.authority();
  const std::vector<std::string>& segments = uri.path_segments();
  if (segments.size() < 3) {
    error_ = util::InvalidArgumentErrorBuilder()
             << "Path must have 4 or more components.";
    return *this;
  }
  location_ = segments[0];
  module_ = segments[1];
  account_ = segments[2];
  relative_path_segments_.assign(segments.begin() + 3, segments.end());
  error_ = absl::OkStatus();
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::FromPosixPath(absl::string_view path) {
  if (!absl::StartsWith(path, base_directory_) ||
      path.size() <= base_directory_.size() ||
      path[base_directory_.size()] != '/') {
    error_ = util::InvalidArgumentErrorBuilder()
             << "Path must begin with internal files path.";
    return *this;
  }
  std::vector<std::string> pieces =
      absl::StrSplit(path.substr(base_directory_.size() + 1), '/');
  if (pieces.size() < 3) {
    error_ = util::InvalidArgumentErrorBuilder()
             << "Missing module, account, or directory.";
    return *this;
  }
  location_ = kDefaultLocation;
  module_ = std::move(pieces[0]);
  account_ = std::move(pieces[1]);
  relative_path_segments_.assign(std::make_move_iterator(pieces.begin() + 2),
                                 std::make_move_iterator(pieces.end()));
  error_ = absl::OkStatus();
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::SetLocation(absl::string_view location) {
  location_ = std::string(location);
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::SetModule(absl::string_view module) {
  module_ = std::string(module);
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::SetAccount(absl::string_view account) {
  account_ = std::string(account);
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::AddRelativePathSegment(
    absl::string_view segment) {
  relative_path_segments_.emplace_back(segment);
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::AddRelativePathSegments(
    const std::vector<std::string>& segments) {
  relative_path_segments_.insert(relative_path_segments_.end(),
                                 segments.begin(), segments.end());
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::RemoveLastRelativePathSegment() {
  if (!relative_path_segments_.empty()) relative_path_segments_.pop_back();
  return *this;
}

TarsierUriBuilder& TarsierUriBuilder::WithTransform(
    absl::string_view transform_spec) {
  transform_specs_.emplace_back(transform_spec);
  return *this;
}

absl::StatusOr<Uri> TarsierUriBuilder::Build() const {
  if (!error_.ok()) return util::StatusBuilder(error_);
  if (location_ != kDefaultLocation) {
    return util::InvalidArgumentErrorBuilder()
           << "Expected 'files' location, got " << location_;
  }
  if (IsReservedModuleName(module_)) {
    return util::InvalidArgumentErrorBuilder()
           << "Module name " << module_ << " is reserved.";
  }
  if (IsReservedAccountId(account_)) {
    return util::InvalidArgumentErrorBuilder()
           << "Account ID " << account_ << " is reserved.";
  }
  RETURN_IF_ERROR(CheckPlainSegment("Module name", module_));
  RETURN_IF_ERROR(CheckPlainSegment("Account ID", account_));
  for (const std::string& segment : relative_path_segments_) {
    RETURN_IF_ERROR(CheckPlainSegment("Relative path segment", segment));
  }
  // The path is encoded here rather than segment by segment through
  // UriBuilder, which would let a segment replace an empty one before it
  // and so shift an empty module or account into the next field.
  std::string encoded_path;
  for (const std::string* segment : {&location_, &module_, &account_}) {
    absl::StrAppend(&encoded_path, "/", kPathSegmentEncoder.Encode(*segment));
  }
  for (const std::string& segment : relative_path_segments_) {
    absl::StrAppend(&encoded_path, "/", kPathSegmentEncoder.Encode(segment));
  }
  UriBuilder builder;
  builder.set_scheme("tarsier")
      .SetAuthority(package_name_)
      .set_encoded_path(encoded_path)
      .set_encoded_fragment(JoinTransformSpecs(transform_specs_));
  return builder.Build();
}

TarsierUriAdapter::TarsierUriAdapter(absl::string_view package_name,
                                     absl::string_view base_directory)
    : package_name_(package_name),
      base_directory_(WithoutTrailingSlash(base_directory)) {}

absl::StatusOr<std::string> TarsierUriAdapter::ToPosixPath(
    const Uri& uri) const {
  // Building the URI again checks its structure, names and segments.
  RETURN_IF_ERROR(TarsierUriBuilder(package_name_, base_directory_)
                      .FromUri(uri)
                      .Build()
                      .status());
  if (!uri.authority().empty() && uri.authority() != package_name_) {
    return util::InvalidArgumentErrorBuilder()
           << "Wrong package. Expected " << package_name_ << " got "
           << uri.authority();
  }
  const std::vector<std::string>& segments = uri.path_segments();
  return absl::StrCat(
      base_directory_, "/",
      absl::StrJoin(segments.begin() + 1, segments.end(), "/"));
}

}  // namespace backends
}  // namespace stashbox
