// What the sources of the interface pass (interfacetext.h) share: the code
// points and words of a text, its placeholders and markup, the kept text
// between them, accelerator marks, and capitals and English title case.
// Only the library's own sources include it; callers include
// interfacetext.h.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_INTERNAL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_INTERNAL_H_

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "unicode/locid.h"
#include "unicode/umachine.h"

namespace translating::native_app::mergeddict::interface_text {

// --- Code points and words (interfacetext_words.cc).

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return absl::ascii_isalpha(c); }
// A loop the compiler unrolls over a literal set: these run on every byte.
inline bool IsOneOf(char c, absl::string_view set) {
  for (const char member : set) {
    if (member == c) return c != '\0';
  }
  return false;
}
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
inline bool IsBlank(char c) { return IsSpace(c) || c == '\r'; }
// Tabs and line breaks part a text into pieces translated apart.
inline bool IsPieceBreak(char c) { return c == '\t' || c == '\n' || c == '\r'; }
inline bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The code point at `at` (a negative value for a byte that starts no valid
// UTF-8) and its length.
UChar32 CodePointAt(absl::string_view text, size_t at, size_t* length);

// The code point that ends at `end` (one past), or a negative value.
UChar32 CodePointBefore(absl::string_view text, size_t end);

// Whether a letter or digit of any script starts at `at`.
bool IsLetterOrDigitAt(absl::string_view text, size_t at);

// Whether the text holds a letter or digit of any script.
bool HoldsLetterOrDigit(absl::string_view text);

// The end of the word (a stretch without blanks) that begins at `at`.
size_t WordEnd(absl::string_view text, size_t at, size_t end);

// The start of the word that ends at `end`, no further back than `begin`.
size_t WordBegin(absl::string_view text, size_t begin, size_t end);

// The end of the blanks (BlankLength) from `at` on, within `end`.
size_t BlanksEnd(absl::string_view text, size_t at, size_t end);

// What the letters and digits of a word's core are.
struct CoreShape {
  bool has_letter = false;
  bool has_digit = false;
  int upper_letters = 0;
  int lower_letters = 0;
  // A dot between two letters or digits, each of a run of two or more
  // ("notes.desktop", "os.path"; not "z.B.").
  bool joined_dot = false;
  bool first_upper = false;
  int underscores = 0;
  bool joined_underscore = false;  // an `_` between two letters or digits
  bool lower_after_underscore = false;
};

// The shape of a word's core, read once over its code points.
CoreShape ShapeOf(absl::string_view core);

// The word without the punctuation at its edges ("(Files)," → "Files").
absl::string_view WordCore(absl::string_view word);

// --- Placeholders and markup (interfacetext_placeholders.cc).

// Past this a "<" opens no tag: a stray one in a long text is not scanned
// to its end over and over.
constexpr size_t kMaxTagLength = 512;

// A strftime conversion as glibc reads it at text[at] == '%': flags
// "_-0^#", the modifiers E and O where they apply, and the conversion; its
// end, or 0. "%%" is printf's. A width is not read: "%1the" is Qt's "%1"
// before a word, not "%1t".
size_t StrftimeDirectiveEnd(absl::string_view t, size_t at);

// Where the next '>', ';' and '}' of a text stand, kept as a scan moves
// on: an opener with no closer in its reach opens nothing, and is told so
// without a scan of its own ("<a <a <a ..." holds no tag).
class Closers {
 public:
  explicit Closers(absl::string_view text) : text_(text) {}
  // Whether `c` (one of "};>") stands in [from, from + reach). `from` may
  // only grow from one call to the next.
  bool Within(char c, size_t from, size_t reach) {
    const int k = c == '>' ? 0 : c == ';' ? 1 : 2;
    if (!found_[k] || next_[k] < from) {
      next_[k] = std::min(text_.find(c, from), text_.size());
      found_[k] = true;
    }
    return next_[k] < text_.size() && next_[k] - from < reach;
  }

 private:
  absl::string_view text_;
  size_t next_[3] = {0, 0, 0};
  bool found_[3] = {false, false, false};
};

struct Directive {
  size_t end = 0;
  SpanKind kind = SpanKind::kPrintf;
};

// The placeholder of the common grammars at text[at] == '%', read by
// printf's rules with or without the space flag (without it, the blank
// flag only where no word can be meant). `digit_before` says that
// a digit of the text stands right before it: a number's percent sign
// before a word is text ("50%ige", "5%discount"; "%dpx" and "%d%%" stay
// conversions). `glued_to_number` says that a digit or a placeholder
// ends right before it ("%1% m").
Directive PercentDirective(absl::string_view text, size_t at, bool digit_before,
                           bool glued_to_number, bool space_flag);

// The field at text[at] == '{' or '$' of the common grammars; its end, or 0.
size_t FieldEnd(absl::string_view text, size_t at, Closers* closers,
                format_internal::BraceFieldReader* brace_fields);

// A placeholder or markup, which a translation keeps; not a character
// reference, "&&" or kept text.
bool IsPlaceholderKind(SpanKind kind);

// A placeholder a word can be glued to; tags wrap words and are not.
bool IsFormatKind(SpanKind kind);

// The markup spans at text[at] that every way of reading a text shares:
// a tag, a character reference or "&&".
Directive MarkupAt(absl::string_view text, size_t at, Closers* closers);

// Whether the character may open a placeholder or markup.
bool OpensSpan(char c);

// Whether a text holds a character that opens a placeholder of the common
// grammars.
bool OpensPlaceholder(absl::string_view text);

// The format languages the options' flags name.
std::vector<FormatLanguage> LanguagesOf(const InterfaceTextOptions& options);

// Whether the options' flags decide what is a placeholder, in place of the
// common grammars.
bool FlagsDecide(const InterfaceTextOptions& options);

// The placeholders and markup of a text (no kept text); with `first_only`
// no more than the first.
std::vector<TextSpan> HardSpans(absl::string_view text, const InterfaceTextOptions& options,
                                bool first_only = false);

// The placeholders and markup of a text as its translation must keep
// them: those inside code in backticks are the code's.
std::vector<TextSpan> PlaceholderSpans(absl::string_view text,
                                       const InterfaceTextOptions& options);

// Whether two texts hold the same placeholders, as written, in order.
bool SamePlaceholders(absl::string_view a, const std::vector<TextSpan>& a_spans,
                      absl::string_view b, const std::vector<TextSpan>& b_spans);

// Whether the text holds a placeholder or markup (HardSpans).
bool HoldsPlaceholder(absl::string_view text, const InterfaceTextOptions& options);

// --- Text kept as written between the placeholders
// (interfacetext_kepttext.cc).

// The end of kept text that runs to `end` without the punctuation that
// closes the sentence or bracket around it.
size_t UrlEnd(absl::string_view text, size_t begin, size_t end);

// The kept text between the hard spans (placeholders and markup), in
// order; with `first_only` no more than the first.
std::vector<TextSpan> KeptTextBetween(absl::string_view text, const std::vector<TextSpan>& hard,
                                      const InterfaceTextOptions& options,
                                      bool first_only = false);

// Code in backticks is read over the whole text before its placeholders
// and markup part it: the hard spans with each code span in place of
// those inside it ("`git add %s`" is one span). Code that holds a
// placeholder cuts the text into runs as a placeholder does, so that it
// keeps its place among the others; other code stays inside its run.
// A backtick inside a hard span, and code that a hard span straddles,
// open nothing.
std::vector<TextSpan> WithCodeSpans(absl::string_view text, std::vector<TextSpan> hard);

// The hard spans with the kept text between them, merged in order.
std::vector<TextSpan> WithKeptText(absl::string_view text, std::vector<TextSpan> hard,
                                   const InterfaceTextOptions& options);

// --- Accelerator marks (interfacetext_marks.cc).

// Whether a word of the text may hold an accelerator mark inside it
// ("E&xit", "Cu_t"): an interface string that is no running text, or a
// line given to the translator short enough to be a label.
bool MayHoldMark(absl::string_view text, const InterfaceTextOptions& options);

// Whether a kept word of a text that may hold a mark is a word of letters
// with its mark instead: "E&xit" (an `&` not joining a name, "AT&T"), and
// in an interface string "Cu_t".
bool IsWordWithMark(absl::string_view core, KeptWordKind kind,
                    const InterfaceTextOptions& options);

// The mark candidates outside `spans`, at most `limit` of them.
std::vector<size_t> MarkCandidates(absl::string_view text,
                                   const std::vector<TextSpan>& spans,
                                   const InterfaceTextOptions& options, size_t limit);

// --- Capitals and English title case (interfacetext_case.cc).

// The text in capitals by the locale's rules.
std::string UpperCase(absl::string_view text, const icu::Locale& locale);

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

// How the words of one line are looked up.
struct TextPlan {
  bool capitals = false;    // the line is written in capitals
  bool title_case = false;  // an English label in title case
  const icu::Locale* source_locale;
  const icu::Locale* target_locale;
  const InterfaceTextOptions* options;
};

// The run as it goes to the engine: capitals into sentence case, title
// case words into lower case (but the line's first). In capitals only the
// first word of a run that `opens` its text (no placeholder or kept span
// before it) and that no number precedes takes a capital: a word after a
// number is a word of the text, not a name.
std::string RunForLookUp(absl::string_view core, bool first_run, bool opens,
                         const TextPlan& plan, RunTranslator& engine,
                         WordForms* forms);

// Two or more words, each capitalised or a short function word, and one
// capitalised at least; a label, so not many.
bool IsTitleCaseLabel(const std::vector<absl::string_view>& runs);

// Whether the language code is English's ("en", "en-GB", "en_US").
bool IsEnglish(absl::string_view code);

// The first letter of `translation` in capitals where the piece it
// translates opens with a capital and the translation's first word has
// none ("Second line" → "zweite Zeile" is "Zweite Zeile").
void KeepOpeningCapital(absl::string_view piece, const icu::Locale& locale,
                        std::string* translation);

}  // namespace translating::native_app::mergeddict::interface_text

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_INTERNAL_H_
