// URI values of the file storage. A URI is validated and decoded once when
// it is made (Uri::Parse or UriBuilder::Build) and is immutable afterwards.
// Each component is kept as the encoded text it was made from, which text
// conversion and equality use, and decoded, which readers use.
//
// The grammar is a strict form of the generic syntax: a hierarchical URI has
// an absolute path, a present query or fragment is not empty, and a query is
// a list of name=value pairs.
#ifndef SEARCH_COMMON_QUILLON_URI_URI_H_
#define SEARCH_COMMON_QUILLON_URI_URI_H_

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace search_common {
namespace quillon_uri {

class UriBuilder;

class Uri {
 public:
  using QueryParamMap = std::map<std::string, std::string>;

  static absl::StatusOr<Uri> Parse(absl::string_view text);

  // The decoded segments of an encoded path: the text before the first "/"
  // is dropped, empty segments are kept ("/a/" gives "a" and "").
  static absl::StatusOr<std::vector<std::string>> ParsePathSegments(
      absl::string_view encoded_path);
  // The decoded pairs of "n=v&n2=v2"; empty pieces are skipped, a later
  // name replaces an earlier one.
  static absl::StatusOr<QueryParamMap> ParseKeyValueParams(
      absl::string_view encoded_query);

  const std::string& scheme() const { return scheme_; }
  const std::string& encoded_authority() const { return encoded_authority_; }
  const std::string& encoded_path() const { return encoded_path_; }
  const std::string& encoded_query() const { return encoded_query_; }
  const std::string& encoded_opaque_part() const {
    return encoded_opaque_part_;
  }
  const std::string& encoded_fragment() const { return encoded_fragment_; }
  const std::string& authority() const { return authority_; }
  const std::vector<std::string>& path_segments() const {
    return path_segments_;
  }
  const QueryParamMap& query_params() const { return query_params_; }
  const std::string& opaque_part() const { return opaque_part_; }
  const std::string& fragment() const { return fragment_; }

  // "/" followed by the decoded segments joined with "/".
  std::string Path() const;
  QueryParamMap QueryParams() const { return query_params_; }
  absl::optional<std::string> GetQueryParam(absl::string_view name) const;
  // No authority, path or query (mailto:someone, file:model.bin).
  bool IsOpaque() const;
  std::string ToString() const;

  // Compares the encoded components byte for byte.
  friend bool operator==(const Uri& a, const Uri& b);
  friend bool operator!=(const Uri& a, const Uri& b) { return !(a == b); }

 private:
  friend class UriBuilder;

  Uri(std::string scheme, std::string encoded_authority,
      std::string encoded_path, std::string encoded_query,
      std::string encoded_opaque_part, std::string encoded_fragment);

  // Validates the encoded components and fills the decoded ones.
  absl::Status Initialize();

  std::string scheme_;
  std::string encoded_authority_;
  std::string encoded_path_;
  std::string encoded_query_;
  std::string encoded_opaque_part_;
  std::string encoded_fragment_;
  std::string authority_;
  std::vector<std::string> path_segments_;
  QueryParamMap query_params_;
  std::string opaque_part_;
  std::string fragment_;
};

void PrintTo(const Uri& uri, std::ostream* os);

}  // namespace quillon_uri
}  // namespace search_common

#endif  // SEARCH_COMMON_QUILLON_URI_URI_H_
