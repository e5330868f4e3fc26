// Acronyms of keys: an acronym that the record keeps and that opens a key
// with the words after it keeps its letters in the key's answers.
#include "translating/native_app/dictionary/names/name_readers.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict::readers {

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

}  // namespace translating::native_app::mergeddict::readers
