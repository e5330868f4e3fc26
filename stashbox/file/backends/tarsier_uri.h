// URIs of an application's private files, named by package, location,
// module and account rather than by path:
//   tarsier://package/files/module/account/relative/path
// which maps to <base directory>/module/account/relative/path.
//
// Module, account and relative segments must be plain names: ".", ".." and
// text holding "/" or NUL are refused, so every mapped path stays under the
// base directory.
#ifndef STASHBOX_FILE_BACKENDS_TARSIER_URI_H_
#define STASHBOX_FILE_BACKENDS_TARSIER_URI_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "search/common/quillon_uri/uri.h"

namespace stashbox {
namespace backends {

using ::search_common::quillon_uri::Uri;

inline constexpr char kDefaultLocation[] = "files";
inline constexpr char kDefaultModule[] = "common";
inline constexpr char kDefaultAccount[] = "shared";

// Builds and checks "tarsier" URIs. The first error of FromUri or
// FromPosixPath sticks until one of them succeeds, and is what Build
// returns.
class TarsierUriBuilder {
 public:
  // One trailing "/" of `base_directory` is dropped.
  TarsierUriBuilder(absl::string_view package_name,
                    absl::string_view base_directory);

  // Takes package, location, module, account and relative segments from a
  // URI with at least three path segments.
  TarsierUriBuilder& FromUri(const Uri& uri);
  // Takes module, account and relative segments from a path below the base
  // directory; the location becomes "files".
  TarsierUriBuilder& FromPosixPath(absl::string_view path);
  TarsierUriBuilder& SetLocation(absl::string_view location);
  TarsierUriBuilder& SetModule(absl::string_view module);
  TarsierUriBuilder& SetAccount(absl::string_view account);
  TarsierUriBuilder& AddRelativePathSegment(absl::string_view segment);
  TarsierUriBuilder& AddRelativePathSegments(
      const std::vector<std::string>& segments);
  TarsierUriBuilder& RemoveLastRelativePathSegment();
  TarsierUriBuilder& WithTransform(absl::string_view transform_spec);

  // Refuses a location other than "files", reserved module names and
  // account IDs, and segments that are not plain names.
  absl::StatusOr<Uri> Build() const;

 private:
  std::string base_directory_;
  std::string package_name_;
  std::string location_ = kDefaultLocation;
  std::string module_ = kDefaultModule;
  std::string account_ = kDefaultAccount;
  std::vector<std::string> relative_path_segments_;
  std::vector<std::string> transform_specs_;
  absl::Status error_;
};

class TarsierUriAdapter {
 public:
  // One trailing "/" of `base_directory` is dropped.
  TarsierUriAdapter(absl::string_view package_name,
                    absl::string_view base_directory);

  // The base directory joined with the module, account and relative
  // segments. The URI must pass TarsierUriBuilder's checks and name this
  // package or none.
  absl::StatusOr<std::string> ToPosixPath(const Uri& uri) const;

 private:
  std::string package_name_;
  std::string base_directory_;
};

}  // namespace backends
}  // namespace stashbox

#endif  // STASHBOX_FILE_BACKENDS_TARSIER_URI_H_
