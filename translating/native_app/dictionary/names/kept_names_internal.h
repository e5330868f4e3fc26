// What the readers of kept names share (kept_names.cc, named_words.cc):
// the words of a text as they read them and the package's look-ups they
// ask.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_KEPT_NAMES_INTERNAL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_KEPT_NAMES_INTERNAL_H_

#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

namespace kept_names_internal {

// A word of a text between blanks.
struct TextWord {
  absl::string_view core;
  // The word as written, with its quotes and marks.
  absl::string_view written;
  // The word (with its quotes and marks) ends a sentence.
  bool ends_sentence = false;
};

// Whether words i and i + 1 stand together: no mark after the first nor
// before the second.
bool JoinedToNext(const std::vector<TextWord>& words, size_t i);

// Whether the package has the entry "<marker> <word>", whatever it answers
// (the target's words may spell the answer otherwise); the package may
// key a word under its spelling in small letters ("Plus": "plus").
bool HasMarkerEntry(const MergedDictState& state, absl::string_view marker,
                    absl::string_view word);

// Whether a key of the words (numbers of source words) has sentence
// candidates of its own, the words in order and no more.
bool IsKey(const MergedDictState& state, const std::vector<uint32_t>& words);

// The number of a source word spelled exactly so, or 0.
uint32_t ExactWord(const MergedDictState& state, absl::string_view word);

// Whether the word, spelled exactly so, is a key of its own.
bool IsDictionaryWord(const MergedDictState& state, absl::string_view word);

// Whether a word before a noun makes it a noun there: an English article,
// possessive, demonstrative or quantifier, a German one
// (IsGermanDeterminer), a number or a placeholder.
bool MakesNoun(absl::string_view before);

}  // namespace kept_names_internal
}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_KEPT_NAMES_INTERNAL_H_
