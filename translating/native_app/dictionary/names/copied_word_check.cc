#include "translating/native_app/dictionary/names/copied_word_check.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

// Words compared without regard to letter case, without allocating.
struct CaseFreeHash {
  size_t operator()(absl::string_view word) const {
    size_t hash = word.size();
    for (size_t i = 0; i < word.size(); ++i) hash = hash * 31 + LowerByteAt(word, i);
    return hash;
  }
};
struct CaseFreeEqual {
  bool operator()(absl::string_view a, absl::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (LowerByteAt(a, i) != LowerByteAt(b, i)) return false;
    }
    return true;
  }
};

// A word of letters, its parts joined by hyphens or apostrophes
// ("left-aligned", "don't"), of three letters or more: no number, address,
// file name, list or sign, which read alike in every language, and no
// word so short that both languages may write it ("in", "an").
bool IsPlainWord(absl::string_view word) {
  size_t letters = 0;
  for (absl::string_view part : absl::StrSplit(word, absl::ByAnyChar("-'"))) {
    if (part.empty() || !IsWordOfLetters(part)) return false;
    for (size_t at = 0; at < part.size(); ++at) {
      letters += (static_cast<unsigned char>(part[at]) & 0xC0) != 0x80;
    }
  }
  return letters >= 3;
}

// The word of a token, where only quotes, brackets and closing marks
// stand around it: none for ".gitignore" or "~/notes". A token the decoder
// passes through whole is told by IsWrittenAlike, for the few words that
// come back.
absl::string_view PlainWordOf(absl::string_view token) {
  // Most tokens are words of ASCII letters, with nothing around them.
  const auto letter = [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); };
  if (!token.empty() && letter(token.front()) && letter(token.back())) {
    bool ascii = true;
    for (char c : token) ascii = ascii && (letter(c) || c == '-' || c == '\'');
    if (ascii) {
      return token.size() >= 3 && token.find("--") == absl::string_view::npos &&
                     token.find("''") == absl::string_view::npos
                 ? token
                 : absl::string_view();
    }
  }
  const absl::string_view word = WordOfToken(token);
  const absl::string_view before = token.substr(0, word.data() - token.data());
  if (word.empty() || before.find_first_of("./~_$%@#") != absl::string_view::npos ||
      !IsPlainWord(word)) {
    return absl::string_view();
  }
  return word;
}

// Whether source token i follows a number, as the unit it counts does
// ("250 ms", "3 billion euros", "0.32 EUR/kWh"), which the decoder keeps
// as written.
bool FollowsNumber(const TextReading& reading, size_t i) {
  while (i >= 2 && reading.TokenText(i - 1) == "/") i -= 2;
  for (size_t j = i; j > 0 && j + 4 > i; --j) {
    const absl::optional<ReadNumber>& number = reading.tokens()[j - 1].number;
    if (number.has_value()) return j - 1 + std::max<size_t>(number->tokens, 1) == i;
  }
  return false;
}

// The word of source token i that may come back copied, or none: a plain
// word the reading does not keep, read as no number, state or unit (the
// numbers' and the states' checks read those).
absl::string_view MayBeCopied(const TextReading& reading, size_t i) {
  const TextToken& token = reading.tokens()[i];
  if (!token.is_word() || token.number.has_value() || token.state) return absl::string_view();
  // A word glued to a dot, a slash or a hyphen before it, or to one of
  // these or a colon before more of the token's text after it, is a piece
  // of a name, a path or an address (".gitignore", ".jp(e)g",
  // "https://…").
  const absl::string_view text = reading.text();
  if (token.begin > 0 && absl::string_view("./\\_~-").find(text[token.begin - 1]) !=
                             absl::string_view::npos) {
    return absl::string_view();
  }
  if (token.end + 1 < text.size() &&
      absl::string_view("./\\_:@").find(text[token.end]) != absl::string_view::npos &&
      !absl::ascii_isspace(static_cast<unsigned char>(text[token.end + 1]))) {
    return absl::string_view();
  }
  const absl::string_view word = PlainWordOf(reading.TokenText(i));
  return word.empty() || IsUnitSymbol(word) || FollowsNumber(reading, i) ? absl::string_view()
                                                                         : word;
}

// Whether a word the source holds and the answer writes alike is kept on
// purpose or said alike: a word both languages write alike (for a word
// joined by hyphens, each of its parts); a name (a listed personal name,
// one the lookup reads so or a token it passes through, a word in
// capitals the package knows not), though a word joined of words is no
// name however it stands; a word a candidate of another source word
// writes ("war": "was").
bool IsWrittenAlike(const MergedDictState& state, const TextReading& reading, size_t i,
                    absl::string_view word, SourceCandidates* candidates) {
  const absl::string_view source_word = PlainWordOf(reading.TokenText(i));
  // The tests that look nothing up first, then the senses (most words said
  // alike are the package's own), then the lookup's names (read once for
  // the record, at the cost of its whole lookup), then every candidate.
  if (source_word.find('-') != absl::string_view::npos) {
    const std::vector<absl::string_view> parts = absl::StrSplit(source_word, '-');
    const std::vector<absl::string_view> written = absl::StrSplit(word, '-');
    if (!JoinsWords(state, source_word)) return true;
    bool alike = parts.size() == written.size();
    for (size_t p = 0; alike && p < parts.size(); ++p) {
      alike = SensesHold(state, parts[p], written[p]);
    }
    if (alike || SensesHold(state, source_word, word)) return true;
    return candidates->Write(word);
  }
  if (IsListedNameOfAnyLanguage(source_word) || IsPassThroughToken(source_word)) return true;
  // A capitalised word beside a listed name is of the name ("Anna
  // Lindqvist").
  const LetterCase letter_case = reading.tokens()[i].letter_case;
  for (size_t t : {i - 1, i + 1}) {
    if (t < reading.tokens().size() && letter_case == LetterCase::kCapitalised &&
        reading.tokens()[t].letter_case == LetterCase::kCapitalised &&
        IsListedNameOfAnyLanguage(reading.TokenText(t))) {
      return true;
    }
  }
  if (SensesHold(state, source_word, word)) return true;
  // The lookup's names, by the token of the source's spelling.
  if (candidates->IsName(i)) return true;
  for (size_t t = 0; t < reading.tokens().size(); ++t) {
    const absl::string_view text = reading.TokenText(t);
    if (t != i && text.find(word) != absl::string_view::npos && PlainWordOf(text) == word &&
        candidates->IsName(t)) {
      return true;
    }
  }
  if (letter_case == LetterCase::kCapitals) {
    Lexicon senses;
    SensesOf(state, source_word, &senses);
    if (senses.empty()) return true;
  }
  return candidates->Write(word);
}

}  // namespace

void CheckCopiedWords(const TextReading& reading, const TextReading& read,
                      const MergedDictState& state, SourceCandidates* candidates,
                      std::vector<AnswerFinding>* findings) {
  absl::flat_hash_map<absl::string_view, size_t, CaseFreeHash, CaseFreeEqual> source_words;
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    const absl::string_view word = MayBeCopied(reading, i);
    if (!word.empty()) source_words.try_emplace(word, i);
  }
  if (source_words.empty()) return;
  // Text between backticks is code wherever it stands, and the answer's
  // copies of the source's kept tokens hold words of their own ("`make
  // clean install`", "'sort -r notes.txt'"): none of them is copied.
  std::vector<std::pair<size_t, size_t>> kept_in_answer;
  for (size_t open = read.text().find('`'); open != absl::string_view::npos;) {
    const size_t close = read.text().find('`', open + 1);
    if (close == absl::string_view::npos) break;
    kept_in_answer.emplace_back(open, close + 1);
    open = read.text().find('`', close + 1);
  }
  for (const TextToken& token : reading.tokens()) {
    if (token.kept == KeptAs::kNotKept) continue;
    const absl::string_view kept = reading.TokenText(token);
    if (kept.find_first_of(" -") == absl::string_view::npos) continue;
    for (size_t at = 0; (at = read.text().find(kept, at)) != absl::string_view::npos;
         at += kept.size()) {
      kept_in_answer.emplace_back(at, at + kept.size());
    }
  }
  for (size_t k = 0; k < read.tokens().size(); ++k) {
    const TextToken& token = read.tokens()[k];
    if (!token.is_word() || token.number.has_value()) continue;
    if (std::any_of(kept_in_answer.begin(), kept_in_answer.end(), [&](const auto& span) {
          return token.begin < span.second && span.first < token.end;
        })) {
      continue;
    }
    // Only a word equal to a plain word of the source is asked more of.
    const absl::string_view word = WordOfToken(read.TokenText(k));
    if (word.size() < 3) continue;
    const auto found = source_words.find(word);
    if (found == source_words.end()) continue;
    const size_t i = found->second;
    if (IsWrittenAlike(state, reading, i, word, candidates)) continue;
    AddFindingAbout(AnswerFault::kWordCopied, absl::StrCat("\"", word, "\" copied untranslated"),
                    i, i + 1, {std::string(word)}, findings);
  }
}

bool JoinsWords(const MergedDictState& state, absl::string_view word) {
  if (word.find('-') == absl::string_view::npos) return false;
  Lexicon senses;
  for (absl::string_view part : absl::StrSplit(word, '-')) {
    if (part.size() < 3) return false;
    SensesOf(state, part, &senses);
    if (senses.empty()) return false;
  }
  return true;
}

}  // namespace translating::native_app::mergeddict
