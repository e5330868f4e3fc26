// The directives of each format language for the format strings' common
// code (formatstrings.cc), and the directive scanners that the interface
// text's common grammars (interfacetext_placeholders.cc and
// interfacetext_check.cc) share with the languages.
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

// Whether gettext's checker of the language's format strings is sound.
// gettext 0.21's checkers of Lisp and Scheme strings (msgfmt's alike)
// crash, abort or write past their memory on some ("~{~*~}",
// "~{~a~a~[x~]~}", "~[~a~]~v!"): a translation of such a language keeps
// the directives of its source as written, in their order, instead.
bool GettextCheckerIsSound(FormatLanguage language);

// The text as gettext's library is to read it, so that it reads it as
// msgfmt does and within its bounds: KUIT's XML comments, CDATA sections
// and processing instructions as escaped text (the library reads none of
// them, and crashes on a stray "</" before a tab), a carriage return as a
// line break (it aborts on "\r\n"), a blank after a Python
// brace text's last ":" and after a Java backslash before a "}" (the
// library reads past the end of the text or of an element there).
std::string TextForGettextLibrary(FormatLanguage language, absl::string_view text);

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
// The brace fields of one text with their format parts, read at
// each '{' asked for: "{0}", "{name}", "{}", "{0:d}", "{count:>5}",
// "{0.attr}", "{x[1]!r}". A field may be any length, as gettext reads it;
// a format part once read is remembered at every byte its reading
// passed, so that reading at every '{' of a text stays linear in its
// length ("{:{{:{{:..." would read the text's rest from each "{:").
class BraceFieldReader {
 public:
  explicit BraceFieldReader(absl::string_view text) : text_(text) {}
  BraceFieldReader(const BraceFieldReader&) = delete;
  BraceFieldReader& operator=(const BraceFieldReader&) = delete;

  // The end of the field that opens at text[at] == '{', or 0 where none does.
  size_t FieldEnd(size_t at);

 private:
  // The end of the field whose format part's rest begins at `at` (past
  // its closing brace), or 0.
  size_t FormatPartEnd(size_t at);

  absl::string_view text_;
  // Per byte, the end of the field whose format part's reading passed it,
  // plus one (1: none); 0 where no reading passed. Made on first use.
  std::vector<size_t> format_part_end_;
  std::vector<size_t> passed_;
};

}  // namespace translating::native_app::mergeddict::format_internal

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_FORMATSTRINGS_INTERNAL_H_
