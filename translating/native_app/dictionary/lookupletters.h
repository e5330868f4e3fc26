// The letters of a word as the word lookup reads them: whether a token
// holds a letter, whether a text opens with a capital. They are defined
// with the lookup (mergeddicttrans.cc); the record of a text
// (textreading.h) reads its tokens by them too, without the lookup.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LOOKUPLETTERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LOOKUPLETTERS_H_

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// Whether the token holds a letter.
bool HasLetter(absl::string_view token);

// Whether a text opens with a capital letter (of ASCII or Latin-1).
bool OpensWithCapital(absl::string_view text);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LOOKUPLETTERS_H_
