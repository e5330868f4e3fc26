// German labels composed into English: the verb first, compounds cut
// into the parts the entries know, genitives, participles and adverbs where
// English labels put them, in the case style of English labels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labels/compose_label.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"
#include "translating/native_app/dictionary/labels/labels_internal.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {
namespace {

// A compound part shorter than this is no word of its own.
constexpr size_t kMinCompoundPart = 3;
// A compound's first part no entry holds takes the package's answer from
// this length on (in bytes).
constexpr size_t kMinAnsweredModifier = 6;
// The most characters a compound's part has beyond a key it is looked up
// by: a linking element or a plural ending ("en", "es").
constexpr size_t kLongestLink = 2;

class GermanLabel {
 public:
  explicit GermanLabel(const Entries& entries) : entries_(entries) {
    keep_articles_ = entries_.Single(kStyle, "articles") == kKeepArticles;
    // Inside a label ("Zeit zwischen den Bildern") English may say no
    // article where an opening one is kept.
    const absl::optional<std::string> inner =
        entries_.Single(kStyle, "inner_articles");
    keep_inner_articles_ =
        inner.has_value() ? *inner == kKeepArticles : keep_articles_;
  }

  // `ordinals` holds each given word's ordinal (ComposeLabel).
  bool Compose(const std::vector<std::string>& given,
               const std::vector<uint64_t>& ordinals, ComposedLabel* out) {
    if (TimeAgo(given, out) || TwoCommands(given, out)) return true;
    const std::vector<std::string> words = WithPartsCompleted(given);
    std::vector<std::string> english;
    size_t end = words.size();
    std::string verb;
    // A participle that ends a label ends the English one too ("Keine
    // Geräte gefunden": "No devices found"), the adverb before it with it
    // ("erfolgreich abgeschlossen": "successfully completed").
    std::vector<std::string> participle_phrase;
    if (words.size() >= 2 && !StartsWithCapital(words.back())) {
      const std::string participle = ParticipleOf(Lower(words.back()));
      if (!participle.empty()) {
        --end;
        participle_phrase.push_back(participle);
        const std::string before = Lower(words[end - 1]);
        const std::string adverb =
            end >= 2 && !StartsWithCapital(words[end - 1]) ? AdverbOf(before)
                                                           : std::string();
        if (!adverb.empty()) {
          --end;
          participle_phrase.insert(participle_phrase.begin(), adverb);
        }
      }
    }
    // The verb that ends a command: of two words ("neu berechnen"), of one, or
    // two joined ("starten oder stoppen").
    const bool command = participle_phrase.empty();
    if (command && words.size() >= 3 && !StartsWithCapital(words[end - 2]) &&
        !StartsWithCapital(words.back())) {
      const absl::optional<VerbEntry> entry =
          entries_.Verb(Lower(words[end - 2]) + " " + Lower(words.back()));
      if (entry.has_value()) {
        verb = entry->verb;
        end -= 2;
      }
    }
    if (command && verb.empty() && words.size() >= 2 &&
        !StartsWithCapital(words.back())) {
      verb = VerbOf(Lower(words.back()));
      if (!verb.empty()) --end;
      if (!verb.empty() && end >= 2 &&
          Among(Lower(words[end - 1]), {"und", "oder"})) {
        // Its first verb cut short by a hyphen ("ein- oder ausblenden").
        std::string first_word = Lower(words[end - 2]);
        if (absl::EndsWith(first_word, "-")) {
          first_word = WholeOfCutShortWord(first_word, Lower(words.back()),
                                           [this](absl::string_view lower) {
                                             return !VerbOf(std::string(lower)).empty();
                                           });
        }
        const std::string first = first_word.empty() ? std::string() : VerbOf(first_word);
        const absl::optional<std::string> joiner =
            entries_.Word(kWord, Lower(words[end - 1]));
        if (!first.empty() && joiner.has_value()) {
          verb = first + " " + *joiner + " " + verb;
          end -= 2;
        }
      }
    }
    // The command's verb as the catalogues' prepositions after it are
    // keyed: its last word.
    std::string verb_key;
    if (!verb.empty()) {
      verb_key = Lower(words.back());
      for (absl::string_view part : absl::StrSplit(verb, ' ')) {
        english.emplace_back(part);
      }
    }
    bool after_noun = false;
    std::string previous_adjective;
    std::string article;
    std::string ending_adverb;
    for (size_t i = 0; i < end; ++i) {
      const std::string& word = words[i];
      const std::string lower = Lower(word);
      if (Among(lower, {"der", "die", "das", "den", "dem", "des", "ein", "eine",
                        "einen", "einem", "einer", "eines"})) {
        const bool definite = lower[0] == 'd';
        CloseGenitive(&english);
        if (after_noun && (lower == "der" || lower == "des")) {
          // "Breite der Spalte": "Column width" where English labels put
          // the genitive's noun first, else "Width of column".
          // An -ing form takes its object as a verb does ("Leeren des
          // Papierkorbs": "Emptying trash").
          if (head_is_gerund_) {
            genitive_done_ = true;
          } else if (!genitive_done_ && GenitiveFirst(words[i - 1])) {
            genitive_at_ = english.size();
          } else if (english.empty() || english.back() != "of") {
            english.push_back("of");
          }
        } else if (i == 0 ? keep_articles_ : keep_inner_articles_) {
          english.push_back(definite ? "the" : "a");
        }
        after_noun = false;
        article = lower;
        continue;
      }
      if (Among(lower, {"kein", "keine", "keinen", "keinem", "keiner"})) {
        CloseGenitive(&english);
        english.push_back("no");
        previous_adjective = lower;
        continue;
      }
      // An ordinal before a word, in small letters or opening the label
      // ("die achte Datei", "Achter Fehler"); a capital inside makes a
      // noun of it ("von Dritten").
      if (ordinals[i] != 0 && i + 1 < end && (i == 0 || !StartsWithCapital(word))) {
        const std::string ordinal =
            WriteNumberWords(ordinals[i], NumberKind::kOrdinal, "en");
        if (ordinal.empty()) return false;
        CloseGenitive(&english);
        english.push_back(ordinal);
        previous_adjective = lower;
        after_noun = false;
        continue;
      }
      // An adverb of frequency goes before the English command as before
      // the German one ("Nie nachfragen": "Never ask").
      if (i == 0 && !verb.empty() &&
          IsFrequencyAdverb(lower, "de")) {
        const absl::optional<EnglishAdjective> adverb =
            entries_.EnglishAdjectiveOf(lower);
        if (adverb.has_value() && IsFrequencyAdverb(adverb->sense, "en")) {
          english.insert(english.begin(), adverb->sense);
          continue;
        }
      }
      // "Nur neue Dateien": "New files only"; the opening capital
      // makes no noun of the adverb.
      if (i == 0 && end >= 2) {
        const absl::optional<EnglishAdjective> adverb =
            entries_.EnglishAdjectiveOf(lower);
        if (adverb.has_value() && adverb->back) {
          ending_adverb = adverb->sense;
          continue;
        }
        // An adverb that opens a command before its object ends the
        // English one ("Hier Schuppen öffnen": "Open shed here").
        if (!verb.empty() && end >= 2 && StartsWithCapital(words[1]) &&
            adverb.has_value() && !Inflected(lower) &&
            !entries_.EnglishNounOf(word).has_value()) {
          ending_adverb = adverb->sense;
          continue;
        }
      }
      // The preposition the command's verb takes in English ("In neuen
      // Schuppen verschieben": "Move to new shed"), else the word's own.
      absl::optional<std::string> function_word;
      if (!verb_key.empty()) {
        if (absl::optional<PrepositionEntry> preposition =
                entries_.PrepositionOf(lower, verb_key)) {
          function_word = preposition->word;
        }
      }
      if (!function_word.has_value()) {
        function_word = entries_.Word(kWord, lower);
      }
      if (function_word.has_value()) {
        CloseGenitive(&english);
        english.push_back(*function_word);
        after_noun = false;
        previous_adjective = lower;  // "alle" before a plural
        continue;
      }
      const bool noun_like =
          StartsWithCapital(word) &&
          (i > 0 || i + 1 == end || !LooksAttributive(word, words[i + 1]));
      if (noun_like) {
        // German joins nouns into compounds: two side by side ("Hund
        // Katze") are no label.
        if (after_noun) return false;
        // After an article the number shows in the article: "-e" is the
        // weak ending of the singular ("das aktuelle Fenster"), "die" of a
        // masculine or neuter noun its plural ("die Fenster").
        std::string number_cue = previous_adjective;
        if (article == "die") {
          number_cue = "alle";
        } else if (!article.empty()) {
          number_cue.clear();
        }
        std::vector<std::string> noun;
        // A noun before another is singular in English ("column width").
        singular_ = genitive_at_.has_value();
        genitive_s_ = article == "des";
        head_is_gerund_ = false;
        // An infinitive that opens a label before a preposition is a
        // command ("Beginnen bei Spalte": "Start at column"); before "von"
        // it is a noun with its object ("Speichern von Dateien").
        verb_first_ = i == 0 && verb.empty() && end >= 2 &&
                      Among(Lower(words[1]),
                            {"bei", "mit", "nach", "zu", "in", "auf", "für",
                             "aus", "an", "über", "unter", "ohne", "als",
                             "im", "am", "zum", "zur", "beim"});
        // A word completed from the compound after "und" ("Kopf-" as
        // "Kopfzeilen") is not written so: nothing of it is kept as written.
        may_keep_ = word == given[i];
        const bool composed = Noun(word, number_cue, i, &noun);
        may_keep_ = true;
        verb_first_ = false;
        if (!composed) return false;
        singular_ = false;
        if (!genitive_at_) head_noun_at_ = english.size();
        english.insert(english.end(), noun.begin(), noun.end());
        after_noun = true;
        previous_adjective.clear();
        article.clear();
        continue;
      }
      const std::string adjective = AdjectiveOf(lower);
      if (adjective.empty()) return false;
      english.push_back(Inflected(lower) ? AttributiveOf(adjective)
                                         : adjective);
      // "-en" after "keine" or "alle" is the plural's ending ("keine
      // freigegebenen Ordner"): the number stays with the first word.
      if (!Among(previous_adjective, {"keine", "alle"}) ||
          !absl::EndsWith(lower, "en")) {
        previous_adjective = lower;
      }
      after_noun = false;
    }
    if (genitive_at_ && *genitive_at_ < english.size()) {
      std::rotate(english.begin() + head_noun_at_,
                  english.begin() + *genitive_at_, english.end());
      genitive_at_.reset();
    }
    CloseGenitive(&english);
    if (!ending_adverb.empty()) english.push_back(ending_adverb);
    if (english.empty()) return false;
    english.insert(english.end(), participle_phrase.begin(),
                   participle_phrase.end());
    // "a" before a vowel is "an".
    for (size_t k = 0; k + 1 < english.size(); ++k) {
      if (english[k] == "a" && !english[k + 1].empty() &&
          std::string("aeiou").find(Lower(english[k + 1])[0]) !=
              std::string::npos) {
        english[k] = "an";
      }
    }
    out->text = CasedEnglish(entries_, english);
    out->kept = kept_;
    out->names = NamesKept();
    return true;
  }

 private:
  std::string VerbOf(const std::string& lower) const {
    if (absl::optional<VerbEntry> entry = entries_.Verb(lower)) {
      return entry->verb;
    }
    // A participle ("abgeschlossen": "completed") ends no command.
    const std::string answer = entries_.Answer(lower);
    if (!answer.empty() && answer.find(' ') == std::string::npos &&
        IsGermanInfinitive(lower) && !absl::EndsWith(answer, "ed") &&
        entries_.PartsOfSpeech(lower).find('v') != std::string::npos) {
      return Lower(answer);
    }
    return "";
  }

  // "Kopf- und Fußzeilen" is "Kopfzeilen und Fußzeilen": a first part
  // cut short before "und" or "oder" takes the last part of the compound
  // after it, where that compound cuts into known parts or the whole word
  // has an entry.
  std::vector<std::string> WithPartsCompleted(
      const std::vector<std::string>& words) const {
    std::vector<std::string> completed = words;
    for (size_t i = 0; i + 2 < words.size(); ++i) {
      const std::string& part = words[i];
      if (part.size() < kMinCompoundPart + 1 || part.back() != '-' ||
          !StartsWithCapital(part) || !StartsWithCapital(words[i + 2]) ||
          !Among(Lower(words[i + 1]), {"und", "oder"})) {
        continue;
      }
      const std::string next = Lower(words[i + 2]);
      // The last part is no longer than a part can be (CompoundParts).
      CompoundParts parts(*this, next);
      for (size_t at = std::max(kMinCompoundPart, parts.FirstCut(next.size()));
           at + kMinCompoundPart <= next.size(); ++at) {
        if (IsContinuationByte(next[at])) continue;
        const std::string whole =
            part.substr(0, part.size() - 1) + next.substr(at);
        std::vector<std::string> modifier;
        if (!entries_.EnglishNounOf(whole).has_value() &&
            (parts.Head(at, next.size()).empty() ||
             !parts.Modifier(at, /*depth=*/0, &modifier))) {
          continue;
        }
        completed[i] = whole;
        break;
      }
    }
    return completed;
  }

  // Whether English labels put the noun of a genitive after this German
  // noun first: the noun's own style, else that of most labels.
  bool GenitiveFirst(const std::string& noun) const {
    absl::optional<std::string> style = entries_.Single(kGenitiveNoun, noun);
    if (!style.has_value()) style = entries_.Single(kStyle, "genitive");
    return style == kFronted;
  }

  // A genitive that more words follow says "of" after all.
  void CloseGenitive(std::vector<std::string>* english) {
    if (!genitive_at_) return;
    english->insert(english->begin() + *genitive_at_, "of");
    genitive_at_.reset();
    genitive_done_ = true;
  }

  // Two infinitives alone are two commands, each capitalised
  // ("Hinzufügen oder Entfernen": "Add or Remove"), not -ing forms.
  bool TwoCommands(const std::vector<std::string>& words,
                   ComposedLabel* out) const {
    if (words.size() != 3 || !StartsWithCapital(words[0]) ||
        !StartsWithCapital(words[2])) {
      return false;
    }
    const absl::optional<std::string> joiner =
        entries_.Word(kWord, Lower(words[1]));
    if (!joiner.has_value() || !Among(Lower(words[1]), {"und", "oder"})) {
      return false;
    }
    std::vector<std::string> verbs;
    for (const std::string& word : {words[0], words[2]}) {
      const std::string lower = Lower(word);
      const absl::optional<VerbEntry> verb = entries_.Verb(lower);
      if (!IsGermanInfinitive(lower) || !verb.has_value() ||
          verb->gerund.empty() || verb->verb.find(' ') != std::string::npos) {
        return false;
      }
      verbs.push_back(Capitalised(verb->verb));
    }
    out->text = absl::StrCat(verbs[0], " ", *joiner, " ", verbs[1]);
    return true;
  }

  // "Vor drei Wochen": "Three weeks ago", a span of time before now.
  bool TimeAgo(const std::vector<std::string>& words, ComposedLabel* out) {
    if (words.size() != 3 || Lower(words[0]) != "vor" ||
        StartsWithCapital(words[1]) || !StartsWithCapital(words[2])) {
      return false;
    }
    const std::string count_word = Lower(words[1]);
    std::string count;
    if (Among(count_word, {"einer", "einem"})) {
      count = "one";
    } else if (const absl::optional<NumberWords> number = ReadNumberAt(words, 1, "de");
               number.has_value() && number->kind == NumberKind::kCardinal) {
      count = WriteNumberWords(number->value, NumberKind::kCardinal, "en");
    }
    if (count.empty() || count.find(' ') != std::string::npos) return false;
    std::vector<std::string> span;
    if (!Noun(words[2], count_word == "einer" ? "" : "alle", 2, &span) ||
        span.size() != 1 ||
        !IsTimeUnitWord(span[0], "en")) {
      kept_.clear();
      return false;
    }
    out->text = CasedEnglish(entries_, {count, span[0], "ago"});
    out->kept = kept_;
    out->names = NamesKept();
    return true;
  }

  // The English of a German past participle that no command ends with:
  // formed as participles are ("gefunden", "abgebrochen", "geleert",
  // "erkannt") and given a participle sense by the dictionary; the
  // catalogues' sense first (as a label's last word, else as an
  // adjective), else the dictionary's participle that is also its answer,
  // else its first.
  std::string ParticipleOf(const std::string& lower) const {
    const bool ends_as_participle =
        absl::EndsWith(lower, "t") || absl::EndsWith(lower, "en");
    if (!ends_as_participle) return "";
    // A participle in -en has "ge" of its own, after a separable prefix
    // where the verb has one; an infinitive ("verlassen") does not.
    const bool marked = HasParticipleGe(lower);
    if (absl::EndsWith(lower, "en") && !marked) return "";
    // The dictionary gives a participle's senses as a participle's, or, with
    // its "ge", as an adjective's ("abgeschlossen": "completed").
    std::vector<std::string> participles = entries_.Senses(lower, "participle");
    if (participles.empty() && marked) {
      participles = entries_.Senses(lower, "adjective");
    }
    if (participles.empty()) return "";
    const auto is_participle = [&participles](const std::string& english) {
      return absl::EndsWith(english.substr(0, english.find(' ')), "ed") ||
             std::find(participles.begin(), participles.end(), english) !=
                 participles.end();
    };
    // The catalogues may link it as the verb that ends a command, but
    // its sense says it is no infinitive ("gefunden": "found").
    const absl::optional<VerbEntry> entry = entries_.Verb(lower);
    const std::string verb = entry.has_value() ? entry->verb : "";
    if (!verb.empty() && !is_participle(verb)) return "";
    // The catalogues' sense where it ends labels first.
    if (!verb.empty() && IsOneParticiple(verb)) return verb;
    const absl::optional<EnglishAdjective> adjective =
        entries_.EnglishAdjectiveOf(lower);
    if (adjective.has_value() && !adjective->back) return adjective->sense;
    const std::string answer = Lower(entries_.Answer(lower));
    if (is_participle(answer) && IsOneParticiple(answer)) return answer;
    if (!IsOneParticiple(participles[0])) return "";
    return Lower(participles[0]);
  }

  // Whether an English participle is one word, or a phrasal verb's with
  // its particle, one unit ("switched on").
  static bool IsOneParticiple(const std::string& english) {
    const size_t blank = english.find(' ');
    return blank == std::string::npos ||
           (english.find(' ', blank + 1) == std::string::npos &&
            IsEnglishOppositeParticle(english.substr(blank + 1)));
  }

  // The English adverb of a German adjective before a participle: its
  // sense, with "-ly" where the sense is an adjective ("automatisch":
  // "automatically").
  std::string AdverbOf(const std::string& lower) const {
    if (lower == "nicht") return "not";
    if (entries_.Word(kWord, lower).has_value()) return "";
    std::string english = AdjectiveOf(lower);
    if (english.empty() || english.find(' ') != std::string::npos) return "";
    if (absl::EndsWith(english, "ly")) return english;
    if (absl::EndsWith(english, "ic")) return english + "ally";
    if (absl::EndsWith(english, "le"))
      return english.substr(0, english.size() - 1) + "y";
    if (absl::EndsWith(english, "y"))
      return english.substr(0, english.size() - 1) + "ily";
    return english + "ly";
  }

  // Whether a German adjective has an ending: it stands before a noun.
  static bool Inflected(const std::string& lower) {
    for (absl::string_view ending : {"e", "en", "em", "er", "es"}) {
      if (absl::EndsWith(lower, ending) &&
          lower.size() >= ending.size() + kMinCompoundPart) {
        return true;
      }
    }
    return false;
  }

  // Before a noun an English adverb of a German adjective is the adjective
  // its suffix says ("momentanes": "currently" is "current").
  static std::string AttributiveOf(const std::string& english) {
    // An adverb's suffix and the adjective's ending it stands for.
    constexpr const char* kSuffixes[][2] = {
        {"ically", "ic"}, {"tly", "t"},     {"ively", "ive"}, {"ously", "ous"},
        {"ately", "ate"}, {"ably", "able"}, {"ibly", "ible"}};
    for (const auto& [adverb, adjective] : kSuffixes) {
      if (!absl::EndsWith(english, adverb)) continue;
      const std::string stem =
          english.substr(0, english.size() - std::strlen(adverb)) + adjective;
      return stem.size() >= 4 ? stem : english;
    }
    return english;
  }

  // The sense of an adjective's form, or the one two other forms of its
  // stem agree on where they agree on another ("ausgewähltes" as
  // "ausgewählte" and "ausgewählten": "selected"): a form's links are few.
  std::string FormsAgreeOn(const std::string& lower,
                           const std::string& sense) const {
    std::string stem = lower;
    for (absl::string_view ending : {"en", "em", "er", "es", "e"}) {
      if (absl::EndsWith(lower, ending) &&
          lower.size() >= ending.size() + kMinCompoundPart) {
        stem = lower.substr(0, lower.size() - ending.size());
        break;
      }
    }
    std::vector<std::string> senses;
    for (absl::string_view ending : {"", "e", "en", "em", "er", "es"}) {
      const std::string form = stem + std::string(ending);
      if (form == lower) continue;
      const absl::optional<EnglishAdjective> entry =
          entries_.EnglishAdjectiveOf(form);
      if (entry.has_value()) senses.push_back(entry->sense);
    }
    for (const std::string& other : senses) {
      if (other != sense &&
          std::count(senses.begin(), senses.end(), other) >= 2) {
        return other;
      }
    }
    return sense;
  }

  // A capitalised first word before a capitalised one that reads as an
  // adjective with an ending ("Neue Scheune").
  bool LooksAttributive(const std::string& word,
                        const std::string& next) const {
    if (!StartsWithCapital(next)) return false;
    const std::string lower = Lower(word);
    if (AdjectiveOf(lower).empty()) return false;
    return !entries_.EnglishNounOf(word).has_value() ||
           absl::EndsWith(lower, "e") ||
           absl::EndsWith(lower, "er") || absl::EndsWith(lower, "es") ||
           absl::EndsWith(lower, "en");
  }

  // The English number of a compound's part that is a number word ("Ein-"
  // of "Ein-Klick-": "one", never the article), or empty.
  static std::string NumberOfPart(const std::string& lower) {
    absl::optional<NumberWords> number = ReadNumberWord(lower, "de");
    if (lower == "ein") number = NumberWords{1, NumberKind::kCardinal};
    if (!number.has_value() || number->kind != NumberKind::kCardinal) return "";
    return WriteNumberWords(number->value, NumberKind::kCardinal, "en");
  }

  std::string AdjectiveOf(const std::string& lower) const {
    if (absl::optional<EnglishAdjective> entry =
            entries_.EnglishAdjectiveOf(lower)) {
      return FormsAgreeOn(lower, entry->sense);
    }
    // Another form of the same stem ("neuen": "neue").
    for (absl::string_view ending : {"en", "em", "er", "es", "e"}) {
      if (!absl::EndsWith(lower, ending) ||
          lower.size() < ending.size() + kMinCompoundPart) {
        continue;
      }
      const std::string stem = lower.substr(0, lower.size() - ending.size());
      for (absl::string_view other : {"", "e", "en", "er", "es"}) {
        if (absl::optional<EnglishAdjective> entry =
                entries_.EnglishAdjectiveOf(stem + std::string(other))) {
          return entry->sense;
        }
      }
      break;
    }
    // The package's answer of the form or of its bare stem
    // ("editierbare": "editierbar").
    std::vector<std::string> forms = {lower};
    for (absl::string_view ending : {"en", "em", "er", "es", "e"}) {
      if (absl::EndsWith(lower, ending) &&
          lower.size() >= ending.size() + kMinCompoundPart) {
        forms.push_back(lower.substr(0, lower.size() - ending.size()));
        break;
      }
    }
    for (const std::string& form : forms) {
      const std::string answer = entries_.Answer(form);
      if (!answer.empty() && answer.find(' ') == std::string::npos &&
          entries_.PartsOfSpeech(form).find('a') != std::string::npos) {
        return Lower(answer);
      }
    }
    // A participle with an adjective's ending ("ausgeführtes"): the
    // participle's sense.
    if (forms.size() == 2) return ParticipleOf(forms[1]);
    return "";
  }

  // A German word of two parts joined by a hyphen read as one: a first
  // part that is an acronym kept as written, its expansion no translation
  // ("DNS-Server": "DNS server"); else the two written together where the
  // dictionaries hold that as a noun and say both parts ("Energiespar-Modus":
  // "Energiesparmodus": "low-power mode").
  bool HyphenCompound(const std::string& word, const std::string& adjective_before, size_t at,
                      std::vector<std::string>* english) {
    const size_t hyphen = word.find('-');
    if (hyphen == std::string::npos || hyphen == 0 || hyphen + 1 >= word.size()) return false;
    const std::string first = word.substr(0, hyphen);
    const std::string rest = word.substr(hyphen + 1);
    // Three parts at most ("USB-DNS-Server"): each part reads the tail
    // after it again.
    if (std::count(word.begin(), word.end(), '-') > 2) return false;
    if (IsAcronymShaped(first, /*digits=*/false)) {
      const size_t kept_before = kept_.size();
      std::vector<std::string> head;
      if (!Noun(rest, adjective_before, at + 1, &head) || kept_.size() != kept_before) {
        kept_.resize(kept_before);
        return false;
      }
      *english = {first};
      english->insert(english->end(), head.begin(), head.end());
      return true;
    }
    if (first.size() < kMinCompoundPart || rest.find('-') != std::string::npos ||
        !StartsWithCapital(rest)) {
      return false;
    }
    // The reading says both parts, in two words at least: one word is the
    // head's alone ("Saudirial": "riyal").
    const std::string together = absl::StrCat(first, Lower(rest));
    std::vector<std::string> joined;
    if (const absl::optional<EnglishNoun> entry = entries_.EnglishNounOf(together)) {
      joined = entry->singular;
    } else if (const std::string answer = entries_.Answer(together);
               !answer.empty() &&
               entries_.PartsOfSpeech(together).find('n') != std::string::npos) {
      joined = absl::StrSplit(NounOfAnswer(together, answer), ' ');
    }
    if (joined.size() < 2) return false;
    *english = std::move(joined);
    return true;
  }

  // The English of a German noun as written: its entry (the plural where
  // the noun or the adjective before it says so), the gerund of a verb's
  // infinitive ("Kopieren": "copying"), its parts ("Spaltenbreite":
  // "column width"), the package's answer, or the word kept as written.
  bool Noun(const std::string& word, const std::string& adjective_before,
            size_t at, std::vector<std::string>* english) {
    // After "des" a noun no entry or answer holds may be the genitive of
    // one that is held ("Rezepts": "Rezept").
    if (genitive_s_) {
      genitive_s_ = false;
      if (!entries_.EnglishNounOf(word).has_value() &&
          entries_.Answer(word).empty()) {
        for (absl::string_view ending : {"es", "s"}) {
          if (!absl::EndsWith(word, ending) ||
              word.size() < ending.size() + kMinCompoundPart) {
            continue;
          }
          const size_t kept_before = kept_.size();
          if (Noun(word.substr(0, word.size() - ending.size()),
                   adjective_before, at, english) &&
              kept_.size() == kept_before) {
            return true;
          }
          kept_.resize(kept_before);
        }
      }
    }
    if (HyphenCompound(word, adjective_before, at, english)) return true;
    const std::string lower = Lower(word);
    const absl::optional<EnglishNoun> entry = entries_.EnglishNounOf(word);
    if (IsGermanInfinitive(lower)) {
      const absl::optional<VerbEntry> verb = entries_.Verb(lower);
      if (verb_first_ && verb.has_value()) {
        *english = absl::StrSplit(verb->verb, ' ');
        return true;
      }
      if (verb.has_value() && !verb->gerund.empty() &&
          (!entry.has_value() || entry->singular[0] == verb->verb)) {
        head_is_gerund_ = true;
        *english = absl::StrSplit(verb->gerund, ' ');
        return true;
      }
    }
    // A compound linked to one English word only ("Spaltenbreite":
    // "column") says all its parts where they are known.
    CompoundParts compound(*this, lower);
    std::vector<std::string> parts;
    if (entry.has_value() && entry->singular.size() == 1 &&
        !entry->plural.empty() &&
        compound.Read(lower.size(), /*depth=*/0, &parts) &&
        std::find(parts.begin(), parts.end(), entry->singular[0]) !=
            parts.end()) {
      *english = parts;
      return true;
    }
    if (entry.has_value()) {
      const Gender gender = entry->gender;
      const bool plural =
          !singular_ && (gender == kPluralGender ||
                         ((gender == kMasculine || gender == kNeuter) &&
                          (absl::EndsWith(adjective_before, "e") ||
                           Among(adjective_before, {"keine", "alle"})) &&
                          !adjective_before.empty()));
      *english =
          plural && !entry->plural.empty() ? entry->plural : entry->singular;
      return true;
    }
    // A plural ("Tore", a dative's "Ordnern") of a noun with an entry.
    *english = PluralOf(lower, singular_);
    if (!english->empty()) return true;
    // A word the dictionaries hold whole as a noun is read whole, never cut
    // into parts that say something else ("Taschenrechner": "calculator",
    // not "bag computer").
    const std::string whole = entries_.Answer(word);
    if (!whole.empty() &&
        entries_.PartsOfSpeech(word).find('n') != std::string::npos) {
      *english = absl::StrSplit(NounOfAnswer(word, whole), ' ');
      return true;
    }
    if (compound.Read(lower.size(), /*depth=*/0, english)) return true;
    // "Vorschau-Symbolgröße": each part on its own.
    if (word.find('-') != std::string::npos) {
      // A part no entry knows ("XMP") is kept as written and reported;
      // the first, joined to nouns after it, is a name ("Firefox-Lesezeichen").
      const size_t kept_before = kept_.size();
      std::vector<std::string> joined;
      const std::vector<absl::string_view> parts = absl::StrSplit(word, '-');
      // A number word or an adjective before the head is that part, and
      // joins the parts before the head into one modifier
      // ("Ein-Klick-Bestellung": "one-click order").
      bool modifier_of_parts = false;
      for (size_t k = 0; k < parts.size(); ++k) {
        const std::string part(parts[k]);
        std::vector<std::string> part_english;
        const std::string lower = Lower(part);
        std::string own;
        if (k + 2 < parts.size()) {
          // Two parts an adjective written together says ("Schwarz-Weiß-":
          // "schwarzweiß": "black-and-white").
          const std::string together = absl::StrCat(lower, Lower(std::string(parts[k + 1])));
          if (entries_.PartsOfSpeech(together).find('a') != std::string::npos) {
            own = Lower(entries_.Answer(together));
          }
          if (own.find(' ') != std::string::npos) {
            std::replace(own.begin(), own.end(), ' ', '-');
            ++k;
          } else {
            own.clear();
          }
        }
        if (own.empty() && k + 1 < parts.size() && !IsAcronymShaped(part) &&
            !IsStatePair(parts[k], parts[k + 1], "de")) {
          own = NumberOfPart(lower);
          // An adjective of the labels, no noun ("Dunkel-": "dark").
          if (const absl::optional<EnglishAdjective> adjective = entries_.EnglishAdjectiveOf(lower);
              own.empty() && adjective.has_value() && !entries_.EnglishNounOf(part).has_value()) {
            own = adjective->sense;
          }
        }
        if (!own.empty()) {
          part_english = {own};
          modifier_of_parts = true;
        } else if (part.size() < kMinCompoundPart || !Noun(part, "", at + 1, &part_english)) {
          kept_.resize(kept_before);
          joined.clear();
          break;
        }
        if (k + 1 == parts.size() && modifier_of_parts && joined.size() > 1) {
          joined = {absl::StrJoin(joined, "-")};
        }
        joined.insert(joined.end(), part_english.begin(), part_english.end());
      }
      if (!joined.empty()) {
        if (parts.size() > 1 && kept_.size() == kept_before + 1 && kept_.back() == parts[0]) {
          names_.push_back(kept_.back());
        }
        *english = joined;
        return true;
      }
    }
    const std::string answer = entries_.Answer(word);
    if (!answer.empty()) {
      *english = absl::StrSplit(NounOfAnswer(word, answer), ' ');
      return true;
    }
    // Only a capitalised word written so in the label is kept as written:
    // a part in small letters after a hyphen ("Scheunen-liste") is no name.
    if (!kept_.empty() ||
        (!IsStandInShaped(word) &&
         (at == 0 || !may_keep_ || !StartsWithCapital(word) ||
          IsListedNameOfAnyLanguage(word)))) {
      return false;
    }
    kept_.push_back(word);
    *english = {word};
    return true;
  }

  // The English of a compound's first part as it stands: its entry as a
  // first part, else the noun it is with its linking element taken off, or
  // a verb's stem. Every key it looks up has at most kLongestLink
  // characters fewer than the part.
  bool OwnModifier(const std::string& part,
                   std::vector<std::string>* english) const {
    std::vector<std::string> entry = entries_.Phrase(kModifier, part);
    if (!entry.empty()) {
      *english = std::move(entry);
      return true;
    }
    for (absl::string_view link : {"", "s", "n", "en", "es", "-"}) {
      if (!absl::EndsWith(part, link) ||
          part.size() < link.size() + kMinCompoundPart) {
        continue;
      }
      const std::string noun = part.substr(0, part.size() - link.size());
      for (const std::string& form : {noun, noun + "e"}) {
        if (absl::optional<EnglishNoun> noun_entry =
                entries_.EnglishNounOf(Capitalised(form))) {
          *english = std::move(noun_entry->singular);
          return true;
        }
        // A part no entry holds takes the package's answer where it is long
        // enough to be a noun, not a prefix ("Unter", "Vor").
        if (form.size() >= kMinAnsweredModifier) {
          *english = NounAnswer(Capitalised(form));
          if (!english->empty()) return true;
        }
      }
    }
    // A verb's stem ("Sortiermodus": "sorting mode").
    for (absl::string_view ending : {"en", "n"}) {
      if (absl::optional<VerbEntry> verb =
              entries_.Verb(part + std::string(ending))) {
        *english = absl::StrSplit(
            verb->gerund.empty() ? verb->verb : verb->gerund, ' ');
        return true;
      }
    }
    return false;
  }

  // The English of a compound's last part: its entry as a last part or
  // as a noun, or the plural of the noun a plural ending leaves
  // ("leisten": "bars").
  std::vector<std::string> HeadOf(const std::string& head) const {
    std::vector<std::string> english = entries_.Phrase(kHead, head);
    if (!english.empty()) return english;
    if (absl::optional<EnglishNoun> entry =
            entries_.EnglishNounOf(Capitalised(head))) {
      return std::move(entry->singular);
    }
    english = PluralOf(head);
    if (english.empty()) english = NounAnswer(Capitalised(head));
    return english;
  }

  // The package's answer of a noun no entry holds, in lower case.
  std::vector<std::string> NounAnswer(const std::string& noun) const {
    const std::string answer = entries_.Answer(noun);
    if (answer.empty() ||
        entries_.PartsOfSpeech(noun).find('n') == std::string::npos) {
      return {};
    }
    return absl::StrSplit(answer == noun ? answer : Lower(answer), ' ');
  }

  // The English of a noun of a label by the package's whole-input answer.
  // A name both languages write alike ("Bluetooth") keeps its letters. The
  // answer may be another part of speech ("Dokumentation": "Documented"):
  // the dictionary's first noun sense instead where it is one word. A
  // compound's part keeps the answer: the first sense of a part read alone
  // misleads more often ("Rechte").
  std::string NounOfAnswer(const std::string& noun,
                           const std::string& answer) const {
    if (answer == noun) return answer;
    const std::string lower = Lower(answer);
    const std::vector<std::string> nouns = entries_.Senses(noun, "noun");
    if (!nouns.empty() && nouns[0].find(' ') == std::string::npos &&
        std::find(nouns.begin(), nouns.end(), lower) == nouns.end()) {
      return Lower(nouns[0]);
    }
    return lower;
  }

  // The English plural of a German plural whose singular has an entry
  // ("tore": "gates"), by the plural endings German adds; its singular
  // where asked.
  std::vector<std::string> PluralOf(const std::string& lower,
                                    bool singular = false) const {
    for (absl::string_view ending : {"n", "en", "e", "er", "s"}) {
      if (!absl::EndsWith(lower, ending) ||
          lower.size() < ending.size() + kMinCompoundPart) {
        continue;
      }
      absl::optional<EnglishNoun> entry = entries_.EnglishNounOf(
          Capitalised(lower.substr(0, lower.size() - ending.size())));
      if (entry.has_value() && !entry->plural.empty()) {
        return std::move(singular ? entry->singular : entry->plural);
      }
    }
    return {};
  }

  // A German compound cut into parts the entries know ("spaltenbreite":
  // "column width"): of the cuts from the shortest first part on, the first
  // whose last part reads as a noun (HeadOf) and whose first part as a
  // compound's first part (OwnModifier), which may itself be two parts. A
  // part is no longer than the package's longest word and a linking
  // element, so only the cuts that leave so short a last part are tried, a
  // longer word is none of three parts at once, and each part is read once:
  // reading a word takes time bounded by the package, not by the word.
  class CompoundParts {
   public:
    CompoundParts(const GermanLabel& label, absl::string_view word)
        : label_(label),
          word_(word),
          longest_part_(label.entries_.longest_word() + kLongestLink) {}

    // The cut nearest the start of word[0, end) that leaves a last part
    // short enough to be read.
    size_t FirstCut(size_t end) const {
      return CharactersBefore(word_, end, longest_part_);
    }

    // The English of word[0, end): a first part and a last part; at depth 0
    // the first part may be two.
    bool Read(size_t end, int depth, std::vector<std::string>* english) {
      // Each part and the hyphen that may follow it.
      const size_t parts = depth == 0 ? 3 : 2;
      if (!AtMostCharacters(word_.substr(0, end),
                            parts * (longest_part_ + 1))) {
        return false;
      }
      for (size_t at = std::max(kMinCompoundPart, FirstCut(end));
           at + kMinCompoundPart <= end; ++at) {
        if (IsContinuationByte(word_[at])) continue;
        const std::vector<std::string>& head = Head(at, end);
        if (head.empty()) continue;
        std::vector<std::string> modifier;
        if (!Modifier(at, depth, &modifier)) continue;
        *english = std::move(modifier);
        english->insert(english->end(), head.begin(), head.end());
        return true;
      }
      return false;
    }

    // The English of word[0, end) as a compound's first part (a hyphen
    // after it dropped): its own, or at depth 0 of two parts.
    bool Modifier(size_t end, int depth, std::vector<std::string>* english) {
      if (end > 0 && word_[end - 1] == '-') --end;
      auto [own, added] = own_modifiers_.try_emplace(end);
      if (added) {
        std::vector<std::string> reading;
        if (AtMostCharacters(word_.substr(0, end), longest_part_) &&
            label_.OwnModifier(std::string(word_.substr(0, end)), &reading)) {
          own->second = std::move(reading);
        }
      }
      if (own->second.has_value()) {
        *english = *own->second;
        return true;
      }
      return depth == 0 && Read(end, depth + 1, english);
    }

    // The English of word[begin, end) as a compound's last part, empty
    // where it reads as none.
    const std::vector<std::string>& Head(size_t begin, size_t end) {
      auto [head, added] = heads_.try_emplace({begin, end});
      if (added) {
        head->second =
            label_.HeadOf(std::string(word_.substr(begin, end - begin)));
      }
      return head->second;
    }

   private:
    const GermanLabel& label_;
    const absl::string_view word_;
    const size_t longest_part_;
    std::map<std::pair<size_t, size_t>, std::vector<std::string>> heads_;
    std::map<size_t, absl::optional<std::vector<std::string>>>
        own_modifiers_;
  };

  const Entries& entries_;
  bool keep_articles_ = false;
  bool keep_inner_articles_ = false;
  // The names that the label still keeps.
  std::vector<std::string> NamesKept() const {
    std::vector<std::string> names;
    for (const std::string& name : names_) {
      if (std::find(kept_.begin(), kept_.end(), name) != kept_.end()) names.push_back(name);
    }
    return names;
  }

  std::vector<std::string> kept_;
  // Of kept_, the names joined by a hyphen to nouns after them.
  std::vector<std::string> names_;
  // Where the English of a genitive that goes first starts, and the noun
  // it goes before.
  absl::optional<size_t> genitive_at_;
  size_t head_noun_at_ = 0;
  bool genitive_done_ = false;
  // Whether the last noun composed is a verb's -ing form.
  bool head_is_gerund_ = false;
  // The noun to compose follows "des".
  bool genitive_s_ = false;
  // The noun to compose is singular whatever its form.
  bool singular_ = false;
  // An infinitive to compose is a command's verb, no -ing form.
  bool verb_first_ = false;
  // The noun to compose is written so in the label: a word no entry knows
  // may be kept as written.
  bool may_keep_ = true;
};

}  // namespace

bool ComposeFromGerman(const Entries& entries, const std::vector<std::string>& words,
                       const std::vector<uint64_t>& ordinals, ComposedLabel* out) {
  return GermanLabel(entries).Compose(words, ordinals, out);
}

bool ComposePairFromGerman(const Entries& entries, const std::vector<std::string>& words,
                           size_t pair, const std::vector<uint64_t>& ordinals,
                           ComposedLabel* out) {
  const absl::string_view both = words[pair];
  const size_t slash = both.find('/');
  std::string first(both.substr(0, slash));
  const std::string second(both.substr(slash + 1));
  if (absl::EndsWith(first, "-")) {
    // "ein-" of "ein-/ausblenden": "einblenden".
    first = WholeOfCutShortWord(first, second, [&entries](absl::string_view lower) {
      return entries.Verb(lower).has_value() || !entries.Answer(lower).empty();
    });
    if (first.empty()) return false;
  }
  std::vector<std::string> sides[2] = {words, words};
  sides[0][pair] = first;
  sides[1][pair] = second;
  ComposedLabel composed[2];
  for (int k = 0; k < 2; ++k) {
    if (!ComposeFromGerman(entries, sides[k], ordinals, &composed[k])) return false;
  }
  // The one run of words the sides differ in, said as a pair.
  const std::vector<std::string> one = absl::StrSplit(composed[0].text, ' ');
  const std::vector<std::string> other = absl::StrSplit(composed[1].text, ' ');
  size_t head = 0;
  while (head < one.size() && head < other.size() && one[head] == other[head]) ++head;
  size_t tail = 0;
  while (tail + head < one.size() && tail + head < other.size() &&
         one[one.size() - 1 - tail] == other[other.size() - 1 - tail]) {
    ++tail;
  }
  if (head + tail == one.size() || head + tail == other.size()) return false;
  std::vector<std::string> joined(one.begin(), one.begin() + head);
  joined.push_back(absl::StrCat(
      absl::StrJoin(one.begin() + head, one.end() - tail, " "), "/",
      absl::StrJoin(other.begin() + head, other.end() - tail, " ")));
  joined.insert(joined.end(), one.end() - tail, one.end());
  out->text = absl::StrJoin(joined, " ");
  out->kept = std::move(composed[0].kept);
  out->names = std::move(composed[0].names);
  return true;
}

}  // namespace label_wording_internal
}  // namespace translating::native_app::mergeddict
