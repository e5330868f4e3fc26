// The kept tokens' acceptance: each kept token of the source comes back
// in the answer byte for byte, as often as the source holds it.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KEPTTOKENS_KEPT_TOKEN_CHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KEPTTOKENS_KEPT_TOKEN_CHECK_H_

#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

// A kept token lost, kept fewer times than the source holds it, or written
// more often than the source writes its text (a shorter token is not
// counted inside a longer kept one; "USB" in a word "USB-C" counts for the
// answer as for the source). One the source writes against a letter or
// digit ("%1the") may stand so in the answer, another not inside a longer
// word. A word kept only because
// nothing shows whether it is a name (KeptAs::kUndecided) is named where
// the answer keeps it, so that a reader can tell.
void CheckKeptTokens(const TextReading& reading, absl::string_view answer,
                     std::vector<AnswerFinding>* findings);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KEPTTOKENS_KEPT_TOKEN_CHECK_H_
