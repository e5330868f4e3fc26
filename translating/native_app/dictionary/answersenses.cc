#include "translating/native_app/dictionary/answersenses.h"

#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

uint32_t SourceWordNumber(const MergedDictState& state, absl::string_view word) {
  const std::string lower = InSmallLetters(word);
  uint32_t number = LookupSrcTextWord(state, lower);
  if (number == 0 && lower != word) number = LookupSrcTextWord(state, word);
  return number;
}

void SensesOf(const MergedDictState& state, absl::string_view word, Lexicon* senses) {
  senses->clear();
  const uint32_t number = SourceWordNumber(state, word);
  if (number != 0) LexiconOfSourceWord(state, number, senses);
}

std::vector<std::string> OneWordSenses(const Lexicon& senses, absl::string_view part) {
  std::vector<std::string> words;
  const auto [first, last] = senses.equal_range(std::string(part));
  for (auto it = first; it != last; ++it) {
    const absl::string_view sense = absl::StripAsciiWhitespace(it->second);
    if (!sense.empty() && sense.find(' ') == absl::string_view::npos) {
      AddNew(std::string(sense), &words);
    }
  }
  return words;
}

}  // namespace translating::native_app::mergeddict
