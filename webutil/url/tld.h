// Top-level domains: membership in the known list and the top-level domain
// of a host name.
#ifndef WEBUTIL_URL_TLD_H_
#define WEBUTIL_URL_TLD_H_

#include <string>

#include "absl/strings/string_view.h"

namespace webutil_url {

// Exact byte equality with a known top-level domain: "com", not "COM".
bool IsTLD(absl::string_view label);

// The known top-level domain of `host` (a port and one trailing dot are
// ignored; the name is converted to ASCII first) in lower case, or "".
std::string ExtractTLD(absl::string_view host);

}  // namespace webutil_url

#endif  // WEBUTIL_URL_TLD_H_
