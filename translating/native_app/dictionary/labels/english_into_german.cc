// English labels composed into German: a command's object before its
// infinitive, adjectives with the endings labels give them, articles
// declined, and nouns joined into compounds.
#include "translating/native_app/dictionary/labels/english_into_german.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "absl/algorithm/container.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/labels/compose_label.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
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

enum Case { kNominative = 0, kAccusative = 1, kDative = 2, kGenitive = 3 };

// The adjective endings a label gives without an article (strong
// declension), by case and gender.
constexpr const char* kStrongEndings[4][4] = {{"er", "e", "es", "e"},
                                              {"en", "e", "es", "e"},
                                              {"em", "er", "em", "en"},
                                              {"en", "er", "en", "er"}};
// After "kein" (mixed declension) the endings and the forms of "kein".
constexpr const char* kMixedEndings[4][4] = {{"er", "e", "es", "en"},
                                             {"en", "e", "es", "en"},
                                             {"en", "en", "en", "en"},
                                             {"en", "en", "en", "en"}};
// The articles, and the endings after "der" (weak declension); "ein"
// takes the endings of "kein".
constexpr const char* kDefinite[4][4] = {{"der", "die", "das", "die"},
                                         {"den", "die", "das", "die"},
                                         {"dem", "der", "dem", "den"},
                                         {"des", "der", "des", "der"}};
constexpr const char* kIndefinite[4][4] = {{"ein", "eine", "ein", ""},
                                           {"einen", "eine", "ein", ""},
                                           {"einem", "einer", "einem", ""},
                                           {"eines", "einer", "eines", ""}};
constexpr const char* kWeakEndings[4][4] = {{"e", "e", "e", "en"},
                                            {"en", "e", "e", "en"},
                                            {"en", "en", "en", "en"},
                                            {"en", "en", "en", "en"}};
constexpr const char* kKein[4][4] = {{"kein", "keine", "kein", "keine"},
                                     {"keinen", "keine", "kein", "keine"},
                                     {"keinem", "keiner", "keinem", "keinen"},
                                     {"keines", "keiner", "keines", "keiner"}};

// The case a German preposition takes in a label.
Case CaseAfter(absl::string_view preposition, Case before) {
  // "als" and "wie" leave the case as it was ("Als reinen Text speichern").
  if (Among(preposition, {"als", "wie"})) return before;
  if (Among(preposition, {"für", "durch", "ohne", "um", "gegen", "bis"})) {
    return kAccusative;
  }
  return kDative;
}

// Inseparable prefixes: their participles take no "ge-" ("verschoben").
constexpr const char* kPrefixesWithoutGe[] = {"be",  "ge",  "er",     "ver",
                                              "zer", "ent", "emp",    "miss",
                                              "hinter", "wider"};

class EnglishLabel {
 public:
  EnglishLabel(const Entries& entries, LabelReading reading)
      : entries_(entries), reading_(reading) {
    keep_articles_ = entries_.Single(kStyle, "articles") == kKeepArticles;
    keep_acronyms_ = entries_.Single(kStyle, "acronyms") == kKeepAcronyms;
  }

  // The gender of the German noun a label gives the English one, the
  // gender's letter ('m', 'f', 'n', 'p' for a plural), or 0 for none.
  char GenderOfNoun(const std::string& lower) const {
    const absl::optional<GermanNoun> noun = NounOf(lower);
    if (!noun.has_value() || noun->modifier_only) return 0;
    return "mfnp"[noun->gender];
  }

  // `ordinals` holds each given word's ordinal (ComposeLabel).
  bool Compose(const std::vector<std::string>& given,
               const std::vector<uint64_t>& ordinals, ComposedLabel* out) {
    // A phrasal verb is one word with its particle ("Turn On":
    // "einschalten"): the verb alone has another sense, and the particle
    // alone is a preposition.
    std::vector<std::string> words;
    std::vector<std::string> lower;
    for (size_t i = 0; i < given.size(); ++i) {
      if (i + 1 < given.size()) {
        const std::string unit =
            absl::StrCat(Lower(given[i]), " ", Lower(given[i + 1]));
        // Its participle and -ing form too ("Camera Switched On": "Kamera
        // eingeschaltet", "Switching On": "Einschalten").
        if (entries_.Verb(unit).has_value() ||
            (IsEnglishOppositeParticle(Lower(given[i + 1])) &&
             (entries_.GermanAdjectiveOf(unit).has_value() ||
              GerundOf(unit).has_value()))) {
          words.push_back(absl::StrCat(given[i], " ", given[i + 1]));
          lower.push_back(unit);
          ordinals_.push_back(0);
          ++i;
          continue;
        }
      }
      words.push_back(given[i]);
      lower.push_back(Lower(given[i]));
      ordinals_.push_back(ordinals[i]);
    }
    all_capitals_ =
        std::all_of(words.begin(), words.end(),
                    [](const std::string& w) { return IsAcronymShaped(w, /*digits=*/false); });
    std::string text;
    if (words.size() == 1) {
      if (!SingleWord(lower[0], &text)) return false;
    } else if (!TimeAgo(lower, &text) && !Phrases(words, lower, &text)) {
      return false;
    }
    out->text = Capitalised(text);
    out->kept = kept_;
    return true;
  }

 private:
  struct Verb {
    std::string infinitive;
    bool opens_commands = false;
  };

  absl::optional<Verb> VerbOf(const std::string& lower) const {
    if (absl::optional<VerbEntry> entry = entries_.Verb(lower)) {
      return Verb{entry->verb, entry->opens_commands};
    }
    const std::string answer = entries_.Answer(lower);
    if (!answer.empty() && answer.find(' ') == std::string::npos &&
        !StartsWithCapital(answer) && IsGermanInfinitive(answer) &&
        entries_.PartsOfSpeech(lower).find('v') != std::string::npos) {
      return Verb{answer, entries_.PartsOfSpeech(lower) == "v"};
    }
    return absl::nullopt;
  }

  // What the learned table says of a German word's ending ("_link_ e":
  // "n"), trying its longest ending (of up to five characters) first; an
  // entry `usable` refuses is none.
  template <typename Usable>
  absl::optional<std::string> ByEnding(absl::string_view marker,
                                       absl::string_view word,
                                       Usable usable) const {
    const std::string lower = Lower(word);
    constexpr size_t kLongestEnding = 5;
    for (size_t length = kLongestEnding; length >= 1; --length) {
      const size_t at = CharactersBefore(lower, lower.size(), length);
      if (length > 1 &&
          at == CharactersBefore(lower, lower.size(), length - 1)) {
        continue;  // the word is shorter
      }
      absl::optional<std::string> entry =
          entries_.Single(marker, absl::string_view(lower).substr(at));
      if (entry.has_value() && usable(*entry)) return entry;
    }
    return absl::nullopt;
  }

  // An English plural no entry holds, whose singular one does: the
  // singular's German in the plural, where its ending and gender say how
  // German forms it ("panels": "Leisten"); else nothing.
  absl::optional<GermanNoun> PluralOfEntry(const std::string& lower) const {
    if (lower.size() < 4 || !absl::EndsWith(lower, "s") ||
        absl::EndsWith(lower, "ss")) {
      return absl::nullopt;
    }
    const absl::optional<GermanNoun> entry =
        entries_.GermanNounOf(lower.substr(0, lower.size() - 1));
    if (!entry.has_value()) return absl::nullopt;
    const Gender gender = entry->gender;
    const std::string& form = entry->form;
    auto ends = [&](std::initializer_list<const char*> endings) {
      return std::any_of(endings.begin(), endings.end(), [&](const char* e) {
        return absl::EndsWith(form, e);
      });
    };
    std::string suffix;
    if (gender == kFeminine && ends({"e", "el", "er"})) {
      suffix = "n";
    } else if (gender == kFeminine &&
               ends({"ung", "heit", "keit", "schaft", "ion", "tät"})) {
      suffix = "en";
    } else if ((gender == kMasculine || gender == kNeuter) &&
               ends({"er", "el", "chen", "lein"})) {
      suffix = "";
    } else {
      return absl::nullopt;
    }
    GermanNoun noun;
    noun.gender = kPluralGender;
    noun.form = form + suffix;
    noun.modifier = entry->modifier;
    noun.head = absl::EndsWith(Lower(form), entry->head) ? entry->head + suffix
                                                         : Lower(noun.form);
    return noun;
  }

  absl::optional<GermanNoun> NounOf(const std::string& lower) const {
    if (absl::optional<GermanNoun> noun = entries_.GermanNounOf(lower)) {
      return noun;
    }
    // "Never" is no noun, though its German answer is capitalised ("Nie").
    if (IsFrequencyAdverb(lower, "en")) return absl::nullopt;
    if (absl::optional<std::string> modifier =
            entries_.Word(kModifier, lower)) {
      GermanNoun noun;
      noun.modifier_only = true;
      noun.form = noun.modifier = *modifier;
      noun.head = Lower(*modifier);
      return noun;
    }
    if (absl::optional<GermanNoun> plural = PluralOfEntry(lower)) {
      return plural;
    }
    // A word the catalogues do not hold: the package's answer, if a noun.
    // An adverb of the labels is none, though its answer as a label of its
    // own is capitalised ("again": "Mehr"); an infinitive the labels read
    // so is a verb's, whose answer is the verbal noun ("Save": "Speichern").
    if (absl::optional<GermanAdjective> adverb =
            entries_.GermanAdjectiveOf(lower);
        adverb.has_value() && adverb->uninflected &&
        !IsGermanInfinitive(Lower(adverb->bare))) {
      return absl::nullopt;
    }
    const std::string answer = entries_.Answer(lower);
    if (answer.empty() || answer.find(' ') != std::string::npos ||
        !StartsWithCapital(answer)) {
      return absl::nullopt;
    }
    GermanNoun noun;
    noun.form = answer;
    noun.head = Uncapitalised(answer);
    noun.modifier = answer;
    if (absl::optional<std::string> link =
            ByEnding(kLink, answer, [](const std::string& link) {
              return IsPlainWord(link) || link == kNoLink;
            })) {
      if (*link != kNoLink) noun.modifier += *link;
    }
    noun.gender = GenderOfTag(ByEnding(kGender, answer,
                                       [](const std::string& tag) {
                                         return GenderOfTag(tag).has_value();
                                       })
                                  .value_or("_m_"))
                      .value_or(kMasculine);
    if (absl::EndsWith(lower, "s") && !absl::EndsWith(lower, "ss") &&
        !entries_.Answer(lower.substr(0, lower.size() - 1)).empty()) {
      noun.gender = kPluralGender;
    }
    return noun;
  }

  absl::optional<GermanAdjective> AdjectiveOf(const std::string& lower) const {
    if (absl::optional<GermanAdjective> entry =
            entries_.GermanAdjectiveOf(lower)) {
      return entry;
    }
    // The package's answer of an adjective, an English participle
    // ("closed": "geschlossen") or an adverb ("recently": "kürzlich").
    const std::string answer = entries_.Answer(lower);
    const bool adverb = absl::EndsWith(lower, "ly");
    if (answer.empty() || answer.find(' ') != std::string::npos ||
        StartsWithCapital(answer) ||
        (entries_.PartsOfSpeech(lower).find('a') == std::string::npos &&
         !absl::EndsWith(lower, "ed") && !adverb)) {
      return absl::nullopt;
    }
    GermanAdjective adjective;
    if (adverb) {
      adjective.uninflected = true;
      adjective.bare = answer;
      return adjective;
    }
    const std::string participle =
        absl::EndsWith(lower, "ed") ? ParticipleOfPast(answer) : answer;
    adjective.attributive = true;
    adjective.bare = participle;
    for (int k = 0; k < 5; ++k) {
      adjective.forms[k] = participle + kEntryEndings[k];
    }
    return adjective;
  }

  // The participle of a weak verb's past tense, where the package answers
  // an English "-ed" word with that ("leerte": "geleert"); "ge-" opens it
  // unless a prefix that takes none or "-ieren" does ("aktivierte").
  static std::string ParticipleOfPast(const std::string& answer) {
    if (answer.size() < 5 || !absl::EndsWith(answer, "te")) return answer;
    const std::string stem = answer.substr(0, answer.size() - 1);
    const bool no_ge =
        absl::EndsWith(stem, "iert") ||
        std::any_of(std::begin(kPrefixesWithoutGe),
                    std::end(kPrefixesWithoutGe), [&](const char* prefix) {
                      return absl::StartsWith(stem, prefix);
                    });
    return no_ge ? stem : "ge" + stem;
  }

  // "-ing" forms read as the German verbal noun ("Copying": "Kopieren").
  // A phrasal verb's too, with its particle ("switching on":
  // "Einschalten").
  absl::optional<GermanNoun> GerundOf(const std::string& lower) const {
    const size_t blank = lower.find(' ');
    const std::string form = lower.substr(0, blank);
    std::string particle;
    if (blank != std::string::npos) {
      particle = lower.substr(blank + 1);
      if (!IsEnglishOppositeParticle(particle)) return absl::nullopt;
      particle.insert(0, " ");
    }
    if (form.size() < 6 || !absl::EndsWith(form, "ing")) return absl::nullopt;
    const std::string stem = form.substr(0, form.size() - 3);
    std::vector<std::string> bases = {stem, stem + "e"};
    // A doubled consonant ("running": "run"), a letter and no byte of one.
    if (static_cast<unsigned char>(stem.back()) < 0x80) {
      bases.push_back(stem.substr(0, stem.size() - 1));
    }
    for (const std::string& base : bases) {
      if (absl::optional<Verb> verb = VerbOf(base + particle)) {
        // As a compound's first part the verb's stem ("Sortiermodus"): a
        // German infinitive ends in "-en", or in "-n" after "-er" and "-el";
        // another ending is no infinitive's.
        const std::string& infinitive = verb->infinitive;
        if (!absl::EndsWith(infinitive, "n")) continue;
        const bool drops_en = absl::EndsWith(infinitive, "en") &&
                              !absl::EndsWith(infinitive, "ern") &&
                              !absl::EndsWith(infinitive, "eln");
        std::string modifier =
            infinitive.substr(0, infinitive.size() - (drops_en ? 2 : 1));
        if (absl::EndsWith(modifier, "d") || absl::EndsWith(modifier, "t")) {
          modifier += "e";
        }
        GermanNoun noun;
        noun.gender = kNeuter;
        noun.form = Capitalised(infinitive);
        noun.modifier = Capitalised(modifier);
        noun.head = Lower(infinitive);
        return noun;
      }
    }
    return absl::nullopt;
  }

  // An ordinal before its noun is an adjective of the number table's
  // forms ("zehnte", "zwölfter", "dreißigsten"), never a fraction's noun.
  static absl::optional<GermanAdjective> OrdinalAdjective(uint64_t value) {
    constexpr GermanEnding kEndingsOfEntry[5] = {
        GermanEnding::kE, GermanEnding::kEn, GermanEnding::kEr,
        GermanEnding::kEs, GermanEnding::kEm};
    GermanAdjective adjective;
    adjective.attributive = true;
    for (int k = 0; k < 5; ++k) {
      adjective.forms[k] =
          WriteNumberWords(value, NumberKind::kOrdinal, "de", kEndingsOfEntry[k]);
      if (adjective.forms[k].empty()) return absl::nullopt;
    }
    adjective.bare = adjective.forms[0];
    return adjective;
  }

  std::string Inflected(const GermanAdjective& adjective,
                        const char* ending) const {
    for (int k = 0; k < 5; ++k) {
      if (std::string(kEntryEndings[k]) == ending) return adjective.forms[k];
    }
    return adjective.bare;
  }

  bool SingleWord(const std::string& lower, std::string* text) {
    if (absl::optional<GermanNoun> noun = NounOf(lower)) {
      *text = noun->form;
    } else if (absl::optional<Verb> verb = VerbOf(lower)) {
      *text = Capitalised(verb->infinitive);
    } else if (absl::optional<GermanAdjective> adjective = AdjectiveOf(lower)) {
      *text = Capitalised(adjective->bare);
    } else {
      return false;
    }
    return true;
  }

  // A span of time back from now: "ago" after it is "vor" before it, with
  // the span in the dative ("Two Days Ago": "Vor zwei Tagen", "One Week
  // Ago": "Vor einer Woche").
  bool TimeAgo(const std::vector<std::string>& lower, std::string* text) {
    if (lower.size() != 3 || lower[2] != "ago" ||
        !IsTimeUnitWord(lower[1], "en")) {
      return false;
    }
    absl::optional<GermanNoun> unit = NounOf(lower[1]);
    if (!unit.has_value() || unit->modifier_only) return false;
    const CountSpan counted = CountAt(lower, 0, "en");
    const bool one = counted.count == Count::kOne;
    if (counted.count == Count::kNone || counted.tokens != 1 ||
        one != (unit->gender != kPluralGender)) {
      return false;
    }
    std::string count;
    if (one) {
      count = kIndefinite[kDative][unit->gender];
    } else {
      // Digits are the time phrases' (timephrases.h).
      if (IsCountInDigits(lower[0])) return false;
      count = WriteNumberWords(counted.value, NumberKind::kCardinal, "de");
      if (!absl::EndsWith(unit->form, "n") &&
          !absl::EndsWith(unit->form, "s")) {
        unit->form += "n";
      }
    }
    *text = absl::StrCat("vor ", count, " ", unit->form);
    return true;
  }

  // A label of several words: a command ("Rename Barn": the object, then
  // the infinitive) or a noun phrase, each cut into phrases at
  // prepositions and conjunctions.
  bool Phrases(const std::vector<std::string>& words,
               const std::vector<std::string>& lower, std::string* text) {
    // An adverb before a verb that opens commands, and nothing else: the
    // command is the verb's ("Always ask": "Immer nachfragen").
    if (words.size() == 2 && !VerbOf(lower[0]).has_value()) {
      const absl::optional<GermanAdjective> adverb = AdjectiveOf(lower[0]);
      const absl::optional<Verb> command = VerbOf(lower[1]);
      if (adverb.has_value() && adverb->uninflected && command.has_value() &&
          command->opens_commands) {
        *text = absl::StrCat(adverb->bare, " ", command->infinitive);
        return true;
      }
    }
    // An adverb of frequency before a command opens the German one as a
    // word of its own ("Never delete the list": "Nie Liste löschen"); read
    // as a noun it would join the command's object to a compound.
    if (words.size() >= 3 && IsFrequencyAdverb(lower[0], "en")) {
      const absl::optional<GermanAdjective> adverb = AdjectiveOf(lower[0]);
      const absl::optional<Verb> command = VerbOf(lower[1]);
      std::string rest;
      if (adverb.has_value() && adverb->uninflected &&
          IsFrequencyAdverb(Lower(adverb->bare), "de") &&
          command.has_value() && command->opens_commands) {
        // The words after the adverb are the command's, counted from 0.
        const std::vector<uint64_t> ordinals = ordinals_;
        ordinals_.erase(ordinals_.begin());
        const bool composed =
            Phrases(std::vector<std::string>(words.begin() + 1, words.end()),
                    std::vector<std::string>(lower.begin() + 1, lower.end()),
                    &rest);
        ordinals_ = ordinals;
        if (composed) {
          *text = absl::StrCat(adverb->bare, " ", rest);
          return true;
        }
      }
    }
    // A noun label of two words the package answers with one noun keeps
    // that noun ("Refresh Rate": "Bildwiederholrate").
    if (words.size() == 2 && reading_ == LabelReading::kNounLabel) {
      const std::string whole = entries_.Answer(absl::StrCat(lower[0], " ", lower[1]));
      if (!whole.empty() && whole.find(' ') == std::string::npos && StartsWithCapital(whole)) {
        *text = whole;
        return true;
      }
    }
    // The first word is a command's verb where the catalogues open
    // commands with it, or where it reads as nothing but a verb.
    size_t start = 0;
    absl::optional<Verb> verb;
    if (!Acronym(words, 0).has_value()) verb = VerbOf(lower[0]);
    // The record decided a label opened by a verb-like word (textreading.h,
    // English rule 4); the entries tell where it did not.
    const bool read_as_command =
        reading_ == LabelReading::kCommand || reading_ == LabelReading::kCommandUnsure;
    // A command label whose opener the labels give no verb takes the one
    // its command labels teach ("_textcmd_ filter": "filtern") before its
    // object; before a preposition the opener may be a noun still
    // ("Filter by Date").
    if (read_as_command && !verb.has_value() && !Acronym(words, 0).has_value() &&
        words.size() > 1 && !Closed().english_prepositions.Holds(words[1])) {
      if (absl::optional<std::string> taught = entries_.Word(kTextCommand, lower[0])) {
        if (IsGermanInfinitive(*taught)) verb = Verb{*taught, true};
      }
    }
    if (reading_ == LabelReading::kNounLabel) {
      verb.reset();
    } else if (verb.has_value() && !verb->opens_commands && !read_as_command) {
      absl::optional<GermanAdjective> adjective = AdjectiveOf(lower[0]);
      if (entries_.GermanNounOf(lower[0]).has_value() ||
          (adjective.has_value() && adjective->attributive)) {
        verb.reset();
      }
    }
    // A command the record read in running text ("Hibernate the system")
    // whose verb the labels do not say is the sentence path's: a noun
    // phrase of its words would drop the command.
    if (!verb.has_value() && reading_ == LabelReading::kCommand && words.size() > 1 &&
        absl::c_linear_search(std::vector<absl::string_view>{"the", "a", "an", "your", "this",
                                                             "these", "those", "my", "our"},
                              words[1])) {
      return false;
    }
    if (verb.has_value()) start = 1;
    in_command_ = verb.has_value();
    // Two verbs of one object ("Browse and rotate images": "Bilder
    // betrachten und drehen").
    std::string second_verb;
    if (verb.has_value() && words.size() >= 3 &&
        Among(lower[1], {"and", "or"})) {
      absl::optional<Verb> other = VerbOf(lower[2]);
      const absl::optional<std::string> joiner = entries_.Word(kWord, lower[1]);
      if (other.has_value() && joiner.has_value()) {
        second_verb = *joiner + " " + other->infinitive;
        start = 3;
      }
    }
    Case phrase_case = verb.has_value() ? kAccusative : kNominative;
    std::vector<std::string> pieces;
    std::vector<size_t> phrase;
    std::string joiner;
    bool genitive = false;
    auto flush = [&]() -> bool {
      std::string german;
      if (!NounPhrase(words, lower, phrase, genitive ? kGenitive : phrase_case,
                      &german)) {
        return false;
      }
      if (!joiner.empty()) {
        pieces.push_back(joiner);
        joiner.clear();
      }
      if (!german.empty()) pieces.push_back(german);
      phrase.clear();
      return true;
    };
    for (size_t i = start; i < words.size(); ++i) {
      const std::string& word = lower[i];
      const bool joins = Among(
          word, {"to",   "from",  "for",   "with",   "by",      "in",  "on",
                 "into", "at",    "as",    "about",  "without", "per", "via",
                 "over", "under", "after", "before", "and",     "or",  "of"});
      // A label may open with a preposition ("In New Tab"), not with a
      // conjunction.
      if (!joins || (i == 0 && Among(word, {"and", "or", "of"}))) {
        phrase.push_back(i);
        continue;
      }
      if (!phrase.empty() && !flush()) return false;
      if (word == "of") {
        genitive = true;
        continue;
      }
      // The preposition the command's verb takes, else the word's own.
      absl::optional<PrepositionEntry> german;
      if (verb.has_value()) german = entries_.PrepositionOf(word, lower[0]);
      if (!german.has_value()) {
        const absl::optional<std::string> own = entries_.Word(kWord, word);
        if (!own.has_value()) return false;
        german = PrepositionEntry{*own};
      }
      genitive = false;
      joiner = german->word;
      if (word != "and" && word != "or") {
        // The case the catalogues show after this verb's preposition ("In
        // den Schuppen verschieben"), else the preposition's own.
        phrase_case = german->accusative
                          ? kAccusative
                          : CaseAfter(joiner, verb.has_value() ? kAccusative
                                                               : kNominative);
      }
    }
    // A preposition that ends a command (a field follows it: "Sort files
    // by") ends the German one too, after the infinitive ("Dateien
    // sortieren nach"); "in", "on" and "over" end phrasal verbs rather
    // ("Zoom the page in").
    std::string last_preposition;
    if (verb.has_value() && phrase.empty() && !joiner.empty() &&
        !Among(lower.back(), {"and", "or", "in", "on", "over", "under"})) {
      last_preposition = joiner;
      joiner.clear();
    }
    if ((!phrase.empty() || !joiner.empty()) && !flush()) return false;
    // Two verbs alone are two commands, each capitalised ("Hinzufügen
    // oder Entfernen").
    if (!second_verb.empty() && pieces.empty()) {
      const size_t blank = second_verb.find(' ');
      *text = absl::StrCat(Capitalised(verb->infinitive), " ",
                           second_verb.substr(0, blank + 1),
                           Capitalised(second_verb.substr(blank + 1)));
      if (!last_preposition.empty()) {
        absl::StrAppend(text, " ", last_preposition);
      }
      return true;
    }
    if (verb.has_value()) pieces.push_back(verb->infinitive);
    if (!second_verb.empty()) pieces.push_back(second_verb);
    if (!last_preposition.empty()) pieces.push_back(last_preposition);
    if (pieces.empty()) return false;
    *text = absl::StrJoin(pieces, " ");
    return true;
  }

  // A noun phrase: adjectives and nouns, the last a noun (or a word
  // standing alone), nouns before it joined to a compound.
  bool NounPhrase(const std::vector<std::string>& words,
                  const std::vector<std::string>& lower,
                  std::vector<size_t> phrase, Case phrase_case,
                  std::string* german) {
    // An article opening the phrase stays where German labels keep them
    // (the catalogues' majority); others go.
    std::string determiner;
    if (!phrase.empty() &&
        Among(lower[phrase[0]], {"no", "all", "the", "a", "an"})) {
      determiner = lower[phrase[0]] == "an" ? "a" : lower[phrase[0]];
      phrase.erase(phrase.begin());
      if (!keep_articles_ && (determiner == "the" || determiner == "a")) {
        determiner.clear();
      }
    }
    phrase.erase(std::remove_if(phrase.begin(), phrase.end(),
                                [&](size_t i) {
                                  return Among(lower[i], {"a", "an", "the"});
                                }),
                 phrase.end());
    if (phrase.empty() && (determiner == "the" || determiner == "a")) {
      return false;
    }
    if (phrase.empty()) {
      if (determiner.empty()) {
        german->clear();
        return true;
      }
      const absl::optional<std::string> word = entries_.Word(kWord, determiner);
      if (!word.has_value()) return false;
      *german = *word;
      return true;
    }
    // Adverbs after the noun stay after it ("Show Folders First"): a last
    // word read rather as an adjective or adverb after one read as a noun.
    std::vector<std::string> tail;
    std::vector<std::string> front;
    while (phrase.size() > 1) {
      const std::string& last = lower[phrase.back()];
      const std::string& before = lower[phrase[phrase.size() - 2]];
      absl::optional<GermanAdjective> adverb = AdjectiveOf(last);
      absl::optional<GermanAdjective> adjective_before = AdjectiveOf(before);
      const bool noun_before =
          entries_.GermanNounOf(before).has_value() &&
          !(adjective_before.has_value() && adjective_before->attributive);
      // A participle that ends the label stays after the adverb before it
      // ("Properties last changed": "Eigenschaften zuletzt geändert").
      const bool participle_last = !in_command_ && absl::EndsWith(last, "ed");
      if (!adverb.has_value() ||
          !(adverb->uninflected ||
            (adverb->attributive && (noun_before || participle_last))) ||
          (adverb->uninflected && entries_.GermanNounOf(last).has_value() &&
           !noun_before)) {
        break;
      }
      (adverb->fronted ? front : tail)
          .insert(adverb->fronted ? front.end() : tail.begin(),
                  Led(words, phrase.back(), adverb->bare));
      phrase.pop_back();
    }
    const size_t head_at = phrase.back();
    absl::optional<GermanNoun> head = Acronym(words, head_at);
    if (!head.has_value()) head = GerundOf(lower[head_at]);
    if (!head.has_value()) head = NounOf(lower[head_at]);
    if (head.has_value() && head->modifier_only) head.reset();
    // No noun: an adjective or adverb alone, or one before the adverbs
    // and participles that end the label ("Automatically watered":
    // "Automatisch bewässert"), each as it stands, without endings.
    if (!head.has_value() && phrase.size() == 1) {
      if (absl::optional<GermanAdjective> alone = AdjectiveOf(lower[head_at])) {
        std::vector<std::string> out = front;
        out.push_back(Led(words, head_at, alone->bare));
        out.insert(out.end(), tail.begin(), tail.end());
        *german = absl::StrJoin(out, " ");
        return determiner.empty();
      }
    }
    if (!head.has_value()) head = Kept(words, head_at);
    if (!head.has_value()) return false;
    std::vector<GermanNoun> nouns = {*head};
    std::vector<GermanAdjective> adjectives;
    for (size_t k = phrase.size() - 1; k-- > 0;) {
      const std::string& word = lower[phrase[k]];
      if (ordinals_[phrase[k]] != 0) {
        const absl::optional<GermanAdjective> ordinal =
            OrdinalAdjective(ordinals_[phrase[k]]);
        if (!ordinal.has_value()) return false;
        adjectives.insert(adjectives.begin(), *ordinal);
        continue;
      }
      absl::optional<GermanNoun> noun = Acronym(words, phrase[k]);
      // An adjective before a noun stays one ("Last Watering"), unless the
      // catalogues hold the two words' compound; an uninflected one that is
      // a German infinitive is the verb's particle, no adjective.
      if (!noun.has_value() && phrase[k] == 0 && reading_ == LabelReading::kNounLabel) {
        const absl::optional<GermanAdjective> opener_adjective = AdjectiveOf(word);
        if (!opener_adjective.has_value() ||
            (opener_adjective->uninflected && IsGermanInfinitive(Lower(opener_adjective->bare))) ||
            entries_.Word(kCompound, absl::StrCat(word, " ", lower[phrase[k + 1]])).has_value()) {
          noun = OpenerAsModifier(words[0], word, lower[phrase[k + 1]]);
        }
      }
      absl::optional<GermanAdjective> adjective;
      if (!noun.has_value()) adjective = AdjectiveOf(word);
      const bool adjective_first =
          adjective.has_value() &&
          (adjective->attributive || !entries_.GermanNounOf(word).has_value());
      if (!noun.has_value() && adjectives.empty() && !adjective_first) {
        noun = GerundOf(word);
        if (!noun.has_value()) noun = NounOf(word);
        if (!noun.has_value()) noun = Kept(words, phrase[k]);
      }
      if (noun.has_value()) {
        nouns.insert(nouns.begin(), *noun);
      } else if (adjective.has_value()) {
        // An uninflected word stays as it is ("Nur", "Immer").
        adjectives.insert(adjectives.begin(), *adjective);
      } else {
        return false;
      }
    }
    // A kept token is a noun phrase of its own, never a compound's part
    // ("New barn (Ctrl+B)").
    if (nouns.size() > 1 &&
        std::any_of(nouns.begin(), nouns.end(),
                    [](const GermanNoun& part) { return IsStandInShaped(part.form); })) {
      return false;
    }
    Gender gender = nouns.back().gender;
    std::string noun = Compound(nouns);
    std::vector<std::string> out = front;
    int row = phrase_case;
    if (phrase_case == kGenitive) {
      // "kein" stands in the article's place ("Tor keines Gartens").
      if (determiner != "a" && determiner != "no") {
        out.push_back(kDefinite[row][gender]);
      }
      if (determiner == "the") determiner.clear();
      if ((gender == kMasculine || gender == kNeuter) &&
          !absl::EndsWith(noun, "s") && !absl::EndsWith(noun, "x") &&
          !absl::EndsWith(noun, "z") && !absl::EndsWith(noun, "ß")) {
        noun += "s";
      }
    }
    // A plural's dative ends in "n" ("in neuen Fenstern"). A German plural
    // without "n" or "s" ends in "e", "er" or "el"; a noun of another ending
    // is the singular the English plural takes ("contents": "Inhalt").
    if (phrase_case == kDative && gender == kPluralGender &&
        (absl::EndsWith(noun, "e") || absl::EndsWith(noun, "r") ||
         absl::EndsWith(noun, "l")) &&
        !nouns.back().kept) {
      noun += "n";
    }
    if (determiner == "no") {
      out.push_back(kKein[row][gender]);
    } else if (determiner == "the") {
      out.push_back(kDefinite[row][gender]);
    } else if (determiner == "a") {
      if (gender == kPluralGender) return false;
      out.push_back(kIndefinite[row][gender]);
    } else if (determiner == "all") {
      const absl::optional<std::string> all = entries_.Word(kWord, "all");
      if (!all.has_value()) return false;
      out.push_back(*all);
    }
    for (const GermanAdjective& adjective : adjectives) {
      if (adjective.uninflected) {
        out.push_back(adjective.bare);
        continue;
      }
      const char* ending = determiner == "all" ? "en"
                           : determiner == "the" || phrase_case == kGenitive
                               ? kWeakEndings[row][gender]
                           : determiner == "no" || determiner == "a"
                               ? kMixedEndings[row][gender]
                               : kStrongEndings[row][gender];
      out.push_back(Inflected(adjective, ending));
    }
    out.push_back(noun);
    out.insert(out.end(), tail.begin(), tail.end());
    *german = absl::StrJoin(out, " ");
    return true;
  }

  // Nouns joined as German joins them: each first part in its combining
  // form, the last in its form as a last part ("Spaltenbreite"); a part
  // kept as written stands apart with a hyphen ("Dolphin-Werkzeugleiste").
  static std::string Compound(const std::vector<GermanNoun>& nouns) {
    if (nouns.size() == 1) return nouns[0].form;
    std::string joined;
    for (size_t k = 0; k < nouns.size(); ++k) {
      const GermanNoun& noun = nouns[k];
      const bool last = k + 1 == nouns.size();
      std::string part = last ? noun.head : noun.modifier;
      if (k == 0) {
        part = Capitalised(part);
      } else if (nouns[k - 1].kept || noun.kept) {
        if (!absl::EndsWith(joined, "-")) joined += "-";
        part = Capitalised(last ? noun.form : part);
      } else if (absl::EndsWith(joined, "-")) {
        // A part after a hyphen opens with a capital ("Audio-Dateien").
        part = Capitalised(part);
      } else {
        part = Uncapitalised(part);
      }
      joined += part;
    }
    return joined;
  }

  // A noun label's verb-like opener before its head: its noun or a
  // compound's first part, else the word itself joined with a hyphen, as
  // interfaces write such loans ("Sync-Fortschritt"); never its verb.
  // A compound the catalogues hold of the opener and the word after it
  // gives the first part ("Save Location": "Speicherort").
  GermanNoun OpenerAsModifier(const std::string& written, const std::string& lower,
                              const std::string& next) const {
    absl::optional<std::string> modifier =
        entries_.Word(kCompound, absl::StrCat(lower, " ", next));
    if (!modifier.has_value()) {
      if (absl::optional<GermanNoun> own = entries_.GermanNounOf(lower)) return *own;
      modifier = entries_.Word(kModifier, lower);
    }
    GermanNoun noun;
    if (modifier.has_value()) {
      noun.modifier_only = true;
      noun.form = noun.modifier = *modifier;
      noun.head = Lower(*modifier);
      return noun;
    }
    // A word the labels know no verb of is read as any noun is ("Plant":
    // "Pflanze"); a verb's answer would be its verbal noun.
    if (!VerbOf(lower).has_value()) {
      if (absl::optional<GermanNoun> any = NounOf(lower)) return *any;
    }
    noun.form = noun.modifier = noun.head = Capitalised(written);
    noun.kept = true;
    noun.gender = kNeuter;
    return noun;
  }

  // A capitalised word no entry knows, not the label's first, is kept as
  // written (a program's name): one per label.
  absl::optional<GermanNoun> Kept(const std::vector<std::string>& words,
                                  size_t at) {
    // A person's name goes the phrase-based way, which keeps names; a kept
    // token (an address, a file name) is kept wherever it stands.
    if (!kept_.empty() ||
        (!IsStandInShaped(words[at]) &&
         (at == 0 || !StartsWithCapital(words[at]) ||
          IsListedNameOfAnyLanguage(words[at])))) {
      return absl::nullopt;
    }
    kept_.push_back(words[at]);
    GermanNoun noun;
    noun.form = noun.modifier = noun.head = words[at];
    noun.kept = true;
    noun.gender = kNeuter;
    return noun;
  }

  // The adverb that ends a command with the word German commands put
  // before it ("Move Row Down": "Zeile nach unten verschieben").
  std::string Led(const std::vector<std::string>& words, size_t at,
                  const std::string& adverb) const {
    if (!in_command_ || at + 1 != words.size()) return adverb;
    const absl::optional<std::string> lead =
        entries_.Word(kLead, Lower(words[at]));
    if (!lead.has_value()) return adverb;
    return absl::StrCat(*lead, " ", adverb);
  }

  // An acronym where the catalogues keep them as written: a noun joined
  // with a hyphen ("MIME-Typ").
  absl::optional<GermanNoun> Acronym(const std::vector<std::string>& words,
                                     size_t at) const {
    if (!keep_acronyms_ || !IsAcronymShaped(words[at], /*digits=*/false)) return absl::nullopt;
    // A label written in capitals ("SAVE FILE") holds words, not acronyms,
    // where the entries know them.
    if (all_capitals_) {
      const std::string lower = Lower(words[at]);
      if (entries_.GermanNounOf(lower).has_value() ||
          entries_.Verb(lower).has_value() ||
          entries_.GermanAdjectiveOf(lower).has_value()) {
        return absl::nullopt;
      }
    }
    GermanNoun noun;
    noun.form = noun.modifier = noun.head = words[at];
    noun.kept = true;
    noun.gender = kNeuter;
    return noun;
  }

  const Entries& entries_;
  const LabelReading reading_;
  bool keep_articles_ = false;
  bool keep_acronyms_ = false;
  bool in_command_ = false;
  bool all_capitals_ = false;
  std::vector<std::string> kept_;
  // Each word's ordinal, 0 for none (ComposeLabel).
  std::vector<uint64_t> ordinals_;
};

}  // namespace

bool ComposeFromEnglish(const Entries& entries, LabelReading reading,
                        const std::vector<std::string>& words,
                        const std::vector<uint64_t>& ordinals, ComposedLabel* out) {
  return EnglishLabel(entries, reading).Compose(words, ordinals, out);
}

}  // namespace label_wording_internal

std::string LabelGermanPlural(const MergedDictState& state, absl::string_view english) {
  namespace internal = label_wording_internal;
  const absl::optional<internal::GermanNoun> noun = internal::ReadGermanNoun(
      FindLabelEntry(state, internal::kNoun, absl::AsciiStrToLower(english)));
  return noun.has_value() && noun->gender == internal::kPluralGender ? noun->form
                                                                       : std::string();
}

char LabelGermanGender(const MergedDictState& state, absl::string_view english) {
  namespace internal = label_wording_internal;
  const internal::PackageLabelEntries package_entries(state);
  if (!package_entries.Present()) return 0;
  const internal::Entries entries(package_entries);
  return internal::EnglishLabel(entries, LabelReading::kUnknown).GenderOfNoun(internal::Lower(english));
}

}  // namespace translating::native_app::mergeddict
