// What the sentence readers share: one sentence as they read it
// (SentenceReading), with what they ask of it and how they give a token of
// the decoder's input a spelling and readings of its own, and the closed
// classes of English words they read clauses by. The readers of each word
// class (its room's rewrite) include it; the runner (sentencereaders.h)
// runs them in their one order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_SENTENCEREADING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_SENTENCEREADING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict::readers {

// The vectors of a SentenceReading that hold one entry a token, for its
// bounds (SentenceReading::n).
enum Parallel : uint8_t { kTokens = 1, kWritten = 2, kNumbers = 4, kInput = 8 };

// One sentence as the readers read it. `tokens` are the stored spellings
// the table is keyed by, `written` the tokens as the text writes them,
// `numbers` their word numbers (0 for no word) and `names` whether each is
// a personal name. A reader changes the table's candidates, or gives a
// token of `input` a spelling of its own with candidates of its own;
// `respelt` records each new spelling with the one it replaced, so that a
// token the decoder copies through is written as it came. `reading` is the
// record of the request's text (textreading.h), null where none was
// made; `in_record` gives each token's place in it, -1 where it has none.
struct SentenceReading {
  const MergedDictState& state;
  const std::vector<std::string>& tokens;
  const std::vector<std::string>& written;
  const std::vector<uint32_t>& numbers;
  const std::vector<bool>& names;
  std::vector<std::pair<int, std::string>>* input;
  PhraseTable* table;
  std::vector<std::pair<std::string, std::string>>* respelt;
  const TextReading* reading = nullptr;
  const std::vector<int>* in_record = nullptr;
  // The maker's ordinals of a label's words (LabelOrdinals, textreader.h),
  // which the runner gives: no room includes the maker, which runs the
  // rooms' decisions.
  std::vector<uint64_t> (*label_ordinals)(const TextReading* reading, absl::string_view text,
                                          absl::string_view language) = nullptr;

  // How many tokens every one of the named vectors (Parallel) holds, all
  // four by default: a reader reads no further than the shortest of those
  // it reads.
  size_t n(uint8_t vectors = kTokens | kWritten | kNumbers | kInput) const;

  // The record's token of token i, or null.
  const TextToken* RecordToken(size_t i) const {
    if (reading == nullptr || in_record == nullptr || i >= in_record->size() ||
        (*in_record)[i] < 0) {
      return nullptr;
    }
    return &reading->tokens()[(*in_record)[i]];
  }
  // The record's sentence of token i, or null.
  const TextSentence* RecordSentence(size_t i) const {
    const TextToken* token = RecordToken(i);
    return token == nullptr ? nullptr : &reading->SentenceOf((*in_record)[i]);
  }
  // Whether the record reads token i as the verb of a command that "and"
  // or "und" joins to another (TextSentence::joined_verbs).
  bool IsJoinedCommandVerb(size_t i) const {
    const TextSentence* sentence = RecordSentence(i);
    return sentence != nullptr && sentence->kind == SentenceKind::kCommand &&
           std::find(sentence->joined_verbs.begin(), sentence->joined_verbs.end(),
                     (*in_record)[i]) != sentence->joined_verbs.end();
  }
  // Whether the record reads token i as a cardinal number (in words or
  // digits).
  bool IsCount(size_t i) const {
    const TextToken* token = RecordToken(i);
    return token != nullptr && token->number.has_value() &&
           token->number->kind == NumberKind::kCardinal;
  }

  // The counts of tokens as the text writes them (`written` or the first
  // of them): the record's where it holds them (ReentryCounts).
  ReentryCounts CountsOf(const std::vector<std::string>& sentence) const {
    return ReentryCounts(sentence, state.src_lang, reading, in_record);
  }

  // Each blank-separated word's ordinal of a label cut from the sentence,
  // as the record reads it, else as a reading of the label alone does.
  std::vector<uint64_t> LabelOrdinals(absl::string_view label) const {
    return label_ordinals(reading, label, state.src_lang);
  }

  // Gives token k of the input a spelling of its own, returned: the unit
  // separator and the position, a spelling no token of text takes, recorded
  // in `respelt` with the one it replaced.
  const std::string& SpellApart(size_t k) const;

  // Gives token k a spelling of its own with the given readings, so that
  // the same word elsewhere in the sentence keeps its own senses.
  void Respell(size_t k, std::set<DecoderTargetAndCost, CompareTandC> readings) const;

  // Gives token i the readings: in place where the token stands among the
  // first n once, so that it keeps the keys it opens or closes ("drei
  // Kinder"), else under a spelling of its own.
  void SetReadings(size_t i, size_t n,
                   std::set<DecoderTargetAndCost, CompareTandC> readings) const;

  // Keeps the readings of token i that `keep` accepts, where it accepts
  // some and not all of the table's candidates (SetReadings).
  template <typename Keep>
  void KeepReadings(size_t i, size_t n, Keep keep) const {
    const auto found = table->find(tokens[i]);
    if (found == table->end()) return;
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost && keep(candidate.target)) {
        readings.insert(candidate);
      }
    }
    if (readings.empty() || readings.size() == found->second.size()) return;
    SetReadings(i, n, std::move(readings));
  }
};

// Whether a token ends a clause even between words: a hyphen joins them
// ("Wi-Fi").
bool EndsClauseInsideWords(absl::string_view token);

// Whether tokens [begin, end) may name a thing, a subject or an object:
// none of them a verb only unless a determiner or quantifier comes right
// before it ("the lights", "all barns"), which makes it a noun.
bool NamesNoVerb(const MergedDictState& state,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers, size_t begin,
                 size_t end);

// A German phrase that opens the sentence with a preposition and an
// article before its noun, before the rest of the clause, is those two
// words: a key of the two that says no article, a relative's ("mit dem":
// "wherewith", "in dem": "when"), leaves the table ("Mit dem Regler": "With
// the controller").
void ReadOpeningPrepositionAndArticle(const SentenceReading& s);

// The first token of the record's sentence that holds letters or digits.
size_t FirstWordOf(const TextReading& reading, const TextSentence& sentence);

// Words after which a new clause opens.
bool OpensEnglishClause(absl::string_view token);

// Words that open an object or another noun phrase after a verb ("the",
// "this", "several", "them").
bool OpensEnglishObject(absl::string_view token);

// The senses of source word `number` that the package files under `part`
// ("verb", "participle"; LexiconOfSourceWord).
std::set<std::string> SensesOfPart(const MergedDictState& state,
                                   uint32_t number, absl::string_view part);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_SENTENCEREADING_H_
