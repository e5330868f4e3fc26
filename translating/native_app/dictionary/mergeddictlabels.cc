#include "translating/native_app/dictionary/mergeddictlabels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include "absl/algorithm/container.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/strip.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/negationframe.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {

// The marker words of the entries (tools/interface_labels.py).
constexpr absl::string_view kNoun = "_noun_";
constexpr absl::string_view kGenitiveNoun = "_gen_";
constexpr absl::string_view kVerb = "_verb_";
constexpr absl::string_view kAdjective = "_adj_";
constexpr absl::string_view kWord = "_word_";
constexpr absl::string_view kModifier = "_mod_";
constexpr absl::string_view kHead = "_head_";
constexpr absl::string_view kStyle = "_style_";
constexpr absl::string_view kPreposition = "_prep_";
constexpr absl::string_view kLink = "_link_";
constexpr absl::string_view kGender = "_gender_";
constexpr absl::string_view kLead = "_lead_";
constexpr absl::string_view kUses = "_uses_";
// The verb commands of running text open with (CommandVerbOf).
constexpr absl::string_view kTextCommand = "_textcmd_";
// Tags inside answers.
constexpr absl::string_view kCommand = "_cmd_";
constexpr absl::string_view kGerund = "_ing_";
constexpr absl::string_view kAttributive = "_attr_";
constexpr absl::string_view kUninflected = "_u_";
constexpr absl::string_view kFronted = "_front_";
constexpr absl::string_view kBack = "_back_";
constexpr absl::string_view kPlural = "_pl_";
constexpr absl::string_view kSentenceCase = "_sentence_";
constexpr absl::string_view kNoLink = "_0_";
constexpr absl::string_view kKeepArticles = "_keep_";
constexpr absl::string_view kAccusativeTag = "_acc_";
constexpr absl::string_view kKeepAcronyms = "_keep_";

constexpr size_t kMaxLabelWords = 6;
// A compound part shorter than this is no word of its own.
constexpr size_t kMinCompoundPart = 3;
// A compound's first part no entry holds takes the package's answer from
// this length on (in bytes).
constexpr size_t kMinAnsweredModifier = 6;
// The most characters a compound's part has beyond a key it is looked up
// by: a linking element or a plural ending ("en", "es").
constexpr size_t kLongestLink = 2;

bool Among(absl::string_view word,
           std::initializer_list<absl::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::string Lower(absl::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string Capitalised(absl::string_view text) {
  return WithFirstLetter(text, true);
}
std::string Uncapitalised(absl::string_view text) {
  return WithFirstLetter(text, false);
}

// A kept token behind its stand-in stands as a name does, with a capital,
// also before a hyphen ("\uF072-Seite"); one glued to letters ("\uF072pO")
// opens no capitalised word.
bool StartsWithCapital(absl::string_view text) {
  if (IsStandInShaped(text)) return true;
  if (text.empty() || Capitalised(text) != text || Lower(text) == text) return false;
  size_t length = 0;
  CodePointAt(text, 0, &length);
  if (!IsStandInShaped(text.substr(0, length))) return true;
  size_t next = 0;
  return !u_isalpha(static_cast<UChar32>(CodePointAt(text, length, &next)));
}

// A word of letters, inner hyphens and apostrophes. A kept token behind
// its stand-in is a name to a label, alone or joined by a hyphen to words
// ("PowerPoint-Datei").
bool IsLabelWord(absl::string_view word) {
  if (word.empty()) return false;
  if (IsStandInShaped(word)) return true;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
  bool letter_before = false;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    if (u_isalpha(c) || u_charType(c) == U_PRIVATE_USE_CHAR) {
      letter_before = true;
    } else if ((c == '-' || c == '\'' || c == 0x2019) && letter_before &&
               i < text.length()) {
      letter_before = false;
    } else {
      return false;
    }
  }
  return letter_before;
}

bool IsGermanArticle(absl::string_view lower) {
  return Among(lower, {"der", "die", "das", "den", "dem", "des", "ein", "eine",
                       "einen", "einem", "einer", "eines"});
}

bool OpensSentenceOrAsks(absl::string_view lower, bool german) {
  if (german) {
    return Among(
        lower,
        {"der",  "die",   "das",   "den",   "dem",    "des",     "ein",
         "eine", "einen", "einem", "einer", "eines",  "was",     "wo",
         "wer",  "wann",  "warum", "wie",   "welche", "welcher", "welches"});
  }
  return Among(lower, {"a", "an", "the", "what", "where", "when", "who", "why",
                       "how", "which"});
}

// Personal pronouns, possessives and finite auxiliaries: words of
// sentences ("my new book").
bool IsSentenceWord(absl::string_view lower, bool german) {
  if (german) {
    return Among(
        lower,
        {"ich",    "du",     "er",     "sie",    "es",     "wir",    "ihr",
         "mich",   "dich",   "mir",    "dir",    "uns",    "euch",   "ihn",
         "ihm",    "ihnen",  "man",    "mein",   "meine",  "meinen", "meinem",
         "meiner", "dein",   "deine",  "deinen", "sein",   "seine",  "seinen",
         "unser",  "unsere", "ist",    "sind",   "war",    "waren",  "bin",
         "bist",   "seid",   "hat",    "hast",   "hatte",  "hatten", "wird",
         "wirst",  "wurde",  "wurden", "kann",   "kannst", "muss",   "musst",
         "soll",   "sollst", "will",   "willst", "darf",   "darfst", "mag",
         "möchte", "möchten"});
  }
  return Among(
      lower,
      {"i",     "you",   "he",    "she",    "it",    "we",      "they",
       "me",    "him",   "her",   "us",     "them",  "my",      "your",
       "his",   "its",   "our",   "their",  "mine",  "yours",   "is",
       "are",   "was",   "were",  "am",     "do",    "does",    "did",
       "can",   "could", "will",  "would",  "shall", "should",  "may",
       "might", "must",  "has",   "had",    "don't", "doesn't", "didn't",
       "can't", "won't", "isn't", "aren't", "i'm",   "it's",    "you're"});
}

bool IsGerman(absl::string_view language) {
  return language == "de" || absl::StartsWith(language, "de-") ||
         absl::StartsWith(language, "de_");
}

bool IsEnglish(absl::string_view language) {
  return language == "en" || absl::StartsWith(language, "en-") ||
         absl::StartsWith(language, "en_");
}

bool IsGermanInfinitive(absl::string_view lower) {
  return absl::EndsWith(lower, "en") || absl::EndsWith(lower, "ern") ||
         absl::EndsWith(lower, "eln");
}

// --- English into German -------------------------------------------------

enum Case { kNominative = 0, kAccusative = 1, kDative = 2, kGenitive = 3 };
enum Gender { kMasculine = 0, kFeminine = 1, kNeuter = 2, kPluralGender = 3 };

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
// The endings an adjective entry lists, in its order.
constexpr const char* kEntryEndings[5] = {"e", "en", "er", "es", "em"};

// The case a German preposition takes in a label.
Case CaseAfter(absl::string_view preposition, Case before) {
  // "als" and "wie" leave the case as it was ("Als reinen Text speichern").
  if (Among(preposition, {"als", "wie"})) return before;
  if (Among(preposition, {"für", "durch", "ohne", "um", "gegen", "bis"})) {
    return kAccusative;
  }
  return kDative;
}

// --- The entries ------------------------------------------------------------
//
// Packages are downloaded: every entry is read by one reader of its kind,
// which checks the shape tools/interface_labels.py writes, and an entry of
// another shape is no entry (that sense is skipped).

// A word of a language in an entry: neither empty nor a tag ("_cmd_").
bool IsPlainWord(absl::string_view word) {
  return !word.empty() && word.front() != '_';
}

absl::optional<Gender> GenderOfTag(absl::string_view tag) {
  if (tag == "_m_") return kMasculine;
  if (tag == "_f_") return kFeminine;
  if (tag == "_n_") return kNeuter;
  if (tag == "_p_") return kPluralGender;
  return absl::nullopt;
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether the text has at most `limit` characters, found in time bounded by
// the limit whatever the text's length.
bool AtMostCharacters(absl::string_view text, size_t limit) {
  if (text.size() <= limit) return true;
  if (text.size() / 4 > limit) return false;  // a character has 4 bytes at most
  size_t count = 0;
  for (const char c : text) {
    if (!IsContinuationByte(c) && ++count > limit) return false;
  }
  return true;
}

// The byte offset `count` characters before `end`, or 0 where the text
// before `end` has fewer.
size_t CharactersBefore(absl::string_view text, size_t end, size_t count) {
  size_t at = end;
  for (size_t k = 0; k < count && at > 0; ++k) {
    --at;
    while (at > 0 && IsContinuationByte(text[at])) --at;
  }
  return at;
}

// A verb's entry: its words (a verb may have two: "neu laden", "shut
// down"), then tags: "_cmd_" where it opens commands, "_ing_" before the
// -ing form.
struct VerbEntry {
  std::string verb;
  std::string gerund;
  bool opens_commands = false;
};

absl::optional<VerbEntry> ReadVerb(const std::vector<std::string>& words) {
  VerbEntry entry;
  std::string* into = &entry.verb;
  bool gerund_tag = false;
  for (const std::string& word : words) {
    if (IsPlainWord(word)) {
      if (into == nullptr) return absl::nullopt;
      if (!into->empty()) into->push_back(' ');
      *into += word;
    } else if (word == kCommand && !entry.opens_commands) {
      entry.opens_commands = true;
      into = nullptr;
    } else if (word == kGerund && !gerund_tag) {
      gerund_tag = true;
      into = &entry.gerund;
    } else {
      return absl::nullopt;
    }
  }
  if (entry.verb.empty() || (gerund_tag && entry.gerund.empty())) {
    return absl::nullopt;
  }
  return entry;
}

struct GermanNoun {
  Gender gender = kMasculine;
  bool modifier_only = false;  // a compound's first part, no noun alone
  std::string form;            // "Ordner"
  std::string modifier;        // as a compound's first part: "Ordner", "Seiten"
  std::string head;            // as a compound's last part: "ordner", "leiste"
  bool kept = false;           // a word no entry knows, as written
};

// An English noun's German: "_f_ Scheune Scheunen scheune", the gender,
// the form, the form as a compound's first part and as its last.
absl::optional<GermanNoun> ReadGermanNoun(
    const std::vector<std::string>& words) {
  if (words.size() != 4) return absl::nullopt;
  const absl::optional<Gender> gender = GenderOfTag(words[0]);
  if (!gender.has_value() || !IsPlainWord(words[1]) ||
      !IsPlainWord(words[2]) || !IsPlainWord(words[3])) {
    return absl::nullopt;
  }
  GermanNoun noun;
  noun.gender = *gender;
  noun.form = words[1];
  noun.modifier = words[2];
  noun.head = words[3];
  return noun;
}

// A German noun's English: "_f_ barn _pl_ barns", the German gender, the
// singular and, after "_pl_", the plural; either may be a phrase ("column
// width").
struct EnglishNoun {
  Gender gender = kMasculine;
  std::vector<std::string> singular;
  std::vector<std::string> plural;  // empty where the entry gives none
};

absl::optional<EnglishNoun> ReadEnglishNoun(
    const std::vector<std::string>& words) {
  if (words.empty()) return absl::nullopt;
  const absl::optional<Gender> gender = GenderOfTag(words[0]);
  if (!gender.has_value()) return absl::nullopt;
  EnglishNoun noun;
  noun.gender = *gender;
  size_t at = 1;
  while (at < words.size() && IsPlainWord(words[at])) {
    noun.singular.push_back(words[at++]);
  }
  if (noun.singular.empty()) return absl::nullopt;
  if (at == words.size()) return noun;
  if (words[at] != kPlural) return absl::nullopt;
  for (++at; at < words.size(); ++at) {
    if (!IsPlainWord(words[at])) return absl::nullopt;
    noun.plural.push_back(words[at]);
  }
  if (noun.plural.empty()) return absl::nullopt;
  return noun;
}

struct GermanAdjective {
  bool attributive = false;  // before a noun an adjective, not a noun
  bool uninflected = false;  // an adverb or particle
  bool fronted = false;      // an adverb that opens German labels ("Nur")
  std::string bare;
  std::string forms[5];  // kEntryEndings
};

// An English adjective's German: "_u_ [_front_] word" for an adverb or
// particle, else "[_attr_] bare" and the forms of kEntryEndings.
absl::optional<GermanAdjective> ReadGermanAdjective(
    const std::vector<std::string>& words) {
  GermanAdjective adjective;
  size_t at = 0;
  if (!words.empty() && words[0] == kUninflected) {
    adjective.uninflected = true;
    at = 1;
    if (at < words.size() && words[at] == kFronted) {
      adjective.fronted = true;
      ++at;
    }
    if (words.size() != at + 1 || !IsPlainWord(words[at])) {
      return absl::nullopt;
    }
    adjective.bare = words[at];
    return adjective;
  }
  if (!words.empty() && words[0] == kAttributive) {
    adjective.attributive = true;
    at = 1;
  }
  if (words.size() != at + 6 ||
      !std::all_of(words.begin() + at, words.end(),
                   [](const std::string& word) { return IsPlainWord(word); })) {
    return absl::nullopt;
  }
  adjective.bare = words[at];
  for (int k = 0; k < 5; ++k) adjective.forms[k] = words[at + 1 + k];
  return adjective;
}

// A German adjective's English: its sense, "_back_" after it where the
// German word that opens a label ends the English one ("Nur": "only").
struct EnglishAdjective {
  std::string sense;
  bool back = false;
};

// An entry of one plain word, `tag` after it or not: whether it is there.
absl::optional<bool> ReadWordAndTag(const std::vector<std::string>& words,
                                    absl::string_view tag) {
  if (words.empty() || words.size() > 2 || !IsPlainWord(words[0]) ||
      (words.size() == 2 && words[1] != tag)) {
    return absl::nullopt;
  }
  return words.size() == 2;
}

absl::optional<EnglishAdjective> ReadEnglishAdjective(
    const std::vector<std::string>& words) {
  const absl::optional<bool> back = ReadWordAndTag(words, kBack);
  if (!back.has_value()) return absl::nullopt;
  return EnglishAdjective{words[0], *back};
}

// The preposition a command's verb takes: the word, "_acc_" after it where
// the German one takes the accusative there.
struct PrepositionEntry {
  std::string word;
  bool accusative = false;
};

absl::optional<PrepositionEntry> ReadPreposition(
    const std::vector<std::string>& words) {
  const absl::optional<bool> accusative = ReadWordAndTag(words, kAccusativeTag);
  if (!accusative.has_value()) return absl::nullopt;
  return PrepositionEntry{words[0], *accusative};
}

// What composing a label reads of the entries: each kind through its
// reader, and no word looked up that is longer than any the package holds.
class Entries {
 public:
  explicit Entries(const LabelEntries& entries)
      : entries_(entries), longest_word_(entries.LongestWord()) {}

  size_t longest_word() const { return longest_word_; }

  std::string Answer(absl::string_view word) const {
    return Findable(word) ? entries_.Answer(word) : std::string();
  }
  std::string PartsOfSpeech(absl::string_view word) const {
    return Findable(word) ? entries_.PartsOfSpeech(word) : std::string();
  }
  std::vector<std::string> Senses(absl::string_view word,
                                  absl::string_view part) const {
    if (!Findable(word)) return {};
    return entries_.Senses(word, part);
  }

  absl::optional<VerbEntry> Verb(absl::string_view word) const {
    return ReadVerb(Words(kVerb, word));
  }
  // The German of an English noun ("_noun_ barn").
  absl::optional<GermanNoun> GermanNounOf(absl::string_view english) const {
    return ReadGermanNoun(Words(kNoun, english));
  }
  // The English of a German noun ("_noun_ Scheune").
  absl::optional<EnglishNoun> EnglishNounOf(absl::string_view german) const {
    return ReadEnglishNoun(Words(kNoun, german));
  }
  absl::optional<GermanAdjective> GermanAdjectiveOf(
      absl::string_view english) const {
    return ReadGermanAdjective(Words(kAdjective, english));
  }
  absl::optional<EnglishAdjective> EnglishAdjectiveOf(
      absl::string_view german) const {
    return ReadEnglishAdjective(Words(kAdjective, german));
  }
  // The preposition `preposition` after the command's verb `verb`.
  absl::optional<PrepositionEntry> PrepositionOf(
      absl::string_view preposition, absl::string_view verb) const {
    return ReadPreposition(
        Words(kPreposition, absl::StrCat(preposition, " ", verb)));
  }
  // Whether a word of the source language has a noun's entry.
  bool HasNoun(bool german_source, absl::string_view word) const {
    return german_source ? EnglishNounOf(word).has_value()
                         : GermanNounOf(word).has_value();
  }
  // An entry of one word of a language ("_word_ and": "und").
  absl::optional<std::string> Word(absl::string_view marker,
                                   absl::string_view word) const {
    absl::optional<std::string> single = Single(marker, word);
    if (single.has_value() && !IsPlainWord(*single)) return absl::nullopt;
    return single;
  }
  // An entry of one word or tag ("_style_ articles": "_keep_").
  absl::optional<std::string> Single(absl::string_view marker,
                                     absl::string_view word) const {
    std::vector<std::string> words = Words(marker, word);
    if (words.size() != 1 || words[0].empty()) return absl::nullopt;
    return std::move(words[0]);
  }
  // An entry of words of a language ("_head_ liste": "list"); empty
  // without one.
  std::vector<std::string> Phrase(absl::string_view marker,
                                  absl::string_view word) const {
    std::vector<std::string> words = Words(marker, word);
    if (!std::all_of(words.begin(), words.end(),
                     [](const std::string& w) { return IsPlainWord(w); })) {
      words.clear();
    }
    return words;
  }

 private:
  // Whether each blank-separated word of the key is short enough to be
  // found: a longer one is never looked up, nor converted.
  bool Findable(absl::string_view key) const {
    for (absl::string_view word : absl::StrSplit(key, ' ')) {
      if (!AtMostCharacters(word, longest_word_)) return false;
    }
    return true;
  }

  std::vector<std::string> Words(absl::string_view marker,
                                 absl::string_view word) const {
    if (!Findable(word)) return {};
    return entries_.Find(marker, word);
  }

  const LabelEntries& entries_;
  const size_t longest_word_;
};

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

  // A label of several words: a command ("Rename File": the object, then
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
    // The first word is a command's verb where the catalogues open
    // commands with it, or where it reads as nothing but a verb.
    size_t start = 0;
    absl::optional<Verb> verb;
    if (!Acronym(words, 0).has_value()) verb = VerbOf(lower[0]);
    // The record decided a label opened by a verb-like word (textreading.h,
    // English rule 4); the entries tell where it did not.
    if (reading_ == LabelReading::kNounLabel) {
      verb.reset();
    } else if (verb.has_value() && !verb->opens_commands &&
               reading_ != LabelReading::kCommand) {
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
        // den Papierkorb verschieben"), else the preposition's own.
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
      // An adjective before a noun stays one ("Last Harvest").
      if (!noun.has_value() && phrase[k] == 0 && reading_ == LabelReading::kNounLabel &&
          !AdjectiveOf(word).has_value()) {
        noun = OpenerAsModifier(words[0], word);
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
  GermanNoun OpenerAsModifier(const std::string& written, const std::string& lower) const {
    if (absl::optional<GermanNoun> noun = entries_.GermanNounOf(lower)) return *noun;
    GermanNoun noun;
    if (absl::optional<std::string> modifier = entries_.Word(kModifier, lower)) {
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

// English labels are written in title case ("Show Hidden Gates") or in
// sentence case, as the catalogues' majority of labels of as many words
// says.
std::string CasedEnglish(const Entries& entries,
                         const std::vector<std::string>& words) {
  absl::optional<std::string> style;
  for (size_t n = words.size(); n >= 2 && !style.has_value(); --n) {
    style = entries.Single(kStyle, "english" + std::to_string(n));
  }
  const bool title_case = style != kSentenceCase;
  std::vector<std::string> out;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool small = Among(
        word, {"a", "an", "the", "and", "or", "of", "to", "in", "on", "for",
               "from", "by", "with", "as", "at", "into", "via", "per"});
    if (i == 0 || (title_case && (!small || i + 1 == words.size()))) {
      out.push_back(Capitalised(word));
    } else {
      out.push_back(word);
    }
  }
  return absl::StrJoin(out, " ");
}

// --- German into English -------------------------------------------------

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
    // The verb that ends a command: of two words ("neu laden"), of one, or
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
      if (!verb.empty() && end >= 3 &&
          Among(Lower(words[end - 1]), {"und", "oder"})) {
        const std::string first = VerbOf(Lower(words[end - 2]));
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
      // "Nur lokale Dateien": "Local files only"; the opening capital
      // makes no noun of the adverb.
      if (i == 0 && end >= 2) {
        const absl::optional<EnglishAdjective> adverb =
            entries_.EnglishAdjectiveOf(lower);
        if (adverb.has_value() && adverb->back) {
          ending_adverb = adverb->sense;
          continue;
        }
        // An adverb that opens a command before its object ends the
        // English one ("Hier Terminal öffnen": "Open terminal here").
        if (!verb.empty() && end >= 2 && StartsWithCapital(words[1]) &&
            adverb.has_value() && !Inflected(lower) &&
            !entries_.EnglishNounOf(word).has_value()) {
          ending_adverb = adverb->sense;
          continue;
        }
      }
      // The preposition the command's verb takes in English ("In neues
      // Fenster verschieben": "Move to new window"), else the word's own.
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
      for (absl::string_view part : parts) {
        std::vector<std::string> part_english;
        if (part.size() < kMinCompoundPart ||
            !Noun(std::string(part), "", at + 1, &part_english)) {
          kept_.resize(kept_before);
          joined.clear();
          break;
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

// The package's entries: whole-input answers of two-word marker keys.
class PackageLabelEntries : public LabelEntries {
 public:
  explicit PackageLabelEntries(const MergedDictState& state) : state_(state) {}

  // Whether the package carries label entries at all.
  bool Present() const { return Number(kNoun) != 0; }

  std::vector<std::string> Find(absl::string_view marker,
                                absl::string_view word) const override {
    std::vector<uint32_t> key = {Number(marker)};
    for (absl::string_view part : absl::StrSplit(word, ' ')) {
      key.push_back(Number(part));
    }
    if (std::find(key.begin(), key.end(), 0u) != key.end()) return {};
    std::vector<uint32_t> options;
    AppendAllTrans(state_, key, 0, &options);
    // Options are [(start << 16) | length, cost code, n, n targets].
    for (size_t at = 0; at + 3 <= options.size();) {
      const uint32_t header = options[at];
      const uint32_t code = options[at + 1];
      const uint32_t count = options[at + 2];
      if (count > options.size() - at - 3) break;
      if (header == key.size() && code == kNoCost) {
        std::vector<std::string> answer;
        for (uint32_t k = 0; k < count; ++k) {
          answer.push_back(TargNumToUTF8(state_, options[at + 3 + k]));
        }
        return answer;
      }
      at += 3 + count;
    }
    return {};
  }

  std::string Answer(absl::string_view word) const override {
    std::string answer;
    if (!GetSTT(state_, word, &answer)) return "";
    return answer;
  }

  std::vector<std::string> Senses(absl::string_view word,
                                  absl::string_view part) const override {
    std::vector<std::string> of_part;
    const uint32_t number = Number(word);
    if (number == 0) return of_part;
    Lexicon senses;
    LexiconOfSourceWord(state_, number, &senses);
    const auto [first, last] = senses.equal_range(std::string(part));
    for (auto it = first; it != last; ++it) of_part.push_back(it->second);
    return of_part;
  }

  std::string PartsOfSpeech(absl::string_view word) const override {
    std::string parts;
    const uint32_t number = Number(word);
    if (number == 0) return parts;
    Lexicon senses;
    LexiconOfSourceWord(state_, number, &senses);
    for (const char* part : {"verb", "adjective", "noun"}) {
      if (senses.count(part) != 0) parts.push_back(part[0]);
    }
    return parts;
  }

  size_t LongestWord() const override { return LongestSourceWord(state_); }

 private:
  uint32_t Number(absl::string_view word) const {
    if (state_.src_encoding == nullptr || word.empty()) return 0;
    return LookupSrc(state_, UTF8ToInternal(*state_.src_encoding, word));
  }

  const MergedDictState& state_;
};

// --- On and off as states -------------------------------------------------

// The words that say a state, "on" or "off", in each language.
struct StateWord {
  absl::string_view language;
  absl::string_view word;
  bool on;
};
constexpr StateWord kStateWords[] = {{"en", "on", true},
                                     {"en", "off", false},
                                     {"de", "ein", true},
                                     {"de", "an", true},
                                     {"de", "aus", false}};

const StateWord* StateWordOf(bool german, absl::string_view lower) {
  for (const StateWord& state : kStateWords) {
    if ((state.language == "de") == german && state.word == lower) {
      return &state;
    }
  }
  return nullptr;
}

// A state's word in the target language: as a label or a field's value
// ("Ein", "Aus") and after a noun, where German says "an" ("Bluetooth an").
absl::string_view StateWordInto(bool german, bool on, bool after_noun) {
  if (!german) return on ? "on" : "off";
  if (!on) return "aus";
  return after_noun ? "an" : "ein";
}

// Whether a word is written in capitals ("ON", "WLAN").
bool InCapitals(absl::string_view word) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
  icu::UnicodeString upper = text;
  upper.toUpper(icu::Locale::getRoot());
  return text.countChar32() >= 2 && upper == text && Lower(word) != word;
}

std::string InCapitalsOf(absl::string_view word) {
  std::string out;
  icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// Whether the word before a state names the thing that is on or off: a
// noun of the entries or the dictionary, or a name. A German one is
// capitalised, as nouns and names are, and neither a command's verb
// ("Senden an" is "Send to") nor a word the dictionary reads as a verb or
// adjective alone; an English name is a capitalised word the package does
// not know.
bool NamesAThing(const Entries& entries, bool german, absl::string_view word) {
  if (IsStandInShaped(word)) return true;
  if (german && !StartsWithCapital(word)) return false;
  const std::string lower = Lower(word);
  if (entries.Verb(lower).has_value()) return false;
  if (entries.HasNoun(german, word) || entries.HasNoun(german, lower)) {
    return true;
  }
  const std::string parts =
      entries.PartsOfSpeech(word) + entries.PartsOfSpeech(lower);
  if (parts.find('n') != std::string::npos) return true;
  if (german) return parts.empty();
  return StartsWithCapital(word) && entries.Answer(word).empty() &&
         entries.Answer(lower).empty();
}

// Whether a particle that ends a text joins a verb before it: the package
// keys a word before it with the particle, as written or in lower case
// ("Turn Bluetooth on": "turn on", "Schalte das Licht an": "Schalte an").
// An English key joins only where its answer is a German verb of the
// particle's side ("einschalten") or its word a verb's form ("Turning
// Off"): "sound off" is "mitzählen", and "Sound off" a state.
bool JoinsAVerbBefore(const Entries& entries, bool german,
                      const std::vector<absl::string_view>& words_before,
                      absl::string_view particle) {
  const std::string lower = Lower(particle);
  auto joins = [&](absl::string_view word, const std::string& key) {
    const std::string answer = entries.Answer(key);
    return !answer.empty() &&
           (german || IsGermanVerbOfParticle(answer, lower) ||
            absl::EndsWith(Lower(word), "ing") ||
            absl::EndsWith(Lower(word), "ed"));
  };
  return std::any_of(
      words_before.begin(), words_before.end(), [&](absl::string_view word) {
        return joins(word, absl::StrCat(word, " ", lower)) ||
               joins(word, absl::StrCat(Lower(word), " ", lower));
      });
}

}  // namespace label_wording_internal

absl::optional<StateLabel> ParseStateLabel(const LabelEntries& package_entries,
                                           absl::string_view source_language,
                                           absl::string_view text) {
  namespace internal = label_wording_internal;
  const bool german = internal::IsGerman(source_language);
  if (!german && !internal::IsEnglish(source_language)) return absl::nullopt;
  const size_t last = text.find_last_of(" :");
  const absl::string_view word =
      last == absl::string_view::npos ? text : text.substr(last + 1);
  // Most texts end in no state, as their first alternative tells before
  // any list is made; a word of ASCII takes ASCII's small letters, which
  // are ICU's, without ICU.
  const absl::string_view first = word.substr(0, word.find('/'));
  const bool ascii = std::none_of(first.begin(), first.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
  const std::string lower_first =
      ascii ? absl::AsciiStrToLower(first) : internal::Lower(first);
  if (internal::StateWordOf(german, lower_first) == nullptr) return absl::nullopt;
  // Both states written together ("an/aus", "ON/OFF") are each a state.
  const std::vector<absl::string_view> alternatives = absl::StrSplit(word, '/');
  std::vector<const internal::StateWord*> found;
  for (absl::string_view alternative : alternatives) {
    if (!internal::IsLabelWord(alternative)) return absl::nullopt;
    found.push_back(internal::StateWordOf(german, internal::Lower(alternative)));
    if (found.back() == nullptr) return absl::nullopt;
  }
  // Each alternative in the target language, cased as the source's ("ON":
  // "EIN"; with a capital where the source has one and `keep_case`, or
  // always where `capitalised`), joined as written.
  auto states_into = [&](bool after_noun, bool keep_case, bool capitalised) {
    std::vector<std::string> states;
    for (size_t k = 0; k < alternatives.size(); ++k) {
      const absl::string_view target =
          internal::StateWordInto(!german, found[k]->on, after_noun);
      if (internal::InCapitals(alternatives[k])) {
        states.push_back(internal::InCapitalsOf(target));
      } else if (capitalised || (keep_case && internal::StartsWithCapital(
                                                  alternatives[k]))) {
        states.push_back(internal::Capitalised(target));
      } else {
        states.emplace_back(target);
      }
    }
    return absl::StrJoin(states, "/");
  };
  StateLabel label;
  if (last == absl::string_view::npos) {
    // A label of its own.
    label.state = states_into(false, /*keep_case=*/true, false);
    return label;
  }
  const size_t colon = text.find_last_not_of(' ', last);
  if (colon != absl::string_view::npos && text[colon] == ':') {
    // After a colon, a field's value: a label of its own, which opens
    // with a capital.
    label.rest = std::string(absl::StripTrailingAsciiWhitespace(
        text.substr(0, colon)));
    label.separator = std::string(text.substr(colon, last + 1 - colon));
    label.after_colon = true;
    label.state = states_into(false, /*keep_case=*/true, /*capitalised=*/true);
    return label;
  }
  // After a noun, in a label whose words hold no verb that the particle
  // belongs to ("Turn Bluetooth on", "Schalte das Licht an").
  const absl::string_view rest = text.substr(0, last);
  if (!IsLabelText(rest, source_language)) return absl::nullopt;
  const internal::Entries entries(package_entries);
  const std::vector<absl::string_view> words = absl::StrSplit(rest, ' ');
  if (!internal::NamesAThing(entries, german, words.back())) {
    return absl::nullopt;
  }
  for (absl::string_view alternative : alternatives) {
    if (internal::JoinsAVerbBefore(entries, german, words, alternative)) {
      return absl::nullopt;
    }
  }
  label.rest = std::string(rest);
  label.separator = " ";
  // German writes the state after a noun in lower case ("Bluetooth an").
  label.state = states_into(true, /*keep_case=*/german, false);
  return label;
}

bool IsLabelText(absl::string_view text, absl::string_view language) {
  namespace internal = label_wording_internal;
  const bool german = internal::IsGerman(language);
  if (!german && !internal::IsEnglish(language)) return false;
  const std::vector<absl::string_view> words = absl::StrSplit(text, ' ');
  if (words.empty() || words.size() > internal::kMaxLabelWords) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    // German cuts a compound's first part short before "und" or "oder"
    // ("Kopf- und Fußzeilen").
    const bool part_cut_short =
        german && absl::EndsWith(words[i], "-") && i + 2 < words.size() &&
        internal::Among(internal::Lower(words[i + 1]), {"und", "oder"}) &&
        internal::IsLabelWord(words[i].substr(0, words[i].size() - 1));
    if (!part_cut_short && !internal::IsLabelWord(words[i])) return false;
    const std::string lower = internal::Lower(words[i]);
    // A German command may open with its object's article ("Das Bild
    // speichern"): it ends with an infinitive, no finite verb.
    const bool article_of_command =
        german && words.size() >= 3 && internal::IsGermanArticle(lower) &&
        !internal::StartsWithCapital(words.back()) &&
        internal::IsGermanInfinitive(internal::Lower(words.back()));
    if ((i == 0 && internal::OpensSentenceOrAsks(lower, german) &&
         !article_of_command) ||
        internal::IsSentenceWord(lower, german)) {
      return false;
    }
    // German writes "Sie" for the reader in sentences, not in labels.
    if (german && words[i] == "Sie") return false;
    // Two states joined by "or" ("An oder Aus") are each read as a state
    // by the sentence path, never joined into a compound.
    if (i > 0 && i + 1 < words.size() &&
        internal::Among(lower, {"or", "oder"}) &&
        IsStatePair(words[i - 1], words[i + 1], language)) {
      return false;
    }
  }
  return true;
}

bool IsInfinitiveLabelText(absl::string_view text, absl::string_view language) {
  namespace internal = label_wording_internal;
  if (!internal::IsGerman(language) || !IsLabelText(text, language)) return false;
  const size_t blank = text.rfind(' ');
  if (blank == absl::string_view::npos) return false;
  const absl::string_view last = text.substr(blank + 1);
  return internal::Lower(last) == last && internal::IsGermanInfinitive(last);
}

bool ComposeLabel(const LabelEntries& package_entries,
                  absl::string_view source_language, absl::string_view text,
                  ComposedLabel* out, LabelReading reading) {
  return ComposeLabel(package_entries, source_language, text, {}, out, reading);
}

bool ComposeLabel(const LabelEntries& package_entries,
                  absl::string_view source_language, absl::string_view text,
                  const std::vector<uint64_t>& ordinals, ComposedLabel* out,
                  LabelReading reading) {
  namespace internal = label_wording_internal;
  if (!IsLabelText(text, source_language)) return false;
  const internal::Entries entries(package_entries);
  const bool german = internal::IsGerman(source_language);
  const std::vector<std::string> words = absl::StrSplit(text, ' ');
  // A person's name ("Peter Penz"): a listed given name before a
  // capitalised word that no entry or answer knows.
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (internal::StartsWithCapital(words[i]) &&
        internal::StartsWithCapital(words[i + 1]) &&
        IsListedName(german ? "de" : "en",
                     NameKind::kGiven, words[i]) &&
        !entries.HasNoun(german, internal::Lower(words[i + 1])) &&
        !entries.HasNoun(german, words[i + 1]) &&
        entries.Answer(words[i + 1]).empty()) {
      return false;
    }
  }
  // A German particle that ends the text joins its verb ("Schalte das
  // Licht an"): a clause, which the sentence path reads. A hyphen cuts the
  // clause there ("Zeigt die Willkommen-Seite an"): a verb before it stays
  // the label's.
  if (german && words.size() >= 2 &&
      IsGermanSeparableParticle(internal::Lower(words.back()))) {
    auto first = words.end() - 1;
    while (first != words.begin() &&
           (first - 1)->find('-') == std::string::npos) {
      --first;
    }
    if (internal::JoinsAVerbBefore(
            entries, german,
            std::vector<absl::string_view>(first, words.end() - 1),
            words.back())) {
      return false;
    }
  }
  // Ordinals read of other words than these are none.
  const std::vector<uint64_t> read_ordinals =
      ordinals.size() == words.size() ? ordinals
                                      : std::vector<uint64_t>(words.size(), 0);
  if (german) {
    return internal::GermanLabel(entries).Compose(words, read_ordinals, out);
  }
  return internal::EnglishLabel(entries, reading).Compose(words, read_ordinals, out);
}

void StyleLabelAnswer(const MergedDictState& state, absl::string_view sentence,
                      std::string* translation) {
  namespace internal = label_wording_internal;
  if (!internal::IsGerman(state.src_lang) ||
      !internal::StartsWithCapital(sentence) ||
      !internal::IsLabelWord(sentence)) {
    return;
  }
  const std::vector<std::string> words = absl::StrSplit(*translation, ' ');
  if (words.size() < 2 || words.size() > internal::kMaxLabelWords ||
      !std::all_of(words.begin(), words.end(), [](const std::string& word) {
        return internal::IsLabelWord(word);
      })) {
    return;
  }
  const internal::PackageLabelEntries package_entries(state);
  if (!package_entries.Present()) return;
  const internal::Entries entries(package_entries);
  std::vector<std::string> lower;
  for (const std::string& word : words) {
    // Words in capitals ("USB") and names keep their letters.
    lower.push_back(internal::Lower(word) == word ||
                            internal::Capitalised(internal::Lower(word)) == word
                        ? internal::Lower(word)
                        : word);
  }
  *translation = internal::CasedEnglish(entries, lower);
}

absl::optional<StateLabel> FindStateLabel(const MergedDictState& state,
                                          absl::string_view text) {
  return ParseStateLabel(label_wording_internal::PackageLabelEntries(state),
                         state.src_lang, text);
}

std::vector<std::string> FindLabelEntry(const MergedDictState& state,
                                        absl::string_view marker,
                                        absl::string_view word) {
  return label_wording_internal::PackageLabelEntries(state).Find(marker, word);
}

std::string CommandVerbOf(const MergedDictState& state, absl::string_view lower_word) {
  namespace internal = label_wording_internal;
  const internal::PackageLabelEntries entries(state);
  const absl::optional<internal::VerbEntry> command =
      internal::ReadVerb(entries.Find(internal::kVerb, lower_word));
  if (command.has_value() && command->opens_commands) return command->verb;
  const std::vector<std::string> taught = entries.Find(internal::kTextCommand, lower_word);
  // One verb's words, no tags.
  if (taught.empty() || std::any_of(taught.begin(), taught.end(), [](const std::string& word) {
        return word.empty() || word[0] == '_';
      })) {
    return "";
  }
  return absl::StrJoin(taught, " ");
}

bool OpensCommandLabels(const MergedDictState& state, absl::string_view lower_word) {
  const std::vector<std::string> command =
      FindLabelEntry(state, label_wording_internal::kVerb, lower_word);
  return command.size() == 2 && command[1] == label_wording_internal::kCommand;
}

absl::optional<LabelUses> ReadLabelUses(const std::vector<std::string>& counts) {
  // Five counts, or the first four of an older package, each of at most
  // nine digits: a longer word is no count.
  uint32_t read[5] = {0, 0, 0, 0, 0};
  if (counts.size() != 4 && counts.size() != 5) return absl::nullopt;
  for (size_t k = 0; k < counts.size(); ++k) {
    if (counts[k].empty() || counts[k].size() > 9 ||
        !std::all_of(counts[k].begin(), counts[k].end(), absl::ascii_isdigit) ||
        !absl::SimpleAtoi(counts[k], &read[k])) {
      return absl::nullopt;
    }
  }
  return LabelUses{read[0], read[1], read[2], read[3], read[4]};
}

absl::optional<LabelUses> LabelUsesOf(const MergedDictState& state,
                                      absl::string_view lower_word) {
  return ReadLabelUses(FindLabelEntry(state, label_wording_internal::kUses, lower_word));
}

LabelReading ReadLabelByUses(const absl::optional<LabelUses>& opener,
                             const absl::optional<LabelUses>& head) {
  if (!opener.has_value() && !head.has_value()) return LabelReading::kUnknown;
  // Counts of at most nine digits: the sums stay exact in 64 bits and in
  // a double.
  const uint64_t commands = opener.has_value() ? opener->opens_commands : 0;
  const uint64_t nouns = opener.has_value() ? opener->opens_noun_labels : 0;
  if (commands > 0 && nouns * 10 < commands + nouns) return LabelReading::kCommand;
  // With no use of the head, an opener that mostly modifies the nouns
  // after it reads so: of the catalogues' two-word labels whose opener is
  // so used and whose head they use once, nine of ten are noun labels.
  if (!head.has_value() && opener.has_value() &&
      uint64_t{opener->modifies_head_nouns} * 2 > commands) {
    return LabelReading::kNounLabel;
  }
  const uint64_t head_commands =
      head.has_value() ? uint64_t{head->opens_commands} + head->ends_commands : 0;
  const uint64_t head_nouns =
      head.has_value() ? uint64_t{head->opens_noun_labels} + head->ends_noun_labels : 0;
  const double odds = std::log((nouns + 1.0) / (commands + 1.0)) +
                      std::log((head_nouns + 1.0) / (head_commands + 1.0));
  if (odds >= 1.0) return LabelReading::kNounLabel;
  // Within e (one step of the odds) of the bound, with an opener that leads
  // noun labels too, the counts do not decide.
  return odds >= -1.0 && nouns > 0 ? LabelReading::kCommandUnsure : LabelReading::kCommand;
}

LabelReading ReadLabelByCatalogues(const MergedDictState& state, absl::string_view lower_opener,
                                   absl::string_view lower_head, absl::string_view lower_after) {
  // An opener the labels read as an adjective with endings stays one
  // ("Last Commit"); an uninflected one ("_u_") is a verb's particle.
  const std::vector<std::string> adjective =
      FindLabelEntry(state, label_wording_internal::kAdjective, lower_opener);
  if (!adjective.empty() && adjective[0] != label_wording_internal::kUninflected) {
    return LabelReading::kUnknown;
  }
  // A noun label goes on with "for" or "of" ("Download Speed for QRT");
  // another preposition after the head says where or how a command acts
  // ("Start Week on Monday"), as does one the catalogues give the opener's
  // commands ("Sort Plants by Name").
  if (!lower_after.empty() &&
      (absl::c_linear_search(std::vector<absl::string_view>{"on", "to", "into", "by", "as",
                                                             "with", "from", "in"},
                             lower_after) ||
       !FindLabelEntry(state, label_wording_internal::kPreposition,
                       absl::StrCat(lower_after, " ", lower_opener))
            .empty())) {
    return LabelReading::kCommand;
  }
  return ReadLabelByUses(LabelUsesOf(state, lower_opener), LabelUsesOf(state, lower_head));
}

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

bool TranslateOneLabel(const MergedDictState& state, absl::string_view sentence,
                       const std::vector<uint64_t>& ordinals,
                       std::string* translation_before_postprocess,
                       std::string* translation_after_postprocess,
                       std::vector<std::string>* untranslated, LabelReading reading) {
  namespace internal = label_wording_internal;
  if (!IsLabelText(sentence, state.src_lang)) return false;
  internal::PackageLabelEntries entries(state);
  if (!entries.Present()) return false;
  ComposedLabel label;
  if (!ComposeLabel(entries, state.src_lang, sentence, ordinals, &label, reading)) {
    return false;
  }
  std::string after_postprocess =
      OfflineDecoderBase::Postprocess(state.trg_language, sentence, label.text);
  // A kept token ("Ctrl-S", "LaTeX") comes out as written, or the label
  // is left to the sentence path, which passes it through.
  for (absl::string_view word : absl::StrSplit(sentence, ' ', absl::SkipEmpty())) {
    if (IsKeptWord(word) && !absl::StrContains(after_postprocess, word)) return false;
  }
  *translation_after_postprocess = std::move(after_postprocess);
  *translation_before_postprocess = std::move(label.text);
  if (untranslated != nullptr) {
    // A kept token ("Ctrl-S", "LaTeX") and a name joined to a noun
    // ("Firefox-Lesezeichen") count as translated.
    std::copy_if(label.kept.begin(), label.kept.end(), std::back_inserter(*untranslated),
                 [&label](const std::string& word) {
                   return !IsKeptWord(word) && std::find(label.names.begin(), label.names.end(),
                                                         word) == label.names.end();
                 });
  }
  return true;
}

namespace {

// Whether a word of a list a program parses is written as it is: a letter,
// a unit's symbol ("min", "Mb"), or a short form of a word before it in
// the list ("fur" after "furlong", "rad" after "Radiant").
bool IsKeptListWord(absl::string_view word, const std::vector<TextPiece>& before) {
  // A letter alone is a symbol there ("f", "K").
  if (word.size() == 1 || IsUnitSymbol(word)) return true;
  return word.size() <= 3 && std::any_of(before.begin(), before.end(), [&](const TextPiece& piece) {
           return piece.translated && piece.text.size() > word.size() &&
                  absl::StartsWithIgnoreCase(piece.text, word);
         });
}

}  // namespace

std::vector<TextPiece> PartsTranslatedAlone(absl::string_view text,
                                            absl::string_view language) {
  std::vector<TextPiece> pieces;
  const char joiner = text.find('|') != absl::string_view::npos ? '|' : ',';
  if (joiner == ',' && (text.find(',') == absl::string_view::npos ||
                        std::any_of(text.begin(), text.end(), absl::ascii_isspace))) {
    return pieces;
  }
  size_t copied = 0;
  for (size_t at = 0;;) {
    const size_t end = std::min(text.find(joiner, at), text.size());
    const absl::string_view part = absl::StripAsciiWhitespace(text.substr(at, end - at));
    const bool is_part =
        joiner == '|'
            ? IsLabelText(part, language)
            : !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
                return absl::ascii_isalpha(c) || static_cast<unsigned char>(c) >= 0x80;
              });
    if (!is_part) return {};
    const size_t begin = static_cast<size_t>(part.data() - text.data());
    // Labels glued to a "|" are one token ("File|Edit"), kept whole.
    if (joiner == '|' && end < text.size() && begin + part.size() == end &&
        end + 1 < text.size() && !absl::ascii_isspace(text[end + 1])) {
      return {};
    }
    if (begin > copied) pieces.push_back({text.substr(copied, begin - copied)});
    pieces.push_back({part, joiner == '|' || !IsKeptListWord(part, pieces), joiner == ','});
    copied = begin + part.size();
    if (end == text.size()) break;
    at = end + 1;
  }
  if (copied < text.size()) pieces.push_back({text.substr(copied)});
  return pieces;
}

std::string ListWordInCase(const TextPiece& source, std::string translation,
                           bool first_of_list, absl::string_view source_language) {
  if (!source.list_word || first_of_list || source_language != "de" ||
      translation == source.text ||
      translation.size() < 2 || !absl::ascii_isupper(translation[0]) ||
      !absl::ascii_islower(translation[1])) {
    return translation;
  }
  translation[0] = absl::ascii_tolower(translation[0]);
  return translation;
}

}  // namespace translating::native_app::mergeddict
