// What in a text is a label: a text of a few words that no sentence
// punctuation, pronoun or finite verb makes running text, the parts of a
// text translated each alone (labels joined by "|", the words of a list a
// program parses), and the case style of English labels on an answer.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_TEXT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_TEXT_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;
class TextReading;

// Whether the text reads as a label rather than running text: one to six
// words of letters (inner hyphens and apostrophes allowed) between single
// blanks, no sentence punctuation, not opened by an article, and no
// personal pronoun, finite auxiliary or question word among them. A German
// command label, its last word an infinitive, may hold a pair of words
// joined by "/" ("Lineal ein-/ausblenden").
bool IsLabelText(absl::string_view text, absl::string_view language);
// The same of a text that may be the text `record` was read of (the
// request's record, or null): its answer there, decided once
// (TextReading::ReadsAsLabel), else as above.
bool IsLabelText(const TextReading* record, absl::string_view text,
                 absl::string_view language);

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
// letters ("Beete speichern"). False for another language.
bool IsInfinitiveLabelText(absl::string_view text, absl::string_view language);

// A German word of a label that the package answers whole with an English
// phrase ("Furchennummern": "Furrow numbers") takes the case style of English
// labels ("Furrow Numbers"); other texts and packages without label entries
// keep the translation as it is.
void StyleLabelAnswer(const MergedDictState& state, absl::string_view sentence,
                      std::string* translation);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_TEXT_H_
