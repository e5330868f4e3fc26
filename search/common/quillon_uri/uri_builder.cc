#include "search/common/quillon_uri/uri_builder.h"

#include <utility>

#include "absl/strings/str_cat.h"
#include "search/common/quillon_uri/percent_encoder.h"
#include "util/task/status_macros.h"

namespace search_common {
namespace quillon_uri {

UriBuilder::UriBuilder(const Uri& uri)
    : scheme_(uri.scheme()),
      encoded_authority_(uri.encoded_authority()),
      encoded_path_(uri.encoded_path()),
      encoded_query_(uri.encoded_query()),
      encoded_fragment_(uri.encoded_fragment()) {}

UriBuilder& UriBuilder::set_scheme(absl::string_view scheme) {
  scheme_ = std::string(scheme);
  return *this;
}

UriBuilder& UriBuilder::set_encoded_authority(
    absl::string_view encoded_authority) {
  encoded_authority_ = std::string(encoded_authority);
  return *this;
}

UriBuilder& UriBuilder::set_encoded_path(absl::string_view encoded_path) {
  encoded_path_ = std::string(encoded_path);
  return *this;
}

UriBuilder& UriBuilder::set_encoded_query(absl::string_view encoded_query) {
  encoded_query_ = std::string(encoded_query);
  return *this;
}

UriBuilder& UriBuilder::set_encoded_fragment(
    absl::string_view encoded_fragment) {
  encoded_fragment_ = std::string(encoded_fragment);
  return *this;
}

UriBuilder& UriBuilder::SetAuthority(absl::string_view authority) {
  encoded_authority_ = kAuthorityEncoder.Encode(authority);
  return *this;
}

UriBuilder& UriBuilder::SetFragment(absl::string_view fragment) {
  encoded_fragment_ = kFragmentEncoder.Encode(fragment);
  return *this;
}

UriBuilder& UriBuilder::AddPathSegment(absl::string_view segment) {
  SwitchToPathVector();
  if (!path_segments_.empty() && path_segments_.back().empty()) {
    path_segments_.pop_back();
  }
  path_segments_.emplace_back(segment);
  return *this;
}

UriBuilder& UriBuilder::AddPathSegments(
    const std::vector<std::string>& segments) {
  for (const std::string& segment : segments) AddPathSegment(segment);
  return *this;
}

UriBuilder& UriBuilder::RemoveLastPathSegment() {
  SwitchToPathVector();
  if (!path_segments_.empty()) path_segments_.pop_back();
  return *this;
}

UriBuilder& UriBuilder::AppendToLastPathSegment(absl::string_view text) {
  SwitchToPathVector();
  if (!path_segments_.empty()) absl::StrAppend(&path_segments_.back(), text);
  return *this;
}

UriBuilder& UriBuilder::SetQueryParam(absl::string_view name,
                                      absl::string_view value) {
  SwitchToQueryMap();
  query_params_[std::string(name)] = std::string(value);
  return *this;
}

UriBuilder& UriBuilder::RemoveQueryParam(absl::string_view name) {
  SwitchToQueryMap();
  query_params_.erase(std::string(name));
  return *this;
}

absl::StatusOr<Uri> UriBuilder::Build() {
  if (encoded_path_.empty()) {
    for (const std::string& segment : path_segments_) {
      absl::StrAppend(&encoded_path_, "/", kPathSegmentEncoder.Encode(segment));
    }
    path_segments_.clear();
  }
  if (encoded_query_.empty() && !query_params_.empty()) {
    for (const auto& param : query_params_) {
      if (!encoded_query_.empty()) encoded_query_.push_back('&');
      absl::StrAppend(&encoded_query_, kQueryEncoder.Encode(param.first), "=",
                      kQueryEncoder.Encode(param.second));
    }
    query_params_.clear();
  }
  Uri uri(scheme_, encoded_authority_, encoded_path_, encoded_query_,
          /*encoded_opaque_part=*/"", encoded_fragment_);
  RETURN_IF_ERROR(uri.Initialize());
  return uri;
}

std::string UriBuilder::EncodeKeyValueParams(const Uri::QueryParamMap& params) {
  std::string text;
  for (const auto& param : params) {
    if (!text.empty()) text.push_back('&');
    absl::StrAppend(&text, kFragmentEncoder.Encode(param.first), "=",
                    kFragmentEncoder.Encode(param.second));
  }
  return text;
}

void UriBuilder::SwitchToPathVector() {
  if (encoded_path_.empty()) return;
  absl::StatusOr<std::vector<std::string>> segments =
      Uri::ParsePathSegments(encoded_path_);
  if (!segments.ok()) return;
  path_segments_ = *std::move(segments);
  encoded_path_.clear();
}

void UriBuilder::SwitchToQueryMap() {
  if (encoded_query_.empty()) return;
  absl::StatusOr<Uri::QueryParamMap> params =
      Uri::ParseKeyValueParams(encoded_query_);
  if (!params.ok()) return;
  query_params_ = *std::move(params);
  encoded_query_.clear();
}

}  // namespace quillon_uri
}  // namespace search_common
