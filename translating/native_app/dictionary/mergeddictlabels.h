// Interface labels that no whole-input answer holds ("Rename Barn"),
// worded as interfaces word them ("Scheune umbenennen"). A package may carry
// what its catalogues taught of labels (tools/interface_labels.py writes it
// as the whole-input answers of keys that open with a marker word, "_noun_
// folder"): each word's interface senses, whether an English word opens
// commands, the forms German nouns take in compounds, noun genders and the
// case style of English labels. From these a label is composed by the
// grammar of labels: a command's German object before its infinitive and
// its English verb first, adjectives with the endings labels give them,
// German compounds made and cut apart. A word the entries do not know takes
// the package's whole-input answer. Running text (a sentence) is no label
// and takes none of this. Packages are downloaded: each entry is read by
// one reader of its kind that checks its shape, and an entry of another
// shape is no entry. No text reaches the entries as a text: the marker words
// are never words of a text (IsLabelEntryMarker, wordshapes.h).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTLABELS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTLABELS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/labelreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// What composing a label reads of a package, for one direction.
class LabelEntries {
 public:
  virtual ~LabelEntries() = default;
  // The answer words of the entry "<marker> <word>" ("_noun_", "folder"),
  // empty where there is none.
  virtual std::vector<std::string> Find(absl::string_view marker,
                                        absl::string_view word) const = 0;
  // The package's whole-input answer of the word, empty without one.
  virtual std::string Answer(absl::string_view word) const = 0;
  // The parts of speech of the word's senses as letters: 'v' verb, 'a'
  // adjective, 'n' noun.
  virtual std::string PartsOfSpeech(absl::string_view word) const = 0;
  // The dictionary's senses of the word as the part of speech
  // ("participle", "noun"), in its order; none by default.
  virtual std::vector<std::string> Senses(absl::string_view word,
                                          absl::string_view part) const {
    return {};
  }
  // The most characters a word of any key or answered word has: no lookup
  // of a longer word finds anything, so the composer makes none (a
  // compound's parts are tried up to this length only, which keeps
  // composing a label linear in its length).
  virtual size_t LongestWord() const = 0;
};


// Whether the text reads as a label rather than running text: one to six
// words of letters (inner hyphens and apostrophes allowed) between single
// blanks, no sentence punctuation, not opened by an article, and no
// personal pronoun, finite auxiliary or question word among them.
bool IsLabelText(absl::string_view text, absl::string_view language);

// A piece of a text that is translated part by part: a part, translated
// alone, or what joins the parts (and a part kept as written), copied.
struct TextPiece {
  absl::string_view text;
  bool translated = false;
  // A word of a list a program parses, not a label.
  bool list_word = false;
};

// The pieces of a text whose parts are translated each alone, or none:
// labels joined by "|" that are no states ("File | Edit"; states are read
// as a pair, WithStatePipesAsSlashes, mergeddictnames.h), and the words of a list joined by
// commas with no blank, each a word of letters ("minute,minutes,min"),
// where a program parses every word and one sentence would read them as
// one. A word of such a list is kept as written where it is a letter, a
// unit's symbol ("min", "Mb") or a short form of a word before it in the
// list ("fur" after "furlong", "ac" after "acre"); labels glued to a "|"
// are one token ("File|Edit").
std::vector<TextPiece> PartsTranslatedAlone(absl::string_view text,
                                            absl::string_view language);
// A word of a list a program parses (PartsTranslatedAlone) after its
// first, translated alone from German: English writes it inside the list
// with a small first letter ("Stunde,Stunden": "Hour,hours"), as the
// German capital is the noun's; a word the translation copied
// ("Celsius") and one in capitals keep their letters.
std::string ListWordInCase(const TextPiece& source, std::string translation,
                           bool first_of_list, absl::string_view source_language);

// Whether the text is a German label of a command: a label text
// (IsLabelText) of two words or more whose last is an infinitive in small
// letters ("Änderungen speichern"). False for another language.
bool IsInfinitiveLabelText(absl::string_view text, absl::string_view language);

// How the catalogues' labels of two words or more use an English word
// (the package's "_uses_" entry): as the opener of labels whose German
// ends with a verb (commands) or with a noun (noun labels), and as the
// last word of either, each wording counted once; and, of the noun labels
// it opens, those of two words whose German is nouns alone, where it
// modifies the head noun ("Scan Area": "Scanbereich"). An entry of four
// counts, of an older package, has no modifier count (0).
struct LabelUses {
  uint32_t opens_commands = 0;
  uint32_t opens_noun_labels = 0;
  uint32_t ends_commands = 0;
  uint32_t ends_noun_labels = 0;
  uint32_t modifies_head_nouns = 0;
};

// The uses an entry's answer words give: four or five counts of decimal
// digits, at most nine each; none for another shape.
absl::optional<LabelUses> ReadLabelUses(const std::vector<std::string>& counts);

// The package's uses of an English word in small letters, or none.
absl::optional<LabelUses> LabelUsesOf(const MergedDictState& state, absl::string_view lower_word);

// Whether the catalogues open command labels with an English word in small
// letters (its "_verb_" entry is tagged so: "save", "open").
bool OpensCommandLabels(const MergedDictState& state, absl::string_view lower_word);

// Whether a label of a verb-like opener and its head (the word after it)
// is a command or a noun label, by the catalogues' uses of both:
//   1. An opener that opens noun labels in fewer than 1 of 10 of the
//      labels it opens is a command's ("Remove Limit", "Copy File").
//   2. Else the opener's odds of a noun label, (noun labels it opens + 1)
//      / (commands it opens + 1), times the head's, (noun labels it opens
//      or ends + 1) / (commands it opens or ends + 1): a noun label from e
//      on ("Scan Results", "Sync Progress"), a command below ("Record
//      Macro", "Select Data"). The bound is high: the catalogues command
//      with most such labels, and a noun is no head of a noun label for
//      being a noun.
//   3. Where the catalogues use the opener but not the head, the opener
//      alone: a noun label where it modifies a head noun in more than half
//      as many two-word noun labels as it opens commands ("Search" before
//      a head they never use), below that as in 2 ("Choose", whose noun
//      labels are its own phrases, stays a command's).
//   4. Unknown where the catalogues use neither word.
LabelReading ReadLabelByUses(const absl::optional<LabelUses>& opener,
                             const absl::optional<LabelUses>& head);

// ReadLabelByUses with the package's uses of both words (ReadsLabelTest),
// unknown for an opener the labels read as an adjective with endings
// ("Last Commit");
// a command where the word after the head is a preposition of where or how
// ("on", "to", "by", ...) or one the catalogues give the opener's commands
// ("Sort Plants by Name").
LabelReading ReadLabelByCatalogues(const MergedDictState& state, absl::string_view lower_opener,
                                   absl::string_view lower_head, absl::string_view lower_after);

struct ComposedLabel {
  std::string text;
  // Words no entry or answer knows, kept as written (a program's name).
  std::vector<std::string> kept;
  // Of those, the names by their place: joined by a hyphen to nouns the
  // entries hold ("Firefox-Lesezeichen"), no words left untranslated.
  std::vector<std::string> names;
};

// The translation of a label from English into German or from German into
// English; false where the text is no label, a word can be read by no
// entry or answer (only a capitalised word that is not the first is kept
// as written, one per label), or the words fit no label form. `reading` is
// what the request's record decided of an English label's opener (a
// command's verb, or a noun before the word after it: "Sync-Fortschritt");
// unknown, the entries tell.
bool ComposeLabel(const LabelEntries& entries,
                  absl::string_view source_language, absl::string_view text,
                  ComposedLabel* out, LabelReading reading = LabelReading::kUnknown);
// The same with each blank-separated word's ordinal as the text's record
// reads it, 0 for a word that is none (LabelOrdinals, textreading.h): an
// ordinal before its noun is the other language's ordinal, declined for
// the noun ("Open the tenth file": "Die zehnte Datei öffnen"), never a
// fraction's noun or a compound's part. Ordinals of another count of words
// than the text's are none.
bool ComposeLabel(const LabelEntries& entries,
                  absl::string_view source_language, absl::string_view text,
                  const std::vector<uint64_t>& ordinals, ComposedLabel* out,
                  LabelReading reading = LabelReading::kUnknown);

// On and off as states say the other language's states: a label of its
// own ("Off": "Aus"), a field's value after a colon ("Wi-Fi: Off":
// "Wi-Fi: Aus") and a state after what a noun names ("Bluetooth on":
// "Bluetooth an", "Licht an": "Light on"), each of several written together
// ("Licht an/aus": "Light on/off"). A particle whose verb the label
// holds ("Turn Bluetooth on", "Schalte das Licht an") or that the package
// keys with the word before it ("Log on"; an English key whose German is a
// verb of the particle's side) is no state.
struct StateLabel {
  // The text before the state, translated on its own; empty for a label
  // of its own and for a field's value whose colon opens the text (a run
  // after a kept word: ": Off").
  std::string rest;
  // What stands between the two, as written (": ", " ").
  std::string separator;
  // The state in the target language, cased as the source's ("ON": "EIN")
  // and as its place says (German "an" after a noun).
  std::string state;
  // A field's value after a colon: a state wherever the text stands, also
  // as a run cut from a longer one.
  bool after_colon = false;
};
absl::optional<StateLabel> ParseStateLabel(const LabelEntries& entries,
                                           absl::string_view source_language,
                                           absl::string_view text);
// ParseStateLabel with the entries of the state's package.
absl::optional<StateLabel> FindStateLabel(const MergedDictState& state,
                                          absl::string_view text);

// The engine's label path: ComposeLabel with the entries of the state's
// package, the result post-processed for the target language. False (the
// outputs unchanged) where the package has no label entries or the text
// is no label it can compose. Kept words go to `untranslated` when given.
// A German word of a label that the package answers whole with an English
// phrase ("Furchennummern": "Furrow numbers") takes the case style of English
// labels ("Furrow Numbers"); other texts and packages without label entries
// keep the translation as it is.
void StyleLabelAnswer(const MergedDictState& state, absl::string_view sentence,
                      std::string* translation);

// The German plural the package's labels give an English noun written as a
// plural ("spaces": "Leerzeichen"), from its noun entry; empty where the
// entry is no plural's or there is none.
std::string LabelGermanPlural(const MergedDictState& state, absl::string_view english);

// The gender of the German noun the package's labels give an English
// noun ("visitor": "Besucher", 'm'): 'm', 'f', 'n', or 'p' for a plural;
// 0 where they give none.
char LabelGermanGender(const MergedDictState& state, absl::string_view english);

// The verb a command of running text opens with for a word in small
// letters: the one the labels command with ("_verb_ save": "speichern
// _cmd_"), else the one the command labels the word opens teach where the
// labels read it otherwise ("_textcmd_ end": "beenden"); empty for none.
std::string CommandVerbOf(const MergedDictState& state, absl::string_view lower_word);

// The answer words of the package's label entry "<marker> <word>" (the
// frames of negated messages read theirs so), empty where there is none.
std::vector<std::string> FindLabelEntry(const MergedDictState& state,
                                        absl::string_view marker,
                                        absl::string_view word);

// `ordinals` are the words' ordinals as ComposeLabel takes them;
// `reading`: what the request's record decided of the label
// (LabelReadingOf, textreading.h), for ComposeLabel.
bool TranslateOneLabel(const MergedDictState& state, absl::string_view sentence,
                       const std::vector<uint64_t>& ordinals,
                       std::string* translation_before_postprocess,
                       std::string* translation_after_postprocess,
                       std::vector<std::string>* untranslated,
                       LabelReading reading = LabelReading::kUnknown);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTLABELS_H_
