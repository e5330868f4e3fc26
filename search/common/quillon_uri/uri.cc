#include "search/common/quillon_uri/uri.h"

#include <algorithm>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "search/common/quillon_uri/percent_encoder.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace search_common {
namespace quillon_uri {
namespace {

bool IsSchemeChar(char c) {
  return absl::ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
}

}  // namespace

Uri::Uri(std::string scheme, std::string encoded_authority,
         std::string encoded_path, std::string encoded_query,
         std::string encoded_opaque_part, std::string encoded_fragment)
    : scheme_(std::move(scheme)),
      encoded_authority_(std::move(encoded_authority)),
      encoded_path_(std::move(encoded_path)),
      encoded_query_(std::move(encoded_query)),
      encoded_opaque_part_(std::move(encoded_opaque_part)),
      encoded_fragment_(std::move(encoded_fragment)) {}

absl::StatusOr<Uri> Uri::Parse(absl::string_view text) {
  if (text.empty()) {
    return util::InvalidArgumentErrorBuilder() << "Empty URI";
  }
  const size_t colon = text.find(':');
  if (colon == absl::string_view::npos || colon == 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Invalid URI (invalid scheme)";
  }
  const absl::string_view scheme = text.substr(0, colon);
  absl::string_view rest = text.substr(colon + 1);

  absl::string_view authority, path, query, opaque_part, fragment;
  if (rest.empty() || rest.front() != '/') {
    const size_t hash = rest.find('#');
    opaque_part = rest.substr(0, hash);
    if (hash != absl::string_view::npos) fragment = rest.substr(hash + 1);
  } else {
    if (absl::StartsWith(rest, "//")) {
      rest.remove_prefix(2);
      const size_t slash = rest.find('/');
      authority = rest.substr(0, slash);
      rest = slash == absl::string_view::npos ? absl::string_view()
                                              : rest.substr(slash);
    }
    if (rest.empty() || rest.front() != '/') {
      return util::InvalidArgumentErrorBuilder()
             << "Invalid URI (missing absolute path)";
    }
    const size_t hash = rest.find('#');
    size_t question = rest.find('?');
    if (question > hash) question = absl::string_view::npos;
    const size_t path_end = std::min(question, hash);
    path = rest.substr(0, path_end);
    if (question != absl::string_view::npos) {
      query = rest.substr(question + 1, hash == absl::string_view::npos
                                            ? absl::string_view::npos
                                            : hash - question - 1);
      if (query.empty()) {
        return util::InvalidArgumentErrorBuilder()
               << "Invalid URI (empty query)";
      }
    }
    if (hash != absl::string_view::npos) {
      fragment = rest.substr(hash + 1);
      if (fragment.empty()) {
        return util::InvalidArgumentErrorBuilder()
               << "Invalid URI (empty fragment)";
      }
    }
  }

  Uri uri{std::string(scheme), std::string(authority),   std::string(path),
          std::string(query),  std::string(opaque_part), std::string(fragment)};
  RETURN_IF_ERROR(uri.Initialize());
  return uri;
}

absl::Status Uri::Initialize() {
  if (!IsOpaque() && !encoded_opaque_part_.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "If path, authority, or query are present, opaque part must be "
              "empty.";
  }
  if (!encoded_opaque_part_.empty() && encoded_opaque_part_.front() == '/') {
    return util::InvalidArgumentErrorBuilder()
           << "Encoded opaque part cannot begin with '/'.";
  }
  if (scheme_.empty()) {
    return util::InvalidArgumentErrorBuilder() << "Empty scheme";
  }
  if (!absl::ascii_isalpha(scheme_.front())) {
    return util::InvalidArgumentErrorBuilder() << "Invalid scheme";
  }
  for (char c : scheme_) {
    if (!IsSchemeChar(c)) {
      return util::InvalidArgumentErrorBuilder() << "Invalid scheme";
    }
  }
  ASSIGN_OR_RETURN(authority_, PercentEncoder::Decode(encoded_authority_));
  ASSIGN_OR_RETURN(fragment_, PercentEncoder::Decode(encoded_fragment_));
  ASSIGN_OR_RETURN(opaque_part_, PercentEncoder::Decode(encoded_opaque_part_));
  ASSIGN_OR_RETURN(path_segments_, ParsePathSegments(encoded_path_));
  ASSIGN_OR_RETURN(query_params_, ParseKeyValueParams(encoded_query_));
  // Components put together by UriBuilder must print as a text that parses
  // back to them; Parse never produces these.
  if (!IsOpaque() && (encoded_path_.empty() || encoded_path_.front() != '/')) {
    return util::InvalidArgumentErrorBuilder()
           << "Invalid URI (missing absolute path)";
  }
  if (encoded_authority_.find('/') != std::string::npos ||
      encoded_path_.find_first_of("?#") != std::string::npos ||
      encoded_query_.find('#') != std::string::npos ||
      encoded_opaque_part_.find('#') != std::string::npos) {
    return util::InvalidArgumentErrorBuilder()
           << "Invalid URI (delimiter inside a component)";
  }
  return absl::OkStatus();
}

absl::StatusOr<std::vector<std::string>> Uri::ParsePathSegments(
    absl::string_view encoded_path) {
  std::vector<std::string> segments;
  bool first = true;
  for (absl::string_view piece : absl::StrSplit(encoded_path, '/')) {
    if (first) {
      first = false;
      continue;
    }
    ASSIGN_OR_RETURN(std::string segment, PercentEncoder::Decode(piece));
    segments.push_back(std::move(segment));
  }
  return segments;
}

absl::StatusOr<Uri::QueryParamMap> Uri::ParseKeyValueParams(
    absl::string_view encoded_query) {
  QueryParamMap params;
  for (absl::string_view piece :
       absl::StrSplit(encoded_query, '&', absl::SkipEmpty())) {
    std::vector<absl::string_view> parts = absl::StrSplit(piece, '=');
    if (parts.size() != 2) {
      return util::InvalidArgumentErrorBuilder()
             << "Invalid name,value string.";
    }
    ASSIGN_OR_RETURN(std::string name, PercentEncoder::Decode(parts[0]));
    ASSIGN_OR_RETURN(std::string value, PercentEncoder::Decode(parts[1]));
    params[std::move(name)] = std::move(value);
  }
  return params;
}

std::string Uri::Path() const {
  return absl::StrCat("/", absl::StrJoin(path_segments_, "/"));
}

absl::optional<std::string> Uri::GetQueryParam(absl::string_view name) const {
  auto it = query_params_.find(std::string(name));
  if (it == query_params_.end()) return absl::nullopt;
  return it->second;
}

bool Uri::IsOpaque() const {
  return encoded_authority_.empty() && encoded_path_.empty() &&
         encoded_query_.empty();
}

std::string Uri::ToString() const {
  std::string text = absl::StrCat(scheme_, ":");
  if (IsOpaque()) {
    absl::StrAppend(&text, encoded_opaque_part_);
  } else {
    // An empty authority is still written when the path starts with "//",
    // which would otherwise be read as the authority.
    if (!encoded_authority_.empty() ||
        absl::StartsWith(encoded_path_, "//")) {
      absl::StrAppend(&text, "//", encoded_authority_);
    }
    absl::StrAppend(&text, encoded_path_);
    if (!encoded_query_.empty()) absl::StrAppend(&text, "?", encoded_query_);
  }
  if (!encoded_fragment_.empty()) {
    absl::StrAppend(&text, "#", encoded_fragment_);
  }
  return text;
}

bool operator==(const Uri& a, const Uri& b) {
  return a.scheme_ == b.scheme_ &&
         a.encoded_authority_ == b.encoded_authority_ &&
         a.encoded_path_ == b.encoded_path_ &&
         a.encoded_query_ == b.encoded_query_ &&
         a.encoded_opaque_part_ == b.encoded_opaque_part_ &&
         a.encoded_fragment_ == b.encoded_fragment_;
}

void PrintTo(const Uri& uri, std::ostream* os) { *os << uri.ToString(); }

}  // namespace quillon_uri
}  // namespace search_common
