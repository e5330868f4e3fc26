// The one rule for what in a text is a word to translate: a word is
// letters, with a hyphen or an apostrophe inside ("E-Mail",
// "Drag-and-Drop", "well-known"), or words joined by "/" ("and/or"). The
// tokens below are no words and pass through a translation byte for byte,
// in the sentence path and in the interface pass alike: web addresses and
// host names (with or without a scheme; a host name is one whose public
// suffix the Public Suffix List knows), e-mail addresses and @handles,
// paths, file names with an extension, hidden files and wildcards,
// identifiers (with "_", in camel case, joined by "::" or dots), calls,
// the package's marker words, key combinations, names joined by "&" or
// "&&", versions and numbers joined to a word by a hyphen, names of
// character sets, units per a unit and options of command lines.
// Numbers and other words holding digits are the sentence path's own
// (mergeddictunits.h).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KEPTWORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KEPTWORDS_H_

#include <cstddef>
#include <utility>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"

namespace translating::native_app::mergeddict {

enum class KeptWordKind {
  kWebAddress,      // "https://x.org/a?b=1&c=2", "www.x.org", "example.com/?a=1"
  kEmailAddress,    // "a&b@example.org"
  kHandle,          // "@anna", "@user_name", "#general"
  kPath,            // "~/Work_notes", "/usr/bin", "./run.sh", "C:\Temp"
  kFileName,        // "Report_final.pdf", "archive.tar.gz", "os.path", ".bashrc", "*.wav"
  kIdentifier,      // "max_speed", "user_id2", "Backup_old", "__As", "C++"
  kCamelCase,       // "fontScaleFactor", "iPhone", "macOS", "kWh"
  kCodeName,        // "std::string", "a::b", "org.gnome.Settings"
  kCall,            // "main()", "obj.method()", "f(1,2)"; not "file(s)"
  kMarker,          // "_adj_", "_noun_": never a mark, never translated
  kKeyCombination,  // "Ctrl+S", "Strg+Umschalt+T", "Ctrl-S", "Alt-F4", "Ctrl+."
  kJoinedName,      // "AT&T", "Müller&Söhne", "AT&&T", "R&&D"
  kPercentGlued,    // "%J@": a "%" that opens no placeholder, glued to letters
  kVersion,         // "1.0.0-beta", "0.9-preview", "2.1-rc1"
  kNumberedWord,    // "64-bit", "5-star", "COVID-19"; not "MP3-Player"
  kCharsetName,     // "UTF-8", "ISO-8859-1", "Windows-1252", "US-ASCII"
  kUnit,            // "km/h", "m/s", "miles/h"; not "in/out"
  kOption,          // "--help", "-v", "--dry-run", "--size=4"
  kName,            // "CSD", "gnome-weather": a name a package or caller keeps
};

// A kept token inside a word, at [begin, end) of the word.
struct KeptWord {
  size_t begin;
  size_t end;
  KeptWordKind kind;
};

// Quotes and brackets that pair around a token: “notes.txt”, ‹km/h›,
// {/home/jo}, （std::string）, ”HP-LaserJet”, `main()`. Every pair Unicode
// knows, read from ICU's data: the brackets the bidirectional algorithm
// pairs, quotation marks either way round (with the one that mirrors them
// or is of their kind, double or single), ASCII's quotes and "< >", and
// the symmetric wrappers "`" and "*". One table for every reader of
// tokens: the word rule strips them, the stand-ins take them with their
// token, the localiser pairs them. Sorted by opener, then closer.
struct EnclosingPair {
  char32_t open;
  char32_t close;
};
absl::Span<const EnclosingPair> EnclosingPairs();

// The length in bytes of a pair's opener at `at`, of a closer at `at` and
// of a closer that ends at `end`; 0 where none stands. The symmetric
// wrappers "`" and "*" count only as a pair on both sides of a token
// ("*.wav" opens with a wildcard), never alone.
size_t PairOpenerAt(absl::string_view text, size_t at);
size_t PairCloserAt(absl::string_view text, size_t at);
size_t PairCloserBefore(absl::string_view text, size_t end);

// The length of a path of dots alone ("." or "..") that opens a word as
// written, where only closers of pairs may follow it ("find . -name x",
// "'grep -r x .'"): an argument of a command line, no full stop. 0 for
// another word.
size_t DotsPathLength(absl::string_view word);

// Whether `open` and `close` are one pair of the list.
bool ArePaired(char32_t open, char32_t close);

// Whether a blank-free word may hold a kept token: one look at each byte,
// for the signs every kept token holds. Most words hold none.
bool MayHoldKeptWord(absl::string_view word);

// The kept token of a blank-free word: the word without the pairs of
// quotes and brackets around it (EnclosingPairs; "`" and "*" where they
// stand on both sides) and the punctuation that
// closes a sentence after it (but a call's ")" and a key's sign: "main()",
// "Ctrl+."), when that is one of the tokens above; none otherwise. A
// possessive after a token is no part of it ("std::string's"), and of a
// name joined by a hyphen to words the name alone is kept
// ("PowerPoint-Datei"; "HP-LaserJet" whole). The word is read
// as it stands: an accelerator mark in it ("E&xit", "Cu_t") reads as a
// kept token too, and the caller that knows the text is a label takes the
// mark out first. Linear in the word.
absl::optional<KeptWord> KeptWordIn(absl::string_view word);

// The length of an English possessive ending ("'s", "’s") at `at` that
// ends its word there (a blank, punctuation or `end` follows), or 0: the
// possessive of what stands right before it ("%s's", "{name}’s").
size_t PossessiveEndingAt(absl::string_view text, size_t at, size_t end);

// The word without the pairs of quotes and brackets around it, the
// punctuation that closes a sentence after it and an English possessive
// ("“CSD”,", "Nautilus's"): [begin, end) of the word, empty where nothing
// is left. The names a package or caller keeps are read so.
std::pair<size_t, size_t> WordCore(absl::string_view word);

// The name within a word's core (WordCore): [begin, end) of it without an
// accelerator mark before its first letter ("&GW") and without the stars
// of emphasis around it ("*WT*").
std::pair<size_t, size_t> NameWithin(absl::string_view core);

// Whether a word is an option of a command line: one or two hyphens, a
// letter, then letters, digits, hyphens and underscores, and a value after
// "=" ("--help", "-v", "--dry-run", "--size=4"; not "-5", "--", "-").
bool IsOptionShaped(absl::string_view word);

// Whether the whole token is a kept token (the sentence path's test of
// its tokens).
bool IsKeptWord(absl::string_view token);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KEPTWORDS_H_
