#include "translating/native_app/dictionary/kinds/sentence_kinds.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

// A German word in capitals writes "ß" as "SS" ("ANSCHLIESSEND"): the
// spelling with "ß" for each "SS", where there is one.
std::string WithSharpS(absl::string_view capitals) {
  return absl::StrReplaceAll(capitals, {{"SS", "\xC3\x9F"}});
}

bool IsGermanInfinitiveShape(absl::string_view lower) {
  return lower.size() > 3 && (absl::EndsWith(lower, "en") || absl::EndsWith(lower, "ern") ||
                              absl::EndsWith(lower, "eln"));
}

// Whether the text is a German infinitive, its last word one ("sperren",
// "neu berechnen"), written with a small letter.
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
           !IsGermanModal(Word(k)) &&
           (state_ == nullptr || HasVerbSense(state_, Word(k)) || VerbWithLastParticle(k));
  }

  // Whether word k makes a verb with the particle that ends the sentence,
  // where it is none alone ("Fügen Sie den Text ein": "einfügen").
  bool VerbWithLastParticle(size_t k) const {
    const size_t last = words_.size() - 1;
    return last > k + 1 && IsPlainWord(last) && IsGermanSeparableParticle(InSmallLetters(Word(last))) &&
           HasVerbSense(state_, absl::StrCat(InSmallLetters(Word(last)), InSmallLetters(Word(k))));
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
      // as often ("and sort order"); before a count it acts on what is
      // counted ("and print two pages").
      const bool before_word = PlainWordFollows(k);
      const bool before_count = k + 1 < words_.size() && words_[k + 1] == words_[k] + 1 &&
                                reading_.tokens()[words_[k + 1]].number.has_value();
      const bool before_object =
          (before_word && Closed().english_object_openers.Holds(Word(k + 1))) || before_count;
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
  // "switch off") reads as a German verb: its whole answer an infinitive, a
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
    if (absl::EqualsIgnoreCase(Word(opener), "let")) return LetVerb(opener);
    // "Make" with "to" says what for ("Make a copy to keep").
    if (!absl::EqualsIgnoreCase(Word(opener), "cause")) return -1;
    for (size_t k = opener + 2; k < words_.size() && k <= opener + 1 + kMaxObjectWords; ++k) {
      if (IsPlainWord(k) && (Closed().english_finite_auxiliaries.Holds(Word(k)) ||
                             (Closed().english_clause_openers.Holds(Word(k)) && !Closed().english_object_openers.Holds(Word(k))))) {
        return -1;
      }
      if (absl::EqualsIgnoreCase(Word(k), "to") && IsPlainWord(k) && PlainWordFollows(k) &&
          IsCommandVerb(Word(k + 1))) {
        return static_cast<int>(words_[k + 1]);
      }
    }
    return -1;
  }

  // The token of the verb "let" has its object do, with no "to": after an
  // object of at most four words that a determiner opens ("the", "your"),
  // a verb that ends the clause or comes before a preposition ("Let the
  // program restart", "Let the app run in the background"); else -1.
  int LetVerb(size_t opener) const {
    constexpr size_t kMaxObjectWords = 4;
    // A pronoun object makes phrases of their own ("Let me know", "Let it
    // be").
    if (!PlainWordFollows(opener) || !Closed().english_determiner_words.Holds(Word(opener + 1))) {
      return -1;
    }
    for (size_t k = opener + 2; k < words_.size() && k <= opener + kMaxObjectWords + 1; ++k) {
      if (words_[k] != words_[k - 1] + 1 || !IsPlainWord(k) ||
          Closed().english_finite_auxiliaries.Holds(Word(k)) ||
          Closed().english_object_openers.Holds(Word(k))) {
        return -1;
      }
      const bool clause_ends = k + 1 == words_.size() || words_[k + 1] != words_[k] + 1 ||
                               !IsPlainWord(k + 1) ||
                               Closed().english_prepositions.Holds(Word(k + 1));
      if (clause_ends && EnglishBaseFormShape(k) && IsCommandVerb(Word(k))) {
        return static_cast<int>(words_[k]);
      }
    }
    return -1;
  }

  // The package's key of the phrasal verb word k opens, written apart
  // before its object ("shut down the system": "shut down"), or "": one
  // the catalogues command with is their units' to read ("turn off").
  std::string PhrasalVerbWrittenApart(size_t k) const {
    // The object may follow a preposition ("Sign out of all devices"),
    // where no unit of the catalogues reads the particle.
    const bool object_next = PlainWordFollows(k + 1) && Closed().english_object_openers.Holds(Word(k + 2));
    const bool preposition_next = PlainWordFollows(k + 1) &&
                                  Closed().english_prepositions.Holds(Word(k + 2)) &&
                                  PlainWordFollows(k + 2) &&
                                  Closed().english_object_openers.Holds(Word(k + 3));
    const bool particle_follows = PlainWordFollows(k) && (object_next || preposition_next) &&
                                  Closed().english_joined_particles.Holds(Word(k + 1));
    if (!particle_follows) return std::string();
    std::string key = absl::StrCat(InSmallLetters(Word(k)), " ", InSmallLetters(Word(k + 1)));
    return (preposition_next || !OpensCommands(key)) && IsPhrasalVerbKey(key) ? key
                                                                                : std::string();
  }

  void NotePhrasalWrittenJoined(TextSentence* sentence, size_t k) const {
    std::string key = PhrasalVerbWrittenJoined(Word(k));
    if (!key.empty()) {
      sentence->phrasal_verbs.emplace_back(static_cast<int>(words_[k]), std::move(key));
    }
  }

  // A verb sense of the word, also one the package files under no part of
  // speech: into German, an infinitive among its senses ("block":
  // "sperren"), and before an object (`before_object`) the one it keeps
  // for commands ("Mute the chat", but "Page one").
  bool HasVerbReading(absl::string_view word, bool before_object) const {
    if (before_object ? IsCommandVerb(word) : IsVerb(word)) return true;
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

  // The opener: the first word, or the one after a command's lead or two
  // ("Please", "Then", "Please never"). The shapes first, the package's
  // senses only where a shape asks: the English rules up to
  // phrasal_verb_joined read an opener in the base form.
  void ReadEnglishOpener(const TextSentence& sentence) const {
    constexpr size_t kMaxLeads = 2;
    opener_ = 0;
    while (opener_ < kMaxLeads && opener_ + 1 < words_.size() &&
           Closed().english_command_leads.Holds(Word(opener_))) {
      ++opener_;
    }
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
    // plants?", but "Water city."), as the command rule reads it.
    const bool bare_noun_after = opener + 1 < words_.size() && !object_follows;
    // After a command's lead ("Finally", "Please") a base form before
    // its object commands whatever else the package knows it as ("load").
    const bool led_before_object = opener > 0 && object_follows && opener + 1 < words_.size() &&
                                   IsPlainWord(opener + 1) &&
                                   Closed().english_object_openers.Holds(Word(opener + 1));
    if (!((!mark_.empty() || object_follows || opener > 0) &&
          (led_before_object ||
           (bare_noun_after ? OpensCommands(first_)
                            : HasVerbReading(first_, ObjectFollows(opener)))))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[opener]);
    // A phrasal verb written apart reads as its key ("Sign out of all
    // devices": "sign out").
    if (std::string apart = PhrasalVerbWrittenApart(opener); !apart.empty()) {
      sentence->phrasal_verbs.emplace_back(sentence->verb, std::move(apart));
    } else if (!IsVerb(first_)) {
      NotePhrasalWrittenJoined(sentence, opener);
    }
    return true;
  }

  // A determiner cannot follow the first word of a noun label: before one
  // the opener commands where it has a verb reading ("Block the sender"),
  // or is a phrasal verb written as one word ("Shutdown the system": "shut
  // down"; phrasal_verb_joined).
  bool DeterminerFollowsOpener() const {
    return PlainWordFollows(opener_) && Closed().english_object_openers.Holds(Word(opener_ + 1));
  }

  // Whether word k is followed by an object: a word that opens one and a
  // word or number after it ("the radio", but "no." the number sign).
  bool ObjectFollows(size_t k) const {
    return PlainWordFollows(k) && Closed().english_object_openers.Holds(Word(k + 1)) &&
           k + 2 < words_.size() && words_[k + 2] == words_[k + 1] + 1 &&
           (IsPlainWord(k + 2) || reading_.tokens()[words_[k + 2]].number.has_value());
  }
  bool EnglishVerbBeforeDeterminer(TextSentence* sentence) const {
    if (!base_form_ ||
        !(DeterminerFollowsOpener() && HasVerbReading(first_, ObjectFollows(opener_)))) {
      return false;
    }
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
    if (!(modifier_then_noun && HasVerbReading(first_, true))) return false;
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

  // A question word first asks: with "?", or before a finite verb without
  // it ("Wie löschen Sie den Ordner", "Welche Datei öffnen Sie"; "!"
  // exclaims). A finite verb is an auxiliary or a modal, or a verb in small
  // letters before its subject pronoun or a determiner; a question word
  // that asks for a thing ("welche", "wie viele") may take its noun first.
  // A comparison's "Wie" before its clause ("Wie Sie sehen, …") asks
  // nothing.
  bool GermanQuestionWord(TextSentence*) const {
    if (words_.empty() || !IsPlainWord(0) || !Closed().german_question_words.Holds(Word(0))) {
      return false;
    }
    if (mark_ == "?") return true;
    if (mark_ == "!" || state_ == nullptr) return false;
    size_t verb = 1;
    if (PlainWordFollows(0) &&
        Closed().german_question_words.Holds(absl::StrCat(Word(0), " ", Word(1)))) {
      verb = 2;
    }
    if (Closed().german_question_words_before_noun.Holds(Word(verb - 1)) &&
        PlainWordFollows(verb - 1) &&
        reading_.tokens()[words_[verb]].letter_case == LetterCase::kCapitalised &&
        HasOtherThanVerbSense(*state_, Word(verb))) {
      ++verb;
    }
    return GermanFiniteVerbAt(verb);
  }

  // Whether word k is a finite verb before the rest of its clause (see
  // GermanQuestionWord).
  bool GermanFiniteVerbAt(size_t k) const {
    if (state_ == nullptr || !PlainWordFollows(k - 1) || !PlainWordFollows(k)) return false;
    const absl::string_view word = Word(k);
    if (IsGermanAuxiliary(word) || IsGermanModal(word)) return true;
    const absl::string_view next = Word(k + 1);
    return reading_.tokens()[words_[k]].letter_case == LetterCase::kLower &&
           HasVerbSense(state_, word) &&
           (Closed().german_pronouns_after_verb.Holds(next) || IsGermanDeterminer(next));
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

  // How many words lead a German command before its verb: "Bitte" or a
  // sequencing phrase of any length ("Danach", "Als Nächstes", "Zu guter
  // Letzt"), its words plain and written apart by blanks alone; 0 for none.
  size_t GermanCommandLead() const {
    if (words_.empty() || !IsPlainWord(0)) return 0;
    if (absl::EqualsIgnoreCase(Word(0), "bitte")) return 1;
    size_t plain = 1;
    while (PlainWordFollows(plain - 1)) ++plain;
    const PhraseSense* phrase =
        GermanSequencingPhraseOpening([this](size_t k) { return Word(k); }, plain);
    return phrase == nullptr ? 0 : WordsOf(*phrase);
  }

  bool GermanSequencingAdverb(TextSentence* sentence) const {
    const size_t lead = GermanCommandLead();
    if (!(mark_ != "?" && lead > 0 && GermanVerbThenSie(lead))) return false;
    sentence->verb = static_cast<int>(words_[lead]);
    return true;
  }

  // A du-form first, or after a command's lead, before what it acts on
  // ("Kopiere die Datei.", "Als Nächstes drucke die Seite."), also where
  // the form is a noun too ("Drucke", "Teile"): a count, a kept token or a
  // word that shows it commands follows it.
  bool GermanDuForm(TextSentence* sentence) const {
    const size_t at = GermanCommandLead();
    if (!(state_ != nullptr && mark_ != "?" && words_.size() > at + 1 && IsPlainWord(at) &&
          words_[0] == FirstTokenWithLetters(*sentence) &&
          reading_.tokens()[words_[at]].letter_case ==
              (at == 0 ? LetterCase::kCapitalised : LetterCase::kLower))) {
      return false;
    }
    std::string infinitive;
    if (GermanDuFormInfinitive(*state_, InSmallLetters(Word(at)), &infinitive) == 0 ||
        (IsPlainWord(at + 1) &&
         !ShowsGermanDuCommand(Word(at + 1), mark_.empty(),
                               mark_.empty() && HasOtherThanVerbSense(*state_, Word(at))))) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[at]);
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

  // An infinitive last: a command label, asked or not ("Beete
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
    // Closed by ".", a pair of separable verbs written joined is no
    // finite verb ("Die Seitenleiste ein-/ausblenden."), and a pair of
    // opposite infinitives after a text's article and noun is the command
    // interfaces word so, joined by "/", "|" or "oder", the first cut
    // short or not ("Die Seitenleiste sperren / entsperren.", "... an-
    // oder abschalten."), where the two are opposites.
    const TextToken& last_token = reading_.tokens()[words_[last]];
    bool opposite_infinitives = false;
    if (words_.size() >= 4 && Closed().german_articles_of_subjects.HoldsAsWritten(
                                  InSmallLetters(reading_.TokenText(words_[0])))) {
      const size_t begin = reading_.tokens()[words_[2]].begin;
      const absl::string_view after_noun = reading_.text().substr(begin, last_token.end - begin);
      const absl::optional<ClosingInfinitivePair> pair =
          GermanClosingInfinitivePair(state_, after_noun);
      // Adverbs in small letters may stand before the pair ("Die Ordner
      // jetzt auf- oder zuklappen.").
      opposite_infinitives =
          pair.has_value() &&
          (pair->begin == 0 || IsLowerWord(absl::StrReplaceAll(
                                   after_noun.substr(0, pair->begin - 1), {{" ", ""}})));
    }
    const bool pair_of_infinitives =
        mark_ == "." &&
        (opposite_infinitives ||
         (last_token.state_pair >= 0 && static_cast<size_t>(last_token.state_pair) < words_[last] &&
          IsGermanPairOfSeparableInfinitives(InSmallLetters(reading_.text().substr(
              reading_.tokens()[last_token.state_pair].begin,
              last_token.end - reading_.tokens()[last_token.state_pair].begin)))));
    if (!((mark_ != "." || pair_of_infinitives) && mark_ != "!" && no_finite_verb &&
          infinitive_closes(closing))) {
      return false;
    }
    // A kept name and its pair of states alone are the name's states, as
    // "BRL an/aus" is, no command ("BRL einblenden/ausblenden").
    const TextToken& closing_token = reading_.tokens()[words_[closing]];
    if (words_.size() == 3 && closing == last && closing_token.state &&
        closing_token.state_pair == static_cast<int>(words_[1]) && !IsPlainWord(0) &&
        reading_.tokens()[words_[0]].kept != KeptAs::kNotKept) {
      return false;
    }
    sentence->verb = static_cast<int>(words_[closing]);
    return true;
  }

  bool GermanShortLabel(TextSentence*) const {
    return !HoldsGermanFiniteVerb() && mark_.empty() && words_.size() <= 4;
  }

  // Rules command_label and noun_label: a label written as labels are (the
  // opener with a capital, in title case or sentence case, where the head
  // ends it), no finishing mark, no finite verb, read as the catalogues use
  // its opener and the word after it.
  LabelReading LabelOfOpener(TextSentence* sentence, size_t opener,
                             absl::string_view mark) const {
    const size_t next = opener + 1;
    if (reads_label_ == nullptr || opener != 0 || !mark.empty() || next >= words_.size() ||
        words_[next] != words_[opener] + 1 || !IsPlainWord(next) ||
        reading_.tokens()[words_[opener]].letter_case == LetterCase::kLower) {
      return LabelReading::kUnknown;
    }
    const LetterCase next_case = reading_.tokens()[words_[next]].letter_case;
    if ((next_case != LetterCase::kCapitalised && next_case != LetterCase::kCapitals &&
         next_case != LetterCase::kLower) ||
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
    // ("Toggle Seed Order") leaves the rule.
    const size_t head = next;
    // The head a noun, whose phrase a pair's slash does not go on with
    // ("Split Sideways", "Duplicate Bed / Row" leave the rule).
    if (!HasNounSense(Word(head)) ||
        (words_[head] + 1 < sentence->end_token &&
         absl::string_view("/|-").find(reading_.TokenText(words_[head] + 1)) !=
             absl::string_view::npos &&
         reading_.TokenText(words_[head] + 1).size() == 1)) {
      return LabelReading::kUnknown;
    }
    const bool word_after = PlainWordFollows(head);
    if (word_after && !Closed().english_prepositions.Holds(Word(head + 1))) return LabelReading::kUnknown;
    // In sentence case, words after the head may be running text's
    // ("Export logs to a file"): the head ends such a label.
    if (word_after && next_case == LetterCase::kLower) return LabelReading::kUnknown;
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

  // A verb as the opener of a command before its object: a verb sense, or
  // the one the package keeps for the commands of an English word whose
  // sentence senses hold none ("Mute the chat", "View the log").
  bool IsCommandVerb(absl::string_view word) const {
    return IsVerb(word) || (state_ != nullptr && reading_.language() == "en" &&
                            HasKeptVerbSense(*state_, InSmallLetters(word)));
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

}  // namespace

std::vector<absl::string_view> SentenceKindRuleNames(absl::string_view language) {
  return SentenceKinds::RuleNames(language);
}

void DecideSentenceKinds(const MergedDictState* state, const TextReading& reading,
                         const OpensCommandsTest& opens_commands,
                         const ReadsLabelTest& reads_label,
                         std::vector<TextSentence>* sentences) {
  const SentenceKinds kinds(state, reading, opens_commands, reads_label);
  for (TextSentence& sentence : *sentences) kinds.Decide(&sentence);
}

bool IsEnglishFiniteAuxiliary(absl::string_view word) { return Closed().english_finite_auxiliaries.Holds(word); }

uint32_t GermanDuFormInfinitive(const MergedDictState& state, absl::string_view lower_form,
                                std::string* infinitive) {
  if (lower_form.size() < 4 || !absl::EndsWith(lower_form, "e") || IsGermanAuxiliary(lower_form) ||
      IsGermanModal(lower_form)) {
    return 0;
  }
  // "kopiere" of "kopieren", "speichere" of "speichern".
  const absl::string_view stem = lower_form.substr(0, lower_form.size() - 1);
  for (std::string candidate :
       {absl::StrCat(lower_form, "n"), absl::EndsWith(stem, "er") || absl::EndsWith(stem, "el")
                                           ? absl::StrCat(stem, "n")
                                           : std::string()}) {
    if (candidate.empty()) continue;
    const uint32_t number = LookupSrcTextWord(state, candidate);
    if (number != 0 && PartsOfSpeechOf(state, number).find('v') != std::string::npos) {
      *infinitive = std::move(candidate);
      return number;
    }
  }
  return 0;
}

bool ShowsGermanDuCommand(absl::string_view next, bool label, bool form_is_noun) {
  return Closed().german_words_after_command_verb.Holds(next) &&
         !(label && form_is_noun && absl::EqualsIgnoreCase(next, "der"));
}

bool HasOtherThanVerbSense(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, InSmallLetters(word));
  if (number == 0) return false;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  return std::any_of(senses.begin(), senses.end(),
                     [](const auto& sense) { return sense.first != "verb"; });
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

namespace {

// The record's command whose verb is the first word of a label that opens
// it, or null.
const TextSentence* CommandOpeningLabel(const TextReading* reading, absl::string_view label) {
  if (reading == nullptr) return nullptr;
  std::vector<std::string> words = absl::StrSplit(label, ' ', absl::SkipEmpty());
  if (words.empty()) return nullptr;
  words.resize(1);
  const absl::optional<size_t> at = reading->FindWords(words);
  if (!at.has_value()) return nullptr;
  const TextSentence& sentence = reading->SentenceOf(*at);
  if (sentence.kind != SentenceKind::kCommand || sentence.verb != static_cast<int>(*at)) {
    return nullptr;
  }
  return &sentence;
}

}  // namespace

std::string PhrasalVerbOpeningLabel(const TextReading* reading, absl::string_view label) {
  const TextSentence* sentence = CommandOpeningLabel(reading, label);
  if (sentence == nullptr) return std::string();
  for (const auto& [token, key] : sentence->phrasal_verbs) {
    if (token == sentence->verb) return key;
  }
  return std::string();
}

bool CausativeOpensLabel(const TextReading* reading, absl::string_view label) {
  const TextSentence* sentence = CommandOpeningLabel(reading, label);
  return sentence != nullptr && sentence->causative_verb >= 0;
}

}  // namespace translating::native_app::mergeddict
