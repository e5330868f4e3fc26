// The second answer to a refused one: the check's findings name the
// source's tokens they are about and what of their readings they refuse
// (answerfinding.h); the request is made once more with those readings
// barred from the phrase table of each sentence the decoder builds
// (BarRefusedReadings, which DecodeWithTable runs), and with the capitals
// pass left out for a word written for weight that a finding is about.
// The better answer by the check is written (IsBetterAnswer).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERRETRY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERRETRY_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/answerfinding.h"

namespace translating::native_app::mergeddict {

class TextReading;

// What a second answer refuses: for tokens [first_token, end_token) of the
// record, the candidates whose words hold any of `refused`, and, where
// `needed` is given, those that hold none of `needed`.
struct RefusedReading {
  size_t first_token = 0;
  size_t end_token = 0;
  std::vector<std::string> refused;
  std::vector<std::string> needed;
};

struct RefusedReadings {
  std::vector<RefusedReading> readings;
  // The record's tokens the findings are about whose capitals the second
  // answer leaves as the decoder wrote them (TextToken::emphasis).
  std::vector<size_t> emphasis_kept_apart;

  bool empty() const { return readings.empty() && emphasis_kept_apart.empty(); }
};

// What the findings refuse of the record's readings: each finding that
// refuses a reading, and each word written for weight a finding is about.
// Empty where a second answer could differ in nothing the findings see.
RefusedReadings RefusedBy(const TextReading& reading, const std::vector<AnswerFinding>& findings);

// The candidates of the table's keys that stand over a token a refusal is
// about, as the package gives them before the sentence readers run: `input`
// is the decoder's input (each token's place and spelling, the keys'
// words), `in_record` each token's place in the record or -1.
PhraseTable CandidatesOverRefused(const RefusedReadings& refused,
                                  const std::vector<int>& in_record,
                                  const std::vector<std::pair<int, std::string>>& input,
                                  const PhraseTable& table);

// After the readers: reverses their decisions over the tokens a refusal is
// about (each such token takes its stored spelling from `tokens` again, its
// keys the candidates of `before_readers`), then removes the candidates a
// refusal refuses of every key that stands over such a token. A key left
// with no candidate is removed.
void BarRefusedReadings(const RefusedReadings& refused, const std::vector<int>& in_record,
                        const std::vector<std::string>& tokens, const PhraseTable& before_readers,
                        std::vector<std::pair<int, std::string>>* input, PhraseTable* table);

// Whether the second answer's findings are fewer than the first's: first
// those of what must be kept (kept tokens, numbers, states), then all; a
// word the decoder copied through counts as a finding. Where they are as
// many, the first answer stands.
bool IsBetterAnswer(const std::vector<AnswerFinding>& second, size_t second_copied,
                    const std::vector<AnswerFinding>& first, size_t first_copied);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERRETRY_H_
