// URL: the protocol table that decides how a URL of each scheme is split,
// the escape/unescape core shared by every component, and percent escaping
// after RFC 2396.
#ifndef WEBUTIL_URL_URL_H_
#define WEBUTIL_URL_URL_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace ztl {
class Charmap;
}  // namespace ztl

namespace webutil_url {

struct Buffer;

// How a URL of one scheme is split. `name` is NUL-terminated, null only for
// the record of unregistered schemes.
struct ProtocolFlags {
  uint16_t flags;
  uint16_t default_port;
  const char* name;
};

// Bits of ProtocolFlags::flags.
enum ProtocolFlagBits : uint16_t {
  kProtocolMarked = 0x0001,         // ftp, sftp, smb, telnet; nothing reads it
  kProtocolRelative = 0x0002,       // relative references resolve
  kProtocolAuthority = 0x0004,      // "//" introduces an authority
  kProtocolNetloc = 0x0008,         // the authority holds login, host, port
  kProtocolEmptyHost = 0x0010,      // an empty host is allowed
  kProtocolOpaque = 0x0020,         // all after "scheme:" is one part
  kProtocolParams = 0x0040,         // ';' starts the params
  kProtocolQuery = 0x0080,          // '?' starts the query
  kProtocolFragment = 0x0100,       // '#' starts the fragment
};

// The built-in records, in lookup order: 0 is http, 2 the empty name (no
// scheme), 29 the record of unregistered schemes.
constexpr int kNumProtocols = 30;
extern const ProtocolFlags protocol_flags[kNumProtocols];

}  // namespace webutil_url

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

  // A buffer that receives escaped text holds 3 x input + 1 bytes.
  static constexpr int kEscapeFactor = 3;

  // The record of `name`, compared byte for byte (callers lower-case
  // first): built-in records, then custom ones in registration order, else
  // the unregistered-scheme record. Never null.
  static const webutil_url::ProtocolFlags* FindProtocolInfo(
      absl::string_view name);

  // Appends a copy of `record` to the process-wide custom list. The name
  // text stays the caller's and must live as long as the process. A name
  // equal to a built-in one is never found.
  static void RegisterCustomProtocol(const webutil_url::ProtocolFlags& record);

  // Writes `text` to `out`: a valid escape "%XY" is decoded when its byte is
  // in `unescape`, else kept with upper-case digits; any other byte in
  // `escape` is written as "%XY". `out` holds 3 x text.size() bytes (just
  // text.size() when `escape` is empty). Returns the bytes written.
  static size_t MungeEscapes(absl::string_view text, char* out,
                             const ztl::Charmap& escape,
                             const ztl::Charmap& unescape);

  // The same into `buffer`, cut to its capacity; `text` may be the buffer's
  // own. Always NUL-terminates and sets the size; false when the result was
  // cut.
  static bool MungeEscapesIntoBuffer(absl::string_view text,
                                     webutil_url::Buffer* buffer,
                                     const ztl::Charmap& escape,
                                     const ztl::Charmap& unescape);

  URL() = delete;
};

#endif  // WEBUTIL_URL_URL_H_
