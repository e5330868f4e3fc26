// The structure of an application's interface strings: format placeholders
// (printf and strftime conversions, Python's %(name)s, Qt's %1, {name}
// fields, $VAR and ${VAR}), markup tags and character references are not
// words and pass through a translation as written, and so do the kept words
// of keptwords.h (addresses, host names, paths, file names, identifiers and
// other code, key combinations, versions, character sets, units per a
// unit, names joined by "&" or "&&"), a unit after a placeholder
// ("%.1f kg"), words glued to a placeholder ("%dpx", "${HOME}/Pictures"),
// and a stretch of nothing but words holding digits ("v2", "MP3") between
// them. Kept words stay inside their sentence, which the engine translates
// whole and passes them through; where it would not, the text is cut at
// them. Only a whole text (a line, a cell, an entry) may be read as a
// label, never a run cut at a placeholder or kept text. An accelerator
// mark ("&File", "E&xit", "_Open") is taken out before look-up and put back
// into the translation; a label's trailing ellipsis or colon is set aside;
// a text in capitals comes out in capitals, and an English label in title
// case is looked up word by word in lower case. Tabs and line breaks part a
// text into pieces translated apart, each line with its own case and label
// rules.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/timephrases.h"

namespace translating::native_app::mergeddict {

// Where a text comes from, which decides what in it is a placeholder or a
// mark.
struct InterfaceTextOptions {
  // A control's text or a catalogue entry: an accelerator mark is read
  // wherever it stands as one. Otherwise (a line given to the translator)
  // in a text short enough to be a label, and in running text only as one
  // "&" that opens a word.
  bool interface_string = false;
  // The flags of the catalogue entry the text is ("c-format",
  // "no-c-format", "fuzzy"). Where they name format languages, those
  // languages' directives are the text's placeholders (beside its tags and
  // character references); otherwise the common grammars read it.
  std::vector<std::string> format_flags;
  // Names kept as written wherever they stand as a word of the text, in
  // quotes or brackets or before a possessive too: those the package
  // tells (an acronym, a program's name) and a caller's (a catalogue's
  // project). Each is a kept word (keptwords.h) to every rule.
  std::vector<std::string> kept_names;
  // Of kept_names, those kept only because nothing shows whether they are
  // a name or words to translate: the answer names each as kept so.
  std::vector<std::string> undecided_names;
};

// The placeholders and markup of a text, as written, in order: where the
// options' flags name format languages, those languages' directives;
// otherwise printf conversions (with "%%"), strftime conversions, Python's
// %(name)s, Qt's %N, brace fields, $VAR and ${VAR}; and tags in both
// cases. Character references, "&&" and the other text kept as written are
// not placeholders and are not listed.
std::vector<std::string> FormatPlaceholders(
    absl::string_view text, const InterfaceTextOptions& options = {});

// Why `translation` may not stand for `source`, as a short sentence; none
// when they agree. Where the options' flags name format languages, msgfmt's
// verdict for each of them (strict). Otherwise the common grammars read
// both:
// - A source holding a printf conversion or "%%" gets msgfmt's c-format
//   verdict on the whole translation, both read as msgfmt reads them (the
//   space flag too: "% s" is a conversion): a "%" that opens none
//   ("(%d %)", a trailing "%") is refused. Where the source as a whole is
//   no C format string (msgfmt then checks nothing: "%1 of %d"), its
//   conversions alone are compared as msgfmt compares C (by argument,
//   types by its classes). A source without either is not read with the
//   space flag ("50 % off" is text); its translation adds no conversion.
// - A strftime-shaped source (every C conversion one of strftime's, and
//   one at least that printf does not read: "%I:%M %p", "%d.%m.%Y") is
//   compared as strftime: its conversions are no arguments, and the
//   translation may write the date or time with any strftime conversions
//   as long as it shows each part the source shows (year, month, day,
//   weekday, week, hour, half of the day, minute, second, zone):
//   "%I:%M %p" may become "%H:%M", not "%I:%M".
// - Python's %(name)s by name; Qt's %N, brace fields, variables (and
//   strftime conversions beside printf's) as a multiset.
// Then tags: the translation holds the source's tags in the source's
// order, so their nesting is the source's. Character references and other
// kept text are not compared, nor line breaks at either end (msgfmt's
// check of every entry).
absl::optional<std::string> FormatPlaceholderMismatch(
    absl::string_view source, absl::string_view translation,
    const InterfaceTextOptions& options = {});

// A stretch of text that is no word and is kept as written.
enum class SpanKind {
  kPrintf,         // "%s", "%1$s", "%.2f", "%%", "%m", "%(name)s"
  kQtArgument,     // "%1" ... "%99", "%L1"
  kField,          // "{0}", "{name}", "{0:d}", "{{count}}", "$HOME", "${var}"
  kTag,            // "<b>", "</a>", "<a href=\"...\">", "<br/>"
  kCharReference,  // "&amp;", "&#8230;", "&#x2026;"
  kAmpersand,      // "&&", a literal ampersand beside accelerator marks
  kStrftime,       // "%H", "%Y", "%-d", "%Ey", "%^a"
  // Text kept as written that is no placeholder: a kept word of
  // keptwords.h ("My_Documents", "Ctrl+S", "example.com/?a=1&b=2"), code
  // in backticks whole with its backticks ("`git commit -a`"), a unit
  // after a placeholder (" kg" of "%.1f kg") and a word glued to a
  // placeholder ("px" of "%dpx", "/Pictures" of "${HOME}/Pictures").
  kKeptText,
};
struct TextSpan {
  size_t begin;
  size_t end;  // one past
  SpanKind kind;
  // A kept word (keptwords.h) that the engine's sentence path passes
  // through by itself: it stays inside its run instead of cutting the text
  // into runs, so that a sentence is translated whole.
  bool inside_run = false;
};

// The protected spans of `text`, in order, not overlapping. A "%" that
// opens no conversion ("50% off", "100 %": no space flag is read; "50%ige":
// a number's percent sign before a word), a web address's escape
// ("example.org/?q=a%20b": "%" and two hex digits, the first a digit or a
// capital, inside a word that is a web address; the common grammars only)
// and a "<" that opens no well-formed tag ("a < b"; attributes need a
// value) are text.
std::vector<TextSpan> FindProtectedSpans(
    absl::string_view text, const InterfaceTextOptions& options = {});

// The protected spans of one text under one set of options
// (FindProtectedSpans), found on the first ask: what reads a text and what
// hides its kept tokens share them. The text and options must outlive it.
class ProtectedSpans {
 public:
  ProtectedSpans(absl::string_view text, const InterfaceTextOptions& options)
      : text_(text), options_(options) {}

  absl::string_view text() const { return text_; }
  const InterfaceTextOptions& options() const { return options_; }
  const std::vector<TextSpan>& spans() const {
    if (!found_) {
      spans_ = FindProtectedSpans(text_, options_);
      found_ = true;
    }
    return spans_;
  }

 private:
  absl::string_view text_;
  const InterfaceTextOptions& options_;
  mutable std::vector<TextSpan> spans_;
  mutable bool found_ = false;
};

// Whether the text holds nothing the interface pass acts on: none of
// % { $ < & _, no tab or line break and no capital letter. One scan; such a
// text goes to the engine as it is.
bool IsPlainText(absl::string_view text);

// Whether the interface pass acts on the text: it is not plain and holds a
// protected span, an accelerator mark, a tab or line break inside it, a
// label's ending, capitals or (in English) title case. Texts it does not act
// on go to the engine as they are.
bool NeedsInterfacePass(absl::string_view text,
                        absl::string_view source_language,
                        const InterfaceTextOptions& options = {});

// An accelerator mark: `&` or `_` at `position`, before the mnemonic letter.
struct AcceleratorMark {
  size_t position;
  char mark;
};
// The text's accelerator mark: the one `&` or `_` outside protected spans
// that is followed by a letter or digit ("&File", "E&xit", "_Open"); none
// when there are two or more such candidates or none. A mark stands only
// in a word of letters of a label: "&&" and "__" are the literal
// characters; an `&` that joins a name ("AT&T", "Johnson&Johnson": before
// a capital, after a letter), anything inside an address, path, file name,
// identifier, marker-shaped word ("_adj_") or other kept word (spans of
// `kKeptText`), inside a word holding a digit ("MP&3") and running text
// hold none. An `_`
// inside a word is a mark only in an interface string, by GTK's
// convention ("Cu_t": one `_` in a capitalised word, before a small
// letter). Without `options.interface_string` a mark is read in a text
// short enough to be a label (a few words, no sentence punctuation at its
// end) and, in a longer text, as the one "&" that opens a word, which
// would otherwise stay behind where its word moves; with it, a mark opening a word in any text, one inside a
// word in any text but running text (more than five words and sentence
// punctuation at its end: "Copy the file to Backup_old first.").
absl::optional<AcceleratorMark> FindAcceleratorMark(
    absl::string_view text, const std::vector<TextSpan>& spans,
    const InterfaceTextOptions& options = {});

// `translation` with `mark` put before the first letter (outside protected
// spans) that matches `mnemonic` ignoring case, in a word of letters (a
// digit also in a number: "Ebene &2"; never in a word holding a digit
// beside letters, "v2", nor in the unit after a number, "5 ms"), or else
// before the first letter of such a word; never inside a protected span
// or kept token, an "&" never where it reads as a name's
// ("Datei&Speichern"). Where no word takes it, or each place would change
// the placeholders or markup, the translation is given without a mark.
std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic);
std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic,
                                 const InterfaceTextOptions& options);

// Whether the text has at least two cased letters and none in lower case.
bool IsWrittenInCapitals(absl::string_view text);

// What the interface pass needs of the engine.
class RunTranslator {
 public:
  virtual ~RunTranslator() = default;
  // Translates a run of text that holds no protected span but kept words
  // (`TextSpan::inside_run`), appending the words it copied through to
  // `untranslated`; false when no path translated it (the whole text then
  // fails as the run did).
  virtual bool TranslateRun(absl::string_view run, std::string* translation,
                            std::vector<std::string>* untranslated) = 0;
  // TranslateRun, told whether the run is a whole text (a line, a cell
  // between tabs, an entry, with its mark, ending and markup around it set
  // aside) or a run of a text cut at a placeholder or kept text: only a
  // whole text may be read as a label.
  virtual bool TranslateTextRun(absl::string_view run, bool whole_text,
                                std::string* translation,
                                std::vector<std::string>* untranslated) {
    return TranslateRun(run, translation, untranslated);
  }
  // Whether the lower-case word is a word of the source language's
  // dictionary.
  virtual bool IsSourceWord(absl::string_view word) = 0;
  // Whether the word is a listed personal name of the source language.
  virtual bool IsListedName(absl::string_view word) = 0;
};

struct InterfaceTextTranslation {
  std::string text;
  // Words the engine copied through, as the source wrote them.
  std::vector<std::string> untranslated;
  // The text held no run with a letter or digit.
  bool nothing_to_translate = false;
};

// Translates `text` run by run between its protected spans, tabs and line
// breaks through `engine`, with its accelerator mark, label punctuation and
// capitals handled as above. Languages are codes ("en", "de"): the source's
// decides the title-case rule, the target's the upper-casing. The result
// holds the source's placeholders, in order and as written: a run whose
// translation would join a neighbouring placeholder or make a new one is
// kept as written (and its words reported untranslated). False when a run
// failed.
bool TranslateInterfaceText(absl::string_view text,
                            absl::string_view source_language,
                            absl::string_view target_language,
                            RunTranslator& engine,
                            InterfaceTextTranslation* out,
                            const InterfaceTextOptions& options = {});

// Placeholders that count, read as numbers. Where a text enters the
// engine, a placeholder that counts ("%d", "%'d", "%.1f", "%(n)d", Qt's
// "%1", a brace field "{count}") right before a unit of time (or "more"
// and a unit) or a noun (a word of letters for which `noun_count` gives
// no kNone; in German one with a capital, as German writes its nouns), as
// the time phrases read them (CountOfWordsAfter), is replaced by a number
// that the text does not hold: "1" before a unit or a noun in the singular
// ("%d day ago", "%d Datei ausgewählt", `noun_count` kOne), a number from
// 2 on otherwise. The phrase is then read as a number's, and the
// translation gets each placeholder back.
class CountStandIns {
 public:
  static CountStandIns Of(absl::string_view text, absl::string_view language,
                          const InterfaceTextOptions& options,
                          const NounNumberTest& noun_count);

  // No placeholder was replaced; text() is the text as given.
  bool empty() const { return placeholders_.empty(); }
  // The text with its numbers.
  const std::string& text() const { return text_; }

  // The translation with each number replaced by its placeholder; none
  // where a number is missing or stands more than once.
  absl::optional<std::string> Restore(absl::string_view translation) const;

 private:
  std::string text_;
  std::vector<std::string> placeholders_;
  std::vector<std::string> numbers_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_
