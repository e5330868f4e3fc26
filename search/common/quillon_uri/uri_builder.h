// Builds a URI piece by piece, or changes a copy of an existing one.
//
//   ASSIGN_OR_RETURN(Uri child,
//                    UriBuilder(dir).AddPathSegment("a b").Build());
//
// Setters of encoded text store it unvalidated; errors surface at Build,
// which validates the whole URI.
#ifndef SEARCH_COMMON_QUILLON_URI_URI_BUILDER_H_
#define SEARCH_COMMON_QUILLON_URI_URI_BUILDER_H_

#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "search/common/quillon_uri/uri.h"

namespace search_common {
namespace quillon_uri {

class UriBuilder {
 public:
  UriBuilder() = default;
  // Takes every component but the opaque part.
  explicit UriBuilder(const Uri& uri);

  UriBuilder& set_scheme(absl::string_view scheme);
  UriBuilder& set_encoded_authority(absl::string_view encoded_authority);
  UriBuilder& set_encoded_path(absl::string_view encoded_path);
  UriBuilder& set_encoded_query(absl::string_view encoded_query);
  UriBuilder& set_encoded_fragment(absl::string_view encoded_fragment);

  // Plain text, encoded here.
  UriBuilder& SetAuthority(absl::string_view authority);
  UriBuilder& SetFragment(absl::string_view fragment);

  // Appends a plain segment; an empty last segment (a trailing "/") is
  // replaced rather than kept.
  UriBuilder& AddPathSegment(absl::string_view segment);
  UriBuilder& AddPathSegments(const std::vector<std::string>& segments);
  UriBuilder& RemoveLastPathSegment();
  UriBuilder& AppendToLastPathSegment(absl::string_view text);

  UriBuilder& SetQueryParam(absl::string_view name, absl::string_view value);
  UriBuilder& RemoveQueryParam(absl::string_view name);

  // The builder keeps the encoded path and query it produced, so building
  // again gives an equal URI.
  absl::StatusOr<Uri> Build();

  // "n=v&..." in key order, names and values fragment-encoded.
  static std::string EncodeKeyValueParams(const Uri::QueryParamMap& params);

 private:
  // Move the path into segments (or the query into the map) for editing.
  // When the stored text does not parse, it stays and Build reports it.
  void SwitchToPathVector();
  void SwitchToQueryMap();

  std::string scheme_;
  std::string encoded_authority_;
  std::string encoded_path_;
  std::string encoded_query_;
  std::string encoded_fragment_;
  std::vector<std::string> path_segments_;
  Uri::QueryParamMap query_params_;
};

}  // namespace quillon_uri
}  // namespace search_common

#endif  // SEARCH_COMMON_QUILLON_URI_URI_BUILDER_H_
