// The per-character tables of URL parsing and escaping.
//
// Action tables map a byte to what a component does with it (the codes
// below). Host maps give the byte to write (below 0x80, upper case
// lowered) or a class: above 0xBF ends the host, (entry & 0x90) == 0x90 is
// written "%xy", (entry & 0xA0) == 0xA0 makes the host bad.
#ifndef WEBUTIL_URL_URL_TABLES_H_
#define WEBUTIL_URL_URL_TABLES_H_

#include <array>
#include <cstdint>

namespace ztl {
class Charmap;
}  // namespace ztl

namespace webutil_url {

using ByteTable = std::array<uint8_t, 256>;

enum CharAction : uint8_t {
  kActionEscape = 0,          // write "%XY"
  kActionParams = 1,          // ';' starts the params
  kActionQuery = 2,           // '?' starts the query
  kActionFragment = 3,        // '#' starts the fragment
  kActionEscapeInvalid = 4,   // write "%XY" and mark the URL invalid
  kActionDrop = 5,            // drop the byte
  kActionPercent = 6,         // '%'
  kActionUnreserved = 7,      // as is; an escape of it is decoded
  kActionUserInfoColon = 8,   // ':' in user information
  kActionBackslash = 9,       // written as '/'
  kActionKeep = 10,           // as is; an escape of it stays escaped
};

extern const ByteTable new_path_params_map;
extern const ByteTable brovel_path_map;  // same as new_path_params_map
extern const ByteTable old_path_params_map;
extern const ByteTable new_query_map;
extern const ByteTable brovel_query_map;
extern const ByteTable old_query_map;
extern const std::array<ByteTable, 2> fragment_maps;
extern const ByteTable login_map;

extern const ByteTable new_host_char_map;
extern const ByteTable old_host_char_map;

extern const ztl::Charmap kNothingCharmap;
extern const ztl::Charmap kEverythingCharmap;
extern const ztl::Charmap kIsTabCrLf;
extern const ztl::Charmap kAuthorityEscape;
extern const ztl::Charmap kSchemeSpecificCanonicalEscape;
extern const ztl::Charmap kSchemeSpecificCanonicalUnescape;
extern const ztl::Charmap kHostCanonicalEscape;
extern const ztl::Charmap kHostCanonicalUnescape;
extern const ztl::Charmap kIPv6AddressCharacters;
extern const ztl::Charmap kUnreservedRFC2396Escape;
extern const ztl::Charmap kUnreservedRFC3986Escape;
extern const ztl::Charmap kQuillon1Escape;
extern const ztl::Charmap k7BitASCIICharmap;
extern const ztl::Charmap kNon7BitASCIICharmap;
extern const ztl::Charmap k7BitPrintableASCIICharmap;

}  // namespace webutil_url

#endif  // WEBUTIL_URL_URL_TABLES_H_
