// The older table of HTML named character references: the 252 of HTML 4.01
// with their HTML 4.01 code points and 95 further names, 347 rows. Lookup
// is exact and case-sensitive; names of 2 to 8 bytes only.
#ifndef WEBUTIL_HTML_ENTITY_MAPPER_H_
#define WEBUTIL_HTML_ENTITY_MAPPER_H_

struct HtmlEntity {
  const char* name;
  int code_point;
};

class EntityMapper {
 public:
  // The row of name[0, len), or null.
  static const HtmlEntity* Lookup(const char* name, unsigned len);
};

// The code point of name[0, len), or -1.
int LookupEntity(const char* name, int len);

namespace webutil {
namespace html {
namespace internal {

inline int LookupEntity(const char* name, int len) {
  return ::LookupEntity(name, len);
}

}  // namespace internal
}  // namespace html
}  // namespace webutil

#endif  // WEBUTIL_HTML_ENTITY_MAPPER_H_
