// The one rule for what in a text is a word to translate: a word is
// letters, with a hyphen or an apostrophe inside. The tokens below are no
// words and pass through a translation byte for byte, in the sentence path
// and in the interface pass alike: web addresses and host names (with or
// without a scheme; a host name is one whose public suffix the Public
// Suffix List knows), e-mail addresses, paths, file names with an
// extension, identifiers, key combinations and names joined by "&" or
// "&&". Numbers and words holding digits are the sentence path's own
// (mergeddictunits.h).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KEPTWORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KEPTWORDS_H_

#include <cstddef>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

enum class KeptWordKind {
  kWebAddress,      // "https://x.org/a?b=1&c=2", "www.x.org", "example.com/?a=1"
  kEmailAddress,    // "a&b@example.org"
  kPath,            // "~/Work_notes", "/usr/bin", "./run.sh", "C:\Temp"
  kFileName,        // "Report_final.pdf", "archive.tar.gz"
  kIdentifier,      // "max_speed", "user_id2", "Backup_old", "__As"
  kKeyCombination,  // "Ctrl+S", "Shift+Tab", "Strg+Umschalt+T"
  kJoinedName,      // "AT&T", "Müller&Söhne", "AT&&T", "R&&D"
  kPercentGlued,    // "%J@": a "%" that opens no placeholder, glued to letters
};

// A kept token inside a word, at [begin, end) of the word.
struct KeptWord {
  size_t begin;
  size_t end;
  KeptWordKind kind;
};

// Whether a blank-free word may hold a kept token: one look at each byte,
// for the signs every kept token holds. Most words hold none.
bool MayHoldKeptWord(absl::string_view word);

// The kept token of a blank-free word: the word without the brackets and
// quotes around it and the punctuation that closes a sentence after it,
// when that is one of the tokens above; none otherwise. The word is read
// as it stands: an accelerator mark in it ("E&xit", "Cu_t") reads as a
// kept token too, and the caller that knows the text is a label takes the
// mark out first. Linear in the word.
absl::optional<KeptWord> KeptWordIn(absl::string_view word);

// Whether the whole token is a kept token (the sentence path's test of
// its tokens).
bool IsKeptWord(absl::string_view token);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KEPTWORDS_H_
