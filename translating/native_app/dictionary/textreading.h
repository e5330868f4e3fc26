// One reading of a text, made once where a request enters the engine and
// before anything rewrites it: which tokens are kept as written and why,
// which are numbers (and what they count), units of time and states of a
// pair, and what kind each sentence is. Every path reads this record and
// none decides a name, a count or a kind again; the answer is checked
// against it before it is written (answercheck.h).
//
// The kind of a sentence is decided here, by one ordered table of rules for
// each language (SentenceKinds in textreading.cc): the first rule that
// matches gives the kind, and each language's last matches every sentence.
// SentenceKindRuleNames gives the tables' names, which are these, in this
// order.
//
// English, first match wins. The opener is the first word, or the second
// after a command's lead ("Please", "Then", "Finally"); rules 2 to 11 take
// an opener shaped as a base form (no "-ed", "-ing", third person "-s",
// auxiliary, object opener, preposition or clause opener; not "Do" before
// its subject) that opens the sentence:
//   1. no_words: a sentence of no word is a label.
//   2. causative: "Cause", its object of at most four words and "to" before
//      a verb is a causative command (`causative_verb`, the verb after "to").
//   3. noun_opens_subject_asked: an opener with a verb sense, a noun after
//      it and a finite verb after the noun phrase it opens is the subject's
//      noun (`noun_opens_subject`); asked, a question.
//   4. noun_opens_subject: the same not asked is a statement ("Update
//      interval is too short.").
//   5. command_label: a text without a finishing mark and without a finite
//      verb that opens with a word of a verb sense and a word with a capital
//      after it, its head, a noun, which a preposition, a kept token, a mark
//      but a pair's slash, or the end follows ("Save File", "Download Speed
//      for QRT"), is a command where the package's catalogues read it as a
//      command label (ReadsLabelTest: how often the opener opens commands
//      and noun labels, how they use the head, and whether the preposition
//      after the head says where or how a command acts): its opener the verb
//      (`command_label`). A phrasal verb's particle after the opener ("Log
//      Out Guest") leaves the rule.
//   6. noun_label: the same read as a noun label is a label, whatever its
//      length (`noun_label`: "Sync Progress"). Where the catalogues say
//      nothing, go on.
//   7. command_opener: an opener with an object, a preposition, a number or
//      a kept token after it, or a finishing mark, or a lead before it, is
//      a command where the package gives it a verb sense; before a bare noun
//      only where the catalogues command with it ("Save changes?", but
//      "Water city."); after a lead before its object always ("Finally load
//      the file.").
//   8. verb_before_determiner: a base form before a determiner, which
//      follows no first word of a noun label, is a command where the package
//      gives it a verb reading, one of no part of speech too ("Block the
//      sender": "sperren").
//   9. verb_before_modifier: so is one before a word that only modifies and
//      a noun ("Block large images", "Block pop-up windows"; "Block size"
//      stays a label).
//  10. phrasal_verb_apart: a phrasal verb written apart before its object
//      that the catalogues command with none of their units is a command
//      ("Shut down the system", but "Turn off the lamp" is theirs;
//      `phrasal_verbs`).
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
//      and without a finite verb is a label ("Print Preview").
//  16. statement: anything else is a statement.
//
// German, first match wins:
//   1. no_words: a sentence of no word is a label.
//   2. question_word: a question word first, asked, is a question ("Wie
//      öffnen Sie das Protokoll?").
//   3. verb_first_asked: an auxiliary or modal first, or a word before a
//      subject pronoun, asked, is a question ("Sind Sie sicher?").
//   4. verb_then_sie: a verb first with "Sie" after it, not asked, is a
//      command ("Öffnen Sie das Menü.").
//   5. sequencing_adverb: a sequencing adverb or "Bitte" ("Dann",
//      "Anschließend", ...) before verb and "Sie", not asked, is a command.
//   6. du_form: a du-form first, before what it acts on, not asked, is a
//      command ("Kopiere die Datei.").
//   7. fronted_phrase_asked: another fronted phrase before a verb and "Sie",
//      asked, is a question.
//   8. fronted_phrase: the same not asked is a statement, never a question;
//      its subject is the reader where "Sie" has its capital
//      (`polite_subject`: "Mit Alt+F7 öffnen Sie das Protokoll.").
//   9. infinitive_last: an infinitive closing the text or its first clause,
//      with no finite verb and no full stop or "!", is a command label,
//      asked or not ("Änderungen speichern?").
//  10. asked: any other text ending in "?" is a question.
//  11. short_label: a text of at most four words without a finishing mark
//      and without a finite verb is a label.
//  12. statement: anything else is a statement.
//
// A command's clause after "and" or "und" that opens with a verb commands
// too (`joined_verbs`): in English a base form of the package or one before
// an object, in German a verb before "Sie".
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/numberwords.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// Why a token is kept as written.
enum class KeptAs : uint8_t {
  kNotKept,
  kPlaceholder,        // "%s", "{count}", "${HOME}"
  kCodeSpan,           // text between backticks
  kPathOrAddress,      // paths, file names, web and e-mail addresses
  kAcronym,            // "USB", "KT", "MP3", "DNS" opening "DNS server"
  kSlashCode,          // "TCP/IP", "KT/PAU"
  kHyphenJoinedName,   // "tages-plan-cli", "HP-LaserJet"
  kProjectName,        // a name the caller or catalogue keeps
  kOtherToken,         // any other protected token: markup, key combinations
};

enum class LetterCase : uint8_t { kNoLetters, kLower, kCapitalised, kCapitals, kMixed };

enum class SentenceKind : uint8_t {
  kLabel,
  kCommand,
  kStatement,
  kQuestion,
  kStatus,
  kStatusQuestion,
};

// The kind's name, for notes and tests ("statement").
absl::string_view SentenceKindName(SentenceKind kind);

// The names of a language's rules of kinds ("en", "de"), in the order they
// are tried: the ones this header documents.
std::vector<absl::string_view> SentenceKindRuleNames(absl::string_view language);

struct ReadNumber {
  uint64_t value = 0;  // a fraction's denominator
  NumberKind kind = NumberKind::kCardinal;
  bool in_words = false;
  // Tokens it spans: "forty-two" is one, "one hundred and one" four.
  size_t tokens = 1;
  // The token of the noun it counts, or -1 ("2 files": "files").
  int noun = -1;
};

// What a German number word is where it stands (ReadText decides it by its
// slot and part of speech). It counts or measures before a noun, a unit or
// a time word, in a clock time or a date, and alone as a value or a label;
// it is the verb in the clause's finite-verb slot (after a subject pronoun
// that opens the clause, or before one: "Wir sieben das Mehl", "Sieben wir
// …?") and last in its clause after a modal, "werden" or "zu" ("… das Mehl
// sieben"); it is the noun after an article whose gender is no number's
// (the numbers are feminine: "Der Elf", "das Sieben", but "Die Elf"), where
// the package holds a noun sense other than the number; and it is the
// particle of a verb of its clause that the two make together in the
// package ("Gib Acht": "achtgeben").
enum class NumberWordAs : uint8_t { kNumber, kVerb, kNoun, kParticle };

struct TextToken {
  size_t begin = 0;
  size_t end = 0;  // one past
  KeptAs kept = KeptAs::kNotKept;
  LetterCase letter_case = LetterCase::kNoLetters;
  // Set on the first token of a number only.
  absl::optional<ReadNumber> number;
  // A number word read as another part of speech has no `number`; a
  // particle, the token of its verb.
  NumberWordAs number_word_as = NumberWordAs::kNumber;
  int particle_of = -1;
  // A unit of time, on a number's token ("second") or the token it counts
  // ("3 minutes").
  bool time_unit = false;
  // A state word of a pair ("on/off", "Ein / Aus", "enabled or disabled"):
  // the token of the other side, and what joins them ('/', '|', or 'o' for
  // a word: "or", "oder").
  int state_pair = -1;
  char state_joiner = 0;
  // A state word: a side of a pair, or alone after a name ("XQ on").
  bool state = false;
  // The number sign "no.", "No.", "Nr." before what it numbers (a number,
  // a placeholder, "of"): set on the word and its full stop, which ends no
  // sentence; the word is no negation.
  bool number_sign = false;
  // A word in capitals amid small letters written for weight ("alle
  // DATEN"): translated, its translation written in capitals
  // (ReadWordInCapitals, keptnames.h).
  bool emphasis = false;

  bool is_word() const {
    return kept == KeptAs::kNotKept && letter_case != LetterCase::kNoLetters;
  }
};

struct TextSentence {
  size_t first_token = 0;
  size_t end_token = 0;  // one past
  size_t begin = 0;      // bytes
  size_t end = 0;
  SentenceKind kind = SentenceKind::kStatement;
  bool asked = false;  // ends in "?"
  // The token of a command's verb (its opener), or -1.
  int verb = -1;
  // The verbs of the commands joined to it by "and" or "und", each opening
  // its clause ("Edit the file and restart.", "Öffnen Sie X und starten
  // Sie neu.").
  std::vector<int> joined_verbs;
  // Of the opener and these verbs, those that are a phrasal verb the
  // package keys with its particle: written as one word ("Shutdown the
  // system": "shut down") or apart, the particle next ("Shut down the
  // system"). The verb's token and the key.
  std::vector<std::pair<int, std::string>> phrasal_verbs;
  // A causative command ("Cause the program to restart"): the token of
  // the verb after "to", which German says with "lassen" (`verb` is
  // "cause"); else -1.
  int causative_verb = -1;
  // The first word has a verb sense but opens the subject, as a noun: a
  // finite verb follows the noun phrase it opens ("Update interval is too
  // short").
  bool noun_opens_subject = false;
  // A label whose verb-like opener is a noun before the word after it, as
  // the catalogues use them ("Copy Progress"; English rule noun_label):
  // German writes a noun phrase, never its verb last.
  bool noun_label = false;
  // A command read so by rule command_label ("Save File"): no German label
  // writes its verb first.
  bool command_label = false;
  // A command label the catalogues' counts do not decide from a noun
  // label (LabelReading::kCommandUnsure): its answer is reported.
  bool label_unsure = false;
  // Of either: the token of the head that decided it ("Progress"), or -1.
  int label_head = -1;
  // A German statement whose subject is the reader: "Sie" after the verb,
  // a phrase before it ("Im Menü finden Sie das Protokoll.").
  bool polite_subject = false;
};

// A protected span the caller found (the interface pass's spans, the kept
// names), with why it is kept.
struct KeptSpan {
  size_t begin;
  size_t end;
  KeptAs why;
};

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

class TextReading {
 public:
  TextReading() = default;

  absl::string_view text() const { return text_; }
  absl::string_view language() const { return language_; }
  // The kinds of the sentences are decided on the first call of
  // sentences() or SentenceOf(): most texts are never asked, and deciding
  // looks words up in the package. SentenceBounds() gives the sentences
  // with their tokens but no kind.
  const std::vector<TextToken>& tokens() const { return tokens_; }
  const std::vector<TextSentence>& sentences() const {
    DecideKinds();
    return sentences_;
  }
  const std::vector<TextSentence>& SentenceBounds() const { return sentences_; }
  bool empty() const { return tokens_.empty(); }
  size_t size() const { return tokens_.size(); }

  absl::string_view TokenText(const TextToken& token) const {
    return absl::string_view(text_).substr(token.begin, token.end - token.begin);
  }
  absl::string_view TokenText(size_t i) const { return TokenText(tokens_[i]); }

  // The sentence that holds token i.
  const TextSentence& SentenceOf(size_t i) const;

  // Where a re-entry (a frame's object, a counting placeholder's text, a
  // sentence cut by the decoder) finds itself: the first token of the run
  // of this record's words that equals `words` (compared without regard to
  // letter case; tokens that are no words on either side are skipped), or
  // none. Slices are found, never read again.
  absl::optional<size_t> FindWords(absl::Span<const std::string> words) const;

  // For each of a re-entry's tokens (a sentence as the decoder splits it),
  // the token of this record it is, or -1: the re-entry's words and
  // numbers in digits are found as one run of the record's, in order; where
  // they are not, every entry is -1.
  std::vector<int> Align(absl::Span<const std::string> tokens) const;

  // Splits the record into the parts Align compares and files them by
  // their words in small letters, once, so that each re-entry is aligned
  // in the time of its own parts: the request's record, which each of the
  // decoder's sentences aligns with. Call it before the record is shared
  // between threads; without it Align splits the record on every call.
  void IndexForAlignment();

  // The token that opens at byte `at` of the text, or none: a re-entry
  // that rewrites the text in place of a kept token (a counting
  // placeholder) finds the words around it by their bytes.
  absl::optional<size_t> TokenAtByte(size_t at) const;

  // What a count before token i counts by how the noun there is written
  // (NounNumberOf, by the package the record was read with); kNone
  // without a package.
  Count NounNumberAt(size_t i) const;

  // Kept tokens, number tokens, and whether anything is there to check.
  bool HoldsKeptTokens() const;
  bool HoldsNumbers() const;

 private:
  friend TextReading ReadText(const MergedDictState* state, absl::string_view text,
                              absl::string_view language, std::vector<KeptSpan> kept,
                              const OpensCommandsTest& opens_commands,
                              const ReadsLabelTest& reads_label);
  void DecideKinds() const;

  std::string text_;
  std::string language_;
  std::vector<TextToken> tokens_;
  mutable std::vector<TextSentence> sentences_;
  mutable bool kinds_decided_ = false;
  const MergedDictState* state_ = nullptr;
  OpensCommandsTest opens_commands_;
  ReadsLabelTest reads_label_;
  struct AlignmentIndex;
  std::shared_ptr<const AlignmentIndex> alignment_index_;
};

// Reads `text` of `language` ("en" or "de"). `kept` are the spans the caller
// keeps, in any order; they may overlap (the outermost wins). `state` is the
// loaded package whose senses tell a verb from a noun; null reads by shape
// alone. `opens_commands`, where given, names more verbs; `reads_label`,
// where given, tells command labels from noun labels (English rules
// command_label and noun_label).
TextReading ReadText(const MergedDictState* state, absl::string_view text,
                     absl::string_view language, std::vector<KeptSpan> kept,
                     const OpensCommandsTest& opens_commands = nullptr,
                     const ReadsLabelTest& reads_label = nullptr);

// Each blank-separated word's ordinal as the text's record reads it, 0 for
// a word that is none or only a part of one: `reading` (the record of the
// text the label was cut from, or null) where it holds the words, else a
// reading of the text alone. The label path reads ordinals by it, as the
// sentence path reads them off the record.
std::vector<uint64_t> LabelOrdinals(const TextReading* reading, absl::string_view text,
                                    absl::string_view language);

// Whether a text is a phrase looked up, whose reading would hold nothing to
// check or decide: at most three words of small ASCII letters (an
// apostrophe or hyphen inside), none a number in words and no "or" that
// may join two states ("good morning", "thanks a lot").
bool HoldsNothingToRead(absl::string_view text, absl::string_view language);

// The word in small letters, ASCII and the Latin-1 capitals German writes
// ("ÖFFNEN": "öffnen", "COPY": "copy").
std::string InSmallLetters(absl::string_view word);

// The English auxiliaries and modals in a finite form ("is", "does",
// "can't").
bool IsEnglishFiniteAuxiliary(absl::string_view word);

// The state words that stand alone after a name ("XQ on", "QZX aus").
bool IsStateWordAfterName(absl::string_view word, absl::string_view language);

// An acronym (IsAcronymShaped, wordshapes.h) that no word of the package
// spells in small letters, or longer than a word written for weight may be
// ("QA", "API"; not "NOT", "AND", "WARNING").
bool IsAcronymOfNoWord(const MergedDictState& state, absl::string_view word);

// Whether a noun is written as one or as more than one, by the package's
// senses and the plurals it knows: what a count or a counting placeholder
// before `word` counts (CountStandIns, interfacetext.h). English: a noun,
// one where its spelling takes a plural ("file", not "files"). German
// writes its nouns with a capital: any word the package knows, one where
// none of its senses is an English plural ("Datei", not "Dateien" nor
// "Fenster": "windows") and the package knows a plural of it. A plural
// in "s" counts only after a vowel ("Fotos"): after a consonant it is
// the genitive singular ("Zeichens"). kNone for no noun.
Count NounNumberOf(const MergedDictState& state, absl::string_view word);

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

// `label` with each word the record reads as written for weight
// (TextToken::emphasis) in small letters, so that a composer reads it as
// the word it is ("VERY large archive": "very large archive"); the
// capitals go back on its translation after every path. Unchanged without
// a record.
std::string LabelWithEmphasisInSmallLetters(const TextReading* reading,
                                            absl::string_view label);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_H_
