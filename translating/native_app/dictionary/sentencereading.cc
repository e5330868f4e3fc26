// What the sentence readers share: one sentence's bounds, giving a token
// of the decoder's input a spelling and readings of its own, and the closed
// classes of English words they read clauses by.
#include "translating/native_app/dictionary/sentencereading.h"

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
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/mergeddictnames.h"

namespace translating::native_app::mergeddict::readers {

size_t SentenceReading::n(uint8_t vectors) const {
  size_t bound = std::numeric_limits<size_t>::max();
  if ((vectors & kTokens) != 0) bound = std::min(bound, tokens.size());
  if ((vectors & kWritten) != 0) bound = std::min(bound, written.size());
  if ((vectors & kNumbers) != 0) bound = std::min(bound, numbers.size());
  if ((vectors & kInput) != 0) bound = std::min(bound, input->size());
  return bound;
}

const std::string& SentenceReading::SpellApart(size_t k) const {
  std::string spelling = absl::StrCat((*input)[k].second, "\x1f", k);
  respelt->emplace_back(spelling, (*input)[k].second);
  (*input)[k].second = std::move(spelling);
  return (*input)[k].second;
}

void SentenceReading::Respell(size_t k,
                              std::set<DecoderTargetAndCost, CompareTandC> readings) const {
  (*table)[SpellApart(k)] = std::move(readings);
}

void ReadOpeningPrepositionAndArticle(const SentenceReading& s) {
  const size_t n = s.n();
  if (n < 4 || s.numbers[2] == 0 || !Closed().articles.HoldsAsWritten(s.tokens[1]) ||
      !OpensWithCapital(s.written[2]) ||
      !Closed().german_tail_prepositions.HoldsIgnoringAsciiCase(s.tokens[0])) {
    return;
  }
  const auto key = s.table->find(absl::StrCat(s.tokens[0], " ", s.tokens[1]));
  if (key == s.table->end()) return;
  const bool says_article =
      std::any_of(key->second.begin(), key->second.end(), [](const DecoderTargetAndCost& c) {
        return absl::StrContains(absl::StrCat(" ", absl::AsciiStrToLower(c.target), " "), " the ");
      });
  if (!says_article) s.table->erase(key);
}

// Whether a token ends a clause even between words: a hyphen joins them
// ("Wi-Fi").
bool EndsClauseInsideWords(absl::string_view token) {
  return token != "-" && EndsClauseMark(token);
}

// Whether tokens [begin, end) may name a thing, a subject or an object:
// none of them a verb only unless a determiner or quantifier comes right
// before it ("the lights", "all barns"), which makes it a noun.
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

void SentenceReading::SetReadings(size_t i, size_t n,
                                  std::set<DecoderTargetAndCost, CompareTandC> readings) const {
  if (std::count(tokens.begin(), tokens.begin() + n, tokens[i]) == 1) {
    (*table)[tokens[i]] = std::move(readings);
  } else {
    Respell(i, std::move(readings));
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
