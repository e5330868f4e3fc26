// Personal names in source sentences: the given names and surnames listed
// for a language (a table generated at build time from Debian's
// python3-fake-factory), and the closed word classes around a name and a
// German verb: the titles before a name, the determiners before a noun, the
// verbs after which a bare noun is a predicate ("Er ist Koch") and the
// particles of separable verbs, and the pairs of states written together.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTNAMES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTNAMES_H_

#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"

namespace translating::native_app::mergeddict {

enum class NameKind { kGiven, kSurname };

// The listed names of a language code ("de", "en"), sorted by their UTF-8
// bytes; empty for a language without lists.
absl::Span<const absl::string_view> ListedNames(absl::string_view language,
                                                NameKind kind);
// The language codes that have lists.
absl::Span<const absl::string_view> ListedNameLanguages();

bool IsListedName(absl::string_view language, NameKind kind,
                  absl::string_view word);
// Whether any language lists the word as a given name or a surname.
bool IsListedNameOfAnyLanguage(absl::string_view word);

// "Herr", "Frau", "Herrn", "Dr." (also as the tokens "Dr" and ".").
bool IsGermanTitleBeforeName(absl::string_view token);
// Articles, possessives, demonstratives, quantifiers and the prepositions
// merged with an article, in any letter case: after one a capitalised word
// is a noun ("der Roman", "etwas Neues"), not a name.
bool IsGermanDeterminer(absl::string_view token);
// The forms of "sein", "werden" and "bleiben", and "als": after one a bare
// noun says what someone is ("Er ist Koch", "als Lehrer"), not who.
bool IsGermanPredicateLead(absl::string_view token);
// The forms of "haben", "sein" and "werden", with which a past participle
// builds the perfect and the passive ("hat gehört", "wird bezahlt").
bool IsGermanAuxiliary(absl::string_view token);
// The forms of the German modals ("kann", "soll", "müssen", "möchte"), in
// any letter case.
bool IsGermanModal(absl::string_view token);
// Whether a clause that opens with the token names its subject or is a
// subordinate one first: a determiner ("Das Programm …"), a personal or
// indefinite pronoun ("Er …", "man …") or a subordinating conjunction
// ("dass …"), in any letter case.
bool OpensGermanClauseWithSubject(absl::string_view token);
// The particles of German separable verbs ("an" of "anrufen", "zu" of
// "zumachen"), which stand at the end of a main clause.
bool IsGermanSeparableParticle(absl::string_view token);
// Whether a word in small letters is two German separable verbs joined by
// "/", the first cut short to its particle or written whole
// ("ein-/ausblenden", "einblenden/ausblenden"): written joined at the end
// of a main clause, such a verb is no finite verb but an infinitive, and
// the clause a command ("Die Seitenleiste ein-/ausblenden.").
bool IsGermanPairOfSeparableInfinitives(absl::string_view word);
// The infinitives a German form may be of, likeliest first: "schalte",
// "schaltest", "schaltet" and "schaltete" of "schalten", "logg" of
// "loggen", and a stem that turns "e" into "i" in the du-form and the
// imperative ("gib", "gibt" of "geben").
std::vector<std::string> GermanInfinitivesOf(absl::string_view form);
// The English particles that are each other's opposite ("on", "off", "in",
// "out"), which make phrasal verbs that say a polarity ("switch on", "turn
// off"), in lower case.
bool IsEnglishOppositeParticle(absl::string_view token);
// Whether two words are opposites, in any letter case and with "ß" as
// "ss" ("SCHLIESSEN"): one the other with a reversing prefix ("lock":
// "unlock", "sperren": "entsperren", "aktiv": "inaktiv"), one stem after
// two opposite prefixes ("enable": "disable", "anmelden": "abmelden",
// "einblenden": "ausblenden"), two the interfaces set against each other
// ("show": "hide", "ja": "nein") or two particles of German separable
// verbs ("an": "ab", "auf": "zu").
bool AreOppositeWords(absl::string_view a, absl::string_view b);
// Whether two words of `language` ("en", "de"), in any letter case, are a
// pair of states written together ("on/off", "in/out", "An|Aus") or opposites
// (AreOppositeWords); "TCP" and "IP" are none.
bool IsStatePair(absl::string_view a, absl::string_view b,
                 absl::string_view language);
// Whether two words written together ("Pause/Resume", "Visible|Hidden",
// "sichtbar / verborgen") are the two choices of an interface: a pair of
// states (IsStatePair) or two words of one shape, both in small letters or
// both capitalised, of three letters or more and no word that joins
// ("and/or"). Acronyms, codes and units ("TCP/IP", "x86/ARM", "km/h") are
// none.
bool AreSidesWrittenTogether(absl::string_view a, absl::string_view b,
                             absl::string_view language);
// The text with each "|" that joins a pair of states ("An|Aus", "On |
// Off", AreSidesWrittenTogether) written "/", which keeps the pair one sentence and its
// joiner a word of its own; `pipes` gets the ordinals of those among the
// read text's "/" signs. The text as it is where it holds none.
std::string WithStatePipesAsSlashes(absl::string_view text,
                                    absl::string_view language,
                                    std::vector<size_t>* pipes);
// The same where `is_pair` says which two words are a pair of states.
std::string WithStatePipesAsSlashes(
    absl::string_view text,
    const std::function<bool(absl::string_view, absl::string_view)>& is_pair,
    std::vector<size_t>* pipes);
// Writes "|" back for the "/" signs of `pipes` in the translation of
// `read`, where it holds as many "/" as `read`; false, the translation
// unchanged, where it does not.
bool RestoreStatePipes(absl::string_view read, const std::vector<size_t>& pipes,
                       std::string* translation);
// Whether a German text is one verb that says what the English particle
// says: a separable verb of a particle of the same side ("einschalten" for
// "on", "abmelden" for "out"), or "aktivieren" and "deaktivieren" for "on"
// and "off". "weiterbeschäftigen" says no "on", "Auf verlassen" is no verb.
bool IsGermanVerbOfParticle(absl::string_view text, absl::string_view particle);
// Marks that end a clause: . , ; : ! ? … and the dashes and closing
// brackets.
bool EndsClauseMark(absl::string_view token);
// Quotation marks of any language and direction: „ “ ” " « » ‚ ‘ ’ ' ‹ ›.
bool IsQuotationMark(absl::string_view token);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTNAMES_H_
