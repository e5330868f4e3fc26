// Interface labels that no whole-input answer holds ("Rename Barn"),
// worded as interfaces word them ("Scheune umbenennen"), from what the
// package's label entries teach (label_entries.h): a label is composed by
// the grammar of labels, a command's German object before its infinitive
// and its English verb first, adjectives with the endings labels give them,
// German compounds made and cut apart. A word the entries do not know takes
// the package's whole-input answer. Running text (a sentence) is no label
// and takes none of this.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_COMPOSE_LABEL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_COMPOSE_LABEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/labels/label_entries.h"

namespace translating::native_app::mergeddict {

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
// The same of a text the caller knows reads as a label (IsLabelText): the
// label path, which has asked.
bool ComposeLabelText(const LabelEntries& entries,
                      absl::string_view source_language, absl::string_view text,
                      const std::vector<uint64_t>& ordinals, ComposedLabel* out,
                      LabelReading reading);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_COMPOSE_LABEL_H_
