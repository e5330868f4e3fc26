// The known top-level domains: lower-case ASCII ("xn--" for international
// ones), sorted, generated at build time from Debian's public suffix list by
// tools/gen_public_suffix_data.py.
#ifndef WEBUTIL_URL_KNOWN_TLDS_H_
#define WEBUTIL_URL_KNOWN_TLDS_H_

#include <cstddef>

namespace webutil_url {

extern const char* const kKnownTLDs[];
extern const size_t kNumKnownTLDs;

}  // namespace webutil_url

#endif  // WEBUTIL_URL_KNOWN_TLDS_H_
