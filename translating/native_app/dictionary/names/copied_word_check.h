// The copied words' acceptance: a word of the source that comes back in
// the answer as written, untranslated, wherever it stands ("Save Lage" for
// "Save location"). A word both languages write alike ("Hotel", "online":
// the package translates it so, or the target language holds it), a name
// (the reading's kept tokens; a personal name as the lookup reads it) and a
// number are no copies.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_COPIED_WORD_CHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_COPIED_WORD_CHECK_H_

#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;
class SourceCandidates;

// Each word of the source the answer (`read`, its reading) copies
// untranslated: a finding kWordCopied about its token, whose `refused`
// holds the word as the answer writes it. Looks the package up
// (`candidates`, answersenses.h) only for the words the answer holds as
// the source writes them.
void CheckCopiedWords(const TextReading& reading, const TextReading& read,
                      const MergedDictState& state, SourceCandidates* candidates,
                      std::vector<AnswerFinding>* findings);

// Whether a word joined by hyphens is made of words the package gives
// senses, of three letters or more each ("left-aligned"; not "Wi-Fi"):
// words, though the lookup reads it as a name.
bool JoinsWords(const MergedDictState& state, absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NAMES_COPIED_WORD_CHECK_H_
