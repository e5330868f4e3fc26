// The kind of each sentence of a text's reading (textreading.h): a label,
// a command, a statement, a question, a status or a status question, with
// what the rules find on the way (a command's verb, its joined verbs and
// phrasal verbs, a label read by the catalogues, ...). The record decides
// its kinds on the first call of its sentences() through the decisions the
// maker installs (ReadText, textreader.h), which run DecideSentenceKinds.
//
// The kind is decided by one ordered table of rules for each language
// (SentenceKinds in sentence_kinds.cc): the first rule that matches gives
// the kind, and each language's last matches every sentence.
// SentenceKindRuleNames gives the tables' names, which are these, in this
// order.
//
// English, first match wins. The opener is the first word, or the one
// after a command's lead or two ("Please", "Then", "Finally", "Never",
// "Please never"); rules 2 to 11 take
// an opener shaped as a base form (no "-ed", "-ing", third person "-s",
// auxiliary, object opener, preposition or clause opener; not "Do" before
// its subject) that opens the sentence:
//   1. no_words: a sentence of no word is a label.
//   2. causative: "Cause", its object of at most four words and "to" before
//      a verb is a causative command (`causative_verb`, the verb after "to"),
//      and so is "Let", an object of at most four words a determiner opens
//      and a verb that ends the clause or comes before a preposition.
//   3. noun_opens_subject_asked: an opener with a verb sense, a noun after
//      it and a finite verb after the noun phrase it opens is the subject's
//      noun (`noun_opens_subject`); asked, a question.
//   4. noun_opens_subject: the same not asked is a statement ("Update
//      interval is too short.").
//   5. command_label: a text without a finishing mark and without a finite
//      verb that opens with a capitalised word of a verb sense and a word
//      after it, its head, a noun, which a preposition, a kept token, a mark
//      but a pair's slash, or the end follows ("Save File", "Download Speed
//      for QRT"; in small letters no preposition: "Save file"), is a
//      command where the package's
//      catalogues read it as a command label (ReadsLabelTest: how often the
//      opener opens commands and noun labels, how often the head ends noun
//      labels and commands, whether they hold the two words' compound, and
//      whether the preposition after the head says where or how a command
//      acts): its opener the verb
//      (`command_label`). A phrasal verb's particle after the opener ("Log
//      Out Guest") leaves the rule.
//   6. noun_label: the same read as a noun label is a label, whatever its
//      length (`noun_label`: "Sync Progress"). Where the catalogues say
//      nothing, go on.
//   7. command_opener: an opener with an object, a preposition, a number or
//      a kept token after it, or a finishing mark, or a lead before it, is
//      a command where the package gives it a verb reading (a verb sense,
//      into German an infinitive of no part of speech, and before an object
//      that a word follows the verb it keeps for the word's commands:
//      "Mute the radio"); before a bare noun only where the catalogues
//      command with it ("Save plants?", but "Water city."); after a lead
//      before its object always ("Finally load the file.").
//   8. verb_before_determiner: a base form before a determiner, which
//      follows no first word of a noun label, is a command where the package
//      gives it a verb reading, one of no part of speech too ("Block the
//      sender": "sperren"), or the verb it keeps for its commands before an
//      object that a word follows.
//   9. verb_before_modifier: so is one before a word that only modifies and
//      a noun ("Block large images", "Block pop-up windows"; "Block size"
//      stays a label).
//  10. phrasal_verb_apart: a phrasal verb written apart before its object
//      that the catalogues command with none of their units is a command
//      ("Shut down the system", but "Turn off the lamp" is theirs;
//      `phrasal_verbs`), and so is one before a preposition and its object,
//      the catalogues' units too ("Sign out of all devices", "Log out of
//      your account"). Rule command_opener records such a phrasal verb of
//      the opener as well.
//  11. phrasal_verb_joined: a phrasal verb written as one word before a
//      determiner whose key apart reads as a verb is a command ("Shutdown
//      the system": "shut down").
//  12. status_question: a text ending in "?" that opens with a finite
//      auxiliary and holds a participle asks a status ("Is the file
//      saved?").
//  13. asked: any other text ending in "?" is a question ("Saved?").
//  14. status: a text of at most three words without a finite verb whose
//      last word is a participle, not a word the package knows only as a
//      noun, is a status ("Saved.", "File saved").
//  15. short_label: a text of at most four words without a finishing mark
//      and without a finite verb is a label ("Barn Plan Preview").
//  16. statement: anything else is a statement.
//
// German, first match wins:
//   1. no_words: a sentence of no word is a label.
//   2. question_word: a question word first is a question, asked or before
//      a finite verb without "?" ("Wie öffnen Sie das Protokoll?", "Wie
//      löschen Sie den Ordner", "Welche Datei öffnen Sie"; "!" exclaims):
//      an auxiliary, a modal, or a verb in small letters before its
//      subject pronoun or a determiner ("Wie Sie sehen, …" asks nothing).
//   3. verb_first_asked: an auxiliary or modal first, or a word before a
//      subject pronoun, asked, is a question ("Sind Sie sicher?").
//   4. verb_then_sie: a verb first with "Sie" after it, not asked, is a
//      command ("Öffnen Sie das Menü."), also one that is a verb only with
//      the particle that ends the sentence ("Fügen Sie den Text ein.").
//   5. sequencing_adverb: a sequencing phrase of the one list, of any length
//      ("Dann", "Anschließend", "Als Nächstes", "Zu guter Letzt";
//      GermanSequencingPhrases, closedwords.h), or "Bitte" before verb and
//      "Sie", not asked, is a command.
//   6. du_form: a du-form first or after such a lead, before what it acts
//      on, not asked, is a command ("Kopiere die Datei.", "Als Nächstes
//      drucke die Seite"), also where the form is a noun's too ("Drucke
//      die Seite", "Teile die Liste"), but for the genitive "der" after it
//      in a text of no finishing mark ("Teile der Liste").
//   7. fronted_phrase_asked: another fronted phrase before a verb and "Sie",
//      asked, is a question.
//   8. fronted_phrase: the same not asked is a statement, never a question;
//      its subject is the reader where "Sie" has its capital
//      (`polite_subject`: "Mit Alt+F7 öffnen Sie das Protokoll.").
//   9. infinitive_last: an infinitive closing the text or its first clause,
//      with no finite verb and no full stop or "!", is a command label,
//      asked or not ("Beete speichern?").
//  10. asked: any other text ending in "?" is a question.
//  11. short_label: a text of at most four words without a finishing mark
//      and without a finite verb is a label.
//  12. statement: anything else is a statement.
//
// A command's clause after "and" or "und" that opens with a verb commands
// too (`joined_verbs`): in English a base form of the package or one before
// an object or a count, in German a verb before "Sie".
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_SENTENCE_KINDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_SENTENCE_KINDS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// Whether a word in small letters opens commands in the package's interface
// wording (a verb its catalogues command with), beside the dictionaries'
// verb senses.
using OpensCommandsTest = std::function<bool(absl::string_view lower_word)>;

// How the package's catalogues read a label that opens with a word of a
// verb sense and ends its first noun phrase with a head ("copy",
// "progress"; both in small letters): a command label, a noun label, or
// unknown where they say nothing of either word.
// `lower_after` is the word after the head, or empty; `label` the whole
// text of the label's sentence, which a catalogue may hold whole (then its
// wording stands, and nothing is decided).
using ReadsLabelTest =
    std::function<LabelReading(absl::string_view lower_opener, absl::string_view lower_head,
                               absl::string_view lower_after, absl::string_view label)>;

// The names of a language's rules of kinds ("en", "de"), in the order they
// are tried: the ones this header documents.
std::vector<absl::string_view> SentenceKindRuleNames(absl::string_view language);

// Decides the kind of each of the record's sentences by the rules of its
// language. `state` is the loaded package whose senses tell a verb from a
// noun; null reads by shape alone. `opens_commands`, where given, names
// more verbs; `reads_label`, where given, tells command labels from noun
// labels (English rules command_label and noun_label).
void DecideSentenceKinds(const MergedDictState* state, const TextReading& reading,
                         const OpensCommandsTest& opens_commands,
                         const ReadsLabelTest& reads_label,
                         std::vector<TextSentence>* sentences);

// The English auxiliaries and modals in a finite form ("is", "does",
// "can't").
bool IsEnglishFiniteAuxiliary(absl::string_view word);

// A German du-form in small letters, the verb's stem and "e" ("kopiere",
// "speichere", "schließe"), no auxiliary or modal: the word number of its
// infinitive where the package holds that as a verb ("kopieren",
// "speichern"), which `infinitive` gets; else 0.
uint32_t GermanDuFormInfinitive(const MergedDictState& state, absl::string_view lower_form,
                                std::string* infinitive);

// Whether the word after a German du-form shows it commands: an article, a
// determiner or a pronoun ("Kopiere die Datei", "Logge dich ein"), but in
// a label (a text of no finishing mark) after a form that is a noun too the
// genitive's "der" ("Teile der Liste"; a sentence's is a dative: "Folge der
// Anleitung.").
bool ShowsGermanDuCommand(absl::string_view next, bool label, bool form_is_noun);

// Whether a German word has a sense the package files under no verb ("Teile":
// "parts", "Schließe": "hasp").
bool HasOtherThanVerbSense(const MergedDictState& state, absl::string_view word);

// The functions below read the record of the request's text, which the
// engine's entry makes and passes down every path under it; `reading` is
// null where none was made.

// What the record decided of a label (words between blanks) that opens
// one of its sentences (English rules command_label and noun_label): a
// command whose verb is the label's first word, or a noun label; unknown
// without a record or where the label opens none of its sentences.
LabelReading LabelReadingOf(const TextReading* reading, absl::string_view label);

// Where the record reads the first word of a label that opens one of its
// sentences as the command's phrasal verb (`phrasal_verbs`), the verb's
// key ("Shut down the system": "shut down"); else "".
std::string PhrasalVerbOpeningLabel(const TextReading* reading, absl::string_view label);

// Whether the record reads a label that opens one of its sentences as a
// causative command ("Let the music stop": `causative_verb`), which German
// says with "lassen" as a sentence does, no label.
bool CausativeOpensLabel(const TextReading* reading, absl::string_view label);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_SENTENCE_KINDS_H_
