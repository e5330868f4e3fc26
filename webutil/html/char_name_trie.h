// A walker over the trie of HTML5 named character references (names
// without "&", e.g. "amp;" and the legacy "amp"), embedded into the program
// as "char_name_trie.dat" (darts-clone units whose values are offsets into
// the text) and "char_name_trie_text.dat" (per name a length byte and the
// UTF-8 replacement text). Walkers are cheap; the data are shared.
#ifndef WEBUTIL_HTML_CHAR_NAME_TRIE_H_
#define WEBUTIL_HTML_CHAR_NAME_TRIE_H_

#include <cstddef>
#include <utility>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"

namespace webutil {
namespace html {

class CharNameTrie {
 public:
  enum State { kReject = 0, kPrefix = 1, kAccept = 2 };

  // (units, text) of the embedded data.
  using Data = std::pair<absl::string_view, absl::string_view>;

  CharNameTrie();
  // Over other data, for tests of damaged data.
  explicit CharNameTrie(const Data& data);
  CharNameTrie(const CharNameTrie&) = delete;
  CharNameTrie& operator=(const CharNameTrie&) = delete;

  // Extends the walked prefix by c. After kReject the walk stays where it
  // was and callers stop.
  State Advance(char c);

  // The replacement text of the complete name walked so far; empty (with
  // an error log) in another state or when the data do not hold it.
  absl::string_view GetText() const;

  // The embedded data, located once.
  static const Data& GetData();
  static Data InitData();

 private:
  const char* units_;
  size_t units_size_;
  const char* text_;
  size_t text_size_;
  Darts::DoubleArray array_;
  size_t node_ = 0;
  // Text offset after a complete name, -1 after a proper prefix, -2 after
  // a rejected byte.
  int value_ = -1;
};

}  // namespace html
}  // namespace webutil

#endif  // WEBUTIL_HTML_CHAR_NAME_TRIE_H_
