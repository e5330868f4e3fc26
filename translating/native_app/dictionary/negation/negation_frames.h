// Negation in messages: the frames in which catalogues word a failed
// action ("Could not open %s": "%s konnte nicht geöffnet werden"; "Öffnen
// von %s fehlgeschlagen": "Failed to open %s"), the passive statuses, and
// the negation words said plainer. The package's generator learns each
// frame's wording and each verb's forms from the build catalogues
// (tools/negation.py, whose word lists these are) and writes them as label
// entries of the marker "_neg_"; the engine composes a message whose whole
// text opens or closes such a frame from them, its object translated on
// its own. Whether a text holds a negation word is negation_words.h's.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_NEGATION_FRAMES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_NEGATION_FRAMES_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/negation/negation_words.h"

namespace translating::native_app::mergeddict {

// The marker of the frames' entries.
inline constexpr absl::string_view kNegationMarker = "_neg_";
// The key of German "<subject> ist fehlgeschlagen" (or "gescheitert").
inline constexpr absl::string_view kGermanSubjectFailed = "ist fehlgeschlagen";

// A message that is a frame: its frame's key ("cannot", "could not",
// "unable to", "failed to", "failed" of "<subject> failed"; German "kann",
// "konnte", "fehlgeschlagen", kGermanSubjectFailed), the key of its verb (English: the verb, none
// for "failed"; German: the participle, or the infinitive of "Kann nicht
// öffnen" and "Öffnen von ... fehlgeschlagen"), its object (the subject of
// "failed"; may be empty) and the ending kept as written (".", ":", "…", "?", "!");
// where the frame ends at a colon or a parenthesis, the text after it
// ("%s" of "Could not open %s: %s", "(%s)" of "... (%s)") and what parts
// it from the frame (": " or " ").
// An English object that opens with an article has it apart too
// ("the", "barn" of "the barn").
struct NegatedFrame {
  std::string frame;
  std::string verb;
  std::string object;
  std::string ending;
  std::string tail_separator;
  std::string tail;
  std::string article;
  std::string bare_object;
  // A German "... fehlgeschlagen" that reads as a verb's frame is also a
  // subject's ("Öffnen von %s"), for a verb the package has no entry of.
  std::string subject;
};

// The text with the negation words whose senses may lose the negation said
// in plainer words that keep it: English "unable" as "not able", "failed"
// as "not successful"; German "fehlgeschlagen" and "gescheitert" as "nicht
// erfolgreich" (in the word's letter case: "Failed": "Not successful").
// The text as it is where it holds none.
std::string WithPlainNegations(absl::string_view text,
                               absl::string_view language);

// The frame of a text, or none: the whole text, else the part before its
// first ": " or " (". The object is at most eight words and holds no
// sentence punctuation, line break, tab or word that opens a clause
// ("because", "to"); an English object opens with no preposition ("Cannot
// change to folder" is no frame).
absl::optional<NegatedFrame> ParseNegatedFrame(absl::string_view text,
                                               absl::string_view language);

// The German article ("der", "eine") that a frame's subject of one noun
// takes for the English one ("the", "a", "an"), by the gender of the
// package's noun entry of the English noun (a gender tag, the noun, ...),
// where the noun is `translated_noun`; empty where the entry has another
// shape, says another noun, or no article fits (a plural's "a").
std::string GermanSubjectArticle(absl::string_view english_article,
                                 const std::vector<std::string>& noun_entry,
                                 absl::string_view translated_noun);

// The translation of a frame from its entries: `frame_answer` the frame's
// entry (German: one of "kann", "konnte", "fehlgeschlagen", and for
// "failed" the words that end the message, "ist fehlgeschlagen"; English:
// "cannot", "could not", "unable to" or "failed to", and for
// kGermanSubjectFailed the English word that ends it), `verb_answer` the
// verb's (German: participle and infinitive; English: the verb; none for
// "failed"), `object` the object's translation. None where an entry has
// another shape.
absl::optional<std::string> ComposeNegatedFrame(
    const NegatedFrame& frame, absl::string_view source_language,
    const std::vector<std::string>& frame_answer,
    const std::vector<std::string>& verb_answer, absl::string_view object);

// A passive status message: "<subject> was|were|has been|have been [not]
// <participle> [<tail>]" and German "<subject> wurde|wurden [nicht]
// [<tail>] <participle>" or "<subject> ist|sind [nicht] [<tail>]
// <participle> worden" as the whole text, and the negated modal passive
// "<subject> could not|cannot be <participle> [<tail>]", German
// "<subject> konnte|kann nicht [<tail>] <participle> werden", and the
// English future "<subject> will [not] be <participle> [<tail>]" (modal
// "will"; asked "Will|Won't <subject> be <participle> [<tail>]?") and the
// German present passive "<subject> wird|werden [nicht] [<tail>]
// <participle>" (modal "present"). An English adverb between auxiliary and participle ("has been
// externally modified") opens the tail. Its subject is at most six words,
// none a clause word ("that", "dass", German impersonal "Es"), with no
// sign but a placeholder's and a point inside a word ("v3.1.4"); a German subject
// that opens with an article has it apart ("die", "Liste"), as has an
// English one ("the", "list"). `plural` and `perfect` are the auxiliary's
// ("were", "wurden"; "has been", "ist ... worden"). The tail is what
// follows the participle in English and stands before it in German: an
// adverb of one word, a phrase opened by a preposition, or the one and
// then the other ("to %s", "erfolgreich", "in den Papierkorb"), at most
// six words, none a clause word, verb or negation (German "nicht" before
// or after it is the status's). A text ending in "?" keeps it as its
// ending; one that opens with the auxiliary asks: "Has|Have <subject>
// [not] been <participle> [<tail>]?", "Was|Were <subject> [not]
// <participle> [<tail>]?", German "Ist|Sind|Wurde|Wurden <subject>
// [nicht] [<tail>] <participle> [worden]?" (`question`). A question's
// subject opens with a determiner or with no word in small letters (a
// noun, name, number, placeholder), and ends with no determiner or
// preposition; an English question's participle is the first word after
// it with the shape of one, else the last word before a tail.
struct PassiveStatus {
  std::string subject;
  std::string article;
  std::string bare_subject;
  std::string participle;
  std::string tail;
  std::string ending;
  bool plural = false;
  bool perfect = false;
  bool negated = false;
  // "can" or "could" of a negated modal passive ("cannot be found",
  // "konnte nicht gefunden werden"), "will" of a future ("will be
  // deleted": "wird gelöscht"), "present" of German "wird gelöscht"
  // ("is deleted"); empty for none.
  std::string modal;  // The auxiliary opens the text and the subject follows it.
  bool question = false;
};

// The marker of the participles' entries: English participle: German
// participle ("saved": "gespeichert"), and back, as the build catalogues
// word them (tools/passive.py).
inline constexpr absl::string_view kPassiveMarker = "_pas_";
// The marker of the dictionaries' participles: each past participle of
// the dictionaries' verbs with the one of the other language that the
// dictionaries give it first ("locked": "abgeschlossen"), for the
// participles the catalogues give no sense (tools/passive.py).
inline constexpr absl::string_view kDictionaryParticipleMarker = "_ptc_";

// The passive status of a text ("en" or "de"), or none.
absl::optional<PassiveStatus> ParsePassiveStatus(absl::string_view text,
                                                 absl::string_view language);

// A German subject of an article and one noun in English: the English
// article ("die": "the", "eine": "a" or "an") and the noun as inside a
// message ("List": "the list"; "PDF" stays), in the subject's number where
// it is given ("Photo" of "die Fotos": "the photos"). Empty for another
// article, a noun of more than one word, or one that cannot take the
// number (a plural for a singular, "software" or "PDF" for a plural).
std::string EnglishSubject(absl::string_view german_article,
                           absl::string_view english_noun,
                           absl::optional<bool> plural = absl::nullopt);

// A German article and noun of the nominative ("der Verwalter", "die
// Gruppe", "eine Datei") in the dative ("dem Verwalter", "der Gruppe",
// "einer Datei"), a plural's ("die Benutzer") with the plural's "-n" ("den
// Benutzern"); another text as it is ("%s", "John").
std::string GermanDative(absl::string_view nominative, bool plural);

// The translation of a passive status from its participle's entry (one
// word, or several between words in small letters: "mit einem Sternchen
// versehen"), its subject's translation and its tail's: German "<Subject>
// wurde|wurden [nicht] [<tail>] <participle>" ("wird|werden [nicht] [<tail>]
// <participle>" of a future, "konnte nicht [<tail>]
// <participle> werden"), English "<Subject> was|were|has been|have been
// [not] <participle> [<tail>]" ("could not be <participle> [<tail>]"); a
// question in the same order as it asks, the auxiliary first: German
// "Wurde|Wurden <subject> [nicht] [<tail>] <participle>?", English
// "Was|Were|Has|Have <subject> [not] [been] <participle> [<tail>]?", its
// subject opening in small letters where a determiner opens it.
// None where the entry has another shape, or a tail has no translation.
absl::optional<std::string> ComposePassiveStatus(
    const PassiveStatus& status, absl::string_view source_language,
    const std::vector<std::string>& participle_answer,
    absl::string_view subject, absl::string_view tail = "");

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NEGATION_NEGATION_FRAMES_H_
