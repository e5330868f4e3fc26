// "tarsier" URIs read from untrusted text: whatever the URI, a rewritten
// path stays below the private files directory, and a rewritten URI maps
// back to a URI that rewrites to it again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "fuzz/fuzz_input.h"
#include "file/path/path.h"
#include "search/common/quillon_uri/uri.h"
#include "stashbox/file/backends/file_uri.h"
#include "stashbox/file/backends/tarsier_backend.h"
#include "stashbox/file/backends/tarsier_uri.h"

namespace {

constexpr char kBase[] = "/base/f";

void CheckBelowBase(const std::string& path) {
  const std::string clean = file::CleanPath(path);
  CHECK(clean == kBase || absl::StartsWith(clean, std::string(kBase) + "/"))
      << path << " leaves " << kBase;
  for (absl::string_view piece :
       absl::StrSplit(absl::string_view(path).substr(sizeof(kBase)), '/')) {
    CHECK(piece != "." && piece != "..") << path;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  // A URI, then a path for the builder.
  const absl::string_view text = input.Until('\n');
  const absl::string_view path = input.TakeRest();
  const stashbox::backends::TarsierBackend backend("pkg", "/base/f/");

  absl::StatusOr<search_common::quillon_uri::Uri> uri =
      search_common::quillon_uri::Uri::Parse(text);
  if (uri.ok()) {
    absl::StatusOr<search_common::quillon_uri::Uri> rewritten =
        backend.RewriteUri(*uri);
    if (rewritten.ok()) {
      absl::StatusOr<std::string> posix =
          stashbox::backends::FileUriAdapter::ToPosixPath(*rewritten);
      CHECK(posix.ok()) << posix.status();
      CheckBelowBase(*posix);
      absl::StatusOr<search_common::quillon_uri::Uri> back =
          backend.ReverseRewriteUri(*rewritten);
      if (back.ok()) {
        absl::StatusOr<search_common::quillon_uri::Uri> again =
            backend.RewriteUri(*back);
        CHECK(again.ok()) << back->ToString() << ": " << again.status();
        CHECK(*again == *rewritten)
            << rewritten->ToString() << " became " << again->ToString();
      }
    }
  }

  absl::StatusOr<search_common::quillon_uri::Uri> built =
      stashbox::backends::TarsierUriBuilder("pkg", kBase)
          .FromPosixPath(path)
          .Build();
  if (built.ok()) {
    absl::StatusOr<std::string> posix =
        stashbox::backends::TarsierUriAdapter("pkg", kBase).ToPosixPath(*built);
    CHECK(posix.ok()) << built->ToString() << ": " << posix.status();
    CheckBelowBase(*posix);
  }
  return 0;
}
