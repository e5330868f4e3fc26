// What the sentence readers share: giving a token of the decoder's input
// a spelling and readings of its own, and the closed classes of English
// words they read clauses by.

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
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/readers/reading.h"

namespace translating::native_app::mergeddict::readers {

// Gives token k of the decoder's input a spelling of its own, returned: the
// unit separator and the position, a spelling no token of text takes.
// `respelt` records each spelling with the one it replaced.
const std::string& SpellApart(
    size_t k, std::vector<std::pair<int, std::string>>* input,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  std::string spelling = absl::StrCat((*input)[k].second, "\x1f", k);
  respelt->emplace_back(spelling, (*input)[k].second);
  (*input)[k].second = std::move(spelling);
  return (*input)[k].second;
}

// Gives token k a spelling of its own with the given readings, so that the
// same word elsewhere in the sentence keeps its own senses.
void Respell(size_t k, std::set<DecoderTargetAndCost, CompareTandC> readings,
             std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
             std::vector<std::pair<std::string, std::string>>* respelt) {
  (*table)[SpellApart(k, input, respelt)] = std::move(readings);
}

// Whether a token ends a clause even between words: a hyphen joins them
// ("Wi-Fi").
bool EndsClauseInsideWords(absl::string_view token) {
  return token != "-" && EndsClauseMark(token);
}

// Whether tokens [begin, end) may name a thing, a subject or an object:
// none of them a verb only unless a determiner or quantifier comes right
// before it ("the lights", "all files"), which makes it a noun.
bool NamesNoVerb(const MergedDictState& state,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers, size_t begin,
                 size_t end) {
  for (size_t k = begin; k < end; ++k) {
    // A determiner is none, whatever a dictionary files it under ("your":
    // "zu deinem" among the verbs).
    if (OpensEnglishObject(tokens[k]) || IsGermanDeterminer(tokens[k]) ||
        IsQuotationMark(tokens[k])) {
      continue;
    }
    const std::string parts = PartsOfSpeechOf(state, numbers[k]);
    if (parts.find('v') == std::string::npos ||
        parts.find('n') != std::string::npos) {
      continue;
    }
    if (k == begin || !(OpensEnglishObject(tokens[k - 1]) ||
                        IsGermanDeterminer(tokens[k - 1]))) {
      return false;
    }
  }
  return true;
}

// Gives token i the readings: in place where the token stands in the
// sentence once, so that it keeps the keys it opens or closes ("drei
// Kinder"), else under a spelling of its own.
void SetReadings(size_t i, const std::vector<std::string>& tokens, size_t n,
                 std::set<DecoderTargetAndCost, CompareTandC> readings,
                 std::vector<std::pair<int, std::string>>* input,
                 PhraseTable* table,
                 std::vector<std::pair<std::string, std::string>>* respelt) {
  if (std::count(tokens.begin(), tokens.begin() + n, tokens[i]) == 1) {
    (*table)[tokens[i]] = std::move(readings);
  } else {
    Respell(i, std::move(readings), input, table, respelt);
  }
}

// Words after which a new clause opens.
bool OpensEnglishClause(absl::string_view token) {
  return EndsClauseMark(token) ||
         Closed().english_clause_opening_words.Holds(token);
}

// Words that open an object or another noun phrase after a verb ("the",
// "this", "several", "them").
bool OpensEnglishObject(absl::string_view token) {
  return Closed().english_determiner_words.Holds(token) ||
         Closed().english_object_openers_beyond_determiners.Holds(token);
}

// The senses of source word `number` that the package files under `part`
// ("verb", "participle"; LexiconOfSourceWord).
std::set<std::string> SensesOfPart(const MergedDictState& state,
                                   uint32_t number, absl::string_view part) {
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  std::set<std::string> found;
  const auto [first, last] = senses.equal_range(std::string(part));
  for (auto it = first; it != last; ++it) found.insert(it->second);
  return found;
}

size_t FirstWordOf(const TextReading& reading, const TextSentence& sentence) {
  for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
    const absl::string_view token = reading.TokenText(i);
    if (reading.tokens()[i].kept != KeptAs::kNotKept || HasLetter(token) ||
        (!token.empty() && absl::ascii_isdigit(static_cast<unsigned char>(token[0])))) {
      return i;
    }
  }
  return sentence.end_token;
}

}  // namespace translating::native_app::mergeddict::readers
