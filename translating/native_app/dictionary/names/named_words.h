// Names that a word's shape or the words around it show, read with the
// other names a package keeps (PackageNamesIn, kept_names.h):
// - a word joined by hyphens or dots that no dictionary or catalogue holds
//   as one word ("dun-panel", "nacht-wache.service"), unless each part is
//   a word and it stands where a compound stands ("the cloud-sync
//   settings", "ist schwarz-weiß"); one whose parts the dictionaries hold
//   as one key, standing where no compound stands, may be either: kept,
//   and said to be kept so ("Add tree-house to …");
// - a word after a noun that names what follows (IsNamingNoun: "the
//   service chat-room", "das Paket noten-schlüssel"), in English before
//   one ("the tide-chart app"), and before "to version N" or "auf Version
//   N" ("Update tool-box to version 5."): one joined by hyphens or dots or
//   one the package does not know;
// - the words of a command line in quotes: its program's name, in small
//   letters, before an option ("'apt list --upgradable'") or one of the
//   programs that open command lines ("\"sudo apt full-upgrade\""); one of
//   an unknown word in small letters before other words may be a command
//   line too, and is kept and said to be ("\"zorbctl start\"").
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAMED_WORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAMED_WORDS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/names/kept_names_internal.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// Whether a text may hold names of these kinds that the other kinds of
// kept names would not read it for (no capital, hyphen or slash): a dot
// between two letters, a quote before a small letter, or "version". One
// look at each byte.
bool MayHoldNamedWords(absl::string_view text);

// Adds to `names` the names of these kinds among the text's words that it
// does not hold yet, in the order of the text, and to `undecided` (where
// given) those kept only because nothing shows whether they are names.
void ReadNamedWords(const MergedDictState& state,
                    const std::vector<kept_names_internal::TextWord>& words,
                    std::vector<std::string>* names, std::vector<std::string>* undecided);

// Whether a noun names what follows it in the package's language: a
// program's kind the catalogues say too little of ("tool", "Dienst"), or
// one they write a name right after (kNamingNounMarker: "file",
// "Datei"); in any letter case.
bool IsNamingNoun(const MergedDictState& state, absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_NAMED_WORDS_H_
