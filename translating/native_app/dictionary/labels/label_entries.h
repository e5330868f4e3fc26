// What a package carries of the labels its catalogues taught
// (tools/interface_labels.py writes it as the whole-input answers of keys
// that open with a marker word, "_noun_ folder"): each word's interface
// senses, whether an English word opens commands, the forms German nouns
// take in compounds, noun genders and the case style of English labels.
// Packages are downloaded: each entry is read by one reader of its kind
// that checks its shape, and an entry of another shape is no entry. No text
// reaches the entries as a text: the marker words are never words of a text
// (IsLabelEntryMarker, wordshapes.h).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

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

// The answer words of the package's label entry "<marker> <word>" (the
// frames of negated messages read theirs so), empty where there is none.
std::vector<std::string> FindLabelEntry(const MergedDictState& state,
                                        absl::string_view marker,
                                        absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_H_
