// URL utilities: percent escaping after RFC 2396.
#ifndef WEBUTIL_URL_URL_H_
#define WEBUTIL_URL_URL_H_

#include <string>

#include "absl/strings/string_view.h"

class URL {
 public:
  // Every byte outside the unreserved set (letters, digits and
  // - _ . ! ~ * ' ( )) becomes "%" and two upper-case hexadecimal digits; a
  // space becomes "%20".
  static std::string EscapeRFC2396(absl::string_view text);
  // Replaces *out with the decoded text: "%" and two hexadecimal digits
  // give that byte, "+" a space; every other byte, a "%" without two
  // hexadecimal digits too, is copied. Never fails.
  static void UnescapeString(absl::string_view text, std::string* out);

  URL() = delete;
};

#endif  // WEBUTIL_URL_URL_H_
