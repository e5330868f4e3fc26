// Internationalised host names: the ASCII (Punycode) and Unicode forms of a
// host name under UTS #46 (transitional processing, bidi checks, no STD3
// rules), and tests for Punycode labels.
//
// ToASCII is not a validator: without STD3 rules it lets blanks and "/"
// through; callers that need a legal host name check its characters.
#ifndef WEBUTIL_URL_IDN_H_
#define WEBUTIL_URL_IDN_H_

#include <string>

#include "absl/strings/string_view.h"

namespace webutil_url {

// The ASCII form ("bücher.example" -> "xn--bcher-kva.example"); false and
// `*out` unchanged when the name does not convert.
bool ToASCII(absl::string_view host, std::string* out);
// The Unicode form in UTF-8; false and `*out` unchanged when the name does
// not convert or converts to a name with an empty label.
bool ToUTF8(absl::string_view host, std::string* out);

// More than 4 bytes: two ASCII letters, then "--".
bool IsPunycodeLabel(const char* label, int len);
// Whether any dot-separated label is a Punycode label.
bool IsPunycodeHost(const char* host, int len);

}  // namespace webutil_url

#endif  // WEBUTIL_URL_IDN_H_
