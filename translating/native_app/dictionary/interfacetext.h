// The structure of an application's interface strings: format placeholders
// (printf conversions, Qt's %1, {name} and ${var} fields), markup tags and
// character references are not words and pass through a translation as
// written; an accelerator mark ("&File", "E&xit", "_Open") is taken out
// before look-up and put back into the translation; a label's trailing
// ellipsis or colon is set aside; a text in capitals comes out in capitals,
// and an English label in title case is looked up word by word in lower case.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

// Where a text comes from, which decides what in it is a placeholder or a
// mark.
struct InterfaceTextOptions {
  // A control's text or a catalogue entry: an accelerator mark is read
  // wherever it stands as one. Otherwise (a line given to the translator)
  // only in a text short enough to be a label, never in running text.
  bool interface_string = false;
  // The flags of the catalogue entry the text is ("c-format",
  // "no-c-format", "fuzzy"). Where they name format languages, those
  // languages' directives are the text's placeholders (beside its tags and
  // character references); otherwise the common grammars read it.
  std::vector<std::string> format_flags;
};

// The placeholders and markup of a text, as written, in order: printf
// conversions (with "%%"), Qt's %N, brace and ${} fields and tags.
// Character references and "&&" are text that is kept as written, not
// placeholders, and are not listed.
std::vector<std::string> FormatPlaceholders(
    absl::string_view text, const InterfaceTextOptions& options = {});

// Why `translation` may not stand for `source`: it loses, adds or changes a
// printf conversion (compared by argument: positional ones by their number,
// others in order), a Qt %N or a brace/${} field (as a multiset), or a tag
// (tags as a sequence, balanced, in the source's order); none when they
// agree. Character references are text and not compared.
absl::optional<std::string> FormatPlaceholderMismatch(
    absl::string_view source, absl::string_view translation,
    const InterfaceTextOptions& options = {});

// A stretch of text that is no word and is kept as written.
enum class SpanKind {
  kPrintf,         // "%s", "%1$s", "%.2f", "%%"
  kQtArgument,     // "%1" ... "%99"
  kField,          // "{0}", "{name}", "{0:d}", "{{count}}", "${var}"
  kTag,            // "<b>", "</a>", "<a href=\"...\">", "<br/>"
  kCharReference,  // "&amp;", "&#8230;", "&#x2026;"
  kAmpersand,      // "&&", a literal ampersand beside accelerator marks
};
struct TextSpan {
  size_t begin;
  size_t end;  // one past
  SpanKind kind;
};

// The protected spans of `text`, in order, not overlapping. A "%" that
// opens no conversion ("50% off", "100 %": no space flag is read) and a
// "<" that opens no well-formed tag ("a < b"; attributes need a value) are
// text.
std::vector<TextSpan> FindProtectedSpans(
    absl::string_view text, const InterfaceTextOptions& options = {});

// Whether the text holds nothing the interface pass acts on: none of
// % { $ < & _ and no capital letter. One scan; such a text goes to the
// engine as it is.
bool IsPlainText(absl::string_view text);

// Whether the interface pass acts on the text: it is not plain and holds a
// protected span, an accelerator mark, a label's ending, capitals or (in
// English) title case. Texts it does not act on go to the engine as they
// are.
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
// when there are two or more such candidates or none. "&&" is no mark.
absl::optional<AcceleratorMark> FindAcceleratorMark(
    absl::string_view text, const std::vector<TextSpan>& spans,
    const InterfaceTextOptions& options = {});

// `translation` with `mark` put before the first letter (outside protected
// spans) that matches `mnemonic` ignoring case, or else before its first
// letter or digit, or else at its start.
std::string PlaceAcceleratorMark(absl::string_view translation, char mark,
                                 absl::string_view mnemonic);

// Whether the text has at least two cased letters and none in lower case.
bool IsWrittenInCapitals(absl::string_view text);

// What the interface pass needs of the engine.
class RunTranslator {
 public:
  virtual ~RunTranslator() = default;
  // Translates a run of text that holds no protected span, appending the
  // words it copied through to `untranslated`; false when no path
  // translated it (the whole text then fails as the run did).
  virtual bool TranslateRun(absl::string_view run, std::string* translation,
                            std::vector<std::string>* untranslated) = 0;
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

// Translates `text` run by run between its protected spans through
// `engine`, with its accelerator mark, label punctuation and capitals
// handled as above. Languages are codes ("en", "de"): the source's decides
// the title-case rule, the target's the upper-casing. False when a run
// failed.
bool TranslateInterfaceText(absl::string_view text,
                            absl::string_view source_language,
                            absl::string_view target_language,
                            RunTranslator& engine,
                            InterfaceTextTranslation* out,
                            const InterfaceTextOptions& options = {});

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_INTERFACETEXT_H_
