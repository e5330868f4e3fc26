// Inside labels/: the label entries as composing, the catalogue counts and
// the engine read them. Every kind of entry has one reader, which checks
// the shape tools/interface_labels.py writes; an entry of another shape is
// no entry (that sense is skipped). Nothing here composes a label.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_INTERNAL_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_INTERNAL_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/labels/label_entries.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {

// The marker words of the entries (tools/interface_labels.py).
inline constexpr absl::string_view kNoun = "_noun_";
inline constexpr absl::string_view kGenitiveNoun = "_gen_";
inline constexpr absl::string_view kVerb = "_verb_";
inline constexpr absl::string_view kAdjective = "_adj_";
inline constexpr absl::string_view kWord = "_word_";
inline constexpr absl::string_view kModifier = "_mod_";
inline constexpr absl::string_view kHead = "_head_";
inline constexpr absl::string_view kStyle = "_style_";
inline constexpr absl::string_view kPreposition = "_prep_";
inline constexpr absl::string_view kLink = "_link_";
inline constexpr absl::string_view kGender = "_gender_";
inline constexpr absl::string_view kLead = "_lead_";
inline constexpr absl::string_view kUses = "_uses_";
// A compound the catalogues hold of two English words' German ("_cpd_ save
// location": "Speicher").
inline constexpr absl::string_view kCompound = "_cpd_";
// The verb commands of running text open with (CommandVerbOf).
inline constexpr absl::string_view kTextCommand = "_textcmd_";
// The verb sense the package keeps from the dictionaries for the commands
// a word opens whose sentence senses hold no verb (CommandSenseOf).
inline constexpr absl::string_view kVerbSense = "_verbsense_";
// Tags inside answers.
inline constexpr absl::string_view kCommand = "_cmd_";
inline constexpr absl::string_view kGerund = "_ing_";
inline constexpr absl::string_view kAttributive = "_attr_";
inline constexpr absl::string_view kUninflected = "_u_";
inline constexpr absl::string_view kFronted = "_front_";
inline constexpr absl::string_view kBack = "_back_";
inline constexpr absl::string_view kPlural = "_pl_";
inline constexpr absl::string_view kSentenceCase = "_sentence_";
inline constexpr absl::string_view kNoLink = "_0_";
inline constexpr absl::string_view kKeepArticles = "_keep_";
inline constexpr absl::string_view kAccusativeTag = "_acc_";
inline constexpr absl::string_view kKeepAcronyms = "_keep_";

enum Gender { kMasculine = 0, kFeminine = 1, kNeuter = 2, kPluralGender = 3 };

// The endings of the forms an adjective entry lists, in its order.
inline constexpr const char* kEntryEndings[5] = {"e", "en", "er", "es", "em"};

// A word of a language in an entry: neither empty nor a tag ("_cmd_").
bool IsPlainWord(absl::string_view word);

// The gender a tag says ("_f_"), none for another word.
absl::optional<Gender> GenderOfTag(absl::string_view tag);

bool IsContinuationByte(char c);

// Whether the text has at most `limit` characters, found in time bounded by
// the limit whatever the text's length.
bool AtMostCharacters(absl::string_view text, size_t limit);

// The byte offset `count` characters before `end`, or 0 where the text
// before `end` has fewer.
size_t CharactersBefore(absl::string_view text, size_t end, size_t count);

// A verb's entry: its words (a verb may have two: "neu berechnen", "shut
// down"), then tags: "_cmd_" where it opens commands, "_ing_" before the
// -ing form.
struct VerbEntry {
  std::string verb;
  std::string gerund;
  bool opens_commands = false;
};

absl::optional<VerbEntry> ReadVerb(const std::vector<std::string>& words);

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
absl::optional<GermanNoun> ReadGermanNoun(const std::vector<std::string>& words);

// A German noun's English: "_f_ barn _pl_ barns", the German gender, the
// singular and, after "_pl_", the plural; either may be a phrase ("column
// width").
struct EnglishNoun {
  Gender gender = kMasculine;
  std::vector<std::string> singular;
  std::vector<std::string> plural;  // empty where the entry gives none
};

absl::optional<EnglishNoun> ReadEnglishNoun(const std::vector<std::string>& words);

struct GermanAdjective {
  bool attributive = false;  // before a noun an adjective, not a noun
  bool uninflected = false;  // an adverb or particle
  bool fronted = false;      // an adverb that opens German labels ("Nur")
  std::string bare;
  std::string forms[5];  // kEntryEndings
};

// An English adjective's German: "_u_ [_front_] word" for an adverb or
// particle, else "[_attr_] bare" and the forms of kEntryEndings.
absl::optional<GermanAdjective> ReadGermanAdjective(const std::vector<std::string>& words);

// A German adjective's English: its sense, "_back_" after it where the
// German word that opens a label ends the English one ("Nur": "only").
struct EnglishAdjective {
  std::string sense;
  bool back = false;
};

absl::optional<EnglishAdjective> ReadEnglishAdjective(const std::vector<std::string>& words);

// The preposition a command's verb takes: the word, "_acc_" after it where
// the German one takes the accusative there.
struct PrepositionEntry {
  std::string word;
  bool accusative = false;
};

absl::optional<PrepositionEntry> ReadPreposition(const std::vector<std::string>& words);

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

// The package's entries: whole-input answers of two-word marker keys.
class PackageLabelEntries : public LabelEntries {
 public:
  explicit PackageLabelEntries(const MergedDictState& state) : state_(state) {}

  // Whether the package carries label entries at all.
  bool Present() const;

  std::vector<std::string> Find(absl::string_view marker,
                                absl::string_view word) const override;
  std::string Answer(absl::string_view word) const override;
  std::vector<std::string> Senses(absl::string_view word,
                                  absl::string_view part) const override;
  std::string PartsOfSpeech(absl::string_view word) const override;
  size_t LongestWord() const override;

 private:
  // Find without the state's cache.
  std::vector<std::string> Look(absl::string_view marker, absl::string_view word) const;
  uint32_t Number(absl::string_view word) const;

  const MergedDictState& state_;
};

}  // namespace label_wording_internal
}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_INTERNAL_H_
