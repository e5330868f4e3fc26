// Names a package keeps as written: what of a text its catalogues and
// dictionaries show to be a name rather than words. The engine hides each
// behind a stand-in (keptstandins.h), so that it passes through every path
// byte for byte and counts as translated.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KEPTNAMES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KEPTNAMES_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// The marker of words the build catalogues keep as written in their
// translations ("Nautilus": "Nautilus"), and of the words in capitals they
// translate ("AND": "UND"); tools/gen_interface_vocabulary.py writes both.
inline constexpr absl::string_view kKeptWordMarker = "_kept_";
inline constexpr absl::string_view kTranslatedAcronymMarker = "_acro_";

// The words of the text (at blanks; read without the quotes, brackets and
// closing marks around them) that the state's package keeps as names:
// - an acronym: two or more ASCII capitals, in a text not written in
//   capitals, that the catalogues do not translate, that makes no key of
//   the dictionaries with the word beside it ("USB stick") and whose
//   spelling in small letters is no word of the dictionaries, unless they
//   hold it in capitals too ("CSD", "EV"; not "AND", nor the "NOT" of "Do
//   NOT");
// - a program's or package's name: small letters and digits joined by
//   hyphens that no entry holds whole ("gnome-weather",
//   "webp-pixbuf-loader"; not "e-mail");
// - a word the catalogues keep as written, but as the first word of a
//   sentence of more words, and but one the dictionaries know in small
//   letters in no noun's sense ("Nautilus"; not "Again").
// Each once, in the order of the text.
std::vector<std::string> PackageNamesIn(const MergedDictState& state,
                                        absl::string_view text);

// Of a caller's names (a catalogue's project name, "notes"), those the text
// holds as names only: none that stands there after an article,
// possessive, demonstrative or quantifier of either language or after a
// number or placeholder, where it is the word ("Your notes are saved",
// "%d notes").
std::vector<std::string> CallerNamesIn(absl::string_view text,
                                       const std::vector<std::string>& names);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KEPTNAMES_H_
