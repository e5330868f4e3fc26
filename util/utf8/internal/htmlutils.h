// Reading HTML character references.
#ifndef UTIL_UTF8_INTERNAL_HTMLUTILS_H_
#define UTIL_UTF8_INTERNAL_HTMLUTILS_H_

namespace utf8 {

// The code point a numeric character reference stands for: values below
// 256 read as Windows-1252 (C0 controls other than TAB, LF, FF and CR, DEL
// and the five undefined bytes become blanks); surrogates, noncharacters
// and values beyond U+10FFFF become U+FFFD; the rest stay.
char32_t FixUnicodeValue(char32_t v);

class HtmlUtils {
 public:
  // Reads the character reference that starts p[0, n) ("&name;", "&#ddd;"
  // or "&#xhh;"), returning its code point and setting *consumed to the
  // bytes it spans, the final ";" included when present. Returns -1 when
  // p does not start one; *consumed is then 0 when p[0] is not "&", else 1.
  //
  // Like browsers, accepts a named reference below U+0100 without its ";"
  // (larger ones need it), reads numeric references below 256 as
  // Windows-1252 with controls made blanks, and gives U+FFFD for surrogates,
  // noncharacters and values beyond U+10FFFF.
  static int ReadEntity(const char* p, int n, int* consumed);
};

}  // namespace utf8

#endif  // UTIL_UTF8_INTERNAL_HTMLUTILS_H_
