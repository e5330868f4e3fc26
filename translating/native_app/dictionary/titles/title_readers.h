// The titles room's reader, which the runner (sentencereaders.h) runs in
// its order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TITLES_TITLE_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TITLES_TITLE_READERS_H_

#include "translating/native_app/dictionary/sentencereading.h"

namespace translating::native_app::mergeddict::readers {

// A German title before a name ("Frau Klein", "Herrn Dr. Klein") keeps the
// senses that English writes with a capital, the title's: "Mrs", not
// "woman" or "wife".
void KeepTitleSenses(const SentenceReading& s);

}  // namespace translating::native_app::mergeddict::readers

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TITLES_TITLE_READERS_H_
