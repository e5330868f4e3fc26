// The senses of a source word as the answer checks look them up: by its
// number in small letters, else as written.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERSENSES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERSENSES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;
class TextReading;

// The number of a source word in small letters, else as written; 0 for none.
uint32_t SourceWordNumber(const MergedDictState& state, absl::string_view word);

// The senses of a source word by part of speech; none where it is no word.
void SensesOf(const MergedDictState& state, absl::string_view word, Lexicon* senses);

// The senses of a part of speech, one word each ("Datei"; not "alarm clock").
std::vector<std::string> OneWordSenses(const Lexicon& senses, absl::string_view part);

// Whether a sense of the source word, or of its stem without an ending of
// inflection ("Private": "privat"), holds `written` as one of its words,
// or its stem without the same ending, and whether its whole-input answer
// or its labels' senses do: the package translates the word as the target
// writes it ("hotel": "Hotel", "wikis": "Wikis", "code": "Code").
bool SensesHold(const MergedDictState& state, absl::string_view word, absl::string_view written);

// The word of a token without the quotes, brackets and closing marks
// around it ("„Git“": "Git"; WordCore, keptwords.h).
absl::string_view WordOfToken(absl::string_view token);

// What the lookup reads of a record's tokens, as the decoder does: each
// token's personal names and word numbers, and the candidates the package
// gives its words and phrases; each made on the first call that asks, so
// that a check pays for them only where an answer holds a word that needs
// them.
class SourceCandidates {
 public:
  SourceCandidates(const MergedDictState& state, const TextReading& reading);
  ~SourceCandidates();

  // Whether the lookup reads token i as a personal name, kept as written.
  bool IsName(size_t i);
  // Whether a candidate of the source's words writes `word` as one of its
  // words ("war": "was"; "every week": "alle acht Tage").
  bool Write(absl::string_view word);

 private:
  struct Looked;
  const MergedDictState& state_;
  const TextReading& reading_;
  std::unique_ptr<Looked> looked_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERSENSES_H_
