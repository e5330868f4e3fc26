#include "translating/native_app/dictionary/names/named_words.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/names/kept_names.h"
#include "translating/native_app/dictionary/names/name_readers.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {
namespace {

using kept_names_internal::ExactWord;
using kept_names_internal::HasMarkerEntry;
using kept_names_internal::IsDictionaryWord;
using kept_names_internal::IsKey;
using kept_names_internal::MakesNoun;
using kept_names_internal::TextWord;

// The most words of a quoted command line read after its program's name.
constexpr size_t kMaxCommandWords = 8;

// A word's parts between the hyphens and dots that join them: letters and
// digits, a letter among them; a dot joins parts of two characters at
// least, the one after it opening with a small letter or a digit
// ("wache.service"; not "z.B", "end.It"). `joined` is false for a word of
// one part or of another shape.
struct JoinedShape {
  bool joined = false;
  bool dotted = false;
  std::vector<absl::string_view> parts;
};

JoinedShape ShapeOf(absl::string_view core) {
  JoinedShape shape;
  if (core.size() < 3) return shape;
  bool letter = false;
  bool after_dot = false;
  size_t begin = 0;
  for (size_t at = 0; at <= core.size(); ++at) {
    const char c = at < core.size() ? core[at] : '\0';
    if (at < core.size() && c != '-' && c != '.') {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80 && !absl::ascii_isalnum(byte)) return {};
      letter = letter || byte >= 0x80 || absl::ascii_isalpha(byte);
      continue;
    }
    const absl::string_view part = core.substr(begin, at - begin);
    if (part.empty() || (after_dot && part.size() < 2)) return {};
    if (c == '.') {
      const auto next = at + 1 < core.size() ? static_cast<unsigned char>(core[at + 1]) : 0;
      if (part.size() < 2 || absl::ascii_isupper(next)) return {};
      shape.dotted = true;
    }
    after_dot = c == '.';
    shape.parts.push_back(part);
    begin = at + 1;
  }
  shape.joined = letter && shape.parts.size() >= 2;
  return shape;
}

// Whether the package holds a word joined by hyphens as one word: spelled
// so or in small letters, written together ("e-mail": "email"), as a
// whole-input answer ("read-only"), a number word ("twenty-one") or the
// plural of one it holds ("add-ons").
bool HoldsAsOneWord(const MergedDictState& state, absl::string_view word) {
  if (IsDictionaryWord(state, word) || ReadNumberWord(word, state.src_lang).has_value()) {
    return true;
  }
  const std::vector<absl::string_view> parts = absl::StrSplit(word, '-');
  std::string answer;
  if (GetSTT(state, word, &answer) || IsDictionaryWord(state, absl::StrJoin(parts, "")) ||
      IsNumberWordOfParts(parts, state.src_lang)) {
    return true;
  }
  return word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's' &&
         HoldsAsOneWord(state, word.substr(0, word.size() - 1));
}

// Whether the package holds the parts of a word joined by hyphens as one
// key, with blanks or with the hyphens ("tide chart", "sign in"), or the
// plural's singular so.
bool HoldsPartsAsKey(const MergedDictState& state, absl::string_view word) {
  const std::vector<absl::string_view> split = absl::StrSplit(word, '-');
  std::string answer;
  if (GetSTT(state, absl::StrJoin(split, " "), &answer)) return true;
  const uint32_t hyphen = ExactWord(state, "-");
  std::vector<uint32_t> parts;
  std::vector<uint32_t> hyphened;
  for (absl::string_view part : split) {
    if (!hyphened.empty()) hyphened.push_back(hyphen);
    parts.push_back(ExactWord(state, part));
    hyphened.push_back(parts.back());
  }
  if (IsKey(state, parts) || IsKey(state, hyphened)) return true;
  return word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's' &&
         HoldsPartsAsKey(state, word.substr(0, word.size() - 1));
}

// Whether a part of a joined word is a word of the package as written (a
// German noun's part, in small letters, is none: "noten") or a number
// word; a German adjective's last part may take its ending
// ("schwarz-weiße").
bool IsWordPart(const MergedDictState& state, absl::string_view part, bool last) {
  if (IsDictionaryWord(state, part) || ReadNumberWord(part, state.src_lang).has_value()) {
    return true;
  }
  if (!last || state.src_lang != "de") return false;
  for (const absl::string_view ending : {"e", "en", "er", "es", "em"}) {
    if (part.size() > ending.size() + 2 && absl::EndsWith(part, ending) &&
        IsDictionaryWord(state, part.substr(0, part.size() - ending.size()))) {
      return true;
    }
  }
  return false;
}

// Whether the package knows a word in no spelling: as written, in small
// letters or with its capital (German nouns).
bool IsUnknownWord(const MergedDictState& state, absl::string_view word) {
  if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) {
        return absl::ascii_isalpha(c) || (c & 0x80) != 0;
      })) {
    return false;
  }
  const std::string lower = InSmallLetters(word);
  const std::string capitalised = absl::StrCat(absl::AsciiStrToUpper(lower.substr(0, 1)),
                                               absl::string_view(lower).substr(1));
  return ExactWord(state, word) == 0 && ExactWord(state, lower) == 0 &&
         ExactWord(state, capitalised) == 0;
}

// Whether a word opens with a small ASCII letter and holds only small
// letters, digits and the signs of a program's name or option ("apt-get",
// "python3", "--upgradable").
bool IsCommandWord(absl::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_islower(c) || absl::ascii_isdigit(c) || (c & 0x80) != 0 ||
           absl::string_view("-_.+/=:~").find(c) != absl::string_view::npos;
  });
}

// How a word is read.
enum class Reading { kWords, kName, kUndecided };

class NamedWordReader {
 public:
  NamedWordReader(const MergedDictState& state, const std::vector<TextWord>& words,
                  std::vector<std::string>* names, std::vector<std::string>* undecided)
      : state_(state),
        words_(words),
        names_(*names),
        undecided_(undecided),
        english_(state.src_lang == "en") {}

  void Read() {
    for (size_t i = 0; i < words_.size(); ++i) {
      const size_t command_end = ReadCommandLine(i);
      if (command_end > i) {
        i = command_end - 1;
        continue;
      }
      const absl::string_view core = words_[i].core;
      if (core.empty() || Holds(core)) continue;
      const JoinedShape shape = ShapeOf(core);
      // Tokens keep themselves ("sun-set.yaml", "1.0-beta").
      if (shape.joined && IsKeptWord(core)) continue;
      Add(core, shape.joined ? ReadJoined(i, shape) : ReadPlain(i));
    }
  }

 private:
  bool Holds(absl::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }

  void Add(absl::string_view name, Reading read) {
    if (read == Reading::kWords || Holds(name)) return;
    names_.emplace_back(name);
    if (read == Reading::kUndecided && undecided_ != nullptr) undecided_->emplace_back(name);
  }

  // What word i holds after its core, as written ("." of "Sync.").
  absl::string_view AfterCore(size_t i) const {
    const TextWord& word = words_[i];
    return word.written.substr(static_cast<size_t>(word.core.data() - word.written.data()) +
                               word.core.size());
  }

  bool JoinedToNext(size_t i) const { return kept_names_internal::JoinedToNext(words_, i); }

  std::string Lower(size_t i) const { return InSmallLetters(words_[i].core); }

  // Whether word i names what follows and stands where a noun does: first,
  // or after a word that makes it one ("the service", "das Paket").
  bool IsNamingNounAt(size_t i) const {
    if (!JoinedToNext(i) || (i > 0 && !JoinedToNext(i - 1))) return false;
    if (i > 0 && !MakesNoun(words_[i - 1].core)) return false;
    return IsNamingNoun(state_, words_[i].core);
  }

  // Whether "to version N" follows word i, or "auf Version N" in German.
  bool BeforeVersion(size_t i) const {
    if (i + 3 >= words_.size() || !JoinedToNext(i) || !JoinedToNext(i + 1) ||
        !JoinedToNext(i + 2) || Lower(i + 1) != (english_ ? "to" : "auf") ||
        Lower(i + 2) != "version") {
      return false;
    }
    const absl::string_view number = words_[i + 3].core;
    return !number.empty() && absl::ascii_isdigit(static_cast<unsigned char>(number[0]));
  }

  // A word of one part: a name after a naming noun or before a version
  // where the package does not know it and it is written with a capital,
  // as names are ("Die App Eulenpost"; not "… Dateityp registrierten"),
  // and is no abbreviation before a number ("Seite Nr. 9"); in small
  // letters after a naming noun, ReadSmallAfterNamingNoun.
  Reading ReadPlain(size_t i) const {
    const bool after_noun = i > 0 && (i == 1 || MakesNoun(words_[i - 2].core));
    // Into English only a kind of program names a word of small letters.
    if (after_noun && LetterCaseOf(words_[i].core) == LetterCase::kLower &&
        (!english_ || Closed().naming_nouns_of_programs.Holds(words_[i - 1].core)) &&
        IsNamingNounAt(i - 1)) {
      return ReadSmallAfterNamingNoun(i);
    }
    const bool before_version = BeforeVersion(i);
    if ((!after_noun && !before_version) || words_[i].core.size() < 4 ||
        LetterCaseOf(words_[i].core) != LetterCase::kCapitalised ||
        !IsUnknownWord(state_, words_[i].core)) {
      return Reading::kWords;
    }
    return before_version || IsNamingNounAt(i - 1) ? Reading::kName : Reading::kWords;
  }

  // A word of small letters after a naming noun (IsNamingNounAt), letters
  // alone:
  // - in German a name where it is a noun of the package in small letters,
  //   no word spelled so: German writes its nouns with a capital, so it is
  //   no noun of the sentence ("das Modul stein"; but "das Paket
  //   herunterladen", and "Die Datei schnarcht", a verb the package does
  //   not know, is copied and reported);
  // - in English, after a kind of program ("the package stone") and where
  //   a name may end (NameStandsBefore), a name where the package does not
  //   know it, and one that may be either where it is a noun, but no
  //   closed word ("will", "like": an adverb too), no verb's form by its
  //   ending ("The tool runs"), no head of a compound with the naming noun
  //   that the package holds as one key ("the command line"), that the
  //   catalogues name things of the interface with ("the program window")
  //   or end their labels with ("the package manager"): kept, and said to
  //   be.
  Reading ReadSmallAfterNamingNoun(size_t i) const {
    const absl::string_view core = words_[i].core;
    if (core.size() < 3 || !std::all_of(core.begin(), core.end(), [](char c) {
          return absl::ascii_islower(c) || (c & 0x80) != 0;
        })) {
      return Reading::kWords;
    }
    if (!english_) {
      // No word of the package spelled so, a key's part included ("des").
      if (ExactWord(state_, core) != 0 || IsGermanDeterminer(core)) return Reading::kWords;
      // An infinitive that ends the text is a label's verb, whose noun the
      // package may hold ("Das Paket herunterladen": "Herunterladen"); in
      // brackets it is the name ("Album (das Modul garten)").
      if (i + 1 == words_.size() && PairCloserAt(AfterCore(i), 0) == 0 &&
          (absl::EndsWith(core, "en") || absl::EndsWith(core, "ern") ||
           absl::EndsWith(core, "eln"))) {
        return Reading::kWords;
      }
      const std::string noun = absl::StrCat(absl::AsciiStrToUpper(core.substr(0, 1)), core.substr(1));
      const uint32_t number = ExactWord(state_, noun);
      return number != 0 && HasNounSense(state_, number) ? Reading::kName : Reading::kWords;
    }
    // No closed word ("will", "like") and no verb's form by its ending
    // ("supports", "crashed", "running").
    const ClosedWords& closed = Closed();
    if (closed.english_auxiliary_words.HoldsAsWritten(core) ||
        closed.english_closed_words_of_no_name.HoldsAsWritten(core) ||
        closed.english_title_case_small_words.HoldsAsWritten(core) ||
        closed.english_prepositions.HoldsAsWritten(core)) {
      return Reading::kWords;
    }
    for (const absl::string_view ending : {"s", "ed", "ing", "ly"}) {
      if (absl::EndsWith(core, ending)) return Reading::kWords;
    }
    if (!NameStandsBefore(i + 1)) return Reading::kWords;
    const uint32_t number = ExactWord(state_, core);
    if (number == 0) return Reading::kName;
    Lexicon senses;
    LexiconOfSourceWord(state_, number, &senses);
    for (const char* closed_class : {"adverb", "preposition", "conjunction", "pronoun"}) {
      if (senses.count(closed_class) != 0) return Reading::kWords;
    }
    if (!HasNounSense(state_, number) || HasMarkerEntry(state_, "_noun_", core) ||
        HasMarkerEntry(state_, kLabelMarker, core)) {
      return Reading::kWords;
    }
    // A head the catalogues' labels end with ("Package Manager").
    const absl::optional<LabelUses> uses = LabelUsesOf(state_, core);
    if (uses.has_value() && uses->ends_noun_labels + uses->ends_commands > 0) {
      return Reading::kWords;
    }
    const uint32_t noun = ExactWord(state_, Lower(i - 1));
    std::string answer;
    if (IsKey(state_, {noun, number}) ||
        GetSTT(state_, absl::StrCat(Lower(i - 1), " ", core), &answer)) {
      return Reading::kWords;
    }
    return Reading::kUndecided;
  }

  // Whether what stands at word `next` lets a name of small letters end
  // before it: nothing, a mark after the word before it ("the tool
  // candle)", "the module basket:"), an auxiliary, a preposition, "and",
  // "or", "now" or a participle of a status ("The package stone saved.");
  // not a noun it would modify nor an object it would take as a verb.
  bool NameStandsBefore(size_t next) const {
    if (next >= words_.size() || !JoinedToNext(next - 1)) return true;
    const absl::string_view word = words_[next].core;
    const ClosedWords& closed = Closed();
    return closed.english_auxiliary_words.HoldsAsWritten(word) ||
           closed.english_prepositions.HoldsAsWritten(word) || word == "and" || word == "or" ||
           word == "now" || (word.size() > 4 && absl::EndsWith(word, "ed"));
  }

  Reading ReadJoined(size_t i, const JoinedShape& shape) const {
    const absl::string_view core = words_[i].core;
    const bool small = LetterCaseOf(core) == LetterCase::kLower;
    // Its slot names it: after a naming noun, before a version; but for
    // words the package holds that are no nouns ("Is this folder
    // read-only?").
    if ((i > 0 && IsNamingNounAt(i - 1)) || BeforeVersion(i)) {
      return small && !shape.dotted && IsHeldAsNoNoun(core, shape) ? Reading::kWords
                                                                  : Reading::kName;
    }
    // No compound holds a dot.
    if (shape.dotted) return HoldsAsOneWord(state_, core) ? Reading::kWords : Reading::kName;
    if (!small || HoldsAsOneWord(state_, core)) return Reading::kWords;
    bool word_parts = true;
    for (size_t k = 0; k < shape.parts.size() && word_parts; ++k) {
      word_parts = IsWordPart(state_, shape.parts[k], k + 1 == shape.parts.size());
    }
    if (!word_parts) return Reading::kName;
    const bool key = HoldsPartsAsKey(state_, core);
    // In English, before a naming noun after a determiner: a name ("the
    // moon-dial package"), or, where the dictionaries hold its nouns as one
    // key, either that noun or a name ("the tide-chart app").
    if (english_ && i > 0 && MakesNoun(words_[i - 1].core) && JoinedToNext(i - 1) &&
        JoinedToNext(i) && IsNamingNoun(state_, words_[i + 1].core)) {
      if (!key) return Reading::kName;
      return AllNouns(shape) ? Reading::kUndecided : Reading::kWords;
    }
    // Words the dictionaries hold as one key are those words wherever
    // they stand ("Use tab-width"); others words only where a compound
    // stands.
    if (key) return Reading::kWords;
    return StandsAsModifier(i) ? Reading::kWords : Reading::kName;
  }

  // Whether the package holds a joined word of small letters in no noun's
  // sense: as an adjective or a verb, as one word ("read-only"), or as a
  // key of its parts with a closed word among them ("up-to-date").
  bool IsHeldAsNoNoun(absl::string_view core, const JoinedShape& shape) const {
    std::string parts_of_speech;
    const std::string together = absl::StrJoin(shape.parts, "");
    for (const absl::string_view spelling : {core, absl::string_view(together)}) {
      if (const uint32_t number = ExactWord(state_, spelling)) {
        parts_of_speech += PartsOfSpeechOf(state_, number);
      }
      for (const auto& [marker, part] : {std::pair<absl::string_view, char>{"_noun_", 'n'},
                                         {"_adj_", 'a'},
                                         {"_verb_", 'v'}}) {
        if (!FindLabelEntry(state_, marker, spelling).empty()) parts_of_speech += part;
      }
    }
    if (!parts_of_speech.empty()) return parts_of_speech.find('n') == std::string::npos;
    if (!HoldsPartsAsKey(state_, core)) return false;
    return std::any_of(shape.parts.begin(), shape.parts.end(), [&](absl::string_view part) {
      return english_ ? Closed().english_prepositions.HoldsAsWritten(part)
                      : Closed().german_separable_particles.HoldsAsWritten(part);
    });
  }

  bool AllNouns(const JoinedShape& shape) const {
    return std::all_of(shape.parts.begin(), shape.parts.end(), [&](absl::string_view part) {
      return HasNounSense(state_, ExactWord(state_, part));
    });
  }

  // Whether a joined word stands where a compound modifies a noun: before
  // it or after a determiner ("the cloud-sync settings", "die
  // schwarz-weiße Vorschau"), or after "be" or "sein" ("ist
  // schwarz-weiß").
  bool StandsAsModifier(size_t i) const {
    if (!english_) {
      // A German compound in small letters is an adjective: before its
      // noun or after "sein", "werden" and "bleiben".
      const bool before_noun = JoinedToNext(i) && LetterCaseOf(words_[i + 1].core) ==
                                                      LetterCase::kCapitalised &&
                               !IsGermanDeterminer(words_[i + 1].core);
      const bool predicate = i > 0 && JoinedToNext(i - 1) &&
                             IsGermanPredicateLead(words_[i - 1].core);
      return before_noun || predicate;
    }
    // The words around it as the sentence readers tokenize them.
    std::vector<std::string> tokens;
    size_t at = 0;
    const size_t first = i >= 2 ? i - 2 : 0;
    for (size_t k = first; k < words_.size() && k <= i + 1; ++k) {
      const TextWord& word = words_[k];
      const size_t begin = static_cast<size_t>(word.core.data() - word.written.data());
      if (begin > 0) tokens.emplace_back(word.written.substr(0, begin));
      if (k == i) at = tokens.size();
      tokens.push_back(InSmallLetters(word.core));
      // A closing mark of ASCII, or the marks of more bytes as one.
      const absl::string_view after = AfterCore(k);
      if (!after.empty()) {
        tokens.emplace_back(static_cast<unsigned char>(after[0]) < 0x80 ? after.substr(0, 1)
                                                                          : after);
      }
    }
    std::vector<uint32_t> numbers;
    for (const std::string& token : tokens) numbers.push_back(LookupSrcTextWord(state_, token));
    switch (readers::HyphenedWordPlace(state_, tokens, numbers, at)) {
      case readers::HyphenedPlace::kAdjective:
        // A word of small letters that opens its sentence is a program's
        // name, the subject before its verb ("gnome-weather shows …").
        return !OpensSentence(tokens, at, /*text_opens_sentence=*/i == 0);
      case readers::HyphenedPlace::kNoun:
        return i > 0 && MakesNoun(words_[i - 1].core);
      default:
        return false;
    }
  }

  // Reads a command line in quotes that opens at word i: its words are
  // names, the placeholders among them aside. The end of its words, or i
  // where none opens there.
  size_t ReadCommandLine(size_t i) {
    // Quotes or brackets open it ("'apt list …'", "(\"tar -tzf %s\")").
    const TextWord& first = words_[i];
    if (first.core.empty() || first.core.data() == first.written.data() ||
        PairOpenerAt(first.written, 0) == 0 || !IsCommandWord(first.core)) {
      return i;
    }
    // Its words stand apart up to the word the closing quote follows; a
    // path of dots alone is an argument ("find . -name x").
    size_t end = i;
    for (;; ++end) {
      if (end >= words_.size() || end > i + kMaxCommandWords) return i;
      if (end > i && words_[end].core.empty()) {
        const absl::string_view written = words_[end].written;
        const size_t dots = DotsPathLength(written);
        if (dots == 0) return i;
        if (dots == written.size()) continue;
        break;
      }
      if (end > i && words_[end].core.data() != words_[end].written.data()) return i;
      const absl::string_view after = AfterCore(end);
      if (PairCloserAt(after, 0) > 0) break;
      if (!after.empty()) return i;
    }
    // A word alone in quotes is no command line.
    if (end == i) return i;
    ++end;
    bool option = false;
    bool placeholder = false;
    bool command_words = true;
    for (size_t k = i; k < end; ++k) {
      const absl::string_view word = words_[k].core;
      option = option || (k > i && IsOptionShaped(word));
      placeholder = placeholder || word.find_first_of("%{$") != absl::string_view::npos;
      command_words = command_words && (IsCommandWord(word) || (k > i && word.empty()) ||
                                        word.find_first_of("%{$") != absl::string_view::npos);
    }
    Reading read = Reading::kWords;
    if (option || (command_words && Closed().command_line_programs.HoldsAsWritten(first.core))) {
      read = Reading::kName;
    } else if (command_words && IsUnknownWord(state_, first.core)) {
      // A program no list names before words of its own may be one.
      read = Reading::kUndecided;
    }
    if (read == Reading::kWords) return i;
    if (placeholder) {
      // Each word apart, so that a placeholder among them stays one.
      for (size_t k = i; k < end; ++k) {
        const absl::string_view word = words_[k].core;
        if (!word.empty() && word.find_first_of("%{$") == absl::string_view::npos) {
          Add(word, read);
        }
      }
    } else {
      const TextWord& last = words_[end - 1];
      const char* const line_end = last.core.empty()
                                       ? last.written.data() + DotsPathLength(last.written)
                                       : last.core.data() + last.core.size();
      const absl::string_view line(first.core.data(),
                                   static_cast<size_t>(line_end - first.core.data()));
      Add(line, read);
    }
    return end;
  }

  const MergedDictState& state_;
  const std::vector<TextWord>& words_;
  std::vector<std::string>& names_;
  std::vector<std::string>* undecided_;
  const bool english_;
};

}  // namespace

bool MayHoldNamedWords(absl::string_view text) {
  // A quote may open the text ("'git stash list' saved.").
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    const auto before = at > 0 ? static_cast<unsigned char>(text[at - 1]) : ' ';
    const auto next = static_cast<unsigned char>(text[at + 1]);
    switch (text[at]) {
      case '.':
        if ((absl::ascii_isalpha(before) || before >= 0x80) && absl::ascii_islower(next)) {
          return true;
        }
        break;
      case '"':
      case '\'':
      case '`':
        if (absl::ascii_islower(next)) return true;
        break;
      case 'v':
        if (before == ' ' && absl::StartsWith(text.substr(at), "version ")) return true;
        break;
      default:
        // The closing byte of a quote of more bytes ("‘", "“", "„").
        if (before >= 0x80 && static_cast<unsigned char>(text[at]) >= 0x80 &&
            absl::ascii_islower(next)) {
          return true;
        }
        break;
    }
  }
  return false;
}

void ReadNamedWords(const MergedDictState& state, const std::vector<TextWord>& words,
                    std::vector<std::string>* names, std::vector<std::string>* undecided) {
  NamedWordReader(state, words, names, undecided).Read();
}

bool IsNamingNoun(const MergedDictState& state, absl::string_view word) {
  if (word.size() < 3) return false;
  return Closed().naming_nouns_of_programs.Holds(word) ||
         HasMarkerEntry(state, kNamingNounMarker, word);
}

}  // namespace translating::native_app::mergeddict
