#include "translating/native_app/dictionary/interfacetext.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace {

// Past these a "{" or "<" opens no field or tag: a stray one in a long
// text is not scanned to its end over and over.
constexpr size_t kMaxFieldLength = 64;
constexpr size_t kMaxTagLength = 512;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return absl::ascii_isalpha(c); }
bool IsIdentifierStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsIdentifierPart(char c) {
  return absl::ascii_isalnum(c) || c == '_' || c == '.' || c == '-';
}
bool IsOneOf(char c, absl::string_view set) {
  return c != '\0' && set.find(c) != absl::string_view::npos;
}

// The code point at `at` (a negative value for a byte that starts no valid
// UTF-8) and its length.
UChar32 CodePointAt(absl::string_view text, size_t at, size_t* length) {
  const int32_t end =
      static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(text.data() + at, i, end, c);
  *length = c < 0 ? 1 : static_cast<size_t>(i);
  return c;
}

bool IsLetterOrDigitAt(absl::string_view text, size_t at) {
  if (at >= text.size()) return false;
  size_t length;
  const UChar32 c = CodePointAt(text, at, &length);
  return c >= 0 && u_isalnum(c);
}

bool HoldsLetterOrDigit(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t length;
    const UChar32 c = CodePointAt(text, at, &length);
    if (c >= 0 && u_isalnum(c)) return true;
    at += length;
  }
  return false;
}

// A printf conversion at text[at] == '%': its end, or 0.
//   % [n$] [flags -+#0'] [width|*] [.precision|.*] [hh h l ll L q j z t] type
size_t PrintfEnd(absl::string_view t, size_t at) {
  const size_t n = t.size();
  size_t i = at + 1;
  if (i >= n) return 0;
  if (t[i] == '%') return i + 1;
  size_t j = i;
  while (j < n && IsDigit(t[j])) ++j;
  if (j > i && j < n && t[j] == '$' && t[i] != '0') i = j + 1;
  // No space flag: "50% off" is text.
  while (i < n && IsOneOf(t[i], "-+#0'")) ++i;
  if (i < n && t[i] == '*') {
    ++i;
  } else {
    while (i < n && IsDigit(t[i])) ++i;
  }
  if (i < n && t[i] == '.') {
    ++i;
    if (i < n && t[i] == '*') {
      ++i;
    } else {
      while (i < n && IsDigit(t[i])) ++i;
    }
  }
  if (i + 1 < n && ((t[i] == 'h' && t[i + 1] == 'h') ||
                    (t[i] == 'l' && t[i + 1] == 'l'))) {
    i += 2;
  } else if (i < n && IsOneOf(t[i], "hlLqjzt")) {
    ++i;
  }
  if (i < n && IsOneOf(t[i], "diouxXeEfFgGaAcspn@")) return i + 1;
  return 0;
}

// Qt's "%1" ... "%99" at text[at] == '%': its end, or 0.
size_t QtArgumentEnd(absl::string_view t, size_t at) {
  size_t i = at + 1;
  if (i >= t.size() || t[i] < '1' || t[i] > '9') return 0;
  ++i;
  if (i < t.size() && IsDigit(t[i])) ++i;
  return i;
}

size_t IdentifierEnd(absl::string_view t, size_t i) {
  if (i >= t.size() || !IsIdentifierStart(t[i])) return 0;
  while (i < t.size() && IsIdentifierPart(t[i])) ++i;
  return i;
}

// "{0}", "{name}", "{}", "{0:d}", "{count:>5}", "{{ count }}" at
// text[at] == '{': its end, or 0.
size_t BraceFieldEnd(absl::string_view t, size_t at) {
  const size_t limit = std::min(t.size(), at + kMaxFieldLength);
  size_t i = at + 1;
  if (i < limit && t[i] == '{') {  // {{name}}; "{{" alone is a literal brace
    ++i;
    while (i < limit && t[i] == ' ') ++i;
    const size_t end = IdentifierEnd(t.substr(0, limit), i);
    if (end == 0) return 0;
    i = end;
    while (i < limit && t[i] == ' ') ++i;
    if (i + 1 < limit && t[i] == '}' && t[i + 1] == '}') return i + 2;
    return 0;
  }
  if (i < limit && IsDigit(t[i])) {
    while (i < limit && IsDigit(t[i])) ++i;
  } else if (i < limit && IsIdentifierStart(t[i])) {
    i = IdentifierEnd(t.substr(0, limit), i);
  }
  if (i < limit && t[i] == ':') {
    ++i;
    while (i < limit && !IsOneOf(t[i], "{}\n")) ++i;
  }
  if (i < limit && t[i] == '}') return i + 1;
  return 0;
}

// "${var}" at text[at] == '$': its end, or 0.
size_t DollarFieldEnd(absl::string_view t, size_t at) {
  if (at + 1 >= t.size() || t[at + 1] != '{') return 0;
  const size_t limit = std::min(t.size(), at + kMaxFieldLength);
  const size_t end = IdentifierEnd(t.substr(0, limit), at + 2);
  if (end == 0 || end >= limit || t[end] != '}') return 0;
  return end + 1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsBlank(char c) { return IsSpace(c) || c == '\r'; }

// A well-formed tag at text[at] == '<': "<b>", "</b>", "<br/>",
// "<a href=\"x\" target='_blank'>", "<span class=big>"; its end, or 0.
// Every attribute has a value, so "x<y and z>w" is text.
size_t TagEnd(absl::string_view full, size_t at) {
  const absl::string_view t = full.substr(0, at + kMaxTagLength);
  const size_t n = t.size();
  size_t i = at + 1;
  const bool closing = i < n && t[i] == '/';
  if (closing) ++i;
  if (i >= n || !IsAsciiLetter(t[i])) return 0;
  while (i < n && (absl::ascii_isalnum(t[i]) || t[i] == ':' || t[i] == '-')) {
    ++i;
  }
  while (!closing) {
    size_t j = i;
    while (j < n && IsSpace(t[j])) ++j;
    if (j == i || j >= n || !(IsAsciiLetter(t[j]) || t[j] == '_')) break;
    while (j < n && (absl::ascii_isalnum(t[j]) || IsOneOf(t[j], "_:.-"))) ++j;
    while (j < n && IsSpace(t[j])) ++j;
    if (j >= n || t[j] != '=') return 0;
    ++j;
    while (j < n && IsSpace(t[j])) ++j;
    if (j >= n) return 0;
    if (t[j] == '"' || t[j] == '\'') {
      const size_t close = t.find(t[j], j + 1);
      if (close == absl::string_view::npos) return 0;
      j = close + 1;
    } else {
      const size_t begin = j;
      while (j < n && !IsSpace(t[j]) && !IsOneOf(t[j], "\"'=<>`")) ++j;
      if (j == begin) return 0;
    }
    i = j;
  }
  while (i < n && IsSpace(t[i])) ++i;
  if (!closing && i < n && t[i] == '/') ++i;
  if (i < n && t[i] == '>') return i + 1;
  return 0;
}

// "&amp;", "&#8230;", "&#x2026;" at text[at] == '&': its end, or 0.
size_t CharReferenceEnd(absl::string_view t, size_t at) {
  const size_t n = std::min(t.size(), at + 34);
  size_t i = at + 1;
  size_t begin;
  if (i < n && t[i] == '#') {
    ++i;
    if (i < n && (t[i] == 'x' || t[i] == 'X')) {
      begin = ++i;
      while (i < n && absl::ascii_isxdigit(t[i]) && i - begin < 6) ++i;
    } else {
      begin = i;
      while (i < n && IsDigit(t[i]) && i - begin < 7) ++i;
    }
  } else {
    begin = i;
    if (i >= n || !IsAsciiLetter(t[i])) return 0;
    while (i < n && absl::ascii_isalnum(t[i])) ++i;
  }
  if (i == begin || i >= n || t[i] != ';') return 0;
  return i + 1;
}

// Whether the `&` or `_` at `at` joins two parts of a name rather than
// marking a mnemonic: between two capitals ("AT&T", "R&D", "MAX_SIZE"), or
// an underscore inside a word written without capitals ("file_name").
bool JoinsWordParts(absl::string_view text, size_t at) {
  const auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const char before = text[at - 1];
  const char after = text[at + 1];
  if (is_upper(before) && is_upper(after)) return true;
  if (text[at] != '_' || !absl::ascii_isalnum(before)) return false;
  size_t begin = at;
  while (begin > 0 && !IsBlank(text[begin - 1])) --begin;
  size_t end = at;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  for (size_t k = begin; k < end; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (is_upper(static_cast<char>(c))) return false;
    if (c >= 0x80) {
      size_t length;
      const UChar32 code_point = CodePointAt(text, k, &length);
      if (code_point >= 0 && (u_isUUppercase(code_point) || u_istitle(code_point))) {
        return false;
      }
    }
  }
  return true;
}

// Whether `after`, the spans of a text with one byte inserted (shift 1) or
// taken out (shift -1), are `before` moved by it: those from `from` on by
// the shift, the others where they were.
bool SpansMoveWith(const std::vector<TextSpan>& before,
                   const std::vector<TextSpan>& after, size_t from, int shift) {
  if (before.size() != after.size()) return false;
  for (size_t k = 0; k < before.size(); ++k) {
    const bool moved = before[k].begin >= from;
    const auto moved_to = [&](size_t offset) {
      return !moved ? offset : shift > 0 ? offset + 1 : offset - 1;
    };
    if (after[k].begin != moved_to(before[k].begin) ||
        after[k].end != moved_to(before[k].end) ||
        after[k].kind != before[k].kind) {
      return false;
    }
  }
  return true;
}

bool IsPlaceholderKind(SpanKind kind) {
  return kind != SpanKind::kCharReference && kind != SpanKind::kAmpersand;
}

bool InsideSpan(const std::vector<TextSpan>& spans, size_t at) {
  for (const TextSpan& span : spans) {
    if (at < span.begin) return false;
    if (at < span.end) return true;
  }
  return false;
}

// --- Comparing the placeholders of a source and its translation.

struct Conversion {
  int position;          // the n of "%n$", or 0
  std::string argument;  // what it takes: length modifier and type
  std::string written;
};

Conversion ReadConversion(absl::string_view written) {
  Conversion conversion{0, "", std::string(written)};
  size_t i = 1;
  size_t j = i;
  while (j < written.size() && IsDigit(written[j])) ++j;
  if (j > i && j < written.size() && written[j] == '$') {
    int number = 0;
    for (size_t k = i; k < j && number < 100000; ++k) {
      number = number * 10 + (written[k] - '0');
    }
    conversion.position = number;
    i = j + 1;
  }
  // Flags, width and precision do not change the argument; a '*' takes one
  // of its own.
  std::string argument;
  for (; i < written.size(); ++i) {
    const char c = written[i];
    if (c == '*') argument += '*';
    if (IsOneOf(c, "-+#0'.*") || IsDigit(c)) continue;
    argument += c == 'i' ? 'd' : c;
  }
  conversion.argument = std::move(argument);
  return conversion;
}

std::string Lost(absl::string_view what) {
  return absl::StrCat("the translation lost the placeholder ", what);
}
std::string Added(absl::string_view what) {
  return absl::StrCat("the translation adds the placeholder ", what);
}

absl::optional<std::string> ConversionMismatch(
    const std::vector<Conversion>& source,
    const std::vector<Conversion>& translation) {
  std::map<int, const Conversion*> source_numbered;
  std::map<int, const Conversion*> translation_numbered;
  std::vector<const Conversion*> source_ordered;
  std::vector<const Conversion*> translation_ordered;
  for (const Conversion& c : source) {
    if (c.position > 0) {
      source_numbered.emplace(c.position, &c);
    } else {
      source_ordered.push_back(&c);
    }
  }
  for (const Conversion& c : translation) {
    if (c.position > 0) {
      translation_numbered.emplace(c.position, &c);
    } else {
      translation_ordered.push_back(&c);
    }
  }
  for (const auto& [number, conversion] : source_numbered) {
    const auto found = translation_numbered.find(number);
    if (found == translation_numbered.end()) return Lost(conversion->written);
    if (found->second->argument != conversion->argument) {
      return absl::StrCat("the translation changes the placeholder ",
                          conversion->written, " to ", found->second->written);
    }
  }
  for (const auto& [number, conversion] : translation_numbered) {
    if (source_numbered.count(number) == 0) return Added(conversion->written);
  }
  for (size_t k = 0; k < source_ordered.size(); ++k) {
    if (k >= translation_ordered.size()) return Lost(source_ordered[k]->written);
    if (source_ordered[k]->argument != translation_ordered[k]->argument) {
      return absl::StrCat("the translation changes the placeholder ",
                          source_ordered[k]->written, " to ",
                          translation_ordered[k]->written);
    }
  }
  if (translation_ordered.size() > source_ordered.size()) {
    return Added(translation_ordered[source_ordered.size()]->written);
  }
  return absl::nullopt;
}

// Compared as multisets; the first lost one in the source's order, the
// first added one in the translation's.
absl::optional<std::string> MultisetMismatch(
    const std::vector<std::string>& source,
    std::vector<std::string> translation) {
  for (const std::string& item : source) {
    const auto found = std::find(translation.begin(), translation.end(), item);
    if (found == translation.end()) return Lost(item);
    translation.erase(found);
  }
  if (!translation.empty()) return Added(translation.front());
  return absl::nullopt;
}

// The element name of a tag, and whether it closes or stands alone.
struct TagName {
  std::string name;
  bool closing;
  bool empty;
};
TagName NameOfTag(absl::string_view tag) {
  TagName result{"", false, false};
  size_t i = 1;
  if (i < tag.size() && tag[i] == '/') {
    result.closing = true;
    ++i;
  }
  const size_t begin = i;
  while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '/' && tag[i] != '>') {
    ++i;
  }
  result.name = absl::AsciiStrToLower(tag.substr(begin, i - begin));
  result.empty = tag.size() >= 2 && tag[tag.size() - 2] == '/';
  return result;
}

// The first tag that leaves the sequence unbalanced, or none.
absl::optional<std::string> UnbalancedTag(const std::vector<std::string>& tags) {
  std::vector<std::pair<std::string, const std::string*>> open;
  for (const std::string& tag : tags) {
    const TagName name = NameOfTag(tag);
    if (name.empty) continue;
    if (!name.closing) {
      open.emplace_back(name.name, &tag);
      continue;
    }
    if (open.empty() || open.back().first != name.name) return tag;
    open.pop_back();
  }
  if (!open.empty()) return *open.back().second;
  return absl::nullopt;
}

// --- Words and their case.

// ICU counts in int32_t: a longer text keeps its case.
constexpr size_t kMaxCasedLength = 1 << 28;

std::string LowerCase(absl::string_view text, const icu::Locale& locale) {
  if (text.size() > kMaxCasedLength) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  s.toLower(locale).toUTF8String(out);
  return out;
}

std::string UpperCase(absl::string_view text, const icu::Locale& locale) {
  if (text.size() > kMaxCasedLength) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  s.toUpper(locale).toUTF8String(out);
  return out;
}

// The word with its first letter in capitals and the rest in lower case.
std::string SentenceCase(absl::string_view word, const icu::Locale& locale) {
  std::string lower = LowerCase(word, locale);
  for (size_t at = 0; at < lower.size();) {
    size_t length;
    const UChar32 c = CodePointAt(lower, at, &length);
    if (c >= 0 && u_isalpha(c)) {
      return absl::StrCat(lower.substr(0, at),
                          UpperCase(lower.substr(at, length), locale),
                          lower.substr(at + length));
    }
    at += length;
  }
  return lower;
}

// The word without the punctuation at its edges ("(Files)," → "Files").
absl::string_view WordCore(absl::string_view word) {
  size_t begin = 0;
  while (begin < word.size() && !IsLetterOrDigitAt(word, begin) &&
         static_cast<unsigned char>(word[begin]) < 0x80) {
    ++begin;
  }
  size_t end = word.size();
  while (end > begin && static_cast<unsigned char>(word[end - 1]) < 0x80 &&
         !absl::ascii_isalnum(word[end - 1])) {
    --end;
  }
  return word.substr(begin, end - begin);
}

// Whether the first letter of the word is a capital and whether any letter
// is lower case.
struct WordCase {
  bool has_letter = false;
  bool capitalised = false;
  bool has_lower = false;
};
WordCase CaseOf(absl::string_view word) {
  WordCase result;
  for (size_t at = 0; at < word.size();) {
    size_t length;
    const UChar32 c = CodePointAt(word, at, &length);
    at += length;
    if (c < 0 || !u_isalpha(c)) continue;
    if (!result.has_letter) {
      result.has_letter = true;
      result.capitalised = u_isUUppercase(c) || u_istitle(c);
    }
    if (u_isULowercase(c)) result.has_lower = true;
  }
  return result;
}

// Short words that English title case leaves in lower case.
bool IsTitleCaseFunctionWord(absl::string_view word) {
  static constexpr absl::string_view kWords[] = {
      "a",  "an", "and", "as",  "at", "but", "by", "for",  "from", "in",
      "into", "nor", "of", "on", "or", "per", "the", "to", "via", "vs",
      "with"};
  return std::find(std::begin(kWords), std::end(kWords), word) !=
         std::end(kWords);
}

// The blank-separated words of a text, as views into it.
std::vector<absl::string_view> WordsOf(absl::string_view text) {
  std::vector<absl::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t begin = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    if (at > begin) words.push_back(text.substr(begin, at - begin));
  }
  return words;
}

// A label's trailing ellipsis or colon.
absl::string_view LabelEnding(absl::string_view core) {
  for (const absl::string_view ending : {"\xE2\x80\xA6", "...", ":"}) {
    if (core.size() > ending.size() &&
        core.substr(core.size() - ending.size()) == ending &&
        HoldsLetterOrDigit(core.substr(0, core.size() - ending.size()))) {
      return core.substr(core.size() - ending.size());
    }
  }
  return {};
}

// How the words of a text are changed before look-up, and the words the
// engine reports mapped back to the source's.
class WordForms {
 public:
  void Note(absl::string_view sent, absl::string_view written) {
    const absl::string_view sent_core = WordCore(sent);
    if (sent_core.empty() || sent == written) return;
    forms_.emplace(std::string(sent_core), std::string(WordCore(written)));
    forms_.emplace(std::string(sent), std::string(written));
  }
  // Forms chain at most this deep: mark, capitals, run.
  std::string AsWritten(std::string reported) const {
    for (int step = 0; step < 3; ++step) reported = OneStepBack(reported);
    return reported;
  }

 private:
  std::string OneStepBack(const std::string& reported) const {
    const auto found = forms_.find(reported);
    if (found != forms_.end()) return found->second;
    std::vector<std::string> words = absl::StrSplit(reported, ' ');
    for (std::string& word : words) {
      const auto word_found = forms_.find(word);
      if (word_found != forms_.end()) word = word_found->second;
    }
    return absl::StrJoin(words, " ");
  }

  std::map<std::string, std::string> forms_;
};

struct TextPlan {
  bool capitals = false;    // the source is written in capitals
  bool title_case = false;  // an English label in title case
  const icu::Locale* source_locale;
  const icu::Locale* target_locale;
};

// The run as it goes to the engine: capitals into sentence case, title
// case words into lower case (but the text's first).
std::string RunForLookUp(absl::string_view core, bool first_run,
                         const TextPlan& plan, RunTranslator& engine,
                         WordForms* forms) {
  if (!plan.capitals && !plan.title_case) return std::string(core);
  std::string sent;
  bool first_word = true;
  size_t at = 0;
  while (at < core.size()) {
    const size_t blank_begin = at;
    while (at < core.size() && IsBlank(core[at])) ++at;
    sent.append(core.data() + blank_begin, at - blank_begin);
    const size_t begin = at;
    while (at < core.size() && !IsBlank(core[at])) ++at;
    if (at == begin) break;
    const absl::string_view word = core.substr(begin, at - begin);
    std::string form(word);
    const WordCase word_case = CaseOf(word);
    if (plan.capitals && word_case.has_letter) {
      // A word is looked up in the case that makes it a word of the
      // package: German nouns keep their capital, the first word takes
      // one; acronyms ("USB", "AT&T") stay as written.
      std::string lower = LowerCase(word, *plan.source_locale);
      std::string title = SentenceCase(word, *plan.source_locale);
      const bool lower_known = engine.IsSourceWord(WordCore(lower));
      if (first_word && (lower_known || engine.IsSourceWord(WordCore(title)))) {
        form = std::move(title);
      } else if (lower_known) {
        form = std::move(lower);
      } else if (engine.IsSourceWord(WordCore(title))) {
        form = std::move(title);
      }
    } else if (plan.title_case && !(first_word && first_run) &&
               word_case.capitalised && word_case.has_lower) {
      const absl::string_view word_core = WordCore(word);
      std::string lower = LowerCase(word, *plan.source_locale);
      if (!engine.IsListedName(word_core) &&
          engine.IsSourceWord(WordCore(lower))) {
        form = std::move(lower);
      }
    }
    // A changed case must not make a placeholder ("100%QD" is no "%qd").
    if (form != word && !FindProtectedSpans(form).empty()) {
      form = std::string(word);
    }
    if (word_case.has_letter) first_word = false;
    forms->Note(form, word);
    sent += form;
  }
  return sent;
}

// Translates one run between protected spans into `out`; false when the
// engine failed. Blanks at its edges and a label's ending stay as written.
bool TranslateRunOfText(absl::string_view run, bool* first_run,
                        const TextPlan& plan, RunTranslator& engine,
                        std::string* out, std::vector<std::string>* reported,
                        WordForms* forms, bool* sent_any) {
  size_t begin = 0;
  while (begin < run.size() && IsBlank(run[begin])) ++begin;
  size_t end = run.size();
  while (end > begin && IsBlank(run[end - 1])) --end;
  absl::string_view core = run.substr(begin, end - begin);
  out->append(run.data(), begin);
  if (!HoldsLetterOrDigit(core)) {
    out->append(core.data(), core.size());
  } else {
    const absl::string_view ending = LabelEnding(core);
    core.remove_suffix(ending.size());
    const std::string sent = RunForLookUp(core, *first_run, plan, engine, forms);
    *first_run = false;
    *sent_any = true;
    std::string translation;
    std::vector<std::string> untranslated;
    if (!engine.TranslateRun(sent, &translation, &untranslated)) return false;
    if (absl::StripAsciiWhitespace(translation).empty()) {
      // Joined as nothing the run would vanish from the text.
      translation = std::string(core);
      untranslated.push_back(translation);
    } else if (translation == sent) {
      translation = std::string(core);  // copied through: as written
    } else if (plan.capitals) {
      translation = UpperCase(translation, *plan.target_locale);
    }
    if (sent != core) forms->Note(sent, core);
    *out += translation;
    out->append(ending.data(), ending.size());
    for (const std::string& word : untranslated) {
      const std::string written = forms->AsWritten(word);
      if (std::find(reported->begin(), reported->end(), written) ==
          reported->end()) {
        reported->push_back(written);
      }
    }
  }
  out->append(run.data() + end, run.size() - end);
  return true;
}

// The text between the protected spans.
std::vector<absl::string_view> RunsOf(absl::string_view text,
                                      const std::vector<TextSpan>& spans) {
  std::vector<absl::string_view> runs;
  size_t at = 0;
  for (const TextSpan& span : spans) {
    runs.push_back(text.substr(at, span.begin - at));
    at = span.end;
  }
  runs.push_back(text.substr(at));
  return runs;
}

bool IsTitleCaseLabel(const std::vector<absl::string_view>& runs) {
  size_t words = 0;
  for (const absl::string_view run : runs) {
    for (const absl::string_view word : WordsOf(run)) {
      const WordCase word_case = CaseOf(word);
      if (!word_case.has_letter) continue;
      ++words;
      if (word_case.capitalised) continue;
      if (!IsTitleCaseFunctionWord(WordCore(word))) return false;
    }
  }
  return words >= 2;
}

bool IsEnglish(absl::string_view code) {
  return code == "en" || absl::StartsWith(code, "en-") ||
         absl::StartsWith(code, "en_");
}

}  // namespace

std::vector<TextSpan> FindProtectedSpans(absl::string_view text,
                                        const InterfaceTextOptions& /*options*/) {
  std::vector<TextSpan> spans;
  for (size_t at = 0; at < text.size();) {
    size_t end = 0;
    SpanKind kind = SpanKind::kPrintf;
    switch (text[at]) {
      case '%':
        end = PrintfEnd(text, at);
        // A number's percent sign before a word is text: "50%ige",
        // "5%discount" ("%dpx" and "%d%%" stay conversions).
        // The digit must be text, not the end of a span ("%1%slete"), so
        // that a run between spans reads the same on its own.
        if (end != 0 && at > 0 && IsDigit(text[at - 1]) &&
            (spans.empty() || spans.back().end < at) && end < text.size() &&
            IsAsciiLetter(text[end])) {
          end = 0;
        }
        if (end == 0) {
          end = QtArgumentEnd(text, at);
          kind = SpanKind::kQtArgument;
        }
        break;
      case '{':
        end = BraceFieldEnd(text, at);
        kind = SpanKind::kField;
        break;
      case '$':
        end = DollarFieldEnd(text, at);
        kind = SpanKind::kField;
        break;
      case '<':
        end = TagEnd(text, at);
        kind = SpanKind::kTag;
        break;
      case '&':
        end = CharReferenceEnd(text, at);
        kind = SpanKind::kCharReference;
        if (end == 0 && at + 1 < text.size() && text[at + 1] == '&') {
          end = at + 2;
          kind = SpanKind::kAmpersand;
        }
        break;
      default:
        break;
    }
    if (end > at) {
      spans.push_back({at, end, kind});
      at = end;
    } else {
      ++at;
    }
  }
  return spans;
}

std::vector<std::string> FormatPlaceholders(absl::string_view text,
                                            const InterfaceTextOptions& /*options*/) {
  std::vector<std::string> placeholders;
  for (const TextSpan& span : FindProtectedSpans(text)) {
    if (!IsPlaceholderKind(span.kind)) continue;
    placeholders.emplace_back(text.substr(span.begin, span.end - span.begin));
  }
  return placeholders;
}

absl::optional<std::string> FormatPlaceholderMismatch(
    absl::string_view source, absl::string_view translation,
    const InterfaceTextOptions& /*options*/) {
  struct Parts {
    std::vector<Conversion> conversions;
    std::vector<std::string> fields;  // Qt %N, {..} and ${..}
    std::vector<std::string> tags;
  };
  const auto parts_of = [](absl::string_view text) {
    Parts parts;
    for (const TextSpan& span : FindProtectedSpans(text)) {
      const absl::string_view written =
          text.substr(span.begin, span.end - span.begin);
      switch (span.kind) {
        case SpanKind::kPrintf:
          if (written != "%%") parts.conversions.push_back(ReadConversion(written));
          break;
        case SpanKind::kQtArgument:
        case SpanKind::kField:
          parts.fields.emplace_back(written);
          break;
        case SpanKind::kTag:
          parts.tags.emplace_back(written);
          break;
        default:
          break;
      }
    }
    return parts;
  };
  const Parts from = parts_of(source);
  const Parts to = parts_of(translation);
  if (auto why = ConversionMismatch(from.conversions, to.conversions)) return why;
  if (auto why = MultisetMismatch(from.fields, to.fields)) return why;
  if (auto why = MultisetMismatch(from.tags, to.tags)) {
    absl::StrReplaceAll({{"placeholder", "tag"}}, &*why);
    return why;
  }
  for (size_t k = 0; k < from.tags.size(); ++k) {
    if (from.tags[k] != to.tags[k]) {
      return absl::StrCat("the translation moves the tag ", to.tags[k],
                          " out of the source's order");
    }
  }
  if (auto tag = UnbalancedTag(to.tags)) {
    return absl::StrCat("the translation leaves the tag ", *tag,
                        " unbalanced");
  }
  return absl::nullopt;
}

bool IsPlainText(absl::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if ((c >= 'A' && c <= 'Z') || IsOneOf(static_cast<char>(c), "%{$<&_")) {
        return false;
      }
      ++at;
      continue;
    }
    size_t length;
    const UChar32 code_point = CodePointAt(text, at, &length);
    if (code_point >= 0 && (u_isUUppercase(code_point) || u_istitle(code_point))) {
      return false;
    }
    at += length;
  }
  return true;
}

bool NeedsInterfacePass(absl::string_view text,
                        absl::string_view source_language,
                        const InterfaceTextOptions& /*options*/) {
  if (IsPlainText(text)) return false;
  const std::vector<TextSpan> spans = FindProtectedSpans(text);
  if (!spans.empty() || FindAcceleratorMark(text, spans).has_value()) {
    return true;
  }
  if (!LabelEnding(absl::StripAsciiWhitespace(text)).empty()) return true;
  if (IsWrittenInCapitals(text)) return true;
  return IsEnglish(source_language) && IsTitleCaseLabel({text});
}

absl::optional<AcceleratorMark> FindAcceleratorMark(
    absl::string_view text, const std::vector<TextSpan>& spans,
    const InterfaceTextOptions& /*options*/) {
  absl::optional<AcceleratorMark> found;
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != '&' && text[at] != '_') continue;
    if (InsideSpan(spans, at) || !IsLetterOrDigitAt(text, at + 1)) continue;
    if (at > 0 && JoinsWordParts(text, at)) continue;
    if (found.has_value()) return absl::nullopt;
    found = AcceleratorMark{at, text[at]};
  }
  // Taking the mark out must leave the spans as they are ("5%&d" is no
  // "5%d").
  if (found.has_value()) {
    const std::string unmarked = absl::StrCat(
        text.substr(0, found->position), text.substr(found->position + 1));
    if (!SpansMoveWith(spans, FindProtectedSpans(unmarked),
                       found->position + 1, -1)) {
      return absl::nullopt;
    }
  }
  return found;
}

std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic) {
  size_t mnemonic_length = 0;
  const UChar32 wanted =
      mnemonic.empty() ? -1 : CodePointAt(mnemonic, 0, &mnemonic_length);
  const UChar32 wanted_folded =
      wanted < 0 ? -1 : u_foldCase(wanted, U_FOLD_CASE_DEFAULT);
  const std::vector<TextSpan> spans = FindProtectedSpans(translation);
  // The same letter first, then the first letter or digit.
  std::vector<size_t> same_letter;
  std::vector<size_t> first_letter;
  for (size_t at = 0; at < translation.size();) {
    size_t length;
    const UChar32 c = CodePointAt(translation, at, &length);
    if (c >= 0 && u_isalnum(c) && !InsideSpan(spans, at)) {
      if (first_letter.empty()) first_letter.push_back(at);
      if (u_foldCase(c, U_FOLD_CASE_DEFAULT) == wanted_folded) {
        same_letter.push_back(at);
      }
    }
    at += length;
  }
  same_letter.insert(same_letter.end(), first_letter.begin(),
                     first_letter.end());
  same_letter.push_back(0);
  for (const size_t place : same_letter) {
    std::string marked =
        absl::StrCat(translation.substr(0, place), absl::string_view(&mark, 1),
                     translation.substr(place));
    // The mark must not change what the spans are ("%9n&d" is no "%9nd").
    if (SpansMoveWith(spans, FindProtectedSpans(marked), place, 1)) {
      return marked;
    }
  }
  // Nowhere it leaves the placeholders as they are: the label goes without.
  return std::string(translation);
}

bool IsWrittenInCapitals(absl::string_view text) {
  int capitals = 0;
  for (size_t at = 0; at < text.size();) {
    size_t length;
    const UChar32 c = CodePointAt(text, at, &length);
    at += length;
    if (c < 0) continue;
    if (u_isULowercase(c) || u_istitle(c)) return false;
    if (u_isUUppercase(c)) ++capitals;
  }
  return capitals >= 2;
}

bool TranslateInterfaceText(absl::string_view text,
                            absl::string_view source_language,
                            absl::string_view target_language,
                            RunTranslator& engine,
                            InterfaceTextTranslation* out,
                            const InterfaceTextOptions& /*options*/) {
  out->text.clear();
  out->untranslated.clear();
  out->nothing_to_translate = false;
  std::vector<TextSpan> spans = FindProtectedSpans(text);
  const absl::optional<AcceleratorMark> mark = FindAcceleratorMark(text, spans);
  std::string unmarked;
  absl::string_view work = text;
  if (mark.has_value()) {
    unmarked = absl::StrCat(text.substr(0, mark->position),
                            text.substr(mark->position + 1));
    work = unmarked;
    spans = FindProtectedSpans(work);
  }
  const std::vector<absl::string_view> runs = RunsOf(work, spans);

  const icu::Locale source_locale(std::string(source_language).c_str());
  const icu::Locale target_locale(std::string(target_language).c_str());
  TextPlan plan;
  plan.source_locale = &source_locale;
  plan.target_locale = &target_locale;
  plan.capitals = IsWrittenInCapitals(absl::StrJoin(runs, " "));
  plan.title_case =
      !plan.capitals && IsEnglish(source_language) && IsTitleCaseLabel(runs);

  WordForms forms;
  if (mark.has_value()) {
    // The word that held the mark is reported as written.
    size_t begin = mark->position;
    while (begin > 0 && !IsBlank(text[begin - 1])) --begin;
    size_t end = mark->position;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    forms.Note(work.substr(begin, end - begin - 1),
               text.substr(begin, end - begin));
  }
  bool first_run = true;
  bool sent_any = false;
  std::string translation;
  for (size_t k = 0; k < runs.size(); ++k) {
    if (!TranslateRunOfText(runs[k], &first_run, plan, engine, &translation,
                            &out->untranslated, &forms, &sent_any)) {
      return false;
    }
    if (k < spans.size()) {
      const TextSpan& span = spans[k];
      translation.append(work.data() + span.begin, span.end - span.begin);
    }
  }
  out->nothing_to_translate = !sent_any;
  if (!mark.has_value()) {
    out->text = std::move(translation);
  } else if (translation == work) {
    out->text = std::string(text);  // copied through: "file_name", "AT&T"
  } else {
    size_t length;
    CodePointAt(text, mark->position + 1, &length);
    out->text = PlaceAcceleratorMark(
        translation, mark->mark, text.substr(mark->position + 1, length));
  }
  return true;
}

}  // namespace translating::native_app::mergeddict
