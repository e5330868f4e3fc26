// Inside labels/: what the label tests, the states and the two composers
// share, each defined once (the words of labels in label_text.cc, the verb
// a particle joins in state_labels.cc, each composer in its own file).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABELS_INTERNAL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABELS_INTERNAL_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/labels/compose_label.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {

bool Among(absl::string_view word,
           std::initializer_list<absl::string_view> list);

std::string Lower(absl::string_view text);
std::string InCapitalsOf(absl::string_view word);
std::string Capitalised(absl::string_view text);
std::string Uncapitalised(absl::string_view text);

// A kept token behind its stand-in stands as a name does, with a capital,
// also before a hyphen ("\uF072-Seite"); one glued to letters ("\uF072pO")
// opens no capitalised word.
bool StartsWithCapital(absl::string_view text);

// A word of letters, inner hyphens and apostrophes. A kept token behind
// its stand-in is a name to a label, alone or joined by a hyphen to words
// ("PowerPoint-Datei").
bool IsLabelWord(absl::string_view word);

// A German pair of words joined by one "/" in a command label, its first
// side cut short by a hyphen of omission too ("öffnen/schließen",
// "ein-/ausblenden", "gelesen/ungelesen"): each side a label's word.
bool IsGermanPairWord(absl::string_view word);

bool IsGerman(absl::string_view language);
bool IsEnglish(absl::string_view language);
bool IsGermanInfinitive(absl::string_view lower);

// English labels are written in title case ("Show Hidden Gates") or in
// sentence case, as the catalogues' majority of labels of as many words
// says.
std::string CasedEnglish(const Entries& entries,
                         const std::vector<std::string>& words);

// Whether a particle that ends a text joins a verb before it: the package
// keys a word before it with the particle, as written or in lower case
// ("Turn Bluetooth on": "turn on", "Schalte das Licht an": "Schalte an").
// An English key joins only where its answer is a German verb of the
// particle's side ("einschalten") or its word a verb's form ("Turning
// Off"): "sound off" is "mitzählen", and "Sound off" a state.
bool JoinsAVerbBefore(const Entries& entries, bool german,
                      const std::vector<absl::string_view>& words_before,
                      absl::string_view particle);

// The composers, each of a label's words as written and with its ordinal
// (ComposeLabel): from English into German (english_into_german.cc), where
// `reading` is what the request's record decided of the opener, and from
// German into English (german_into_english.cc).
bool ComposeFromEnglish(const Entries& entries, LabelReading reading,
                        const std::vector<std::string>& words,
                        const std::vector<uint64_t>& ordinals, ComposedLabel* out);
bool ComposeFromGerman(const Entries& entries, const std::vector<std::string>& words,
                       const std::vector<uint64_t>& ordinals, ComposedLabel* out);
// A German command label whose word `pair` is a pair (IsGermanPairWord):
// each side composed as a label of its own and the two joined where they
// differ ("Lineal ein-/ausblenden": "Show/Hide Ruler"); false where a side
// composes none or the two differ in more than one run of words.
bool ComposePairFromGerman(const Entries& entries, const std::vector<std::string>& words,
                           size_t pair, const std::vector<uint64_t>& ordinals,
                           ComposedLabel* out);

}  // namespace label_wording_internal
}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABELS_INTERNAL_H_
