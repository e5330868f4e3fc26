// URIs read from untrusted text: Parse -> ToString -> Parse is the
// identity, and URIs built from parsed ones print as texts that parse
// back to them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "fuzz/fuzz_input.h"
#include "search/common/quillon_uri/percent_encoder.h"
#include "search/common/quillon_uri/uri.h"
#include "search/common/quillon_uri/uri_builder.h"

namespace q = search_common::quillon_uri;

namespace {

void CheckReparses(const q::Uri& uri) {
  const std::string text = uri.ToString();
  absl::StatusOr<q::Uri> again = q::Uri::Parse(text);
  CHECK(again.ok()) << text << ": " << again.status();
  CHECK(*again == uri) << text << " reads back as " << again->ToString();
  CHECK_EQ(again->ToString(), text);
  CHECK(again->path_segments() == uri.path_segments());
  CHECK(again->query_params() == uri.query_params());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  // A URI, then on the next lines plain texts for the builder.
  const absl::string_view text = input.Until('\n');
  const absl::string_view piece = input.Until('\n');
  const absl::string_view other = input.TakeRest();

  absl::StatusOr<std::string> decoded = search_common::PercentEncoder::Decode(text);
  if (decoded.ok()) {
    for (const search_common::PercentEncoder* encoder :
         {&search_common::kAuthorityEncoder, &search_common::kPathSegmentEncoder, &search_common::kQueryEncoder,
          &search_common::kFragmentEncoder}) {
      absl::StatusOr<std::string> again =
          search_common::PercentEncoder::Decode(encoder->Encode(*decoded));
      CHECK(again.ok() && *again == *decoded);
    }
  }

  absl::StatusOr<q::Uri> uri = q::Uri::Parse(text);
  if (!uri.ok()) return 0;
  CheckReparses(*uri);

  // Edits through the builder: refused, or printed as text that reads back.
  std::vector<q::UriBuilder> builders;
  builders.emplace_back(*uri);
  builders.back().AddPathSegment(piece);
  builders.emplace_back(*uri);
  builders.back().SetQueryParam(piece, other);
  builders.emplace_back(*uri);
  builders.back().RemoveLastPathSegment().SetFragment(other);
  builders.emplace_back(*uri);
  builders.back().SetAuthority(piece).AppendToLastPathSegment(other);
  builders.emplace_back(*uri);
  builders.back().set_encoded_path(piece).set_encoded_query(other);
  builders.emplace_back(*uri);
  builders.back().set_encoded_authority(piece).RemoveQueryParam(other);
  for (q::UriBuilder& builder : builders) {
    absl::StatusOr<q::Uri> built = builder.Build();
    if (built.ok()) CheckReparses(*built);
  }
  return 0;
}
