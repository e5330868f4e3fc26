// A control's translated string in the form of the string it replaces: the
// engine answers as a dictionary would ("Guten Morgen!" for "good morning",
// "Nein" for "no"), but controls that stood together must still read alike
// ("ja" beside "nein"), so the source's edge punctuation and the case of its
// first letter carry over.
#ifndef INTERFACE_TRANSLATION_FORM_H_
#define INTERFACE_TRANSLATION_FORM_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translate/vnr_translate_language.h"

struct VNRWordSense;  // translate/vnr_translator.h

// The translation with the source's leading and trailing punctuation (and
// blanks between or around it) in place of its own, its first letter in the
// case of the source's first letter. The first letter stays as it is where
// either string does not start with a cased letter, where the translation's
// first word has capitals after its first letter ("USB-Stick", "eBook"),
// and, with `keepCapital`, where the source's lower case would undo a
// capital. A source without words (empty, punctuation only) is its own
// translation; a translation without words is left as it is. Bytes that
// are not UTF-8 count as letters of no case. Format placeholders and tags
// ("%s", "{name}", "<b>") and an accelerator mark before a letter ("&Open")
// are part of the words, never edge punctuation.
std::string TranslationInSourceForm(absl::string_view source, absl::string_view translation,
                                    bool keepCapital);

// The translation's first word when TranslationInSourceForm would
// lower-case its capital; none otherwise.
absl::optional<std::string> CapitalTheSourceLowerCases(absl::string_view source,
                                                       absl::string_view translation);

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
