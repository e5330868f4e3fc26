// Correlative negations: "weder ... noch" ("neither ... nor") reads as the
// pair's two words, each under a spelling of its own with the readings of
// the whole.
#include "translating/native_app/dictionary/negation/correlatives.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict::readers {
namespace {

// Correlative negations of each source language: the word that opens the
// pair and the one that closes it ("weder Kaffee noch Tee", "neither old
// nor young").
struct CorrelativePair {
  absl::string_view language;
  absl::string_view opening;
  absl::string_view closing;
};

constexpr CorrelativePair kCorrelativeNegations[] = {
    {"de", "weder", "noch"}, {"en", "neither", "nor"}};

// The pair's translation, one word for each of its two words: the cheapest
// candidate of two words that the package gives the key of the two side by
// side ("weder noch": "neither nor").
bool ReadPairTranslation(const MergedDictState& state, uint32_t opening,
                         uint32_t closing, DecoderTargetAndCost* first,
                         DecoderTargetAndCost* second) {
  const std::vector<uint32_t> pair = {opening, closing};
  std::vector<uint32_t> vec;
  AppendAllTrans(state, pair, 0, &vec);
  PhraseTable options;
  AppendTargetVecToPhrases(state, pair, vec, &options);
  const auto found = options.find(
      absl::StrCat(SrcNumToUTF8(state, opening), " ", SrcNumToUTF8(state, closing)));
  if (found == options.end()) return false;
  bool read = false;
  for (const DecoderTargetAndCost& candidate : found->second) {
    const std::vector<std::string> words =
        absl::StrSplit(candidate.target, ' ', absl::SkipEmpty());
    if (candidate.cost == kWholeInputCost || words.size() != 2 ||
        (read && candidate.cost >= first->cost)) {
      continue;
    }
    *first = {words[0], candidate.cost};
    *second = {words[1], candidate.cost};
    read = true;
  }
  return read;
}

// Where the pair's closing word stands: after its opening word in the same
// clause, whatever stands between, and again after each item ("weder
// Kaffee noch Tee noch Milch"); a comma ends the clause unless the closing
// word follows it ("weder hier, noch dort"). Side by side the two are the
// key of the pair.
std::vector<size_t> ClosingWords(
    const std::vector<std::pair<int, std::string>>& input, size_t opening,
    const CorrelativePair& pair) {
  std::vector<size_t> closing;
  for (size_t k = opening + 1; k < input.size(); ++k) {
    const std::string word = absl::AsciiStrToLower(input[k].second);
    if (word == pair.closing) {
      if (k > opening + 1) closing.push_back(k);
    } else if (word == pair.opening || word == "." || word == "!" ||
               word == "?" || word == ";" || word == ":") {
      break;
    } else if (word == "," &&
               (k + 1 == input.size() ||
                absl::AsciiStrToLower(input[k + 1].second) != pair.closing)) {
      break;
    }
  }
  return closing;
}

}  // namespace

// A correlative negation reads apart: its opening word and each closing
// word get one reading each, the words of the pair's translation, under a
// spelling of their own in the decoder's input, so that the same words
// elsewhere in the sentence keep their senses ("noch" is "still").
void ReadCorrelativeNegations(const SentenceReading& s) {
  for (const CorrelativePair& pair : kCorrelativeNegations) {
    if (s.state.src_lang != pair.language) continue;
    for (size_t i = 0; i < s.input->size() && i < s.numbers.size(); ++i) {
      if (s.numbers[i] == 0 ||
          absl::AsciiStrToLower((*s.input)[i].second) != pair.opening) {
        continue;
      }
      const std::vector<size_t> closing = ClosingWords(*s.input, i, pair);
      DecoderTargetAndCost first;
      DecoderTargetAndCost second;
      if (closing.empty() || closing.back() >= s.numbers.size() ||
          s.numbers[closing.front()] == 0 ||
          !ReadPairTranslation(s.state, s.numbers[i], s.numbers[closing.front()],
                               &first, &second)) {
        continue;
      }
      s.Respell(i, {first});
      for (size_t k : closing) s.Respell(k, {second});
    }
  }
}

}  // namespace translating::native_app::mergeddict::readers
