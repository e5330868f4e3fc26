// The known second-level domains: ICANN public-suffix rules of two or three
// labels under a two-letter country code ("co.uk", "gov.uk"), lower-case
// ASCII ("xn--" for international labels), sorted; generated at build time
// from Debian's public suffix list by tools/gen_public_suffix_data.py.
#ifndef WEBUTIL_URL_KNOWN_2LDS_H_
#define WEBUTIL_URL_KNOWN_2LDS_H_

#include <cstddef>

namespace webutil_url {

extern const char* const kKnown2LDs[];
extern const size_t kNumKnown2LDs;

}  // namespace webutil_url

#endif  // WEBUTIL_URL_KNOWN_2LDS_H_
