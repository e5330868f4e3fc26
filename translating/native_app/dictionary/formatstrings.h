// Format strings as gettext's msgfmt reads them: an entry's "<name>-format"
// flag says which language's directives its strings hold ("c-format",
// "python-brace-format", "qt-format", ...). For each such language this
// finds the directives of a text, as written, so that a translation keeps
// them, and gives msgfmt's verdict on a translation: whether it takes the
// arguments the source takes (`msgfmt --check-format`), as gettext's own
// library checks it.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

// Every format language whose strings msgfmt checks, in gettext's order.
enum class FormatLanguage : int {
  kC,
  kObjC,
  kPython,
  kPythonBrace,
  kJava,
  kJavaPrintf,
  kCSharp,
  kJavaScript,
  kScheme,
  kLisp,
  kElisp,
  kLibrep,
  kRuby,
  kSh,
  kAwk,
  kLua,
  kObjectPascal,
  kSmalltalk,
  kQt,
  kQtPlural,
  kKde,
  kKdeKuit,
  kBoost,
  kTcl,
  kPerl,
  kPerlBrace,
  kPhp,
  kGccInternal,
  kGfcInternal,
  kYcp,
};
inline constexpr int kFormatLanguageCount = 30;

// The language's name as its flag spells it: "c" ("c-format"),
// "python-brace" ("python-brace-format"), "object-pascal".
absl::string_view FormatLanguageName(FormatLanguage language);
// The language a flag's name stands for ("c", "qt-plural"); none for a
// name msgfmt does not check.
absl::optional<FormatLanguage> FormatLanguageNamed(absl::string_view name);

// The languages an entry's flags ask msgfmt to check, in gettext's order:
// "L-format" and "possible-L-format" turn L on, "no-L-format" and
// "impossible-L-format" keep it off (the last flag of L counts). Other
// flags ("fuzzy", "no-wrap", "range: 0..5") are no languages.
std::vector<FormatLanguage> FormatLanguagesOfFlags(
    const std::vector<std::string>& flags);

// Whether the flags name any format language, on or off: an entry with
// "no-c-format" has its format decided, one without flags has not.
bool FlagsDecideFormat(const std::vector<std::string>& flags);

// A directive of a format string, as the bytes [begin, end) of its text:
// "%s", "%1$d", "%%", "{0}", "~a", "$HOME", "%1".
struct FormatDirective {
  size_t begin;
  size_t end;
  bool operator==(const FormatDirective& other) const {
    return begin == other.begin && end == other.end;
  }
};

// The directives of `text` read as a format string of `language`, in text
// order, escapes such as "%%" and "~~" among them: what a translation
// keeps as written. A text that is no valid format string of the language
// still gives the directives it holds.
std::vector<FormatDirective> FormatDirectives(absl::string_view text,
                                              FormatLanguage language);

// msgfmt's verdict on `translation` for `source` as format strings of
// `language`, given by gettext's own checker (libgettextpo): none when
// msgfmt accepts the pair, else its reason
// ("number of format specifications in 'msgid' and 'msgstr' does not
// match"). As msgfmt does for every entry, a translation must also begin
// and end with a line break where the source does. (msgfmt takes an empty
// translation for none and accepts it; here it is judged as any other.)
// A source that is no valid format string of the language is not
// checked (msgfmt checks nothing then). `strict` is msgfmt's equality: a
// translation must take exactly the source's arguments; without it (the
// plural form that stands for one number only) it may take fewer.
// `source_name` and `translation_name` name the two in the reason
// ("msgid_plural", "msgstr[1]"). Lisp and Scheme strings do not go to
// gettext's checker, which crashes or overruns its memory on some: a
// translation of them must keep the source's directives as written, in
// their order.
absl::optional<std::string> FormatStringMismatch(
    absl::string_view source, absl::string_view translation,
    FormatLanguage language, bool strict = true,
    absl::string_view source_name = "msgid",
    absl::string_view translation_name = "msgstr");

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_H_
