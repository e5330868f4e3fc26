#include "translating/native_app/dictionary/textreading.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/keptnames.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "unicode/uchar.h"

namespace translating::native_app::mergeddict {
namespace {

// Two spellings alike but for letter case, ASCII and the Latin-1 letters
// German writes ("MENÜ", "menü"): a text in capitals reaches the decoder in
// sentence case.
bool SameIgnoringCase(absl::string_view a, absl::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerByteAt(a, i) != LowerByteAt(b, i)) return false;
  }
  return true;
}


// A German word in capitals writes "ß" as "SS" ("ANSCHLIESSEND"): the
// spelling with "ß" for each "SS", where there is one.
std::string WithSharpS(absl::string_view capitals) {
  return absl::StrReplaceAll(capitals, {{"SS", "\xC3\x9F"}});
}

// A number in digits, with thousands separators or a decimal part
// ("1,000", "2.5"); its value is read where it is a whole number.
bool IsNumberInDigits(absl::string_view token) {
  if (token.empty() || !absl::ascii_isdigit(static_cast<unsigned char>(token[0])) ||
      !absl::ascii_isdigit(static_cast<unsigned char>(token.back()))) {
    return false;
  }
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return absl::ascii_isdigit(c) || c == ',' || c == '.'; });
}

LetterCase CaseOf(absl::string_view token) {
  bool lower = false;
  bool upper = false;
  bool first_upper = false;
  bool inner_upper = false;
  bool any = false;
  for (size_t at = 0, length = 1; at < token.size(); at += length) {
    const auto byte = static_cast<unsigned char>(token[at]);
    UChar32 point = byte;
    length = 1;
    if (byte >= 0x80) {
      point = static_cast<UChar32>(CodePointAt(token, at, &length));
      if (length == 0) length = 1;
    }
    const bool is_upper = point < 0x80 ? absl::ascii_isupper(byte) : u_isupper(point);
    const bool is_lower = point < 0x80 ? absl::ascii_islower(byte) : u_islower(point);
    if (!is_upper && !is_lower) continue;
    if (!any) first_upper = is_upper;
    else if (is_upper) inner_upper = true;
    any = true;
    (is_upper ? upper : lower) = true;
  }
  if (!any) return LetterCase::kNoLetters;
  if (!upper) return LetterCase::kLower;
  if (!lower) return LetterCase::kCapitals;
  // "Datei", but not "iPhone" nor "PowerPoint" (a capital inside).
  return first_upper && !inner_upper ? LetterCase::kCapitalised : LetterCase::kMixed;
}

bool EndsSentence(absl::string_view token) {
  return token == "." || token == "!" || token == "?" || token == "\xE2\x80\xA6" ||
         token == "...";
}

// A colon or semicolon closes what stands before it as a sentence of its
// own for its kind ("3 files: Save the pages.").
bool EndsKindScope(absl::string_view token) {
  return EndsSentence(token) || token == ":" || token == ";";
}

// A mark of punctuation standing as a token of its own.
bool IsMarkChar(char c) {
  switch (c) {
    case '.': case ',': case ';': case ':': case '!': case '?':
    case '(': case ')': case '[': case ']': case '"': case '\'':
      return true;
    default:
      return false;
  }
}

bool IsGermanInfinitiveShape(absl::string_view lower) {
  return lower.size() > 3 && (absl::EndsWith(lower, "en") || absl::EndsWith(lower, "ern") ||
                              absl::EndsWith(lower, "eln"));
}

// Whether the text is a German infinitive, its last word one ("sperren",
// "neu starten"), written with a small letter.
bool IsGermanInfinitiveText(absl::string_view text) {
  const size_t blank = text.rfind(' ');
  const absl::string_view last = blank == absl::string_view::npos ? text : text.substr(blank + 1);
  return !text.empty() && absl::ascii_islower(static_cast<unsigned char>(text[0])) &&
         IsGermanInfinitiveShape(last);
}

// Whether the package gives the word a verb sense; with no package, none.
bool HasVerbSense(const MergedDictState* state, absl::string_view word) {
  if (state == nullptr) return false;
  uint32_t number = LookupSrcTextWord(*state, InSmallLetters(word));
  if (number == 0 && absl::StrContains(word, "SS")) {
    number = LookupSrcTextWord(*state, InSmallLetters(WithSharpS(word)));
  }
  return number != 0 && PartsOfSpeechOf(*state, number).find('v') != std::string::npos;
}

class SentenceKinds {
 public:
  SentenceKinds(const MergedDictState* state, const TextReading& reading,
                const OpensCommandsTest& opens_commands, const ReadsLabelTest& reads_label)
      : state_(state),
        reading_(reading),
        opens_commands_(opens_commands),
        reads_label_(reads_label) {}

  // A rule of a language's procedure: its name (textreading.h documents
  // the rules by it, in this order), whether it matches the sentence
  // (recording on it what it found: the verb's token, ...) and the kind it
  // gives. The first rule that matches decides; each language's last
  // matches every sentence.
  struct Rule {
    absl::string_view name;
    bool (SentenceKinds::*matches)(TextSentence* sentence) const;
    SentenceKind kind;
  };
  static const Rule kEnglishRules[];
  static const Rule kGermanRules[];

  static std::vector<absl::string_view> RuleNames(absl::string_view language);

  void Decide(TextSentence* sentence) const;


 private:
  absl::string_view Word(size_t k) const { return reading_.TokenText(words_[k]); }
  bool IsPlainWord(size_t k) const { return reading_.tokens()[words_[k]].is_word(); }
  // Whether word k + 1 is a plain word written right after word k.
  bool PlainWordFollows(size_t k) const {
    return k + 1 < words_.size() && words_[k + 1] == words_[k] + 1 && IsPlainWord(k + 1);
  }

  // An English word shaped as a base form: no "-ed", "-ing", third person
  // "-s" ("press" is one), auxiliary, object opener, preposition or clause
  // opener.
  bool EnglishBaseFormShape(size_t k) const {
    const absl::string_view word = Word(k);
    return IsPlainWord(k) && !absl::EndsWith(word, "ed") && !absl::EndsWith(word, "ing") &&
           (!absl::EndsWith(word, "s") || absl::EndsWith(word, "ss")) &&
           !Closed().english_finite_auxiliaries.Holds(word) && !Closed().english_object_openers.Holds(word) &&
           !Closed().english_prepositions.Holds(word) && !Closed().english_clause_openers.Holds(word);
  }

  // A German verb before "Sie" ("Öffnen Sie"), as a command or a question
  // opens.
  bool GermanVerbThenSie(size_t k) const {
    return k + 1 < words_.size() && IsPlainWord(k) && absl::EqualsIgnoreCase(Word(k + 1), "sie") &&
           absl::EndsWith(absl::AsciiStrToLower(Word(k)), "n") && !IsGermanAuxiliary(Word(k)) &&
           !IsGermanModal(Word(k)) && (state_ == nullptr || HasVerbSense(state_, Word(k)));
  }

  // The verbs of the clauses "and" or "und" joins to the command, each
  // first in its clause: an English base form the catalogues command with
  // or one before an object ("... and restart.", "... and control the
  // brightness"), but before a word only before an object, a German verb
  // before "Sie" ("... und starten Sie neu").
  void AddJoinedVerbs(TextSentence* sentence) const {
    const bool german = reading_.language() == "de";
    for (size_t k = 1; k < words_.size(); ++k) {
      if (static_cast<int>(words_[k]) <= sentence->verb || words_[k - 1] + 1 != words_[k] ||
          !absl::EqualsIgnoreCase(Word(k - 1), german ? "und" : "and")) {
        continue;
      }
      // A verb of the catalogues' commands before a word is a noun's part
      // as often ("and sort order").
      const bool before_word = PlainWordFollows(k);
      const bool before_object = before_word && Closed().english_object_openers.Holds(Word(k + 1));
      std::string apart = german ? std::string() : PhrasalVerbWrittenApart(k);
      if (!apart.empty()) {
        sentence->joined_verbs.push_back(static_cast<int>(words_[k]));
        sentence->phrasal_verbs.emplace_back(static_cast<int>(words_[k]), std::move(apart));
        continue;
      }
      const bool verb = german ? GermanVerbThenSie(k)
                               : EnglishBaseFormShape(k) &&
                                     (before_object || (OpensCommands(Word(k)) && !before_word));
      if (verb) {
        sentence->joined_verbs.push_back(static_cast<int>(words_[k]));
        if (!german && !IsVerb(Word(k))) NotePhrasalWrittenJoined(sentence, k);
      }
    }
  }

  // The package's key of an English phrasal verb written as one word
  // ("shutdown": "shut down"), where the word itself has no verb sense and
  // the key reads as a German verb (its whole answer an infinitive), or "".
  std::string PhrasalVerbWrittenJoined(absl::string_view word) const {
    const std::string lower = InSmallLetters(word);
    for (const std::string& particle : Closed().english_joined_particles.members()) {
      if (lower.size() <= particle.size() + 1 || !absl::EndsWith(lower, particle)) continue;
      const std::string key =
          absl::StrCat(lower.substr(0, lower.size() - particle.size()), " ", particle);
      if (IsPhrasalVerbKey(key)) return key;
    }
    return std::string();
  }

  // Whether the package's key of a verb and its particle ("shut down",
  // "log out") reads as a German verb: its whole answer an infinitive, a
  // label's capital apart ("Abmelden").
  bool IsPhrasalVerbKey(const std::string& key) const {
    std::string answer;
    return state_ != nullptr && state_->trg_lang == "de" && GetSTT(*state_, key, &answer) &&
           IsGermanInfinitiveText(WithFirstLetter(answer, false));
  }

  // The token of the verb a causative opener ("cause") has its
  // object do: after the object, of at most four words with no finite
  // verb, and "to" ("Cause the program to restart": "restart"); else -1.
  int CausativeVerb(size_t opener) const {
    constexpr size_t kMaxObjectWords = 4;
    // "Make" with "to" says what for ("Make a copy to keep").
    if (!absl::EqualsIgnoreCase(Word(opener), "cause")) return -1;
    for (size_t k = opener + 2; k < words_.size() && k <= opener + 1 + kMaxObjectWords; ++k) {
      if (IsPlainWord(k) && (Closed().english_finite_auxiliaries.Holds(Word(k)) ||
                             (Closed().english_clause_openers.Holds(Word(k)) && !Closed().english_object_openers.Holds(Word(k))))) {
        return -1;
      }
      if (absl::EqualsIgnoreCase(Word(k), "to") && IsPlainWord(k) && PlainWordFollows(k) &&
          IsVerb(Word(k + 1))) {
        return static_cast<int>(words_[k + 1]);
      }
    }
    return -1;
  }

  // The package's key of the phrasal verb word k opens, written apart
  // before its object ("shut down the system": "shut down"), or "": one
  // the catalogues command with is their units' to read ("turn off").
  std::string PhrasalVerbWrittenApart(size_t k) const {
    const bool particle_follows =
        PlainWordFollows(k) && PlainWordFollows(k + 1) && Closed().english_object_openers.Holds(Word(k + 2)) &&
        Closed().english_joined_particles.Holds(Word(k + 1));
    if (!particle_follows) return std::string();
    std::string key = absl::StrCat(InSmallLetters(Word(k)), " ", InSmallLetters(Word(k + 1)));
    return !OpensCommands(key) && IsPhrasalVerbKey(key) ? key : std::string();
  }

  void NotePhrasalWrittenJoined(TextSentence* sentence, size_t k) const {
    std::string key = PhrasalVerbWrittenJoined(Word(k));
    if (!key.empty()) {
      sentence->phrasal_verbs.emplace_back(static_cast<int>(words_[k]), std::move(key));
    }
  }

  // A verb sense of the word, also one the package files under no part of
  // speech: into German, an infinitive among its senses ("block":
  // "sperren").
  bool HasVerbReading(absl::string_view word) const {
    if (IsVerb(word)) return true;
    if (state_ == nullptr || state_->trg_lang != "de") return false;
    Lexicon senses;
    LexiconOfSourceWord(*state_, LookupSrcTextWord(*state_, InSmallLetters(word)), &senses);
    const auto [first, last] = senses.equal_range("");
    return std::any_of(first, last, [](const auto& sense) {
      return IsGermanInfinitiveText(sense.second);
    });
  }

  absl::string_view LastMark(const TextSentence& sentence) const {
    for (size_t i = sentence.end_token; i > sentence.first_token; --i) {
      const absl::string_view token = reading_.TokenText(i - 1);
      if (EndsSentence(token)) return token;
      if (reading_.tokens()[i - 1].kept != KeptAs::kNotKept || HasLetter(token)) break;
    }
    return {};
  }

  // The rules of both languages.
  bool HasNoWords(TextSentence*) const { return words_.empty(); }
  bool IsAsked(TextSentence*) const { return mark_ == "?"; }
  bool MatchesAny(TextSentence*) const { return true; }

  // The opener: the first word, or the one after a command's lead
  // ("Please", "Then"). The shapes first, the package's senses only where
  // a shape asks: the English rules up to phrasal_verb_joined read an
  // opener in the base form.
  void ReadEnglishOpener(const TextSentence& sentence) const {
    opener_ = words_.size() > 1 && Closed().english_command_leads.Holds(Word(0)) ? 1 : 0;
    first_ = Word(opener_);
    // "Do" before its subject asks ("Do you want to quit?"); "Do not" commands.
    const bool do_asks = absl::EqualsIgnoreCase(first_, "do") && opener_ + 1 < words_.size() &&
                         Closed().english_question_subjects_after_do.Holds(Word(opener_ + 1));
    // "-s" is a third person or a plural ("Thanks"), but "press".
    base_form_ = !do_asks && EnglishBaseFormShape(opener_) &&
                 words_[0] == FirstTokenWithLetters(sentence);
  }

  bool EnglishCausative(TextSentence* sentence) const {
    if (!base_form_) return false;
    const int causative = CausativeVerb(opener_);
    if (causative < 0) return false;
    sentence->verb = static_cast<int>(words_[opener_]);
    sentence->causative_verb = causative;
    return true;
  }

  // A finite verb after the noun phrase the opener opens makes the opener
  // its subject's noun ("Update interval is too short"): a question where
  // it is asked, else a statement.
  bool EnglishNounOpensSubjectAsked(TextSentence* sentence) const {
    noun_opens_subject_ =
        base_form_ && FiniteVerbAfterSubject(*sentence, opener_) && IsVerb(first_);
    if (noun_opens_subject_) sentence->noun_opens_subject = true;
    return noun_opens_subject_ && mark_ == "?";
  }
  bool EnglishNounOpensSubject(TextSentence*) const { return noun_opens_subject_; }

  // A label the catalogues read (LabelOfOpener): a command label, or a
  // noun label.
  bool EnglishCommandLabel(TextSentence* sentence) const {
    if (!base_form_) return false;
    label_ = LabelOfOpener(sentence, opener_, mark_);
    if (label_ != LabelReading::kCommand && label_ != LabelReading::kCommandUnsure) return false;
    sentence->verb = static_cast<int>(words_[opener_]);
    sentence->command_label = true;
    sentence->label_unsure = label_ == LabelReading::kCommandUnsure;
    return true;
  }
  bool EnglishNounLabel(TextSentence* sentence) const {
    if (label_ != LabelReading::kNounLabel) return false;
    sentence->noun_label = true;
    return true;
  }

  bool EnglishCommandOpener(TextSentence* sentence) const {
    if (!base_form_) return false;
    const size_t opener = opener_;
    // "yes" quoted as what to answer or type is an object as "no" is.
    const bool object_follows =
        opener + 1 < words_.size() &&
        (!IsPlainWord(opener + 1) || Closed().english_object_openers.Holds(Word(opener + 1)) ||
         absl::EqualsIgnoreCase(Word(opener + 1), "yes") ||
         Closed().english_prepositions.Holds(Word(opener + 1)) ||
         reading_.tokens()[words_[opener + 1]].number.has_value());
    // A word alone with no mark is a label ("Open"). Before a bare noun
    // only a verb the catalogues command with opens a command ("Save
    // changes?", but "Water city."), as the command rule reads it.
    const bool bare_noun_after = opener + 1 < words_.size() && !object_follows;
    // After a command's lead ("Finally", "Please") a base form before
    // its object commands whatever else the package knows it as ("load").
    const bool led_before_object = opener == 1 && object_follows && opener + 1 < words_.size() &&
                                   IsPlainWord(opener + 1) &&
                                   Closed().english_object_openers.Holds(Word(opener + 1));
    if (!((!mark_.empty() || object_follows || opener == 1) &&
          (led_before_object || (bare_noun_after ? OpensCommands(first_) : IsVerb(first_))))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[opener]);
    if (!IsVerb(first_)) NotePhrasalWrittenJoined(sentence, opener);
    return true;
  }

  // A determiner cannot follow the first word of a noun label: before one
  // the opener commands where it has a verb reading ("Block the sender"),
  // or is a phrasal verb written as one word ("Shutdown the system": "shut
  // down"; phrasal_verb_joined).
  bool DeterminerFollowsOpener() const {
    return PlainWordFollows(opener_) && Closed().english_object_openers.Holds(Word(opener_ + 1));
  }
  bool EnglishVerbBeforeDeterminer(TextSentence* sentence) const {
    if (!base_form_ || !(DeterminerFollowsOpener() && HasVerbReading(first_))) return false;
    sentence->verb = static_cast<int>(words_[opener_]);
    return true;
  }

  // Nor does English set an adjective between a noun that modifies and
  // its head: before a modifier and its noun the opener commands too
  // ("Block large images", "Block pop-up windows"; "Block size" stays a
  // label).
  bool EnglishVerbBeforeModifier(TextSentence* sentence) const {
    if (!base_form_) return false;
    const size_t opener = opener_;
    const bool modifier_then_noun = PlainWordFollows(opener) && PlainWordFollows(opener + 1) &&
                                    IsOnlyModifier(Word(opener + 1)) &&
                                    HasNounSense(Word(opener + 2));
    if (!(modifier_then_noun && HasVerbReading(first_))) return false;
    sentence->verb = static_cast<int>(words_[opener]);
    return true;
  }

  // So does a phrasal verb written apart before its object ("Shut down
  // the system").
  bool EnglishPhrasalVerbApart(TextSentence* sentence) const {
    if (!base_form_) return false;
    std::string apart = PhrasalVerbWrittenApart(opener_);
    if (apart.empty()) return false;
    sentence->verb = static_cast<int>(words_[opener_]);
    sentence->phrasal_verbs.emplace_back(sentence->verb, std::move(apart));
    return true;
  }

  bool EnglishPhrasalVerbJoined(TextSentence* sentence) const {
    if (!base_form_ || !(DeterminerFollowsOpener() && !PhrasalVerbWrittenJoined(first_).empty())) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[opener_]);
    NotePhrasalWrittenJoined(sentence, opener_);
    return true;
  }

  bool HoldsEnglishFiniteVerb() const {
    return std::any_of(words_.begin(), words_.end(), [&](size_t i) {
      return Closed().english_finite_auxiliaries.Holds(reading_.TokenText(i));
    });
  }

  bool EnglishStatusQuestion(TextSentence*) const {
    return mark_ == "?" && HoldsEnglishFiniteVerb() &&
           Closed().english_finite_auxiliaries.Holds(first_) && HoldsParticiple();
  }

  // A word in "-ed" the package knows only as a noun is no participle
  // ("Download Speed").
  bool EnglishStatus(TextSentence*) const {
    const absl::string_view last_word = Word(words_.size() - 1);
    return !HoldsEnglishFiniteVerb() && words_.size() <= 3 && IsPlainWord(words_.size() - 1) &&
           absl::EndsWith(absl::AsciiStrToLower(last_word), "ed") &&
           (!HasNounSense(last_word) || HasVerbSense(state_, last_word));
  }

  bool EnglishShortLabel(TextSentence*) const {
    return !HoldsEnglishFiniteVerb() && mark_.empty() && words_.size() <= 4;
  }

  bool GermanQuestionWord(TextSentence*) const {
    return mark_ == "?" && Closed().german_question_words.Holds(Word(0));
  }

  // The finite verb first: a question where it is asked ("Sind Sie
  // sicher?"), a command with "Sie" after it ("Öffnen Sie das Menü.").
  bool GermanVerbFirstAsked(TextSentence*) const {
    const absl::string_view first = Word(0);
    return mark_ == "?" && words_.size() > 1 &&
           (IsGermanAuxiliary(first) || IsGermanModal(first) ||
            (IsPlainWord(0) && Closed().german_pronouns_after_verb.Holds(Word(1))));
  }

  bool GermanVerbThenSieFirst(TextSentence* sentence) const {
    if (!(mark_ != "?" && GermanVerbThenSie(0) && words_[0] == FirstTokenWithLetters(*sentence))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[0]);
    return true;
  }

  bool GermanSequencingAdverb(TextSentence* sentence) const {
    if (!(mark_ != "?" && Closed().german_sequencing_adverbs.Holds(Word(0)) &&
          GermanVerbThenSie(1))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[1]);
    return true;
  }

  // A du-form first, before what it acts on ("Kopiere die Datei.").
  bool GermanDuForm(TextSentence* sentence) const {
    if (!(mark_ != "?" && words_.size() > 1 && IsPlainWord(0) &&
          words_[0] == FirstTokenWithLetters(*sentence))) {
      return false;
    }
    const std::string lower = absl::AsciiStrToLower(Word(0));
    if (!(absl::EndsWith(lower, "e") && lower.size() > 3 &&
          reading_.tokens()[words_[0]].letter_case == LetterCase::kCapitalised &&
          (!IsPlainWord(1) || Closed().german_objects_after_du_command.Holds(Word(1))) &&
          HasVerbSense(state_, lower + "n") && !HasVerbSense(state_, lower))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[0]);
    return true;
  }

  // Another fronted phrase before verb and "Sie": asked, a question; else
  // a statement, whose subject is the reader where "Sie" has its capital
  // inside the text.
  bool GermanFrontedPhraseAsked(TextSentence*) const {
    fronted_verb_ = 0;
    for (size_t k = 1; k + 1 < words_.size(); ++k) {
      if (GermanVerbThenSie(k)) {
        fronted_verb_ = k;
        break;
      }
    }
    return fronted_verb_ != 0 && mark_ == "?";
  }
  bool GermanFrontedPhrase(TextSentence* sentence) const {
    if (fronted_verb_ == 0) return false;
    const size_t k = fronted_verb_;
    // After "bitte" the verb commands ("..., bitte wählen Sie").
    const absl::string_view sie = Word(k + 1);
    sentence->polite_subject = (sie == "Sie" || (sie == "SIE" && InCapitals(*sentence))) &&
                               !absl::EqualsIgnoreCase(Word(k - 1), "bitte");
    return true;
  }

  bool HoldsGermanFiniteVerb() const {
    return std::any_of(words_.begin(), words_.end(), [&](size_t i) {
      return IsGermanAuxiliary(reading_.TokenText(i)) || IsGermanModal(reading_.TokenText(i));
    });
  }

  // An infinitive last: a command label, asked or not ("Änderungen
  // speichern?").
  bool GermanInfinitiveLast(TextSentence* sentence) const {
    const size_t last = words_.size() - 1;
    const bool no_finite_verb = !HoldsGermanFiniteVerb();
    // A label ends in no full stop: "Die Laternen leuchten." states. The
    // infinitive may close the first clause, before what the command takes
    // in too ("Die Seiten jetzt kopieren, auch die Bilder?", "... scannen
    // und KWX behalten?").
    const auto infinitive_closes = [&](size_t k) {
      const std::string lower = InSmallLetters(Word(k));
      const LetterCase letter_case = reading_.tokens()[words_[k]].letter_case;
      return IsPlainWord(k) &&
             (letter_case == LetterCase::kLower ||
              (letter_case == LetterCase::kCapitals && InCapitals(*sentence))) &&
             IsGermanInfinitiveShape(lower) && HasVerbSense(state_, lower) &&
             !IsGermanAuxiliary(lower) && !IsGermanModal(lower) &&
             (k == 0 || (!Closed().german_pronouns_after_verb.Holds(Word(0)) &&
                         !Closed().german_pronouns_after_verb.Holds(Word(k - 1))));
    };
    // A pair of states last is the command's only where no clause before
    // closes with one ("Ansicht öffnen/schließen", but "Die Seiten
    // kopieren, auch XKW einblenden/ausblenden?").
    size_t closing = last;
    if (!infinitive_closes(last) || reading_.tokens()[words_[last]].state) {
      for (size_t k = 1; k < last; ++k) {
        if (words_[k] + 1 < sentence->end_token &&
            (reading_.TokenText(words_[k] + 1) == "," ||
             Closed().german_clause_joiners.Holds(reading_.TokenText(words_[k] + 1)))) {
          if (infinitive_closes(k)) closing = k;
          break;
        }
      }
    }
    if (!(mark_ != "." && mark_ != "!" && no_finite_verb && infinitive_closes(closing))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[closing]);
    return true;
  }

  bool GermanShortLabel(TextSentence*) const {
    return !HoldsGermanFiniteVerb() && mark_.empty() && words_.size() <= 4;
  }

  // Rules command_label and noun_label: a label written as labels are (the
  // word after the opener with a capital), no finishing mark, no finite
  // verb, read as the catalogues use its opener and the word after it.
  LabelReading LabelOfOpener(TextSentence* sentence, size_t opener,
                             absl::string_view mark) const {
    const size_t next = opener + 1;
    if (reads_label_ == nullptr || opener != 0 || !mark.empty() || next >= words_.size() ||
        words_[next] != words_[opener] + 1 || !IsPlainWord(next) ||
        reading_.tokens()[words_[opener]].letter_case == LetterCase::kLower) {
      return LabelReading::kUnknown;
    }
    const LetterCase next_case = reading_.tokens()[words_[next]].letter_case;
    if ((next_case != LetterCase::kCapitalised && next_case != LetterCase::kCapitals) ||
        Closed().english_object_openers.Holds(Word(next)) || Closed().english_prepositions.Holds(Word(next)) ||
        Closed().english_clause_openers.Holds(Word(next)) || !IsVerb(Word(opener)) ||
        // A phrasal verb's particle ("Log Out Guest") makes a command.
        IsEnglishOppositeParticle(InSmallLetters(Word(next)))) {
      return LabelReading::kUnknown;
    }
    for (size_t i = sentence->first_token; i < sentence->end_token; ++i) {
      if (reading_.tokens()[i].kept == KeptAs::kNotKept &&
          Closed().english_finite_auxiliaries.Holds(reading_.TokenText(i))) {
        return LabelReading::kUnknown;
      }
    }
    // The head is the word after the opener, and the label's noun phrase
    // ends there: before a preposition, a kept token, a mark or the end
    // ("Download Speed for QRT", "Sync Progress (QZX)"); a longer phrase
    // ("Toggle Sort Order") leaves the rule.
    const size_t head = next;
    // The head a noun, whose phrase a pair's slash does not go on with
    // ("Split Vertical", "Duplicate Line / Selection" leave the rule).
    if (!HasNounSense(Word(head)) ||
        (words_[head] + 1 < sentence->end_token &&
         absl::string_view("/|-").find(reading_.TokenText(words_[head] + 1)) !=
             absl::string_view::npos &&
         reading_.TokenText(words_[head] + 1).size() == 1)) {
      return LabelReading::kUnknown;
    }
    const bool word_after = PlainWordFollows(head);
    if (word_after && !Closed().english_prepositions.Holds(Word(head + 1))) return LabelReading::kUnknown;
    const std::string after = word_after ? InSmallLetters(Word(head + 1)) : std::string();
    const LabelReading read =
        reads_label_(InSmallLetters(Word(opener)), InSmallLetters(Word(head)), after,
                     absl::string_view(reading_.text())
                         .substr(sentence->begin, sentence->end - sentence->begin));
    if (read != LabelReading::kUnknown) sentence->label_head = static_cast<int>(words_[head]);
    return read;
  }

  // Whether the opener opens its subject as a noun: a noun right after it
  // ("Search scope"), then anything but the start of another clause or an
  // object (a preposition's phrase, a parenthesis: "Search scope (40
  // folders)", "Print size for the file"), then a finite verb ("is").
  bool FiniteVerbAfterSubject(const TextSentence& sentence, size_t opener) const {
    const size_t next = opener + 1;
    if (next >= words_.size() || !IsPlainWord(next) || Closed().english_finite_auxiliaries.Holds(Word(next)) ||
        Closed().english_object_openers.Holds(Word(next)) || Closed().english_prepositions.Holds(Word(next)) ||
        Closed().english_clause_openers.Holds(Word(next))) {
      return false;
    }
    for (size_t i = words_[next] + 1; i < sentence.end_token; ++i) {
      const absl::string_view token = reading_.TokenText(i);
      if (reading_.tokens()[i].kept != KeptAs::kNotKept) continue;
      if (Closed().english_finite_auxiliaries.Holds(token)) return HasNounSense(Word(next));
      if (Closed().english_clause_openers.Holds(token) || Closed().english_comparison_words.Holds(token)) return false;
    }
    return false;
  }

  // Whether a word only modifies a noun: an adjective with no noun sense
  // ("large"), or words joined by a hyphen ("pop-up", "third-party").
  bool IsOnlyModifier(absl::string_view word) const {
    const size_t hyphen = word.find('-');
    if (hyphen != absl::string_view::npos && hyphen > 0 && hyphen + 1 < word.size() &&
        HasLetter(word.substr(0, hyphen)) && HasLetter(word.substr(hyphen + 1))) {
      return true;
    }
    if (state_ == nullptr || HasNounSense(word)) return false;
    Lexicon senses;
    LexiconOfSourceWord(*state_, LookupSrcTextWord(*state_, InSmallLetters(word)), &senses);
    return senses.count("adjective") != 0;
  }

  bool HasNounSense(absl::string_view word) const {
    if (state_ == nullptr) return false;
    const std::string lower = absl::AsciiStrToLower(word);
    uint32_t number = LookupSrcTextWord(*state_, lower);
    if (number == 0 && absl::EndsWith(lower, "s")) {
      number = LookupSrcTextWord(*state_, lower.substr(0, lower.size() - 1));
    }
    return number != 0 && mergeddict::HasNounSense(*state_, number);
  }

  // Whether every word of the sentence is in capitals ("DATEI SPEICHERN").
  bool InCapitals(const TextSentence& sentence) const {
    for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
      if (reading_.tokens()[i].kept != KeptAs::kNotKept) continue;
      const LetterCase letter_case = reading_.tokens()[i].letter_case;
      if (letter_case != LetterCase::kNoLetters && letter_case != LetterCase::kCapitals) {
        return false;
      }
    }
    return true;
  }

  bool HoldsParticiple() const {
    return std::any_of(words_.begin(), words_.end(), [&](size_t i) {
      const std::string lower = absl::AsciiStrToLower(reading_.TokenText(i));
      return lower.size() > 3 && absl::EndsWith(lower, "ed");
    });
  }

  size_t FirstTokenWithLetters(const TextSentence& sentence) const {
    for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
      const TextToken& token = reading_.tokens()[i];
      if (token.kept != KeptAs::kNotKept || HasLetter(reading_.TokenText(i)) ||
          IsNumberInDigits(reading_.TokenText(i))) {
        return i;
      }
    }
    return sentence.end_token;
  }

  bool OpensCommands(absl::string_view word) const {
    return opens_commands_ != nullptr && opens_commands_(absl::AsciiStrToLower(word));
  }

  bool IsVerb(absl::string_view word) const {
    return HasVerbSense(state_, word) ||
           (opens_commands_ != nullptr && opens_commands_(absl::AsciiStrToLower(word)));
  }

  const MergedDictState* state_;
  const TextReading& reading_;
  const OpensCommandsTest& opens_commands_;
  const ReadsLabelTest& reads_label_;
  mutable std::vector<size_t> words_;
  // What the rules read of the sentence being decided.
  mutable absl::string_view mark_;
  mutable size_t opener_ = 0;
  mutable absl::string_view first_;
  mutable bool base_form_ = false;
  mutable LabelReading label_ = LabelReading::kUnknown;
  mutable bool noun_opens_subject_ = false;
  mutable size_t fronted_verb_ = 0;
};

const SentenceKinds::Rule SentenceKinds::kEnglishRules[] = {
    {"no_words", &SentenceKinds::HasNoWords, SentenceKind::kLabel},
    {"causative", &SentenceKinds::EnglishCausative, SentenceKind::kCommand},
    {"noun_opens_subject_asked", &SentenceKinds::EnglishNounOpensSubjectAsked,
     SentenceKind::kQuestion},
    {"noun_opens_subject", &SentenceKinds::EnglishNounOpensSubject, SentenceKind::kStatement},
    {"command_label", &SentenceKinds::EnglishCommandLabel, SentenceKind::kCommand},
    {"noun_label", &SentenceKinds::EnglishNounLabel, SentenceKind::kLabel},
    {"command_opener", &SentenceKinds::EnglishCommandOpener, SentenceKind::kCommand},
    {"verb_before_determiner", &SentenceKinds::EnglishVerbBeforeDeterminer,
     SentenceKind::kCommand},
    {"verb_before_modifier", &SentenceKinds::EnglishVerbBeforeModifier, SentenceKind::kCommand},
    {"phrasal_verb_apart", &SentenceKinds::EnglishPhrasalVerbApart, SentenceKind::kCommand},
    {"phrasal_verb_joined", &SentenceKinds::EnglishPhrasalVerbJoined, SentenceKind::kCommand},
    {"status_question", &SentenceKinds::EnglishStatusQuestion, SentenceKind::kStatusQuestion},
    {"asked", &SentenceKinds::IsAsked, SentenceKind::kQuestion},
    {"status", &SentenceKinds::EnglishStatus, SentenceKind::kStatus},
    {"short_label", &SentenceKinds::EnglishShortLabel, SentenceKind::kLabel},
    {"statement", &SentenceKinds::MatchesAny, SentenceKind::kStatement},
};

const SentenceKinds::Rule SentenceKinds::kGermanRules[] = {
    {"no_words", &SentenceKinds::HasNoWords, SentenceKind::kLabel},
    {"question_word", &SentenceKinds::GermanQuestionWord, SentenceKind::kQuestion},
    {"verb_first_asked", &SentenceKinds::GermanVerbFirstAsked, SentenceKind::kQuestion},
    {"verb_then_sie", &SentenceKinds::GermanVerbThenSieFirst, SentenceKind::kCommand},
    {"sequencing_adverb", &SentenceKinds::GermanSequencingAdverb, SentenceKind::kCommand},
    {"du_form", &SentenceKinds::GermanDuForm, SentenceKind::kCommand},
    {"fronted_phrase_asked", &SentenceKinds::GermanFrontedPhraseAsked, SentenceKind::kQuestion},
    {"fronted_phrase", &SentenceKinds::GermanFrontedPhrase, SentenceKind::kStatement},
    {"infinitive_last", &SentenceKinds::GermanInfinitiveLast, SentenceKind::kCommand},
    {"asked", &SentenceKinds::IsAsked, SentenceKind::kQuestion},
    {"short_label", &SentenceKinds::GermanShortLabel, SentenceKind::kLabel},
    {"statement", &SentenceKinds::MatchesAny, SentenceKind::kStatement},
};

void SentenceKinds::Decide(TextSentence* sentence) const {
  words_.clear();
  for (size_t i = sentence->first_token; i < sentence->end_token; ++i) {
    const TextToken& token = reading_.tokens()[i];
    if (token.is_word() || token.kept != KeptAs::kNotKept || token.number.has_value() ||
        IsNumberInDigits(reading_.TokenText(i))) {
      words_.push_back(i);
    }
  }
  mark_ = LastMark(*sentence);
  sentence->asked = mark_ == "?";
  label_ = LabelReading::kUnknown;
  noun_opens_subject_ = false;
  fronted_verb_ = 0;
  const bool german = reading_.language() == "de";
  if (!german && !words_.empty()) ReadEnglishOpener(*sentence);
  for (const Rule& rule : german ? absl::MakeConstSpan(kGermanRules)
                                 : absl::MakeConstSpan(kEnglishRules)) {
    if ((this->*rule.matches)(sentence)) {
      sentence->kind = rule.kind;
      break;
    }
  }
  if (sentence->kind == SentenceKind::kCommand && sentence->verb >= 0 &&
      !sentence->command_label) {
    AddJoinedVerbs(sentence);
  }
}

std::vector<absl::string_view> SentenceKinds::RuleNames(absl::string_view language) {
  std::vector<absl::string_view> names;
  for (const Rule& rule : language.substr(0, 2) == "de" ? absl::MakeConstSpan(kGermanRules)
                                                        : absl::MakeConstSpan(kEnglishRules)) {
    names.push_back(rule.name);
  }
  return names;
}

// Splits the text into tokens: the kept spans whole, then runs of
// characters that are neither blank nor a mark, and marks one by one.
void Tokenize(absl::string_view text, const std::vector<KeptSpan>& kept,
              std::vector<TextToken>* tokens) {
  size_t next_kept = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (next_kept < kept.size() && kept[next_kept].end <= at) ++next_kept;
    if (next_kept < kept.size() && kept[next_kept].begin <= at) {
      TextToken token;
      token.begin = at;
      token.end = kept[next_kept].end;
      token.kept = kept[next_kept].why;
      tokens->push_back(token);
      at = token.end;
      continue;
    }
    const char c = text[at];
    if (absl::ascii_isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    const size_t limit = next_kept < kept.size() ? kept[next_kept].begin : text.size();
    TextToken token;
    token.begin = at;
    if (IsMarkChar(c)) {
      // "..." is one mark.
      size_t end = at + 1;
      if (c == '.') {
        while (end < limit && text[end] == '.') ++end;
      }
      token.end = end;
    } else {
      size_t end = at;
      while (end < limit && !absl::ascii_isspace(static_cast<unsigned char>(text[end]))) {
        // A mark inside a run stays in it ("2.5", "don't", "e.g"), a mark
        // at its end or before a blank is one of its own.
        if (IsMarkChar(text[end]) &&
            (end + 1 >= limit || absl::ascii_isspace(static_cast<unsigned char>(text[end + 1])) ||
             IsMarkChar(text[end + 1]) || end == at || text[end] == '(' || text[end] == ')' ||
             text[end] == '"' || text[end] == '[' || text[end] == ']')) {
          break;
        }
        ++end;
      }
      token.end = std::max(end, at + 1);
    }
    tokens->push_back(token);
    at = token.end;
  }
}

// The number signs "no.", "No.", "NO.", "Nr." before a number in digits or
// words, a placeholder or (English) "of" (TextToken::number_sign).
void ReadNumberSigns(const TextReading& reading, std::vector<TextToken>* tokens) {
  for (size_t i = 0; i + 2 < tokens->size(); ++i) {
    TextToken& sign = (*tokens)[i];
    TextToken& stop = (*tokens)[i + 1];
    const TextToken& next = (*tokens)[i + 2];
    const absl::string_view word = reading.TokenText(sign);
    if ((sign.kept != KeptAs::kNotKept && sign.kept != KeptAs::kAcronym) ||
        !Closed().number_sign_words.Holds(word) ||
        reading.TokenText(stop) != "." || stop.begin != sign.end) {
      continue;
    }
    const absl::string_view after = reading.TokenText(next);
    const bool numbered = next.kept == KeptAs::kPlaceholder || IsNumberInDigits(after) ||
                          ReadNumberWord(after, reading.language()).has_value() ||
                          (reading.language() == "en" && absl::EqualsIgnoreCase(after, "of"));
    if (!numbered) continue;
    sign.number_sign = stop.number_sign = true;
    sign.kept = KeptAs::kNotKept;  // "NR." is no acronym
  }
}

// What a token of letters is kept as, by its shape: an acronym, a slash
// code (IsSlashCode).
KeptAs KeptByShape(const MergedDictState* state, absl::string_view token,
                   absl::string_view language) {
  // An accelerator mark before a name is no part of its shape ("&BMR/ENCL").
  if (token.size() > 2 && (token[0] == '&' || token[0] == '_') &&
      absl::ascii_isupper(static_cast<unsigned char>(token[1]))) {
    token.remove_prefix(1);
  }
  if (IsAcronymShaped(token, /*digits=*/true) &&
      (state == nullptr ? token.size() <= kMaxAcronymLength : IsAcronymOfNoWord(*state, token))) {
    return KeptAs::kAcronym;
  }
  if (token.find('/') != absl::string_view::npos && IsSlashCode(state, token, language)) {
    return KeptAs::kSlashCode;
  }
  return KeptAs::kNotKept;
}

// Words in capitals amid small letters (ReadWordInCapitals, keptnames.h):
// a name is kept, a word written for weight is translated.
void ReadWordsInCapitals(const MergedDictState& state, const TextReading& reading,
                         std::vector<TextToken>* tokens) {
  size_t words = 0;
  bool small = false;
  for (const TextToken& token : *tokens) {
    // A placeholder's letters ("%d") are no text in small letters.
    if (token.kept == KeptAs::kPlaceholder) continue;
    words += token.letter_case != LetterCase::kNoLetters ? 1 : 0;
    small = small || token.letter_case == LetterCase::kLower ||
            token.letter_case == LetterCase::kCapitalised || token.letter_case == LetterCase::kMixed;
  }
  if (words < 2 || !small) return;
  const absl::string_view text = reading.text();
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (token.letter_case != LetterCase::kCapitals ||
        (token.kept != KeptAs::kNotKept && token.kept != KeptAs::kAcronym)) {
      continue;
    }
    const absl::string_view before =
        i > 0 && (*tokens)[i - 1].letter_case != LetterCase::kNoLetters ? reading.TokenText(i - 1) : absl::string_view();
    const bool quoted = token.begin > 0 && token.end < text.size() &&
                        absl::string_view("\"'").find(text[token.begin - 1]) !=
                            absl::string_view::npos &&
                        text[token.end] == text[token.begin - 1];
    const bool before_colon = token.end < text.size() && text[token.end] == ':';
    const absl::string_view after = i + 1 < tokens->size() &&
                                            (*tokens)[i + 1].letter_case != LetterCase::kNoLetters
                                        ? reading.TokenText(i + 1)
                                        : absl::string_view();
    switch (ReadWordInCapitals(state, reading.TokenText(token), before, after, quoted,
                               before_colon)) {
      case CapitalsRead::kName:
        token.kept = KeptAs::kAcronym;
        break;
      case CapitalsRead::kEmphasis:
        token.kept = KeptAs::kNotKept;
        token.emphasis = true;
        break;
      case CapitalsRead::kAcronym:
        // An acronym that opens a key with the word after it is kept in
        // the key's answer, whatever its small letters spell ("PIN code",
        // "DNS server": KeepAcronymsOfKeys).
        if (token.kept == KeptAs::kNotKept && !after.empty() &&
            token.end - token.begin <= kMaxAcronymLength &&
            IsAcronymShaped(reading.TokenText(token), /*digits=*/true) &&
            AcronymOpensKey(state, reading.TokenText(token), after)) {
          token.kept = KeptAs::kAcronym;
        }
        break;
    }
  }
}

bool IsEnglishPronounOne(const std::vector<std::string>& words, size_t i) {
  if (!absl::EqualsIgnoreCase(words[i], "one")) return false;
  if (i + 1 < words.size() && Closed().english_words_after_pronoun_one.Holds(words[i + 1])) {
    return true;
  }
  if (i > 0 && Closed().english_words_before_pronoun_one.Holds(words[i - 1])) {
    return true;
  }
  // "the red one": an adjective between an article and "one".
  return i >= 2 && Closed().english_words_two_before_pronoun_one.Holds(words[i - 2]) &&
         (i + 1 == words.size() || !HasLetter(words[i + 1]));
}

// The senses of a German word that the package files as `part` ("verb",
// "noun") and that are no number's English words ("eleven", "the
// eleven"): whether it has any.
bool HasSenseOtherThanNumber(const MergedDictState& state, absl::string_view word,
                             absl::string_view part, uint64_t value) {
  const std::string number_words = WriteNumberWords(value, NumberKind::kCardinal, "en");
  for (const std::string& spelling : {std::string(word), InSmallLetters(word)}) {
    const uint32_t number = LookupSrcTextWord(state, spelling);
    if (number == 0) continue;
    Lexicon senses;
    LexiconOfSourceWord(state, number, &senses);
    const auto [first, last] = senses.equal_range(std::string(part));
    for (auto it = first; it != last; ++it) {
      if (number_words.empty() || !absl::StrContains(InSmallLetters(it->second), number_words)) {
        return true;
      }
    }
  }
  return false;
}

// What the German number word at token i is by its slot and part of
// speech (NumberWordAs, textreading.h); a particle's verb in *verb.
NumberWordAs GermanNumberWordSlot(const MergedDictState* state,
                                  const std::vector<TextToken>& tokens,
                                  const std::vector<std::string>& spelled, size_t i,
                                  uint64_t value, int* verb) {
  if (state == nullptr) return NumberWordAs::kNumber;
  const auto ends_clause = [&](size_t k) {
    return EndsKindScope(spelled[k]) || spelled[k] == ",";
  };
  size_t clause_start = i;
  while (clause_start > 0 && !ends_clause(clause_start - 1)) --clause_start;
  size_t clause_end = i + 1;
  while (clause_end < tokens.size() && !ends_clause(clause_end)) ++clause_end;
  const absl::string_view word = spelled[i];
  const bool next_is_word = i + 1 < clause_end && tokens[i + 1].is_word();
  // Before a noun, a unit or a time word (German writes them with a
  // capital, but the polite pronoun) or another number it counts or
  // measures.
  if (next_is_word &&
      ((OpensWithCapital(spelled[i + 1]) && !Closed().german_pronouns_of_no_noun.Holds(spelled[i + 1])) ||
       tokens[i + 1].number.has_value() ||
                       ReadNumberWord(spelled[i + 1], "de").has_value())) {
    return NumberWordAs::kNumber;
  }
  if (i + 1 < clause_end && IsNumberInDigits(spelled[i + 1])) return NumberWordAs::kNumber;
  const absl::string_view before = i > clause_start ? spelled[i - 1] : absl::string_view();
  const WordSet& subjects = Closed().german_plural_subjects;
  const bool has_verb_sense = HasSenseOtherThanNumber(*state, word, "verb", value);
  if (has_verb_sense) {
    // The finite verb after a subject that opens the clause, or before one.
    const bool after_subject = i == clause_start + 1 && subjects.Holds(before);
    const bool before_subject =
        next_is_word && subjects.Holds(spelled[i + 1]) &&
        (i == clause_start || (i == clause_start + 1 && Closed().german_question_words.Holds(before)));
    // Last in the clause after a modal, "werden" or "zu", or after the
    // subject of a subordinate clause ("weil wir das Mehl sieben").
    bool last_after_modal = false;
    if (i + 1 == clause_end && i > clause_start) {
      for (size_t k = clause_start; k < i && !last_after_modal; ++k) {
        last_after_modal = IsGermanModal(spelled[k]) || Closed().german_werden_forms_and_zu.Holds(spelled[k]) ||
                           (k == clause_start + 1 && subjects.Holds(spelled[k]) &&
                            OpensGermanClauseWithSubject(spelled[clause_start]) &&
                            !subjects.Holds(spelled[clause_start]) && k + 1 < i);
      }
    }
    if (after_subject || before_subject || last_after_modal) return NumberWordAs::kVerb;
  }
  // After an article no feminine noun takes ("Der" opening its clause is
  // the nominative's, and so after the verb that opens a question: "Tanzt
  // der Elf?"), the noun, where the package knows one besides the number.
  const auto opens_question_with_verb = [&]() {
    if (i != clause_start + 2 || clause_end >= spelled.size() || spelled[clause_end] != "?") {
      return false;
    }
    const uint32_t opener = LookupSrcTextWord(*state, InSmallLetters(spelled[clause_start]));
    return opener != 0 && PartsOfSpeechOf(*state, opener) == "v";
  };
  if (OpensWithCapital(word) && tokens[i].letter_case == LetterCase::kCapitalised &&
      i > clause_start &&
      (Closed().german_articles_of_no_feminine.Holds(before) ||
       (absl::EqualsIgnoreCase(before, "der") && (i == clause_start + 1 || opens_question_with_verb()))) &&
      HasSenseOtherThanNumber(*state, word, "noun", value)) {
    return NumberWordAs::kNoun;
  }
  // The particle of a verb of its clause that the two make together
  // ("Gib Acht", "gibt acht": "achtgeben").
  for (size_t k = clause_start; k < clause_end; ++k) {
    if (k == i || !tokens[k].is_word() || (k != clause_start && OpensWithCapital(spelled[k]))) {
      continue;
    }
    for (const std::string& infinitive : GermanInfinitivesOf(spelled[k])) {
      const uint32_t number =
          LookupSrcTextWord(*state, absl::StrCat(InSmallLetters(word), infinitive));
      if (number != 0 && PartsOfSpeechOf(*state, number).find('v') != std::string::npos) {
        *verb = static_cast<int>(k);
        return NumberWordAs::kParticle;
      }
    }
  }
  return NumberWordAs::kNumber;
}

void ReadNumbers(const MergedDictState* state, absl::string_view language,
                 const TextReading& reading, std::vector<TextToken>* tokens) {
  // Most texts hold no number: a token at a time tells, before the readers
  // of numbers in words see the tokens as words.
  const auto spells_number = [&](absl::string_view text) {
    // A scale word after "ein" ("eine Million") is read from "ein" on.
    return ReadNumberWord(text, language).has_value() ||
           ReadScaleWord(text, language).has_value() ||
           (text.find('-') != absl::string_view::npos &&
            ReadNumberWord(text.substr(0, text.find('-')), language).has_value());
  };
  // A word in capitals that spells a number is the number, no acronym
  // ("TWO FILES", "DREISSIG"), and so is an article before a scale word
  // ("EINE MILLION"): counts in capitals read as in small letters.
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (token.kept != KeptAs::kAcronym || token.letter_case != LetterCase::kCapitals) continue;
    const std::string text(reading.TokenText(token));
    const std::string next = i + 1 < tokens->size() ? std::string(reading.TokenText(i + 1)) : "";
    const bool before_scale = ReadScaleWord(next, language).has_value() &&
                              ReadNumberAt({text, next}, 0, language).has_value();
    if (ReadNumberWord(text, language).has_value() || before_scale) {
      token.kept = KeptAs::kNotKept;
    }
  }
  bool any = false;
  for (size_t i = 0; i < tokens->size() && !any; ++i) {
    const TextToken& token = (*tokens)[i];
    if (token.kept != KeptAs::kNotKept) continue;
    const absl::string_view text = reading.TokenText(token);
    if (IsNumberInDigits(text)) any = true;
    if (token.letter_case == LetterCase::kNoLetters) continue;
    // A fraction's name counts only after its article ("ein Zehntel").
    any = any || spells_number(text) ||
          (i > 0 && ReadNumberWords({std::string(reading.TokenText(i - 1)), std::string(text)}, 1,
                                    language)
                        .has_value());
  }
  if (!any) return;
  std::vector<std::string> spelled;
  spelled.reserve(tokens->size());
  for (const TextToken& token : *tokens) spelled.emplace_back(reading.TokenText(token));
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (token.kept != KeptAs::kNotKept) continue;
    const absl::string_view text = spelled[i];
    if (IsNumberInDigits(text)) {
      ReadNumber number;
      uint64_t value = 0;
      bool whole = true;
      for (char c : text) {
        if (c == ',' || c == '.') {
          whole = false;
          continue;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > (uint64_t{1} << 60)) break;
      }
      number.value = whole ? value : 0;
      // A scale word after digits counts with them ("9 Milliarden").
      if (i + 1 < tokens->size() && (*tokens)[i + 1].kept == KeptAs::kNotKept) {
        const absl::optional<NumberWords> scaled = ReadNumberAt(spelled, i, language);
        if (scaled.has_value()) {
          number.value = scaled->value;
          number.tokens = scaled->tokens;
          token.number = number;
          ++i;
          continue;
        }
      }
      token.number = number;
      continue;
    }
    if (!HasLetter(text)) continue;
    if (language == "en" && IsEnglishPronounOne(spelled, i)) continue;
    const absl::optional<NumberWords> words = ReadNumberAt(spelled, i, language);
    if (!words.has_value() || words->tokens == 0) continue;
    if (language == "de" && words->tokens == 1 && words->kind == NumberKind::kCardinal) {
      int verb = -1;
      const NumberWordAs as =
          GermanNumberWordSlot(state, *tokens, spelled, i, words->value, &verb);
      if (as != NumberWordAs::kNumber) {
        token.number_word_as = as;
        token.particle_of = verb;
        continue;
      }
    }
    ReadNumber number;
    number.value = words->value;
    number.kind = words->kind;
    number.in_words = true;
    number.tokens = words->tokens;
    token.number = number;
    i += words->tokens - 1;
  }
  // The noun a count counts: the next word, past one adjective where the
  // package says so ("2 new pictures").
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (!token.number.has_value() || token.number->kind != NumberKind::kCardinal) continue;
    const size_t after = i + token.number->tokens;
    if (after >= tokens->size() || !(*tokens)[after].is_word()) continue;
    const absl::string_view next = spelled[after];
    if (Closed().english_prepositions.Holds(next) || Closed().english_clause_openers.Holds(next) ||
        Closed().words_after_count_of_no_noun.Holds(next)) {
      continue;
    }
    size_t noun = after;
    if (after + 1 < tokens->size() && (*tokens)[after + 1].is_word() &&
        MayBeAdjectiveAfterCount(next, language) && state != nullptr) {
      const uint32_t number = LookupSrcTextWord(*state, absl::AsciiStrToLower(spelled[after + 1]));
      if (number != 0 && HasNounSense(*state, number)) noun = after + 1;
    }
    token.number->noun = static_cast<int>(noun);
  }
}

void ReadStates(absl::string_view language, const TextReading& reading,
                std::vector<TextToken>* tokens) {
  for (size_t i = 0; i + 2 < tokens->size(); ++i) {
    TextToken& a = (*tokens)[i];
    TextToken& b = (*tokens)[i + 2];
    if (!a.is_word() || !b.is_word()) continue;
    const absl::string_view joiner = reading.TokenText((*tokens)[i + 1]);
    char joined = 0;
    if (joiner == "/") joined = '/';
    else if (joiner == "|") joined = '|';
    else if (Closed().state_joining_words.Holds(joiner)) joined = 'o';
    if (joined == 0) continue;
    const absl::string_view left = reading.TokenText(a);
    const absl::string_view right = reading.TokenText(b);
    // A German side cut short by a hyphen of omission ("ein-/ausblenden")
    // is its partner's other half.
    const bool cut_short = language == "de" && left.size() > 1 && absl::EndsWith(left, "-");
    // A pipe joins two labels unless they are states.
    if (!cut_short && !(joined == 'o' || joined == '|'
                            ? IsStatePair(left, right, language)
                            : AreSidesWrittenTogether(left, right, language))) {
      continue;
    }
    a.state_pair = static_cast<int>(i + 2);
    b.state_pair = static_cast<int>(i);
    a.state_joiner = b.state_joiner = joined;
    a.state = b.state = true;
  }
  // A state alone after what it is the state of, a name kept as written
  // ("XQ on", "(PZK aus)", "QRT disabled:"), where no noun phrase goes on
  // after it ("OK on the dialog"). German "an", "aus", "ein" before a full
  // stop close a separable verb ("Geben Sie die PIN ein.").
  for (size_t i = 1; i < tokens->size(); ++i) {
    TextToken& word = (*tokens)[i];
    const TextToken& before = (*tokens)[i - 1];
    if (word.state || !word.is_word() || before.kept == KeptAs::kNotKept ||
        before.kept == KeptAs::kPlaceholder || !IsStateWordAfterName(reading.TokenText(word), language)) {
      continue;
    }
    if (i + 1 < tokens->size()) {
      const absl::string_view next = reading.TokenText((*tokens)[i + 1]);
      // A question mark closes the state only where the name opens the
      // question or follows a label's colon ("Status: QZX on?"); after a
      // verb it may close a separable one ("Schalten Sie QZX ein?").
      const bool opens_question = i < 2 || reading.TokenText((*tokens)[i - 2]) == ":";
      const bool closes = next == ")" || next == ":" || next == "," || next == "]" ||
                          (next == "?" && opens_question);
      if (language == "de" ? !closes : !closes && (Closed().articles_after_state_word.Holds(next) || !HasLetter(next))) {
        continue;
      }
    }
    word.state = true;
  }
}

}  // namespace

absl::string_view SentenceKindName(SentenceKind kind) {
  switch (kind) {
    case SentenceKind::kLabel: return "label";
    case SentenceKind::kCommand: return "command";
    case SentenceKind::kStatement: return "statement";
    case SentenceKind::kQuestion: return "question";
    case SentenceKind::kStatus: return "status";
    case SentenceKind::kStatusQuestion: return "status question";
  }
  return "statement";
}

std::vector<absl::string_view> SentenceKindRuleNames(absl::string_view language) {
  return SentenceKinds::RuleNames(language);
}

bool IsEnglishFiniteAuxiliary(absl::string_view word) { return Closed().english_finite_auxiliaries.Holds(word); }

bool HoldsNothingToRead(absl::string_view text, absl::string_view language) {
  constexpr size_t kMostWords = 3;
  size_t words = 0;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ' ') {
      const char c = text[end];
      if (!absl::ascii_islower(static_cast<unsigned char>(c)) &&
          !((c == '\'' || c == '-') && end > at && end + 1 < text.size() &&
            absl::ascii_islower(static_cast<unsigned char>(text[end + 1])))) {
        return false;
      }
      ++end;
    }
    const absl::string_view word = text.substr(at, end - at);
    const absl::string_view first_part = word.substr(0, word.find('-'));
    if (++words > kMostWords || word == "or" || word == "oder" ||
        ReadNumberWord(first_part, language).has_value()) {
      return false;
    }
    at = end;
  }
  return words > 0;
}

Count NounNumberOf(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, word);
  if (state.src_lang == "en" && !HasNounSense(state, number)) {
    // A plural the package gives no sense, of a noun it knows ("speakers").
    const std::vector<std::string> singulars =
        EnglishSingularsOf(absl::AsciiStrToLower(word));
    return std::any_of(singulars.begin(), singulars.end(),
                       [&](const std::string& singular) {
                         return HasNounSense(
                             state, LookupSrcTextWord(state, singular));
                       })
               ? Count::kMany
               : Count::kNone;
  }
  if (number == 0) return Count::kNone;
  if (state.src_lang == "en") {
    if (!HasNounSense(state, number)) return Count::kNone;
    return EnglishPluralOf(absl::AsciiStrToLower(word)).empty() ? Count::kMany
                                                                : Count::kOne;
  }
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  if (senses.count("noun") == 0 ||
      std::any_of(senses.begin(), senses.end(), [](const auto& sense) {
        return IsEnglishPluralNoun(sense.second);
      })) {
    return Count::kMany;
  }
  // A word in capitals ("DATEI") takes its endings as written in a text.
  const bool capitals = std::none_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_islower(static_cast<unsigned char>(c));
  });
  const std::string singular =
      capitals ? absl::StrCat(word.substr(0, 1), absl::AsciiStrToLower(word.substr(1)))
               : std::string(word);
  for (const std::string& plural : GermanPluralsOf(singular)) {
    const bool genitive = absl::EndsWith(plural, "s") &&
                          absl::string_view("aeiouy").find(
                              plural[plural.size() - 2]) == absl::string_view::npos;
    // The look-up finds a word however its accents go ("Läutsprecher").
    const uint32_t found = LookupSrcTextWord(state, plural);
    if (!genitive && found != 0 && found != number) return Count::kOne;
  }
  return Count::kMany;
}

bool IsStateWordAfterName(absl::string_view word, absl::string_view language) {
  static const WordSet* const kEnglish = new WordSet({"on", "off", "enabled", "disabled"});
  static const WordSet* const kGerman =
      new WordSet({"an", "aus", "ein", "aktiviert", "deaktiviert"});
  return (language == "de" ? *kGerman : *kEnglish).Holds(word);
}

bool IsAcronymOfNoWord(const MergedDictState& state, absl::string_view word) {
  if (word.size() > kMaxAcronymLength) return false;
  const std::string lower = absl::AsciiStrToLower(word);
  const uint32_t number = LookupSrcTextWord(state, lower);
  return number == 0 || SrcNumToUTF8(state, number) != lower;
}

const TextSentence& TextReading::SentenceOf(size_t i) const {
  DecideKinds();
  for (const TextSentence& sentence : sentences_) {
    if (i < sentence.end_token) return sentence;
  }
  return sentences_.back();
}

absl::optional<size_t> TextReading::FindWords(absl::Span<const std::string> words) const {
  std::vector<size_t> own;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    if (tokens_[i].is_word()) own.push_back(i);
  }
  std::vector<absl::string_view> theirs;
  for (const std::string& word : words) {
    if (HasLetter(word)) theirs.push_back(word);
  }
  if (theirs.empty() || theirs.size() > own.size()) return absl::nullopt;
  for (size_t start = 0; start + theirs.size() <= own.size(); ++start) {
    bool same = true;
    for (size_t k = 0; k < theirs.size() && same; ++k) {
      same = SameIgnoringCase(TokenText(own[start + k]), theirs[k]);
    }
    if (same) return own[start];
  }
  return absl::nullopt;
}

namespace {

// A part of a token as Align compares it: words part by part between
// hyphens, since the decoder may split "forty-two" where the record holds
// it whole; a kept token whole.
struct AlignedPart {
  absl::string_view text;
  size_t token;
  bool kept;
};

void AppendAlignedParts(absl::string_view token, size_t index, bool kept,
                        std::vector<AlignedPart>* parts) {
  if (kept) {
    parts->push_back({token, index, true});
    return;
  }
  if (!HasLetter(token) && !IsNumberInDigits(token)) return;
  // The decoder keeps an abbreviation's full stop in it ("No."), the
  // record apart.
  if (HasLetter(token)) {
    while (token.size() > 1 && token.back() == '.') token.remove_suffix(1);
  }
  for (absl::string_view part : absl::StrSplit(token, '-')) {
    if (!part.empty()) parts->push_back({part, index, false});
  }
}

}  // namespace

// The record's parts by their place in the text (a moved record moves its
// text), and where each word in small letters and each kept token stands
// among them.
struct TextReading::AlignmentIndex {
  struct Part {
    size_t begin;
    size_t size;
    size_t token;
    bool kept;
  };
  std::vector<Part> parts;
  absl::flat_hash_map<std::string, std::vector<size_t>> words;
  std::vector<size_t> kept;
};

void TextReading::IndexForAlignment() {
  std::vector<AlignedPart> own;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    AppendAlignedParts(TokenText(i), i, tokens_[i].kept != KeptAs::kNotKept, &own);
  }
  auto index = std::make_shared<AlignmentIndex>();
  index->parts.reserve(own.size());
  for (size_t at = 0; at < own.size(); ++at) {
    const AlignedPart& part = own[at];
    index->parts.push_back({static_cast<size_t>(part.text.data() - text_.data()),
                            part.text.size(), part.token, part.kept});
    if (part.kept) {
      index->kept.push_back(at);
    } else {
      index->words[InSmallLetters(part.text)].push_back(at);
    }
  }
  alignment_index_ = std::move(index);
}

std::vector<int> TextReading::Align(absl::Span<const std::string> tokens) const {
  std::vector<int> aligned(tokens.size(), -1);
  std::vector<AlignedPart> theirs;
  for (size_t i = 0; i < tokens.size(); ++i) AppendAlignedParts(tokens[i], i, false, &theirs);
  const AlignmentIndex* index = alignment_index_.get();
  std::vector<AlignedPart> own;
  if (index == nullptr) {
    for (size_t i = 0; i < tokens_.size(); ++i) {
      AppendAlignedParts(TokenText(i), i, tokens_[i].kept != KeptAs::kNotKept, &own);
    }
  }
  const size_t own_size = index != nullptr ? index->parts.size() : own.size();
  const auto own_at = [&](size_t at) {
    if (index == nullptr) return own[at];
    const AlignmentIndex::Part& part = index->parts[at];
    return AlignedPart{absl::string_view(text_).substr(part.begin, part.size), part.token,
                       part.kept};
  };
  if (theirs.empty()) return aligned;
  // A run can open only at a kept token or at a word equal to the
  // re-entry's first: the index names those places, in order.
  std::vector<size_t> starts;
  if (index != nullptr) {
    const auto found = index->words.find(InSmallLetters(theirs[0].text));
    const std::vector<size_t> none;
    const std::vector<size_t>& words = found != index->words.end() ? found->second : none;
    starts.resize(words.size() + index->kept.size());
    std::merge(words.begin(), words.end(), index->kept.begin(), index->kept.end(),
               starts.begin());
  } else {
    starts.resize(own_size);
    for (size_t at = 0; at < own_size; ++at) starts[at] = at;
  }
  // A kept token is first found only as written; where that finds no
  // slice, also in small letters (a text in capitals re-enters so) and, for
  // a placeholder that counts, as the number in digits that stands in for
  // it (CountStandIns).
  std::vector<std::pair<size_t, size_t>> matched;
  for (const bool lenient : {false, true}) {
    for (const size_t start : starts) {
      matched.clear();
      size_t k = 0;
      for (size_t at = start; at < own_size && k < theirs.size(); ++at) {
        const AlignedPart mine = own_at(at);
        if (mine.kept) {
          // Written as in the record (all of its parts), or hidden: skipped.
          const size_t token = theirs[k].token;
          const bool found =
              lenient ? SameIgnoringCase(mine.text, tokens[token]) ||
                            (tokens_[mine.token].kept == KeptAs::kPlaceholder &&
                             IsNumberInDigits(theirs[k].text))
                      : mine.text == tokens[token];
          if (found) {
            matched.emplace_back(token, mine.token);
            while (k < theirs.size() && theirs[k].token == token) ++k;
          }
          continue;
        }
        if (!SameIgnoringCase(mine.text, theirs[k].text)) break;
        matched.emplace_back(theirs[k].token, mine.token);
        ++k;
      }
      if (k < theirs.size()) continue;
      for (const auto& [their, mine] : matched) {
        if (aligned[their] < 0) aligned[their] = static_cast<int>(mine);
      }
      return aligned;
    }
  }
  return aligned;
}

bool TextReading::HoldsKeptTokens() const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [](const TextToken& token) { return token.kept != KeptAs::kNotKept; });
}

absl::optional<size_t> TextReading::TokenAtByte(size_t at) const {
  const auto found = std::lower_bound(
      tokens_.begin(), tokens_.end(), at,
      [](const TextToken& token, size_t byte) { return token.begin < byte; });
  if (found == tokens_.end() || found->begin != at) return absl::nullopt;
  return static_cast<size_t>(found - tokens_.begin());
}

Count TextReading::NounNumberAt(size_t i) const {
  if (state_ == nullptr || i >= tokens_.size()) return Count::kNone;
  return NounNumberOf(*state_, TokenText(i));
}

bool TextReading::HoldsNumbers() const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [](const TextToken& token) { return token.number.has_value(); });
}

TextReading ReadText(const MergedDictState* state, absl::string_view text,
                     absl::string_view language, std::vector<KeptSpan> kept,
                     const OpensCommandsTest& opens_commands,
                     const ReadsLabelTest& reads_label) {
  TextReading reading;
  reading.text_ = std::string(text);
  reading.language_ = std::string(language.substr(0, 2));
  // The outermost span wins where two overlap.
  std::sort(kept.begin(), kept.end(), [](const KeptSpan& a, const KeptSpan& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<KeptSpan> outermost;
  for (const KeptSpan& span : kept) {
    if (span.begin >= span.end || span.end > text.size()) continue;
    if (!outermost.empty() && span.begin < outermost.back().end) continue;
    outermost.push_back(span);
  }
  reading.tokens_.reserve(text.size() / 4 + 2);
  Tokenize(reading.text_, outermost, &reading.tokens_);
  // Words joined by "/" or "|" that make no code are words of their own
  // ("on/off", "Allow|Deny"), so that a pair of states reads as one.
  std::vector<TextToken> split;
  split.reserve(reading.tokens_.size());
  for (TextToken& token : reading.tokens_) {
    const absl::string_view spelled = reading.TokenText(token);
    token.letter_case = CaseOf(spelled);
    if (token.kept == KeptAs::kNotKept && token.letter_case != LetterCase::kNoLetters) {
      token.kept = KeptByShape(state, spelled, reading.language_);
    }
    const size_t joiner = spelled.find_first_of("/|");
    if (token.kept != KeptAs::kNotKept || joiner == absl::string_view::npos || spelled.size() < 3) {
      split.push_back(token);
      continue;
    }
    size_t at = 0;
    while (at < spelled.size()) {
      const size_t next = std::min(spelled.find_first_of("/|", at), spelled.size());
      if (next > at) {
        TextToken part;
        part.begin = token.begin + at;
        part.end = token.begin + next;
        part.letter_case = CaseOf(spelled.substr(at, next - at));
        split.push_back(part);
      }
      if (next < spelled.size()) {
        TextToken mark;
        mark.begin = token.begin + next;
        mark.end = mark.begin + 1;
        split.push_back(mark);
      }
      at = next + 1;
    }
  }
  reading.tokens_ = std::move(split);
  ReadNumberSigns(reading, &reading.tokens_);
  if (state != nullptr) ReadWordsInCapitals(*state, reading, &reading.tokens_);
  // Two capitals that are the whole text are an abbreviation, where they
  // spell no word an interface writes in capitals ("HO", "AM", but "ON").
  if (reading.tokens_.size() == 1 && reading.tokens_[0].kept == KeptAs::kNotKept) {
    TextToken& only = reading.tokens_[0];
    const absl::string_view spelled = reading.TokenText(only);
    if (spelled.size() == 2 && IsAcronymShaped(spelled, /*digits=*/false) &&
        !IsWordOfTwoCapitals(state, spelled)) {
      only.kept = KeptAs::kAcronym;
    }
  }
  ReadNumbers(state, reading.language_, reading, &reading.tokens_);
  // A unit of time where a number stands or counts it ("second", "3
  // minutes").
  for (size_t i = 0; i < reading.tokens_.size(); ++i) {
    const TextToken& token = reading.tokens_[i];
    if (!token.number.has_value()) continue;
    for (const int at : {static_cast<int>(i), token.number->noun}) {
      if (at < 0) continue;
      TextToken& unit = reading.tokens_[at];
      unit.time_unit = unit.is_word() && IsTimeUnitWord(reading.TokenText(unit), reading.language_);
    }
  }
  ReadStates(reading.language_, reading, &reading.tokens_);
  // Sentences end after ".", "!", "?" or "…" (with what closes after them).
  size_t first = 0;
  for (size_t i = 0; i <= reading.tokens_.size(); ++i) {
    const bool at_end = i == reading.tokens_.size();
    if (!at_end) {
      const TextToken& token = reading.tokens_[i];
      if (token.kept != KeptAs::kNotKept || token.number_sign ||
          !EndsKindScope(reading.TokenText(token))) {
        continue;
      }
      // Closing quotes and brackets stay with their sentence.
      while (i + 1 < reading.tokens_.size() &&
             absl::string_view(")]\"'").find(reading.TokenText(i + 1)) != absl::string_view::npos &&
             reading.TokenText(i + 1).size() == 1) {
        ++i;
      }
    }
    const size_t end = at_end ? reading.tokens_.size() : i + 1;
    if (end > first) {
      TextSentence sentence;
      sentence.first_token = first;
      sentence.end_token = end;
      sentence.begin = reading.tokens_[first].begin;
      sentence.end = reading.tokens_[end - 1].end;
      reading.sentences_.push_back(sentence);
    }
    first = end;
  }
  reading.state_ = state;
  reading.opens_commands_ = opens_commands;
  reading.reads_label_ = reads_label;
  return reading;
}

void TextReading::DecideKinds() const {
  if (kinds_decided_) return;
  kinds_decided_ = true;
  const SentenceKinds kinds(state_, *this, opens_commands_, reads_label_);
  for (TextSentence& sentence : sentences_) kinds.Decide(&sentence);
}

std::vector<uint64_t> LabelOrdinals(const TextReading* reading, absl::string_view text,
                                    absl::string_view language) {
  const std::vector<std::string> words = absl::StrSplit(text, ' ');
  std::vector<uint64_t> ordinals(words.size(), 0);
  const auto holds_ordinal = [](const TextReading& reading) {
    return std::any_of(reading.tokens().begin(), reading.tokens().end(), [](const TextToken& token) {
      return token.number.has_value() && token.number->kind == NumberKind::kOrdinal;
    });
  };
  std::vector<int> at;
  if (reading != nullptr && reading->language() == language.substr(0, 2)) {
    // Most texts hold no ordinal: told before the words are aligned.
    if (!holds_ordinal(*reading)) return ordinals;
    at = reading->Align(words);
  }
  TextReading own;
  if (std::none_of(at.begin(), at.end(), [](int token) { return token >= 0; })) {
    own = ReadText(nullptr, text, language, {});
    if (!holds_ordinal(own)) return ordinals;
    reading = &own;
    at = own.Align(words);
  }
  for (size_t k = 0; k < words.size(); ++k) {
    if (at[k] < 0) continue;
    const absl::optional<ReadNumber>& number = reading->tokens()[at[k]].number;
    if (!number.has_value() || number->kind != NumberKind::kOrdinal) continue;
    // The number ends inside this word.
    if (k + 1 < words.size() && at[k + 1] >= 0 &&
        static_cast<size_t>(at[k + 1]) < at[k] + number->tokens) {
      continue;
    }
    ordinals[k] = number->value;
  }
  return ordinals;
}

LabelReading LabelReadingOf(const TextReading* reading, absl::string_view label) {
  if (reading == nullptr) return LabelReading::kUnknown;
  // The opener and the word after it: plain words wherever the record
  // decided (a kept token after them may stand in the label as a
  // stand-in).
  std::vector<std::string> words = absl::StrSplit(label, ' ', absl::SkipEmpty());
  if (words.size() < 2) return LabelReading::kUnknown;
  words.resize(2);
  const absl::optional<size_t> at = reading->FindWords(words);
  if (!at.has_value()) return LabelReading::kUnknown;
  const TextSentence& sentence = reading->SentenceOf(*at);
  if (sentence.kind == SentenceKind::kCommand && sentence.verb == static_cast<int>(*at)) {
    return LabelReading::kCommand;
  }
  if (!sentence.noun_label) return LabelReading::kUnknown;
  for (size_t i = sentence.first_token; i < *at; ++i) {
    if (reading->tokens()[i].is_word() || reading->tokens()[i].kept != KeptAs::kNotKept) {
      return LabelReading::kUnknown;
    }
  }
  return LabelReading::kNounLabel;
}

std::string PhrasalVerbOpeningLabel(const TextReading* reading, absl::string_view label) {
  if (reading == nullptr) return std::string();
  std::vector<std::string> words = absl::StrSplit(label, ' ', absl::SkipEmpty());
  if (words.empty()) return std::string();
  words.resize(1);
  const absl::optional<size_t> at = reading->FindWords(words);
  if (!at.has_value()) return std::string();
  const TextSentence& sentence = reading->SentenceOf(*at);
  if (sentence.kind != SentenceKind::kCommand || sentence.verb != static_cast<int>(*at)) {
    return std::string();
  }
  for (const auto& [token, key] : sentence.phrasal_verbs) {
    if (token == sentence.verb) return key;
  }
  return std::string();
}

std::string LabelWithEmphasisInSmallLetters(const TextReading* reading,
                                            absl::string_view label) {
  if (reading == nullptr) return std::string(label);
  std::vector<std::string> words = absl::StrSplit(label, ' ');
  for (std::string& word : words) {
    const bool stressed =
        std::any_of(reading->tokens().begin(), reading->tokens().end(), [&](const TextToken& token) {
          return token.emphasis && reading->TokenText(token) == word;
        });
    if (stressed) word = InSmallLetters(word);
  }
  return absl::StrJoin(words, " ");
}

std::string InSmallLetters(absl::string_view word) {
  std::string lower(word.size(), '\0');
  for (size_t i = 0; i < word.size(); ++i) lower[i] = static_cast<char>(LowerByteAt(word, i));
  return lower;
}

}  // namespace translating::native_app::mergeddict
