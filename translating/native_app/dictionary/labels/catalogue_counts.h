// How the catalogues' counts read a label that opens with a word of a verb
// sense: a command label ("Save File") or a noun label ("Copy Progress"),
// and the verb a command opens with. The text's reading asks this (the
// sentence kind of textreading.h, through the callback dictionarymanager.cc
// sets up) before any label is composed: so it reads the package's entries
// only, and nothing of the composers or of a translation.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_CATALOGUE_COUNTS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_CATALOGUE_COUNTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/labelreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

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

// What the catalogues hold of a label's two words together: a German
// compound of the opener's German and the head's ("_cpd_ save location":
// the first part "Speicher", of "Speicherort"), and whether the opener's
// verb is one the labels command with (its "_verb_" entry tagged "_cmd_").
struct LabelPairUses {
  bool compound_held = false;
  bool opener_commands = false;
};

// Whether a label of a verb-like opener and its head (the word after it)
// is a command or a noun label, by the catalogues' uses of both:
//   1. Where the catalogues hold the two words' compound, a noun label (of
//      the development cases tools/tune_label_reading.py reads, 154 of 161
//      such labels are).
//   2. Else the log odds of a noun label: the opener's, (noun labels it
//      opens + 1) / (commands it opens + 1), and the head's, (noun labels
//      it ends + 1) / (commands it ends, as their object, + 1), weighed,
//      with a weight for an opener whose verb the labels command with
//      none, and a bias: a noun label from 0 on, a command below, unsure
//      (reported) close below. The weights, the bias and the band are
//      those tools/tune_label_reading.py chose on its development split of
//      the build catalogues.
//   3. Unknown where the catalogues use neither word and hold no compound.
LabelReading ReadLabelByUses(const absl::optional<LabelUses>& opener,
                             const absl::optional<LabelUses>& head, const LabelPairUses& pair);

// The first part of the compound the catalogues hold of a verb-like
// opener and its head, both in small letters ("save", "location":
// "Speicher"), or none.
absl::optional<std::string> HeldCompoundFirstPart(const MergedDictState& state,
                                                  absl::string_view lower_opener,
                                                  absl::string_view lower_head);

// ReadLabelByUses with the package's uses of both words (ReadsLabelTest),
// unknown for an opener the labels read as an adjective with endings
// ("Last Watering");
// a command where the word after the head is a preposition of where or how
// ("on", "to", "by", ...) or one the catalogues give the opener's commands
// ("Sort Seeds by Name").
LabelReading ReadLabelByCatalogues(const MergedDictState& state, absl::string_view lower_opener,
                                   absl::string_view lower_head, absl::string_view lower_after);

// The verb a command of running text opens with for a word in small
// letters: the one the labels command with ("_verb_ save": "speichern
// _cmd_"), else the one the command labels the word opens teach where the
// labels read it otherwise ("_textcmd_ end": "beenden"); empty for none.
std::string CommandVerbOf(const MergedDictState& state, absl::string_view lower_word);

// The verb a German command says for an infinitive in small letters: the
// labels' verb ("_verb_ einstellen": "adjust"; its words before its forms'
// marker, "turn off _ing_ turning off"), where they have one in small
// letters, else CommandVerbOf's; empty for none.
std::string LabelVerbOf(const MergedDictState& state, absl::string_view infinitive);

// The verb a command says for a word in small letters (or a phrasal verb's
// key, "back up"), whatever the word's sentence senses: the labels' verb of
// the word, whether they command with it or not ("_verb_ view":
// "anzeigen"), else the one their command labels teach ("_textcmd_"), else
// the verb sense the package keeps from the dictionaries for a word whose
// sentence senses hold no verb ("_verbsense_ mute": "stumm schalten");
// empty for none.
std::string CommandSenseOf(const MergedDictState& state, absl::string_view lower_word);

// Whether the package keeps a verb sense from the dictionaries for the
// commands of a word in small letters whose sentence senses hold no verb
// ("_verbsense_ mute"): the dictionaries read it as a verb where it opens
// a command before its object.
bool HasKeptVerbSense(const MergedDictState& state, absl::string_view lower_word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_CATALOGUE_COUNTS_H_
