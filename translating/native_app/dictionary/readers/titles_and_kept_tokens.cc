// Titles and kept tokens: a German title before a name keeps only the
// senses English writes with a capital ("Frau": "Mrs"), and a token read as
// no word (a unit, a name, a number) takes a spelling of its own with no
// candidates wherever a word of the sentence shares its spelling.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/readers/reading.h"

namespace translating::native_app::mergeddict {
namespace readers {

// A German title before a name ("Frau Klein", "Herrn Dr. Klein") keeps the
// senses that English writes with a capital, the title's: "Mrs", not
// "woman" or "wife".
void KeepTitleSenses(const SentenceReading& s) {
  const MergedDictState& state = s.state;
  const std::vector<std::string>& tokens = s.tokens;
  const std::vector<bool>& names = s.names;
  PhraseTable* table = s.table;
  if (state.src_lang != "de") return;
  for (size_t i = 0; i + 1 < tokens.size() && i + 1 < names.size(); ++i) {
    if (!names[i + 1] || !IsGermanTitleBeforeName(tokens[i])) continue;
    const auto found = table->find(tokens[i]);
    if (found == table->end()) continue;
    auto& candidates = found->second;
    const auto untitled = [](const DecoderTargetAndCost& candidate) {
      return candidate.cost != kWholeInputCost &&
             (candidate.target.empty() ||
              !absl::ascii_isupper(static_cast<unsigned char>(candidate.target[0])));
    };
    if (std::all_of(candidates.begin(), candidates.end(), untitled)) continue;
    for (auto it = candidates.begin(); it != candidates.end();) {
      it = untitled(*it) ? candidates.erase(it) : std::next(it);
    }
  }
}

// A token read as no word (number 0: a unit after its number, a name, a
// number) is copied as written, however the same spelling reads elsewhere
// in the sentence: "in" of "5 ft 10 in" beside "lives in", "V" of "230 V"
// beside "V steht für Volt". Where a word shares its spelling, the token
// takes a spelling of its own with no candidates, so that no key of the
// word reads it.
void SpellKeptTokensApart(const SentenceReading& s) {
  const std::vector<uint32_t>& numbers = s.numbers;
  std::vector<std::pair<int, std::string>>* input = s.input;
  std::vector<std::pair<std::string, std::string>>* respelt = s.respelt;
  const size_t n = std::min(numbers.size(), input->size());
  std::set<absl::string_view> words;
  for (size_t i = 0; i < n; ++i) {
    if (numbers[i] != 0) words.insert((*input)[i].second);
  }
  if (words.empty()) return;
  for (size_t i = 0; i < n; ++i) {
    if (numbers[i] == 0 && words.count((*input)[i].second) != 0) {
      SpellApart(i, input, respelt);
    }
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
