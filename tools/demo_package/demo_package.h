// The demo language-pair package: a German-English merged dictionary made
// from a word list (tools/gen_demo_dictionary.py writes it from Debian's
// FreeDict dictionaries). German is side A. Every headword gets a phrase
// record of its sentence candidates, costing 1, 1.125, 1.25 ... on the
// phrase-based path, each ending with a 0 and a part-of-speech tag word
// ("_pos_noun_") that the lexicon reads, and then its single-term answer
// under the whole-input cost code. Headwords of several words are reached
// through n-gram nodes of their first words. Built with the language-model
// corpora, each direction also carries decoder options and a trigram model
// of its target language, so that whole sentences translate phrase by
// phrase.
#ifndef TOOLS_DEMO_PACKAGE_DEMO_PACKAGE_H_
#define TOOLS_DEMO_PACKAGE_DEMO_PACKAGE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict::demo {

struct Sense {
  std::string part_of_speech;  // "noun", "verb", "adjective", ...
  std::string translation;     // UTF-8, words separated by single blanks
};

struct Headword {
  std::string key;  // UTF-8, words separated by single blanks
  Sense answer;
  std::vector<Sense> further;
  // Sentence candidates; when there are none, the answer and the further
  // senses serve, unless the headword serves whole inputs only.
  std::vector<Sense> candidates;
  // An answer for the whole input alone (an interface string): no sentence
  // candidates, and up to six key words.
  bool whole_input_only = false;
};

// Headwords by source language ("en" or "de"), in list order.
using WordList = std::map<std::string, std::vector<Headword>>;

// Lines "language<TAB>=|+|~<TAB>key<TAB>part of speech<TAB>translation": "="
// starts a headword with its answer, "+" adds a sense and "~" a sentence
// candidate to the headword just started with the same key. Empty lines and
// lines starting with "#" are skipped; anything else malformed is
// INVALID_ARGUMENT naming the line.
absl::StatusOr<WordList> ParseWordList(absl::string_view text);

// Lays the whole-input answers of `answers` (such as the interface wording
// of tools/gen_interface_vocabulary.py: "=" lines, and "+" lines for other
// wordings) over `words`. The translator folds a whole input to lower case
// and finds each word in lower case, else with a capital first letter: each
// key word is spelt so ("drucken" for "Drucken", "English" for "english",
// "pdf" for "PDF"). A headword found this way keeps its sentence candidates
// and takes the new answer, in lower case where one of its senses is
// written so ("öffnen"), unless its own answer is one of the wordings ("neu"
// for "new"); a key not found becomes a headword for whole inputs only. Of
// keys spelt alike the first counts. A headword of `answers` with sentence
// candidates is INVALID_ARGUMENT.
absl::Status AddWholeInputAnswers(const WordList& answers, WordList* words);

// Running text takes the sense the build catalogues give an interface
// word over the dictionaries' first: each "_txt_" entry of `answers`
// (tools/passive.py: a noun's gender tag and noun, or a participle) leads
// its word's sentence candidates, as the dictionaries' sentence senses
// spell and label it where they list it, never as a whole-input answer
// ("folder": "Ordner", not "Faltmaschine"; "saved": "gespeichert", not
// "aufgehoben"), a participle labelled one; and a noun's leads those of the
// word after an article too, declined by its gender ("the folder": "der
// Ordner", "den Ordner", "dem Ordner"; "die Einstellungen": "the settings").
// A German noun spelt alike in both numbers ("_m_ folder folders", "_pl_"
// after them where the plural leads) leads with both and reads as a plural
// after an article that says so ("die Ordner": "the folders", a headword
// made where the dictionaries have none); a German noun loses the verbs of
// its spelling in small letters ("Leiste": not "render"). Returns how many words
// took one.
size_t TakeCatalogueSenses(const WordList& answers, WordList* words);

// The one verb sense each English "_verbsense_" headword of `senses` keeps
// for commands (the word list's ranked verb senses of a key whose sentence
// candidates hold no verb, tools/gen_demo_dictionary.py): the first that
// an English whole-input wording of `wordings` (the catalogues') says as a
// word, in a wording of a key that holds the headword's key ("mute sound":
// "Stummschalten" chooses "stumm schalten" for "mute"), else the first
// whose stem (five letters at least) a word of those wordings holds
// ("cursor control": "Cursorsteuerung" chooses "steuern" for "control"),
// else its first. Further senses are dropped. Returns how many the
// wordings chose.
size_t ChooseVerbSenses(const std::vector<const WordList*>& wordings, WordList* senses);

// A sense that says the other side of an opposite pair than its key, as
// the "_pair_" entries of `answers` (the build catalogues' pairs,
// tools/opposites.py) tell the sides, takes its key's side in the other
// side's place where the target language holds it so ("maximum number":
// "Höchstzahl", not "Mindestzahl"; "Mindestzahl": "minimum number") and
// goes where it does not; a headword left without a sense goes. A side is
// told by its words, the beginnings the two sides' words differ in before
// an end alike ("höchst", "mindest") and German stems ("minimal"). Returns
// how many senses changed or went.
size_t ExchangeOppositeSenses(const WordList& answers, WordList* words);

// The package's four files. Headwords or senses whose text the encodings
// cannot hold, of more than four words (six for whole-input answers) or with
// more than twelve translation words, are left out; every other sense is
// kept.
struct PackageFiles {
  std::string both;
  std::string from_en;
  std::string from_de;
  std::string update;
};
absl::StatusOr<PackageFiles> BuildPackage(const WordList& words);
// The same for another pair: `lang_a` (< `lang_b`) takes the place of "de"
// and `lang_b` that of "en", also as word-list languages. `from_de` then
// holds the file from lang_a, `from_en` the one from lang_b.
absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const std::string& lang_a,
                                          const std::string& lang_b);

// Language-model corpus text per target language ("de", "en"): lines of
// blank-separated tokens.
using Corpora = std::map<std::string, std::string>;
// The package with phrase-based data: each direction whose target language
// has a corpus gets a language model of it and the text mode's decoder
// options. `build_date` (YYYYMMDD) is recorded as the package's build date;
// 0, the default, records none (the dictionaries' release date is not the
// date a package was made).
absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const Corpora& corpora);
absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const std::string& lang_a,
                                          const std::string& lang_b,
                                          const Corpora& corpora,
                                          uint32_t build_date = 0);

// A trigram model of a corpus: every 1-, 2- and 3-gram of "<s> tokens </s>"
// over word ids (the unigram "<s>" left out) scores -log10 of its relative
// frequency given its history; quantised to 8 bits, Thumbprint ids, a
// fixed seed.
absl::StatusOr<std::string> BuildLanguageModel(absl::string_view corpus);

// "merged_dict_de_en_25_both.bin" and the others, written into the
// directory (which must exist).
absl::Status WritePackage(const PackageFiles& files,
                          const std::string& directory);
// "merged_dict_<lang_a>_<lang_b>_25_both.bin" and the others.
absl::Status WritePackage(const PackageFiles& files,
                          const std::string& directory,
                          const std::string& lang_a, const std::string& lang_b);

}  // namespace translating::native_app::mergeddict::demo

#endif  // TOOLS_DEMO_PACKAGE_DEMO_PACKAGE_H_
