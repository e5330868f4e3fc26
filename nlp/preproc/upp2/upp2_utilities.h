// Lexical tests the universal preprocessor runs before it splits a token
// (web address, e-mail address) and the table of script values that code
// points had before Unicode 8.0, which its models were trained with.
#ifndef NLP_PREPROC_UPP2_UPP2_UTILITIES_H_
#define NLP_PREPROC_UPP2_UPP2_UTILITIES_H_

#include <cstdint>

#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "util/utf8/proptables/script_enum.h"

namespace nlp {
namespace universal_preprocessor {

class UPP2Utilities {
 public:
  UPP2Utilities() = delete;

  // True when `text` is an absolute web address (scheme "http", "https",
  // "ftp" or an app scheme; a bracketed IPv6 host, a dotted-quad host or a
  // host whose last label is a known top-level domain), an absolute or
  // relative path, or becomes a web address with "http://" put before it.
  // Purely lexical; bytes that are not ASCII are never letters.
  static bool IsValidUrl(absl::string_view text);

  // True when the whole of `text` is an e-mail address, a named or angle
  // address, or a group, under the address syntax of RFC 5322 with every
  // byte from 0x7F on taken as an ordinary character.
  static bool IsValidAddress(absl::string_view text);

  // Code point -> script value it had before Unicode 8.0, for the code
  // points whose script changed. Builds a new map on every call; callers
  // keep the result.
  static absl::node_hash_map<int32_t, UnicodeScript> GetScriptEnumMap();
};

// True when the `length` bytes at `text` are none or spaces (0x20) only.
bool EmptyOrSpaceOnly(const char* text, int length);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UPP2_UTILITIES_H_
