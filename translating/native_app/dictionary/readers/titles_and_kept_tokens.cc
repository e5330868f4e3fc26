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
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace readers {

// A German title before a name ("Frau Klein", "Herrn Dr. Klein") keeps the
// senses that English writes with a capital, the title's: "Mrs", not
// "woman" or "wife".
void KeepTitleSenses(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  for (size_t i = 0; i + 1 < s.tokens.size() && i + 1 < s.names.size(); ++i) {
    if (!s.names[i + 1] || !IsGermanTitleBeforeName(s.tokens[i])) continue;
    const auto found = s.table->find(s.tokens[i]);
    if (found == s.table->end()) continue;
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

namespace {

// The answer of a key with its first noun, an expansion of the acronym
// with the noun that heads its compound, written as German writes them:
// the acronym joined to the head ("die Domänennamenserver": "die
// DNS-Server"; "Rechnerauslastung": "CPU-Auslastung"); the head is the
// longest the package knows. Empty where the answer has no such noun.
std::string WithAcronymJoined(const MergedDictState& state, absl::string_view answer,
                              absl::string_view acronym) {
  constexpr size_t kShortestHead = 3;
  size_t begin = 0;
  while (begin < answer.size()) {
    size_t end = std::min(answer.find(' ', begin), answer.size());
    const absl::string_view word = answer.substr(begin, end - begin);
    if (!word.empty() && absl::ascii_isupper(static_cast<unsigned char>(word[0]))) {
      for (size_t at = 1; at + kShortestHead <= word.size(); ++at) {
        // Only where a character opens.
        if ((static_cast<unsigned char>(word[at]) & 0xC0) == 0x80) continue;
        const std::string head = WithFirstLetter(word.substr(at), /*upper=*/true);
        if (LookupTargUTF8(state, head) != 0) {
          return absl::StrCat(answer.substr(0, begin), acronym, "-", head, answer.substr(end));
        }
      }
      return absl::StrCat(answer.substr(0, begin), acronym, "-", word, answer.substr(end));
    }
    begin = end + 1;
  }
  return "";
}

}  // namespace

// An acronym in capitals that the record keeps and that opens a key with
// the words after it keeps its letters in the key's answers, and the words
// are translated: where no answer holds the acronym, each is an expansion
// ("DNS server": "Domänennamenserver"), and German writes the acronym
// joined to the noun that heads it ("DNS-Server").
void KeepAcronymsOfKeys(const SentenceReading& s) {
  if (s.state.src_lang != "en") return;
  const size_t n = s.n(kTokens | kWritten);
  for (size_t i = 0; i + 1 < n; ++i) {
    const TextToken* token = s.RecordToken(i);
    if (token == nullptr || token->kept != KeptAs::kAcronym ||
        token->letter_case != LetterCase::kCapitals || s.written[i] != s.tokens[i] ||
        !IsAcronymShaped(s.written[i], /*digits=*/true)) {
      continue;
    }
    const std::string opening = s.tokens[i] + " ";
    const std::string inside = " " + opening;
    for (auto& [key, candidates] : *s.table) {
      if (!absl::StartsWith(key, opening) && !absl::StrContains(key, inside)) continue;
      const bool kept = std::any_of(candidates.begin(), candidates.end(),
                                    [&](const DecoderTargetAndCost& candidate) {
                                      return absl::StrContains(candidate.target, s.written[i]);
                                    });
      if (kept) continue;
      std::set<DecoderTargetAndCost, CompareTandC> joined;
      for (const DecoderTargetAndCost& candidate : candidates) {
        if (candidate.cost == kWholeInputCost) continue;
        std::string answer = WithAcronymJoined(s.state, candidate.target, s.written[i]);
        if (!answer.empty()) joined.insert({std::move(answer), candidate.cost});
      }
      // An answer with no noun to join is left as it is.
      if (!joined.empty()) candidates = std::move(joined);
    }
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
