#include "translating/native_app/dictionary/keptnames.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictlabels.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/numberwords.h"

namespace translating::native_app::mergeddict {
namespace {

// Whether the package has the entry "<marker> <word>" answered by the word
// itself, as the generator writes them (a look-up may find a key in
// other letters).
bool HasNameEntry(const MergedDictState& state, absl::string_view marker,
                  absl::string_view word) {
  const std::vector<std::string> answer = FindLabelEntry(state, marker, word);
  return answer.size() == 1 && answer[0] == word;
}

// Whether a key of the words (numbers of source words) has sentence
// candidates of its own, the words in order and no more.
bool IsKey(const MergedDictState& state, const std::vector<uint32_t>& words) {
  if (words.empty() || std::find(words.begin(), words.end(), 0u) != words.end()) return false;
  std::vector<uint32_t> source = words;
  // A word no key continues with ends the span.
  source.push_back(0);
  std::vector<uint32_t> options;
  AppendAllTrans(state, source, 0, &options);
  // Each option: its span (start << 16 | length), its cost, its count of
  // words and the words.
  for (size_t at = 0; at + 3 <= options.size();) {
    const uint32_t count = options[at + 2];
    if (count > options.size() - at - 3) break;
    if ((options[at] & 0xFFFF) == words.size()) return true;
    at += 3 + count;
  }
  return false;
}

// The number of a source word spelled exactly so, or 0.
uint32_t ExactWord(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, word);
  return number != 0 && SrcNumToUTF8(state, number) == word ? number : 0;
}

bool IsDictionaryWord(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = ExactWord(state, word);
  return number != 0 && IsKey(state, {number});
}

// Two or more ASCII capitals and nothing else ("CSD", "EV").
bool IsAcronymShaped(absl::string_view word) {
  return word.size() >= 2 && std::all_of(word.begin(), word.end(), absl::ascii_isupper);
}

// Small ASCII letters and digits joined by single hyphens, a letter first:
// "gnome-weather", "webp-pixbuf-loader", "gtk4-demo".
bool IsLowerCaseHyphenedName(absl::string_view word) {
  if (word.empty() || !absl::ascii_islower(word.front()) || word.back() == '-') return false;
  bool hyphen = false;
  for (size_t at = 0; at < word.size(); ++at) {
    const char c = word[at];
    if (c == '-') {
      if (word[at - 1] == '-') return false;
      hyphen = true;
    } else if (!absl::ascii_islower(c) && !absl::ascii_isdigit(c)) {
      return false;
    }
  }
  return hyphen;
}

// Whether the dictionaries give the word an adjective's sense.
bool IsAdjective(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, word);
  if (number == 0) return false;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  return senses.count("adjective") != 0;
}

// Whether a hyphened word of small letters is one of the language's own:
// the dictionaries hold it whole (as one word, as a whole-input answer, or
// its parts as one key, with the hyphens or without: "built-in",
// "user-defined"), or without its hyphens ("e-mail": "email"); or it
// reads as a compound of words: it opens with a letter alone or an
// adjective ("x-ray", "real-time", "well-known") or ends in one or in a
// participle or -ing form ("read-only", "so-called", "auto-saving").
bool HoldsWhole(const MergedDictState& state, absl::string_view word) {
  // A number in words ("eighty-six") is the language's own.
  if (IsDictionaryWord(state, word) || ReadNumberWord(word, state.src_lang).has_value()) {
    return true;
  }
  const std::vector<absl::string_view> split = absl::StrSplit(word, '-');
  std::string answer;
  if (GetSTT(state, absl::StrJoin(split, " "), &answer) ||
      IsDictionaryWord(state, absl::StrJoin(split, ""))) {
    return true;
  }
  const absl::string_view first = split.front();
  const absl::string_view last = split.back();
  if (first.size() == 1 || IsAdjective(state, first) || IsAdjective(state, last) ||
      (last.size() > 4 && (absl::EndsWith(last, "ed") || absl::EndsWith(last, "ing")))) {
    return true;
  }
  const uint32_t hyphen = ExactWord(state, "-");
  std::vector<uint32_t> parts;
  std::vector<uint32_t> hyphened;
  for (absl::string_view part : absl::StrSplit(word, '-')) {
    if (!hyphened.empty()) hyphened.push_back(hyphen);
    parts.push_back(ExactWord(state, part));
    hyphened.push_back(parts.back());
  }
  return IsKey(state, parts) || IsKey(state, hyphened);
}

// The numbers of a word as written and in small letters, those there are.
std::vector<uint32_t> SpellingsOf(const MergedDictState& state, absl::string_view word) {
  std::vector<uint32_t> numbers;
  for (const std::string& spelling : {std::string(word), absl::AsciiStrToLower(word)}) {
    const uint32_t number = ExactWord(state, spelling);
    if (number != 0 && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

// Whether an acronym makes one key of the dictionaries with the word before
// or after it ("USB stick": the key "usb stick"), in any of their
// spellings.
bool PartOfKey(const MergedDictState& state, absl::string_view acronym,
               absl::string_view before, absl::string_view after) {
  for (const uint32_t name : SpellingsOf(state, acronym)) {
    for (const uint32_t word : SpellingsOf(state, before)) {
      if (IsKey(state, {word, name})) return true;
    }
    for (const uint32_t word : SpellingsOf(state, after)) {
      if (IsKey(state, {name, word})) return true;
    }
  }
  return false;
}

struct TextWord {
  absl::string_view core;
  // The word (with its quotes and marks) ends a sentence.
  bool ends_sentence = false;
};

// Whether a word before a noun makes it a noun there: an English article,
// possessive, demonstrative or quantifier, a German one
// (IsGermanDeterminer), a number or a placeholder.
bool MakesNoun(absl::string_view before) {
  static constexpr absl::string_view kEnglish[] = {
      "a",    "an",    "the",   "my",   "your", "his",   "her",  "its",
      "our",  "their", "this",  "that", "these", "those", "all", "some",
      "any",  "no",    "every", "each", "many", "few",   "several", "more",
      "most", "other", "new"};
  if (before.empty()) return false;
  const std::string lower = absl::AsciiStrToLower(before);
  if (std::find(std::begin(kEnglish), std::end(kEnglish), lower) != std::end(kEnglish)) {
    return true;
  }
  return IsGermanDeterminer(before) || absl::ascii_isdigit(before.back()) ||
         before.find_first_of("%{}") != absl::string_view::npos;
}

}  // namespace

std::vector<std::string> CallerNamesIn(absl::string_view text,
                                       const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  if (names.empty()) return kept;
  absl::string_view before;
  std::vector<std::string> words_only;
  for (absl::string_view word : absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty())) {
    const auto [begin, end] = WordCore(word);
    const absl::string_view core = word.substr(begin, end - begin);
    if (std::find(names.begin(), names.end(), core) != names.end() && MakesNoun(before)) {
      words_only.emplace_back(core);
    }
    before = core.empty() ? word : core;
  }
  for (const std::string& name : names) {
    if (std::find(words_only.begin(), words_only.end(), name) == words_only.end() &&
        std::find(kept.begin(), kept.end(), name) == kept.end()) {
      kept.push_back(name);
    }
  }
  return kept;
}

std::vector<std::string> PackageNamesIn(const MergedDictState& state, absl::string_view text) {
  std::vector<std::string> names;
  if (state.src_encoding == nullptr) return names;
  // Each kind of name holds an ASCII capital or a hyphen: a text of
  // neither, as most are, is read no further.
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return absl::ascii_isupper(c) || c == '-'; })) {
    return names;
  }
  std::vector<TextWord> words;
  for (absl::string_view word : absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty())) {
    const auto [begin, end] = WordCore(word);
    TextWord read{word.substr(begin, end - begin)};
    const absl::string_view after = word.substr(end);
    read.ends_sentence = after.find_first_of(".!?") != absl::string_view::npos;
    words.push_back(read);
  }
  // A text in capitals writes its words so: no acronym there. Its
  // placeholders and tokens say nothing of that ("%s: DIE LISTE").
  const bool acronyms = std::any_of(words.begin(), words.end(), [](const TextWord& word) {
    return HoldsSmallLetter(word.core) &&
           std::none_of(word.core.begin(), word.core.end(), [](char c) {
             return absl::ascii_isdigit(c) || absl::ascii_ispunct(c);
           });
  });
  for (size_t i = 0; i < words.size(); ++i) {
    const absl::string_view core = words[i].core;
    if (core.empty() || std::find(names.begin(), names.end(), core) != names.end()) continue;
    bool name = false;
    if (IsAcronymShaped(core)) {
      // A word the dictionaries hold in small letters and not in capitals
      // is that word, written so for weight ("Do NOT").
      name = acronyms && !HasNameEntry(state, kTranslatedAcronymMarker, core) &&
             (IsDictionaryWord(state, core) ||
              !IsDictionaryWord(state, absl::AsciiStrToLower(core))) &&
             !PartOfKey(state, core, i > 0 ? words[i - 1].core : absl::string_view(),
                        i + 1 < words.size() ? words[i + 1].core : absl::string_view());
    } else if (IsLowerCaseHyphenedName(core)) {
      name = !HoldsWhole(state, core);
    } else if (absl::ascii_isupper(core.front())) {
      // A capital that opens a sentence of more words says nothing of a
      // name ("Public transport").
      // Nor is one whose word in small letters the dictionaries know in
      // no noun's sense ("Again").
      const bool opens_sentence = i == 0 || words[i - 1].ends_sentence;
      if ((!opens_sentence || words.size() == 1) && HasNameEntry(state, kKeptWordMarker, core)) {
        const uint32_t lower = ExactWord(state, absl::AsciiStrToLower(core));
        name = lower == 0 || !IsKey(state, {lower}) || HasNounSense(state, lower);
      }
    }
    if (name) names.emplace_back(core);
  }
  return names;
}

}  // namespace translating::native_app::mergeddict
