// Recognises a number written in kanji at the start of a text (digits,
// the units below ten thousand, the myriad units) with an optional counter
// suffix, and cuts it into parts with their readings after the sound
// changes between neighbouring parts. Reads the tables of the tokenizer's
// data set in place.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_KANJI_NUMBER_PARSER_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_KANJI_NUMBER_PARSER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/embedded_data_set.h"

namespace i18n_yomira {
namespace tokenizer {

// A view of entries sorted by key (ascending bytes for string keys).
template <typename K, typename V>
class EmbeddedMap {
 public:
  using Entry = KeyAndValue<K, V>;

  EmbeddedMap() = default;
  EmbeddedMap(const Entry* begin, const Entry* end) : begin_(begin), end_(end) {}
  explicit EmbeddedMap(ArraySlice<Entry> entries)
      : begin_(entries.begin()), end_(entries.end()) {}

  const Entry* begin() const { return begin_; }
  const Entry* end() const { return end_; }

  // The entry with `key`, or end().
  const Entry* find(const K& key) const {
    const Entry* it = std::lower_bound(
        begin_, end_, key,
        [](const Entry& entry, const K& k) { return entry.key < k; });
    return it != end_ && it->key == key ? it : end_;
  }

  // The entry for the longest prefix of `text` that begins some key, when
  // that prefix is itself a key; else end(). String keys only.
  const Entry* LongestPrefixMatch(absl::string_view text) const {
    if (begin_ == end_) return end_;
    const Entry* first = begin_;
    const Entry* last = end_;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const uint8_t byte = static_cast<uint8_t>(text[i]);
      auto byte_at = [i](const Entry& entry) -> uint8_t {
        return i < entry.key.size() ? static_cast<uint8_t>(entry.key[i]) : 0;
      };
      const Entry* lo = std::partition_point(
          first, last, [&](const Entry& e) { return byte_at(e) < byte; });
      const Entry* hi = std::partition_point(
          lo, last, [&](const Entry& e) { return byte_at(e) == byte; });
      if (lo == hi) break;
      first = lo;
      last = hi;
    }
    return first->key == text.substr(0, i) ? first : end_;
  }

 private:
  const Entry* begin_ = nullptr;
  const Entry* end_ = nullptr;
};

class KanjiNumberParser {
 public:
  // (byte length, token id)
  using NumberToken = std::pair<size_t, uint16_t>;
  // (surface in the text, reading)
  using Part = std::pair<absl::string_view, absl::string_view>;

  // The data set must outlive the parser.
  explicit KanjiNumberParser(const EmbeddedDataSet& data_set);

  // True when a number starts `text`: `parts` gets its parts and
  // `*has_counter_suffix` whether a counter suffix ends it. On false both
  // are left untouched.
  bool Parse(absl::string_view text, std::vector<Part>* parts,
             bool* has_counter_suffix) const;
  // The bytes of the number at the start of `text` (no suffix, no sound
  // changes); appends its tokens.
  size_t PrefixMatchKanjiNumber(absl::string_view text,
                                std::vector<NumberToken>* tokens) const;
  // The same for one group below ten thousand.
  size_t PrefixMatchKanjiNumberLessThan10000(
      absl::string_view text, std::vector<NumberToken>* tokens) const;
  // Rewrites the ids of neighbouring tokens by the euphonic rules, left
  // to right, each step seeing the rewrites before it.
  void ApplyKanjiNumberEuphonicRule(std::vector<NumberToken>* tokens) const;

 private:
  // The reading of token `id`; empty for an id beyond the table.
  absl::string_view Reading(uint16_t id) const;

  ArraySlice<const char*> kanji_number_readings_;
  ArraySlice<StringAndUint16> kanji_number_large_units_;
  ArraySlice<StringAndUint16> kanji_number_small_units_;
  EmbeddedMap<uint32_t, uint32_t> kanji_number_euphonic_rules_;
  EmbeddedMap<absl::string_view, uint16_t> kanji_number_digits_;
  EmbeddedMap<absl::string_view, uint16_t> kanji_number_counter_suffixes_;
};

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_KANJI_NUMBER_PARSER_H_
