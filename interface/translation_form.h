// A control's translated string in the form of the string it replaces. The
// translation is the translator's, as lingoweave-translate writes it ("Guten
// Morgen!" for "good morning", "Nein" for "no"), but controls that stood
// together must still read alike ("ja" beside "nein"): its first word takes
// the case of the source's first letter, and a label's closing punctuation
// ("Name:", "Done!") that the translation lacks is added. Nothing else
// changes: no quote, bracket or sign is removed, added or moved, and no
// byte of a token that is no word (an address, file name, identifier,
// number with its sign).
#ifndef INTERFACE_TRANSLATION_FORM_H_
#define INTERFACE_TRANSLATION_FORM_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translate/vnr_translate_language.h"

struct VNRWordSense;  // translate/vnr_translator.h

// The translation with its first word in the case of the source's first
// letter, and the source's closing punctuation (sentence marks, colon,
// ellipsis, after its last word) added at its end where it ends without
// any. Blanks, quotes and brackets and an accelerator mark before either
// first word are passed over. The first word changes only where it is of
// letters alone ("i18n", "mp3", ".bashrc", "#general", "-14" stay) with no
// capital after its first ("USB-Stick", "eBook"), only where the source
// opens with a cased letter, and, with `keepCapital`, never from a capital
// to lower case. In a text of as many lines as the source, each later line
// whose source opens with a capital opens with one too. Tokens that are no
// words (addresses, file names, identifiers) are neither words of letters
// nor punctuation. Bytes that are not UTF-8 count as characters of no
// case. The caller's kept names (a catalogue's project name) are such
// tokens too, byte for byte, case included.
std::string TranslationInSourceForm(absl::string_view source, absl::string_view translation,
                                    bool keepCapital,
                                    const std::vector<std::string>& keptNames = {});

// The translation's first word when TranslationInSourceForm would
// lower-case its capital; none otherwise.
absl::optional<std::string> CapitalTheSourceLowerCases(
    absl::string_view source, absl::string_view translation,
    const std::vector<std::string>& keptNames = {});

// The text's first blank-separated word without the punctuation around it;
// empty when it has none.
std::string FirstWord(absl::string_view text);

// Whether the language writes every noun with a capital (German), so that a
// capital which the source's lower case would undo may be a noun's.
bool CapitalizesNouns(const VNRTranslateLanguage& language);

// Whether `word`, the capitalised first word of a translation into a
// language that capitalises nouns, keeps its capital, by the package's
// senses of the source's first word (into that language) and of `word`
// itself (out of it into English). The package's own spelling among the
// source word's translations decides first: the word in lower case loses
// the capital ("no": "nein", beside the noun "Nein"; "good": "guten"), the
// word as written keeps it ("friends": "Freunde"). Else the word's own
// senses: a noun ("Haus") or a name (a translation with a capital, as
// English writes names: "Berlin") keeps it, a word only of other parts of
// speech ("Wir": a pronoun) loses it. Where neither tells (a word the
// package lacks, or senses without a part of speech) the capital stays.
bool KeepsNounCapital(absl::string_view word, const std::vector<VNRWordSense>& sourceWordSenses,
                      const std::vector<VNRWordSense>& wordSenses);

#endif  // INTERFACE_TRANSLATION_FORM_H_
