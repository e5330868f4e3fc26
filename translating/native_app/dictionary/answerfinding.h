// What the answer check finds: the fault of each finding with its note,
// and the word tests every room's check shares. Each room's check
// (its acceptance) adds its findings; answercheck.h runs them in order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERFINDING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERFINDING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

enum class AnswerFault : uint8_t {
  kKeptTokenChanged,   // a kept token lost or changed
  kNumberChanged,      // a number's value lost or changed
  kNumberAdded,        // a number the source holds not
  kCountedNounNumber,  // a count of more than one before a singular noun
  kStateSideCopied,    // a side of a pair of states copied untranslated,
                       // or a state said by no word of that state
  kKindChanged,        // a statement as a command or question, a command
                       // as a noun phrase, a question without its mark
  kKeptUndecided,      // a word kept as written that may be words to
                       // translate: the note is the word itself
  kWordCopied,         // a word of the source copied into the answer
                       // untranslated
};

struct AnswerFinding {
  AnswerFault fault;
  // What was read and what came out, for a note: "the statement came out
  // as a command", "\"zwei\" (2) lost".
  std::string note;
  // The record's tokens the finding is about, [first_token, end_token);
  // empty where no tokens of the source made it.
  size_t first_token = 0;
  size_t end_token = 0;
  // What a second answer refuses of the readings of those tokens: one
  // whose words hold any of `refused`, and, where `needed` is given, one
  // that holds none of `needed` (compared as IsSameWord does). With both
  // empty no reading is refused.
  std::vector<std::string> refused;
  std::vector<std::string> needed;

  bool refuses_a_reading() const {
    return end_token > first_token && (!refused.empty() || !needed.empty());
  }
};

// One word whatever its letter case ("Datei", "DATEI"; "Öffnen", "öffnen").
bool IsSameWord(absl::string_view a, absl::string_view b);

// Whether a text of words (a sense, a candidate: words between blanks,
// hyphens or slashes) holds `word` as one of them, whatever their letter
// case and the quotes and marks around them ("Speicher-Ort": "Ort").
bool HoldsWordOf(absl::string_view text, absl::string_view word);

// Whether `words` holds `word` as written.
bool IsIn(absl::string_view word, const std::vector<std::string>& words);

// Adds a word not empty and not held yet.
void AddNew(std::string word, std::vector<std::string>* words);

// Adds a finding unless one of its note is there; the finding of that
// note, so that the caller can say what it is about.
AnswerFinding& AddFinding(AnswerFault fault, std::string note,
                          std::vector<AnswerFinding>* findings);

// The same, about the record's tokens [first, end), refusing their
// readings that hold `refused`.
AnswerFinding& AddFindingAbout(AnswerFault fault, std::string note, size_t first, size_t end,
                               std::vector<std::string> refused,
                               std::vector<AnswerFinding>* findings);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERFINDING_H_
