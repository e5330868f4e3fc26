// One reading of a text, made once where a request enters the engine and
// before anything rewrites it: which tokens are kept as written and why,
// which are numbers (and what they count), units of time and states of a
// pair, and what kind each sentence is. Every path reads this record and
// none decides a name, a count or a kind again; the answer is checked
// against it before it is written (answercheck.h).
//
// This is the record alone: its types, its tokens and sentences and what
// finds a place in them, the tokenizer and letter case. The maker
// (ReadText, textreader.h) tokenizes the text through it and runs each
// word class's decision over it, in its room (numbers/, names/, states/,
// kinds/); what the record leaves to the package it was read with (the
// kinds of its sentences, how a noun is written) reaches it through the
// decisions the maker installs (PackageDecisions).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/numberwords.h"

namespace translating::native_app::mergeddict {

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
  // A word the reading cannot place as a name or as words: kept as
  // written, and the answer says so ("Paper Moon").
  kUndecided,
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
// slot and part of speech). It counts or measures before a noun (also over
// adjectives: "acht neue Fenster"), a unit or a time word, in a clock time
// or a date, and alone as a value or a label; it is the verb in the
// clause's finite-verb slot (after a subject pronoun that opens the
// clause, or before one: "Wir sieben das Mehl", "Sieben wir …?"; after any
// one fronted part before a subject, an object or an adverb: "Zuerst
// sieben die Kinder …", "Die Bäcker sieben das Mehl") and last in its
// clause after a modal, "werden" or "zu" ("… das Mehl sieben"); it is the
// noun after an article whose gender is no number's (the numbers are
// feminine: "Der Elf", "das Sieben", but "Die Elf"), over adjectives too
// ("Der kleine Elf"), where the package holds a noun sense other than the
// number, and an idiom's noun with a capital right after a preposition
// ("in Acht"); and it is the particle of a verb of its clause that the two
// make together in the package ("Gib Acht": "achtgeben").
enum class NumberWordAs : uint8_t { kNumber, kVerb, kNoun, kParticle };

// What the counts read at a token (countreading.h), which the maker reads
// once for every token of the record: CountAt's in either CountWords and
// CountOfToken's.
struct TokenCounts {
  uint64_t value = 0;          // CountSpan::value
  uint32_t tokens = 0;         // CountSpan::tokens
  Count count = Count::kNone;  // CountAt's
  Count alone = Count::kNone;  // CountOfToken's
  bool few = false;            // CountSpan::few
  // "all" before a noun: CountWords::kForNouns counts more than one where
  // CountAt counts none.
  bool all = false;
};

struct TextToken {
  size_t begin = 0;
  size_t end = 0;  // one past
  KeptAs kept = KeptAs::kNotKept;
  LetterCase letter_case = LetterCase::kNoLetters;
  // Why the tokens keep it (a span, its shape), before any word class
  // decides: a part's reading starts from here (ReadPart, textreader.h).
  KeptAs tokenized_kept = KeptAs::kNotKept;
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
  // (ReadWordInCapitals, names/kept_names.h).
  bool emphasis = false;
  TokenCounts counts;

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
  // A causative command ("Cause the program to restart", "Let the program
  // restart"): the token of the verb its object does, which German says
  // with "lassen" (`verb` is "cause" or "let"); else -1.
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
  // label (LabelReading::kCommandUnsure): written as a command, as the
  // counts lean, and reported only where the check finds a fault.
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

class TextReading;
// What a second answer refuses of the record's readings (answerretry.h).
struct RefusedReadings;

// What the record leaves to the package it was read with, which the maker
// installs (ReadText, textreader.h): the kinds of its sentences, decided on
// the first call of sentences() or SentenceOf() (most texts are never
// asked, and deciding looks words up in the package), and how the noun at
// a token is written.
class PackageDecisions {
 public:
  virtual ~PackageDecisions() = default;
  // Decides the kind of each sentence of the record (TextSentence::kind and
  // what the rules record on it).
  virtual void DecideKinds(const TextReading& reading,
                           std::vector<TextSentence>* sentences) const = 0;
  // What a count before token i counts by how the noun there is written.
  virtual Count NounNumberAt(const TextReading& reading, size_t i) const = 0;
  // Whether the record's text reads as a label (IsLabelText,
  // labels/label_text.h).
  virtual bool ReadsAsLabel(const TextReading& reading) const = 0;
};

class TextReading {
 public:
  TextReading() = default;

  absl::string_view text() const { return text_; }
  absl::string_view language() const { return language_; }
  // The kinds of the sentences are decided on the first call of
  // sentences() or SentenceOf() (PackageDecisions). SentenceBounds() gives
  // the sentences with their tokens but no kind.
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
  // (NounNumberOf, numbers/, by the package the record was read with);
  // kNone without a package.
  Count NounNumberAt(size_t i) const;

  // The count that opens at token i and what token i counts alone, as
  // CountAt and CountOfToken read the record's tokens in its language.
  CountSpan CountAt(size_t i, CountWords words = CountWords::kNumbersAndArticles) const {
    if (i >= tokens_.size()) return {};
    const TokenCounts& counts = tokens_[i].counts;
    if (words == CountWords::kForNouns && counts.all) return {Count::kMany, 1};
    return {counts.count, counts.tokens, counts.few, counts.value};
  }
  Count CountOfToken(size_t i) const { return tokens_[i].counts.alone; }

  // Whether the text reads as a label rather than running text
  // (IsLabelText, labels/label_text.h), decided on the first call by the
  // package decisions: the paths that ask it of the request's text read
  // it here. False without a package's decisions.
  bool ReadsAsLabel() const;

  // Decides now what the record otherwise leaves to the first call (the
  // kinds of its sentences, whether it reads as a label), so that threads
  // that share the record only read it.
  void DecideBeforeSharing() const {
    DecideKinds();
    ReadsAsLabel();
  }

  // Kept tokens, number tokens, and whether anything is there to check.
  bool HoldsKeptTokens() const;
  bool HoldsNumbers() const;

  // The readings the answer to this record refuses, where the request is
  // made once more after a refused answer (answerretry.h); null the first
  // time. WithRefused gives the record with them.
  const RefusedReadings* refused() const { return refused_.get(); }
  TextReading WithRefused(std::shared_ptr<const RefusedReadings> refused) const {
    TextReading copy = *this;
    copy.refused_ = std::move(refused);
    return copy;
  }

 private:
  // The maker (textreader.cc) fills the record.
  friend class TextReader;

  // Splits the text into tokens: the spans the caller keeps whole (in any
  // order; where two overlap the outermost wins), then runs of characters
  // that are neither blank nor a mark, and marks one by one.
  void Tokenize(std::vector<KeptSpan> kept);
  // Of `kept`, the spans Tokenize keeps whole in a text of `size` bytes, in
  // order.
  static std::vector<KeptSpan> OutermostSpans(std::vector<KeptSpan> kept, size_t size);
  // Sentences end after ".", "!", "?" or "…" (with what closes after
  // them), and for their kind after ":" and ";".
  void BoundSentences();
  void DecideKinds() const;

  std::string text_;
  std::string language_;
  std::vector<TextToken> tokens_;
  // The spans the tokens keep whole (OutermostSpans).
  std::vector<KeptSpan> kept_spans_;
  mutable std::vector<TextSentence> sentences_;
  mutable bool kinds_decided_ = false;
  mutable absl::optional<bool> reads_as_label_;
  std::shared_ptr<const PackageDecisions> decisions_;
  struct AlignmentIndex;
  std::shared_ptr<const AlignmentIndex> alignment_index_;
  std::shared_ptr<const RefusedReadings> refused_;
};

// The counts of a re-entry's tokens (a sentence as the decoder cuts it,
// the words a rule reads): the record's where the tokens a count reads are
// the record's own, one for one and as written, else read from the tokens
// (SentenceCounts): text the rules composed, tokens the record does not
// hold or holds otherwise, another language than the record's.
class ReentryCounts final : public SentenceCounts {
 public:
  // `in_record` gives each token's place in `reading` (TextReading::Align),
  // or is null to align them here. Without a reading every count is read
  // from the tokens. `tokens`, `language` and `in_record` must outlive it.
  ReentryCounts(const std::vector<std::string>& tokens, absl::string_view language,
                const TextReading* reading, const std::vector<int>* in_record = nullptr);

  using SentenceCounts::CountOfToken;
  CountSpan CountAt(size_t i, CountWords words = CountWords::kNumbersAndArticles) const override;
  Count CountOfToken(size_t i, absl::string_view spelt) const override;

 private:
  // The record's token that token i is as written, or -1.
  int RecordTokenOf(size_t i) const;

  const TextReading* reading_ = nullptr;
  std::vector<int> aligned_;
  const std::vector<int>* in_record_ = nullptr;
  // For a token the record holds as written, the first of the run of such
  // tokens, each the record's token after the one before, that ends at it;
  // for any other token, the token after it.
  std::vector<uint32_t> run_from_;
  // For each token, the first token after it that stops every reader of
  // counts, or the number of tokens.
  std::vector<uint32_t> next_stop_;
};

// The letter case of a token's letters ("Datei": capitalised; "iPhone",
// "PowerPoint": mixed).
LetterCase LetterCaseOf(absl::string_view token);

// A number in digits, with thousands separators or a decimal part
// ("1,000", "2.5").
bool IsNumberInDigits(absl::string_view token);

// The marks that end a sentence: ".", "!", "?", "…" and "...".
bool EndsSentence(absl::string_view token);

// A colon or semicolon closes what stands before it as a sentence of its
// own for its kind ("3 files: Save the pages."), as the marks that end a
// sentence do.
bool EndsKindScope(absl::string_view token);

// The word in small letters, ASCII and the Latin-1 capitals German writes
// ("ÖFFNEN": "öffnen", "COPY": "copy").
std::string InSmallLetters(absl::string_view word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADING_H_
