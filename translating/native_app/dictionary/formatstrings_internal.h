// The directives of each format language for the format strings' common
// code (formatstrings.cc), and the directive scanners that the interface
// text's common grammars (interfacetext.cc) share with the languages.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_INTERNAL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_INTERNAL_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/formatstrings.h"

namespace translating::native_app::mergeddict::format_internal {

// Each family of languages appends the directives of a text of one of its
// own languages and answers true; false for another family's language.
bool FindPrintfFamilyDirectives(FormatLanguage language, absl::string_view text,
                                std::vector<FormatDirective>* directives);
bool FindPositionalFamilyDirectives(FormatLanguage language, absl::string_view text,
                                    std::vector<FormatDirective>* directives);

// KDE KUIT text as gettext's library can read it as msgfmt reads it: its
// XML comments, CDATA sections and processing instructions written as
// escaped text ("&lt;!-- %1 --&gt;", the "%1" kept), and so any "<" that
// opens no well-formed tag. The library (unlike msgfmt) reads no such
// sections, so that it would check a text with one no further, and a stray
// "</" followed by a tab or a line break crashes it.
std::string KuitMarkupForGettextLibrary(absl::string_view text);

// Whether gettext's checker (the library's, and msgfmt's alike) cannot be
// trusted with the text as a format string of the language: gettext 0.21
// crashes on some Lisp and Scheme iterations ("~{~*~}") and writes past
// its memory on others ("~{~a~a~[x~]~}"), so that no text with an
// iteration may go to it.
bool GettextCheckerFailsOn(FormatLanguage language, absl::string_view text);

// --- Scanners of single directives, shared with the common grammars that
// read interface text when no flag names a language. Each returns the end
// of the directive that opens at `at`, or 0 where none does.

// A C printf directive as glibc reads it at text[at] == '%': "%%", "n$",
// the flags - + # 0 ' I (and the space flag only when `space_flag`),
// widths and precisions with "*" and "*m$", every length modifier, every
// conversion ("%m", "%C", "%S", "%a", "%n"), and the system-dependent
// macros "%<PRIu64>".
size_t CDirectiveEnd(absl::string_view text, size_t at, bool space_flag);
// Python's named directive "%(name)s" at text[at] == '%'.
size_t PythonNamedDirectiveEnd(absl::string_view text, size_t at);
// A shell variable "$VAR" or "${VAR}" at text[at] == '$'.
size_t ShVariableEnd(absl::string_view text, size_t at);
// Qt's "%1" ... "%99", "%L1" and "%n" at text[at] == '%'.
size_t QtDirectiveEnd(absl::string_view text, size_t at);
// A brace field with its format specification at text[at] == '{':
// "{0}", "{name}", "{}", "{0:d}", "{count:>5}", "{0.attr}", "{x[1]!r}".
size_t BraceFieldEnd(absl::string_view text, size_t at);

}  // namespace translating::native_app::mergeddict::format_internal

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_INTERNAL_H_
