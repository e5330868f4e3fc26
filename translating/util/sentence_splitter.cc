#include "translating/util/sentence_splitter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include "absl/base/call_once.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/letter.h"
#include "i18n/utf8/strutil.h"
#include "news/repository/punctuation_mapper.h"
#include "nlp/preproc/internal/thai_sentence_breaker.h"
#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"
#include "re2/re2.h"
#include "unicode/uniset.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/unilib.h"

ABSL_FLAG(int32_t, long_sentence_limit, 1000,
          "Sentence length (code points) from which quotes and parentheses "
          "no longer hold a sentence together; also the piece length of "
          "forced breaking.");
ABSL_FLAG(bool, force_breaking_long_sentences, false,
          "Cut sentences of at least long_sentence_limit bytes into pieces "
          "of long_sentence_limit characters.");
ABSL_FLAG(bool, break_sentence_inside_quotes_and_parentheses, false,
          "Ignore quotes and parentheses when splitting sentences.");
ABSL_FLAG(bool, avoid_break_after_ordinals, true,
          "Never end a sentence after a word like \"3.\".");
ABSL_FLAG(std::string, zuv_thai_sentence_breaking_strategy, "noneshort",
          "Strategy of the Thai sentence breaker.");

namespace {

using i18n::languages::Language;
using StringSet = absl::flat_hash_set<std::string>;

const unsigned char kAbbreviationList[] = {
#include "translating/util/abbreviations.inc"
};

constexpr char32_t kSentEndMarkers[] = {
    '.',    '?',    '!',    ';',    0x0589, 0x061F, 0x06D4, 0x104A, 0x104B,
    0x1362, 0x17D4, 0x17D5, 0x2024, 0xFE52, 0xFF0E, 0x0F0D, 0x0F0E, 0x0F11,
    0x0F0F, 0x0F10, 0x0F12, 0x0964, 0x0965, 0x09F7, 0x1360, 0x1364, 0x1367,
    0x1368, 0x061B, 0x0700, 0x0701, 0x0702, 0x07F9, 0xAA5E, 0x2CFE, 0x10FB,
    0xABEB, 0x166E, 0xA8CE, 0xA8CF, 0x109F, 0xA60E, 0xA60F, '|'};
// U+1361 U+1361, two Ethiopic word spaces.
constexpr char kEthiopicDoubleWordspace[] = "\u1361\u1361";

constexpr char32_t kChineseSentEndMarkers[] = {
    0x2024, 0xFE52, 0xFF0E, 0x3002, 0x01C3, 0x203C, 0x00A1,
    0xFE57, 0xFF01, 0x00BF, 0x203D, 0xFE56, 0xFF1F};

constexpr char kHorizontalEllipsis[] = "\u2026";

struct SplitterTables {
  absl::flat_hash_map<Language, StringSet> abbreviations;
  StringSet sent_end_markers;
  StringSet sent_end_markers_chinese;
  StringSet quote_end_markers;
  StringSet numbers;
  // The last bytes of the sentence-end marks: a text ending in any other
  // byte is no mark, whatever stands before it.
  bool ends_a_mark[256] = {};
};

SplitterTables* tables = nullptr;
absl::once_flag tables_once;

std::string EncodeUTF8(char32_t code_point) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, code_point);
  return std::string(buffer, length);
}

void LoadAbbreviations(absl::string_view list,
                       absl::flat_hash_map<Language, StringSet>* out) {
  for (absl::string_view line : absl::StrSplit(list, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<absl::string_view> fields =
        absl::StrSplit(line, absl::ByAnyChar(" \t"), absl::SkipEmpty());
    if (fields.size() != 2) LOG(FATAL) << "Could not parse '" << line << "'";
    Language language;
    if (!LanguageFromCodeOrName(fields[0], &language)) {
      LOG(FATAL) << "Could not parse '" << fields[0] << "'";
    }
    if (!(*out)[language].emplace(fields[1]).second) {
      LOG(FATAL) << "duplicate value: " << fields[1];
    }
  }
}

// The frozen ICU set of decimal digits, created once and kept.
const icu::UnicodeSet& DecimalDigits() {
  static const icu::UnicodeSet* const set = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto* digits = new icu::UnicodeSet(
        icu::UnicodeString::fromUTF8("[:Nd:]"), status);
    CHECK(U_SUCCESS(status)) << "set != nullptr " << u_errorName(status);
    digits->freeze();
    return digits;
  }();
  return *set;
}

const RE2& CitationPattern() {
  static const RE2* const re = new RE2(R"(.+\.(\[\d+\])+)");
  return *re;
}

bool FullMatch(absl::string_view text, const RE2& re) {
  return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), re);
}

// Bytes of the character at the start of `text`: its lead-byte length, at
// least 1 and at most what is left.
int CharLength(absl::string_view text) {
  const int n = UTF8FirstLetterNumBytes(text.data(), text.size());
  return std::clamp<int>(n, 1, text.size());
}

// The start of the character that ends at `end` (text is valid UTF-8).
size_t PreviousCharStart(absl::string_view text, size_t end) {
  size_t start = end - 1;
  while (start > 0 && UniLib::IsTrailByte(text[start])) --start;
  return start;
}

// Whether `text` (valid UTF-8) holds at least `n` code points. Counting
// stops at `n`, so that sentences held open by abbreviations or quotes do
// not make splitting quadratic.
bool HasAtLeastCodePoints(absl::string_view text, int n) {
  int count = 0;
  for (char c : text) {
    if (count >= n) return true;
    if (!UniLib::IsTrailByte(c)) ++count;
  }
  return count >= n;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsSEAWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int SumOfLengths(const std::vector<std::pair<int, SentenceSplitter::RangeType>>&
                     ranges) {
  int64_t sum = 0;
  for (const auto& range : ranges) sum += range.first;
  return static_cast<int>(sum);
}

// SentenceSplitter::IsSentenceEnd over views, with the tables built.
bool IsSentenceEndMark(absl::string_view prev, absl::string_view cur,
                       Language language) {
  if (language == i18n::languages::KOREAN && cur == kHorizontalEllipsis) {
    return true;
  }
  if (language == i18n::languages::ARMENIAN && cur == ":") return true;
  if (language == i18n::languages::AMHARIC && prev == ":" && cur == ":") {
    return true;
  }
  // A mark is `cur` or prev + cur, so it ends in the last byte of these.
  const absl::string_view last = cur.empty() ? prev : cur;
  if (last.empty() || !tables->ends_a_mark[static_cast<uint8_t>(last.back())]) {
    return false;
  }
  std::string both;
  both.reserve(prev.size() + cur.size());
  both.append(prev.data(), prev.size()).append(cur.data(), cur.size());
  if (both == "..") return false;
  return tables->sent_end_markers.contains(cur) ||
         tables->sent_end_markers.contains(both);
}

// FullMatch of \d+\. (RE2's \d is ASCII only).
bool IsOrdinalWord(absl::string_view word) {
  if (word.size() < 2 || word.back() != '.') return false;
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}

// FullMatch of [A-Z]\.
bool IsInitialWord(absl::string_view word) {
  return word.size() == 2 && word[0] >= 'A' && word[0] <= 'Z' &&
         word[1] == '.';
}

}  // namespace

void SentenceSplitter::InitOnce() { absl::call_once(tables_once, &Init); }

void SentenceSplitter::Init() {
  auto* t = new SplitterTables;
  LoadAbbreviations(
      absl::string_view(reinterpret_cast<const char*>(kAbbreviationList),
                        sizeof(kAbbreviationList)),
      &t->abbreviations);
  for (char32_t c : kSentEndMarkers) t->sent_end_markers.insert(EncodeUTF8(c));
  t->sent_end_markers.insert(kEthiopicDoubleWordspace);
  for (char32_t c : kChineseSentEndMarkers) {
    t->sent_end_markers_chinese.insert(EncodeUTF8(c));
  }
  const icu::UnicodeSet& digits = DecimalDigits();
  for (int32_t i = 0; i < digits.getRangeCount(); ++i) {
    for (UChar32 c = digits.getRangeStart(i); c <= digits.getRangeEnd(i);
         ++c) {
      t->numbers.insert(EncodeUTF8(c));
    }
  }
  t->quote_end_markers = {"'", "\u00BB", "\u201D"};
  for (const std::string& mark : t->sent_end_markers) {
    t->ends_a_mark[static_cast<uint8_t>(mark.back())] = true;
  }
  tables = t;
}

bool SentenceSplitter::IsSentenceEnd(const std::string& prev,
                                     const std::string& cur,
                                     Language language) {
  InitOnce();
  return IsSentenceEndMark(prev, cur, language);
}

bool SentenceSplitter::IsAbbreviation(Language language,
                                      absl::string_view word) {
  InitOnce();
  auto it = tables->abbreviations.find(language);
  return it != tables->abbreviations.end() && it->second.contains(word);
}

bool SentenceSplitter::LanguageHasOrdinalPeriod(Language language) {
  return language != i18n::languages::ENGLISH &&
         language != i18n::languages::FRENCH &&
         language != i18n::languages::SPANISH;
}

bool SentenceSplitter::HasCitation(absl::string_view word) {
  // Every match ends in "]"; most words are settled by that alone.
  return !word.empty() && word.back() == ']' &&
         FullMatch(word, CitationPattern());
}

bool SentenceSplitter::ContainsSEAText(const std::string& text) {
  static const RE2* const pat =
      new RE2(R"([\p{Thai}\p{Lao}\p{Myanmar}\p{Khmer}])");
  return RE2::PartialMatch(text, *pat);
}

std::vector<absl::string_view>
SentenceSplitter::SplitKoreanWordsOnNonSpaceDelimiters(
    const std::vector<absl::string_view>& words) {
  const absl::string_view ellipsis(kHorizontalEllipsis);
  std::vector<absl::string_view> result;
  for (absl::string_view word : words) {
    size_t start = 0;
    while (true) {
      const size_t found = word.find(ellipsis, start);
      if (found == absl::string_view::npos) {
        result.push_back(word.substr(start));
        break;
      }
      const size_t end = found + ellipsis.size();
      result.push_back(word.substr(start, end - start));
      start = end;
    }
  }
  return result;
}

namespace {

std::atomic<SentenceSplitter::SpellsNumber> spells_number{nullptr};

// A number sign before what it numbers ("no. 7", "Nr. 5", "the no. of
// copies", "no. %d", "no. six"): its full stop ends no sentence, whatever
// the language list says of the word alone ("Say no.").
bool IsNumberSign(absl::string_view word, absl::string_view next, Language language) {
  if (!absl::EqualsIgnoreCase(word, "no.") && !absl::EqualsIgnoreCase(word, "nr.")) {
    return false;
  }
  const char first = next.empty() ? '\0' : next[0];
  if (absl::ascii_isdigit(static_cast<unsigned char>(first)) || first == '%' || first == '{' ||
      first == '#' || absl::EqualsIgnoreCase(next, "of")) {
    return true;
  }
  // A number word, without the marks after it ("six.", "sechs,").
  while (!next.empty() && absl::ascii_ispunct(static_cast<unsigned char>(next.back()))) {
    next.remove_suffix(1);
  }
  const SentenceSplitter::SpellsNumber spells = spells_number.load(std::memory_order_acquire);
  return spells != nullptr && !next.empty() && spells(next, language);
}

}  // namespace

void SentenceSplitter::SetSpellsNumber(SpellsNumber spells) {
  spells_number.store(spells, std::memory_order_release);
}

void SentenceSplitter::BreakTextImpl_SpaceAbbreviation(absl::string_view text,
                                                       Language language,
                                                       RangeList* out) {
  std::vector<absl::string_view> words =
      absl::StrSplit(text, UTF8WhitespaceDelimiter(), absl::SkipEmpty());
  if (words.empty()) return;
  if (language == i18n::languages::KOREAN) {
    words = SplitKoreanWordsOnNonSpaceDelimiters(words);
  }

  const int long_sentence_limit = absl::GetFlag(FLAGS_long_sentence_limit);
  const bool track_quotes_and_parentheses =
      !absl::GetFlag(FLAGS_break_sentence_inside_quotes_and_parentheses);
  const bool avoid_break_after_ordinals =
      absl::GetFlag(FLAGS_avoid_break_after_ordinals);
  const auto abbreviations = tables->abbreviations.find(language);
  const StringSet* const language_abbreviations =
      abbreviations == tables->abbreviations.end() ? nullptr
                                                   : &abbreviations->second;

  // Sentences as (offset, length) in `text`.
  std::vector<std::pair<size_t, size_t>> sentences;
  size_t sentence_start = 0;
  size_t sentence_length = 0;
  bool first_word_of_sentence = true;
  bool in_quote = false;
  int depth = 0;
  for (size_t index = 0; index < words.size(); ++index) {
    const absl::string_view word = words[index];
    const size_t word_start = word.data() - text.data();
    const size_t word_end = word_start + word.size();
    const bool is_first_word = sentence_length == 0;
    if (sentence_length == 0) {
      sentence_start = word_start;
      sentence_length = word.size();
    } else {
      sentence_length = word_end - sentence_start;
    }
    first_word_of_sentence = is_first_word;

    if (track_quotes_and_parentheses) {
      for (char c : word) {
        if (c == '"') {
          in_quote = !in_quote;
        } else if (c == '(') {
          ++depth;
        } else if (c == ')' && depth > 0) {
          --depth;
        }
      }
    }

    // The last three characters, c2 the last.
    absl::string_view c[3];
    size_t end = word.size();
    for (int i = 2; i >= 0 && end > 0; --i) {
      const size_t start = PreviousCharStart(word, end);
      c[i] = word.substr(start, end - start);
      end = start;
    }

    bool do_break = false;
    if (depth == 0 && !in_quote && HasCitation(word)) {
      do_break = true;
    } else if (IsSentenceEndMark(c[1], c[2], language)) {
      const absl::string_view sentence =
          text.substr(sentence_start, sentence_length);
      if (HasAtLeastCodePoints(sentence, long_sentence_limit)) {
        depth = 0;
        in_quote = false;
      }
      bool is_ordinal = IsOrdinalWord(word);
      if (!avoid_break_after_ordinals && !LanguageHasOrdinalPeriod(language)) {
        is_ordinal = is_ordinal && first_word_of_sentence;
      }
      if (depth > 0 || in_quote) {
        // Held together by the open quote or parenthesis.
      } else if (!(language_abbreviations != nullptr &&
                   language_abbreviations->contains(word)) &&
                 !is_ordinal && !IsInitialWord(word) &&
                 !(index + 1 < words.size() && IsNumberSign(word, words[index + 1], language))) {
        do_break = true;
      } else {
        depth = 0;
      }
    } else if (!c[1].empty() && IsSentenceEndMark(c[0], c[1], language)) {
      // A sentence mark followed by a closing quote or bracket.
      const bool quote_closed_here = !in_quote && word.back() == '"';
      if (depth == 0 &&
          (quote_closed_here || tables->quote_end_markers.contains(c[2]))) {
        do_break = true;
      }
    }

    if (do_break) {
      sentences.emplace_back(sentence_start, sentence_length);
      sentence_length = 0;
      depth = 0;
    }
  }
  if (sentence_length > 0) {
    sentences.emplace_back(sentence_start, sentence_length);
  }

  size_t position = 0;
  for (const auto& [start, length] : sentences) {
    if (start > position) out->emplace_back(start - position, kSeparator);
    out->emplace_back(length, kSentence);
    position = start + length;
  }
  if (position < text.size()) {
    out->emplace_back(text.size() - position, kSeparator);
  }
}

void SentenceSplitter::BreakTextImpl_Chinese(absl::string_view text,
                                             RangeList* out) {
  // Scans by length: a NUL byte is an ordinary character, so the ranges
  // cover the whole text.
  const int long_sentence_limit = absl::GetFlag(FLAGS_long_sentence_limit);
  const bool track_quotes_and_parentheses =
      !absl::GetFlag(FLAGS_break_sentence_inside_quotes_and_parentheses);
  static const std::string* const kLeftCornerBracket =
      new std::string("\u300C");
  static const std::string* const kRightCornerBracket =
      new std::string("\u300D");

  size_t position = 0;
  size_t sentence_start = 0;
  std::string previous_mapped;
  bool in_quote = false;
  int depth = 0;
  while (position < text.size()) {
    const int length = CharLength(text.substr(position));
    const std::string ch(text.substr(position, length));
    std::string mapped = PunctuationMapper::MapPunctuation(ch);
    if (track_quotes_and_parentheses) {
      if (mapped == "\"") {
        in_quote = !in_quote;
      } else if (mapped == "(") {
        ++depth;
      } else if (mapped == ")") {
        if (depth > 0) --depth;
      } else if (ch == *kLeftCornerBracket) {
        in_quote = true;
      } else if (ch == *kRightCornerBracket) {
        in_quote = false;
      }
    }
    position += length;

    if (tables->sent_end_markers_chinese.contains(ch)) {
      const absl::string_view sentence =
          text.substr(sentence_start, position - sentence_start);
      if (HasAtLeastCodePoints(sentence, long_sentence_limit)) {
        depth = 0;
        in_quote = false;
      }
      if (depth == 0 && !in_quote) {
        std::string next;
        if (position < text.size()) {
          next = std::string(
              text.substr(position, CharLength(text.substr(position))));
        }
        const bool between_digits = tables->numbers.contains(previous_mapped) &&
                                    tables->numbers.contains(next);
        if (!between_digits) {
          out->emplace_back(position - sentence_start, kSentence);
          size_t spaces = 0;
          while (position + spaces < text.size() &&
                 IsAsciiSpace(text[position + spaces])) {
            ++spaces;
          }
          if (spaces > 0) {
            out->emplace_back(spaces, kSeparator);
            position += spaces;
          }
          mapped.clear();
          sentence_start = position;
        }
      }
    }
    previous_mapped = std::move(mapped);
  }
  if (position > sentence_start) {
    out->emplace_back(position - sentence_start, kSentence);
  }
}

void SentenceSplitter::BreakTextImpl_SEALanguages(absl::string_view text,
                                                  RangeList* out) {
  const ThaiSentenceBreaker breaker;
  const std::string strategy =
      absl::GetFlag(FLAGS_zuv_thai_sentence_breaking_strategy);
  const std::vector<absl::string_view> words =
      absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty());

  size_t position = 0;
  size_t covered = 0;
  size_t first = 0;
  while (first < words.size()) {
    size_t spaces = 0;
    while (position + spaces < text.size() &&
           IsSEAWordSeparator(text[position + spaces])) {
      ++spaces;
    }
    if (spaces > 0) {
      out->emplace_back(spaces, kSeparator);
      covered += spaces;
      position += spaces;
    }

    size_t last = first;
    if (first + 1 < words.size()) {
      for (size_t left = first; left + 1 < words.size(); ++left) {
        const std::string left_word(words[left]);
        const std::string right_word(words[left + 1]);
        if ((ContainsSEAText(left_word) || ContainsSEAText(right_word)) &&
            breaker.ShouldBeBroken(left_word, right_word, strategy)) {
          last = left;
          break;
        }
        if (left + 2 == words.size()) {
          last = left + 1;
          break;
        }
      }
    }

    const size_t start = words[first].data() - text.data();
    const size_t end = words[last].data() - text.data() + words[last].size();
    out->emplace_back(end - start, kSentence);
    covered += end - start;
    position = end;
    first = last + 1;
  }
  if (covered < text.size()) {
    out->emplace_back(text.size() - covered, kSeparator);
  }
  if (VLOG_IS_ON(1)) {
    size_t len = 0;
    for (const auto& range : *out) len += range.first;
    const absl::string_view input_text = text;
    CHECK(len == input_text.size()) << input_text;
  }
}

void SentenceSplitter::ForceBreakLongSentences(absl::string_view text,
                                               RangeList* out) {
  const int limit = absl::GetFlag(FLAGS_long_sentence_limit);
  RangeList rebuilt;
  size_t position = 0;
  for (const auto& range : *out) {
    if (range.second != kSentence || range.first < limit) {
      rebuilt.push_back(range);
    } else {
      const absl::string_view sentence = text.substr(position, range.first);
      for (absl::string_view piece : absl::StrSplit(
               sentence, UTF8StringUtils::FixedUTF8Length(limit),
               absl::SkipEmpty())) {
        rebuilt.emplace_back(piece.size(), kSentence);
      }
    }
    position += range.first;
  }
  const int sum = SumOfLengths(rebuilt);
  if (sum != static_cast<int>(text.size())) {
    LOG_EVERY_N_SEC(ERROR, 5)
        << "invalid sentence_lengths generated by SentenceSplitter; the "
           "remaining text is: "
        << text.substr(std::min<size_t>(std::max(sum, 0), text.size()));
  }
  *out = std::move(rebuilt);
}

void SentenceSplitter::BreakTextWithType(absl::string_view text,
                                         Language language, RangeList* out) {
  InitOnce();
  std::string scratch;
  const absl::string_view copy =
      UniLib::MaybeCoerceToStructurallyValid(text, &scratch, '?');
  const size_t ranges_before = out->size();
  if (language == i18n::languages::JAPANESE ||
      language == i18n::languages::CHINESE ||
      language == i18n::languages::CHINESE_T) {
    BreakTextImpl_Chinese(copy, out);
  } else if (language == i18n::languages::THAI) {
    if (ContainsSEAText(std::string(copy))) {
      BreakTextImpl_SEALanguages(copy, out);
    } else {
      BreakTextImpl_SpaceAbbreviation(copy, i18n::languages::ENGLISH, out);
    }
  } else {
    BreakTextImpl_SpaceAbbreviation(copy, language, out);
  }
  if (out->size() == ranges_before) {
    out->emplace_back(static_cast<int>(text.size()), kSeparator);
  }
  if (absl::GetFlag(FLAGS_force_breaking_long_sentences)) {
    ForceBreakLongSentences(copy, out);
  }
}

void SentenceSplitter::BreakText(absl::string_view text, Language language,
                                 std::vector<std::pair<int, bool>>* out) {
  out->clear();
  RangeList ranges;
  BreakTextWithType(text, language, &ranges);
  for (const auto& range : ranges) {
    out->emplace_back(range.first, range.second == kSentence);
  }
}

namespace {

// Calls append(offset, length) for every sentence range of `input_text`.
template <typename Append>
void ForEachSentence(absl::string_view input_text, Language language,
                     Append append) {
  std::vector<std::pair<int, SentenceSplitter::RangeType>> ranges;
  SentenceSplitter::BreakTextWithType(input_text, language, &ranges);
  size_t pos = 0;
  for (const auto& p : ranges) {
    CHECK(pos + p.first <= input_text.length());
    if (p.second == SentenceSplitter::kSentence) {
      const size_t start = std::min(pos, input_text.length());
      const size_t length =
          std::min<size_t>(p.first, input_text.length() - start);
      append(start, length);
    }
    pos += p.first;
  }
}

}  // namespace

void SentenceSplitter::BreakText(absl::string_view text, Language language,
                                 std::vector<std::string>* output) {
  CHECK(output != nullptr) << "output";
  output->clear();
  ForEachSentence(text, language, [&](size_t start, size_t length) {
    output->emplace_back(text.substr(start, length));
  });
}

void SentenceSplitter::BreakTextWithStringPiece(
    absl::string_view text, Language language,
    std::vector<absl::string_view>* output) {
  CHECK(output != nullptr) << "output";
  output->clear();
  ForEachSentence(text, language, [&](size_t start, size_t length) {
    output->push_back(text.substr(start, length));
  });
}
