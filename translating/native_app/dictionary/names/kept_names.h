// Names a package keeps as written: what of a text its catalogues and
// dictionaries show to be a name rather than words. The engine hides each
// behind a stand-in (keptstandins.h), so that it passes through every path
// byte for byte and counts as translated.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_KEPT_NAMES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_KEPT_NAMES_H_

#include <cstdint>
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
// The marker of the capitalised words the build catalogues keep as written
// after a name and translate elsewhere ("Quattro Pro", but "Pro Seite":
// "Per Page"), and of the English words they hold as labels of one word
// ("save", "settings"); tools/gen_interface_vocabulary.py writes both.
inline constexpr absl::string_view kNamePartMarker = "_namepart_";
inline constexpr absl::string_view kLabelMarker = "_label_";
// The marker of the nouns the build catalogues write a name right after
// ("the file %s", "das Programm „%s“"), which name what follows them;
// tools/gen_interface_vocabulary.py writes them.
inline constexpr absl::string_view kNamingNounMarker = "_naming_";

// The words of the text (at blanks; read without the quotes, brackets and
// closing marks around them) that the state's package keeps as names:
// - an acronym: two to five ASCII capitals (with a plural's or genitive's
//   "s": "PDFs"; or joined by hyphens: "D-BUS"; several joined by a
//   slash: "CAT/BRL"; codes with digits joined by a slash or hyphen:
//   "CT8-RO"), after an accelerator mark or between stars ("&GW", "*WT*"),
//   in a text not written in capitals, wherever it stands, its spelling in
//   small letters a word too ("MIST"), that the catalogues do not
//   translate ("AND"), that is no closed word written for weight, state or
//   number word ("NOT", "ALL", "ON") and that makes no key of the
//   dictionaries, as written, with the word after it ("DNS server", whose
//   answers keep it: KeepAcronymsOfKeys) or before it where the key's
//   answer keeps it ("the USB"; not "your PIN": "dein Pin"); a longer word
//   in capitals only where its small letters are no word ("WARNING" is
//   emphasis); a text of that one word (but its placeholders and marks:
//   "KT: %s") only where its small letters are no word or it is two
//   capitals that spell no short word (IsWordOfTwoCapitals: "JS", "HO";
//   not "SAVE", "ON");
// - words joined by hyphens or dots, names after nouns that name what
//   follows and before "to version N", and the words of command lines in
//   quotes (ReadNamedWords, named_words.h: "gnome-weather", "the service
//   chat-room", "\"tar -tzf %s\"");
// - a word the catalogues keep as written, but as the first word of a
//   sentence of more words, and but one the dictionaries know in small
//   letters in no noun's sense ("Nautilus"; not "Again");
// - a slash code (IsSlashCode: "I/O", "n/a", "x86/ARM");
// - a single letter between blanks, in brackets or in quotes that is no
//   word of the language ("x", "(y)"; not English "a" or "I");
// - a name of ordinary words, its words joined by single blanks:
//   - English, in a text of sentences (one ends in ".", "!" or "?", or an
//     auxiliary stands in it; a label's capitalised words are the label
//     composer's) written in sentence case (a word in small letters after
//     its sentence's first that title case writes with a capital: "is",
//     not "for"; a sentence opens after ".", ":", "!", "?"): a run of
//     capitalised words after a sentence's first word, of which the
//     dictionaries hold one at least only in small letters and none
//     capitalised ("January", "German"), and none is a closed word ("The")
//     or a label of one word of the catalogues ("Click Save"), and which
//     is no key of the dictionaries as written. The first word joins a
//     run right after it ("Silver Ferret blocks …", "Harbor Sync is
//     paused."), but a word the package knows in no noun's or adjective's
//     sense ("Soon"), a command's opener of the catalogues ("Use Silver
//     Ferret …"), a verb before no finite verb ("Press Tab to go on") or a
//     word that may be no run's;
//   - both languages, any case style: a capitalised word before a word
//     the catalogues keep as written after names (kNamePartMarker:
//     "Sturmglas Pro"), with the capitalised words before it that are
//     words of such a name too: in English as in a run, in German words
//     the package does not know or names already ("Laden Sie Mooskante
//     Plus herunter": German writes every noun with a capital).
// Each once, in the order of the text. `undecided`, where given, gets
// those of them kept only because nothing shows whether they are a name
// or words (the answer names them as kept so).
std::vector<std::string> PackageNamesIn(const MergedDictState& state, absl::string_view text,
                                        std::vector<std::string>* undecided = nullptr);

// Whether a blank-free word joined by "/" is a code kept as written: its
// parts letters and digits, and a part a single letter ("I/O", "n/a",
// "A/B") or holding a digit ("x86/ARM"), or every part an acronym
// ("TCP/IP"), or two parts of at most four small letters of which
// neither is a word of the dictionaries ("rx/tx"). No number ("24/7"), no
// pair of states ("on/off", "Ein/Aus") and no word the dictionaries hold
// joined so is a code. `state` null reads by shape alone: no small-letter
// runs, no key.
bool IsSlashCode(const MergedDictState* state, absl::string_view word,
                 absl::string_view language);

// Whether a single letter is a word of `language` ("a", "I" in English):
// another letter standing alone is a symbol or a name ("x", "Y").
bool IsOneLetterWord(absl::string_view letter, absl::string_view language);

// Whether the parts of a word joined by hyphens are number words
// ("twenty-one"): one word, never a name, and read as a number.
bool IsNumberWordOfParts(const std::vector<absl::string_view>& parts,
                         absl::string_view language);

// Whether two capitals spell a short word an interface writes so ("OK",
// "ON", "NO") rather than an abbreviation ("HO", "KT"); one the package
// holds in capitals as an entry of its own is an abbreviation there ("AM",
// "US"). `state` null reads by the list alone.
bool IsWordOfTwoCapitals(const MergedDictState* state, absl::string_view word);

// Whether an acronym, spelled as written, opens a key of the dictionaries
// with the word after it in any of their spellings ("DNS server").
bool AcronymOpensKey(const MergedDictState& state, absl::string_view acronym,
                     absl::string_view after);

// How a word in capitals that stands amid small letters reads.
enum class CapitalsRead : uint8_t {
  // A name: in quotes, after a noun that names a field, column, key,
  // option, variable, tag or module ("Das Feld TAG", "the option SIZE"),
  // or a word of the package in a name's place (below). Kept.
  kName,
  // A word of the language written for weight ("Do NOT", "It is VERY
  // big", "NEUE Ordner"): translated and written in capitals.
  kEmphasis,
  // An acronym, or a word in capitals the rules of acronyms decide
  // ("USB", "KT", a heading before a colon: "FEHLER: %s").
  kAcronym,
  // A word of the package whose class and place decide nothing
  // ("Klicken Sie auf NEU", "ICES is not available"): kept, and the answer
  // says so.
  kUndecided,
};

// Where a word in capitals stands: the words before and after it in its
// sentence (empty where none) and the word after that, whether it opens
// its sentence, stands in quotes or brackets of its own, before a colon,
// before a hyphen that joins it to a word ("BUND-Export"), or is a side of
// a pair of states joined by "/" or "|" ("AKTIV|INAKTIV").
struct CapitalsPlace {
  absl::string_view before;
  // The word before `before`, where both stand in the word's sentence.
  absl::string_view before_previous;
  absl::string_view after;
  absl::string_view after_next;
  bool opens_sentence = false;
  bool quoted = false;
  bool before_colon = false;
  bool before_hyphen = false;
  bool state_pair = false;
};

// The reading of `word`, in capitals amid small letters, where it stands.
// In quotes, after a naming noun and as a key's name ("ENTER", "ENDE") it
// is a name; a heading before a colon, an entry the package holds in
// capitals (but one the catalogues translate: "AND"), a word of two
// letters but the few an interface stresses ("JA", "NO") and the null of
// programs ("NULL") are the acronym rules'. Else its class and place
// decide:
// - written for weight anywhere: a quantifier, a number, a negation, an
//   adverb, "yes"/"no" and their German words, a state word; and an
//   adjective after an article or a form of "be"/"sein", or inflected for
//   the noun after it ("NEUE Ordner");
// - a name: a word the package holds as a noun or a verb form, or not at
//   all, after an article, a possessive, a demonstrative, a number or a
//   placeholder, or before a noun, a hyphen or a state, after a form of
//   "be"/"sein" too ("The LOP sensor", "DIM mode", "Der HUT meldet", "MIST
//   is on");
// - else kUndecided where the package holds it as a word, an acronym
//   where it does not.
CapitalsRead ReadWordInCapitals(const MergedDictState& state, absl::string_view word,
                                const CapitalsPlace& place);

// The translation with the words that are one-word senses of
// `word_in_capitals` (of its spelling in small letters or, in German, as a
// noun) written in capitals: the weight a word of the source had
// ("alle DATEN": "all DATA").
std::string WithSensesInCapitals(const MergedDictState& state, absl::string_view word_in_capitals,
                                 absl::string_view translation);

// Of a caller's names (a catalogue's project name, "notes"), those the text
// holds as names only: none that stands there after an article,
// possessive, demonstrative or quantifier of either language or after a
// number or placeholder, where it is the word ("Your notes are saved",
// "%d notes").
std::vector<std::string> CallerNamesIn(absl::string_view text,
                                       const std::vector<std::string>& names);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_KEPT_NAMES_H_
