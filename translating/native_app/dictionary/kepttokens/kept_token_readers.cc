// Kept tokens: a token read as no word (a unit, a name, a number) takes a
// spelling of its own with no candidates wherever a word of the sentence
// shares its spelling.
#include "translating/native_app/dictionary/kepttokens/kept_token_readers.h"

#include <set>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict::readers {

// A token read as no word (number 0: a unit after its number, a name, a
// number) is copied as written, however the same spelling reads elsewhere
// in the sentence: "in" of "5 ft 10 in" beside "lives in", "V" of "230 V"
// beside "V steht für Volt". Where a word shares its spelling, the token
// takes a spelling of its own with no candidates, so that no key of the
// word reads it.
void SpellKeptTokensApart(const SentenceReading& s) {
  const size_t n = s.n(kNumbers | kInput);
  std::set<absl::string_view> words;
  for (size_t i = 0; i < n; ++i) {
    if (s.numbers[i] != 0) words.insert((*s.input)[i].second);
  }
  if (words.empty()) return;
  for (size_t i = 0; i < n; ++i) {
    if (s.numbers[i] == 0 && words.count((*s.input)[i].second) != 0) {
      s.SpellApart(i);
    }
  }
}

}  // namespace translating::native_app::mergeddict::readers
