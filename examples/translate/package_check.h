// Loading one direction of a package directory on its own, to tell a user
// why it cannot be used.
#ifndef EXAMPLES_TRANSLATE_PACKAGE_CHECK_H_
#define EXAMPLES_TRANSLATE_PACKAGE_CHECK_H_

#include <string>

#include "absl/status/status.h"

namespace translating::offline::service {
class DictSpec;
}  // namespace translating::offline::service

namespace lingoweave::examples {

// The variant of the packages this program reads.
inline constexpr char kPackageVariant[] = "25";

// Loads the spec's direction fully (every file present, every structural
// check). OK when it loads; otherwise FAILED_PRECONDITION whose message
// names the package directory and the file at fault ("package P is damaged:
// F fails its checks", "... is incomplete: F is missing").
absl::Status CheckPackageDirection(
    const translating::offline::service::DictSpec& spec);

// OK unless the files of the spec's package hold another pair than its
// directory names: FAILED_PRECONDITION "package directory D holds files of
// de_en". A file it cannot read tells nothing: the load reports it.
absl::Status CheckPackageFilesPair(
    const translating::offline::service::DictSpec& spec);

// "dict.de_en_25" for the pair (either order) and variant.
std::string PackageDirectoryName(const std::string& a, const std::string& b,
                                 const std::string& variant = kPackageVariant);

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_PACKAGE_CHECK_H_
