#include "i18n/cjk/ja/i18n_yomira/tokenizer/kanji_number_parser.h"

#include "absl/strings/match.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

// A number right before these has no counter suffix: 月 and 日 begin
// the names of weekdays.
constexpr absl::string_view kNumberSuffixExceptions[] = {"月曜", "日曜"};

// The index of the first unit at `k` or later whose key is empty or
// begins `text`; units.size() when none.
size_t FindUnit(const ArraySlice<StringAndUint16>& units, size_t k,
                absl::string_view text) {
  for (; k < units.size(); ++k) {
    if (absl::StartsWith(text, units[k].key)) return k;
  }
  return units.size();
}

// The index after unit `k`, skipping an alternative spelling with the
// same id.
size_t NextUnitIndex(const ArraySlice<StringAndUint16>& units, size_t k) {
  return k + 1 < units.size() && units[k + 1].value == units[k].value ? k + 2
                                                                      : k + 1;
}

}  // namespace

KanjiNumberParser::KanjiNumberParser(const EmbeddedDataSet& data_set)
    : kanji_number_readings_(data_set.kanji_number_readings),
      kanji_number_large_units_(data_set.kanji_number_large_units),
      kanji_number_small_units_(data_set.kanji_number_small_units),
      kanji_number_euphonic_rules_(data_set.kanji_number_euphonic_rules),
      kanji_number_digits_(data_set.kanji_number_digits),
      kanji_number_counter_suffixes_(data_set.kanji_number_counter_suffixes) {}

size_t KanjiNumberParser::PrefixMatchKanjiNumberLessThan10000(
    absl::string_view text, std::vector<NumberToken>* tokens) const {
  size_t total = 0;
  size_t k = 0;
  for (;;) {
    size_t digit_length = 0;
    const auto* digit = kanji_number_digits_.LongestPrefixMatch(text);
    if (digit != kanji_number_digits_.end()) {
      digit_length = digit->key.size();
      tokens->emplace_back(digit_length, digit->value);
      text.remove_prefix(digit_length);
    }
    k = FindUnit(kanji_number_small_units_, k, text);
    if (k >= kanji_number_small_units_.size()) return total + digit_length;
    const StringAndUint16& unit = kanji_number_small_units_[k];
    tokens->emplace_back(unit.key.size(), unit.value);
    text.remove_prefix(unit.key.size());
    total += digit_length + unit.key.size();
    k = NextUnitIndex(kanji_number_small_units_, k);
  }
}

size_t KanjiNumberParser::PrefixMatchKanjiNumber(
    absl::string_view text, std::vector<NumberToken>* tokens) const {
  size_t group = PrefixMatchKanjiNumberLessThan10000(text, tokens);
  size_t total = 0;
  size_t k = 0;
  for (;;) {
    if (group == 0 || k >= kanji_number_large_units_.size()) {
      return total + group;
    }
    const absl::string_view rest = text.substr(group);
    k = FindUnit(kanji_number_large_units_, k, rest);
    if (k >= kanji_number_large_units_.size()) return total + group;
    const StringAndUint16& unit = kanji_number_large_units_[k];
    tokens->emplace_back(unit.key.size(), unit.value);
    total += group + unit.key.size();
    text = rest.substr(unit.key.size());
    k = NextUnitIndex(kanji_number_large_units_, k);
    group = PrefixMatchKanjiNumberLessThan10000(text, tokens);
  }
}

void KanjiNumberParser::ApplyKanjiNumberEuphonicRule(
    std::vector<NumberToken>* tokens) const {
  for (size_t j = 1; j < tokens->size(); ++j) {
    uint16_t& left = (*tokens)[j - 1].second;
    uint16_t& right = (*tokens)[j].second;
    const auto* rule = kanji_number_euphonic_rules_.find(
        (static_cast<uint32_t>(left) << 16) | right);
    if (rule == kanji_number_euphonic_rules_.end()) continue;
    left = static_cast<uint16_t>(rule->value >> 16);
    right = static_cast<uint16_t>(rule->value & 0xFFFF);
  }
}

absl::string_view KanjiNumberParser::Reading(uint16_t id) const {
  if (id >= kanji_number_readings_.size()) return absl::string_view();
  const char* reading = kanji_number_readings_[id];
  return reading == nullptr ? absl::string_view() : absl::string_view(reading);
}

bool KanjiNumberParser::Parse(absl::string_view text, std::vector<Part>* parts,
                              bool* has_counter_suffix) const {
  std::vector<NumberToken> tokens;
  const size_t length = PrefixMatchKanjiNumber(text, &tokens);
  if (tokens.empty()) return false;

  const absl::string_view rest = text.substr(std::min(length, text.size()));
  const auto* suffix = kanji_number_counter_suffixes_.LongestPrefixMatch(rest);
  *has_counter_suffix = false;
  if (suffix != kanji_number_counter_suffixes_.end()) {
    bool exception = false;
    for (absl::string_view word : kNumberSuffixExceptions) {
      exception = exception || absl::StartsWith(rest, word);
    }
    if (!exception) {
      *has_counter_suffix = true;
      tokens.emplace_back(suffix->key.size(), suffix->value);
    }
  }
  ApplyKanjiNumberEuphonicRule(&tokens);

  parts->clear();
  absl::string_view remaining = text;
  for (const NumberToken& token : tokens) {
    const size_t n = std::min(token.first, remaining.size());
    parts->emplace_back(remaining.substr(0, n), Reading(token.second));
    remaining.remove_prefix(n);
  }
  return true;
}

}  // namespace tokenizer
}  // namespace i18n_yomira
