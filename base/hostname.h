// The machine's host name, read once and cached without the production
// domain suffix.
#ifndef BASE_HOSTNAME_H_
#define BASE_HOSTNAME_H_

#include <string>

#include "absl/strings/string_view.h"

namespace base {

absl::string_view Hostname();

namespace hostname_internal {
// The domain suffix dropped from host names of production machines.
inline constexpr char kProdDomainSuffix[] = ".prod.lingoweave";
// Cuts `name` before its first "." when everything from there is exactly
// the production suffix.
void TrimProdHostname(std::string* name);
}  // namespace hostname_internal

}  // namespace base

// The same as a C string.
const char* Hostname();

#endif  // BASE_HOSTNAME_H_
