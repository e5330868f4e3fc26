#include "translating/native_app/dictionary/numberwords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "unicode/locid.h"
#include "unicode/rbnf.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr int kEndings = 6;
constexpr uint64_t kWrittenLimit = 1000000000000000ull;  // 10^15

// One word (German: one part of a compound) of the table.
struct NumberPiece {
  uint64_t value = 0;  // 0–999, a scale's value or a fraction's denominator
  NumberKind kind = NumberKind::kCardinal;
  GermanEnding ending = GermanEnding::kBare;
  bool scale = false;    // "thousand", "tausend", "Millionen"
  bool joined = false;   // a scale written inside a compound ("tausend")
  bool article = false;  // "ein", "eine", ... read as a number only with more
  bool plural = false;   // a fraction's plural
};

// A scale word as the writer spells it.
struct ScaleWord {
  uint64_t value;
  std::string one;      // after one: "thousand", "Million"
  std::string many;     // after more: "thousand", "Millionen"
  std::string ordinal;  // "thousandth", "tausendst" (German without ending)
  bool joined;          // written inside the compound ("zweitausend")
};

// The keys byte by byte, so that the longest key a word opens with is
// found in one walk. A node's children lie together, by byte: the
// children of node n are [first_child[n], first_child[n + 1]) of
// `child_byte` and `child_node`. `piece_at` is the piece a node ends.
struct KeyTrie {
  std::vector<uint32_t> first_child = {0, 0};
  std::vector<unsigned char> child_byte;
  std::vector<uint32_t> child_node;
  std::vector<const NumberPiece*> piece_at = {nullptr};
  // The root's children by byte, where every walk starts.
  std::array<uint32_t, 256> root_child = {};

  // The child of `node` by `byte`, or 0 (the root is no node's child).
  uint32_t ChildOf(uint32_t node, unsigned char byte) const {
    if (node == 0) return root_child[byte];
    for (uint32_t k = first_child[node]; k < first_child[node + 1]; ++k) {
      if (child_byte[k] == byte) return child_node[k];
    }
    return 0;
  }
};

struct LanguageTable {
  // Small letters; English keys are words joined by one blank.
  absl::flat_hash_map<std::string, NumberPiece> pieces;
  KeyTrie trie;  // of `pieces`, made when they are all in
  // English: each word of a key, and the word of a hundred.
  absl::flat_hash_set<std::string> key_words;
  std::string hundred;
  size_t most_words = 1;    // words of the longest English key
  std::array<bool, 256> opening_byte{};
  // The writer's spellings by ending (English: kBare only).
  std::array<std::vector<std::string>, kEndings> cardinal;
  std::array<std::vector<std::string>, kEndings> ordinal;
  std::vector<ScaleWord> scales;  // largest first
  // German: the endings ICU's ordinal rule sets put on the bare ordinal
  // ("zweite" + "n"), and a fraction's ("dritte" + "l"); the forms they
  // make are read off a bare ordinal's key, so that the keys stay few.
  std::vector<std::pair<std::string, const NumberPiece*>> ordinal_suffixes[1000];
  std::vector<NumberPiece> derived;  // the pieces those forms read as
  // German: the forms of the cardinal rule sets other than the bare one,
  // where they differ ("eine", "einhunderteinem"); an ordinal rule set's
  // suffix, or its spellings where no suffix makes them.
  std::array<std::vector<std::pair<uint64_t, std::string>>, kEndings> cardinal_forms;
  std::array<std::string, kEndings> ordinal_suffix;
  // The spellings the keys are made of, with their readings, until the
  // keys are made.
  std::vector<std::pair<std::string, NumberPiece>> spellings;
};

struct Tables {
  LanguageTable english;
  LanguageTable german;
};

// A cardinal below a thousand in the rule set of the ending.
const std::string& CardinalOf(const LanguageTable& table, int ending, uint64_t value) {
  for (const auto& [form_value, text] : table.cardinal_forms[ending]) {
    if (form_value == value) return text;
  }
  return table.cardinal[0][value];
}

// An ordinal below a thousand in the rule set of the ending.
std::string OrdinalOf(const LanguageTable& table, int ending, uint64_t value) {
  if (!table.ordinal[ending].empty()) return table.ordinal[ending][value];
  return absl::StrCat(table.ordinal[0][value], table.ordinal_suffix[ending]);
}

std::string Utf8Lower(absl::string_view text) {
  if (std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || absl::ascii_isupper(c);
      })) {
    return std::string(text);
  }
  std::string lower;
  lower.reserve(text.size());
  for (int32_t at = 0; at < static_cast<int32_t>(text.size());) {
    const int32_t start = at;
    UChar32 c;
    U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), c);
    if (c < 0) {
      lower.append(text.data() + start, at - start);
      continue;
    }
    if (c < 0x80) {
      lower.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
      continue;
    }
    const UChar32 small = u_tolower(c);
    char buffer[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, small);
    lower.append(buffer, length);
  }
  return lower;
}

// ICU's spelling of `value` by the named rule set, soft hyphens removed.
std::string Spell(const icu::RuleBasedNumberFormat& format, const icu::UnicodeString& rule_set,
                  int64_t value) {
  icu::UnicodeString out;
  icu::FieldPosition position;
  UErrorCode status = U_ZERO_ERROR;
  format.format(value, rule_set, out, position, status);
  if (U_FAILURE(status)) return "";
  if (out.indexOf(static_cast<UChar>(0xAD)) >= 0) {
    out.findAndReplace(icu::UnicodeString(static_cast<UChar>(0xAD)), icu::UnicodeString());
  }
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

// The table's key of a spelling: small letters, English hyphens and
// blanks one blank, "and" left out.
std::string KeyOf(absl::string_view spelling, bool english) {
  std::string lower = Utf8Lower(spelling);
  if (!english || lower.find_first_of(" -") == std::string::npos) return lower;
  std::vector<std::string> words;
  for (absl::string_view word : absl::StrSplit(lower, absl::ByAnyChar(" -"), absl::SkipEmpty())) {
    if (word != "and") words.emplace_back(word);
  }
  return absl::StrJoin(words, " ");
}

// A spelling to read as `piece`, its key made with the others'.
void AddPiece(LanguageTable* table, std::string spelling, const NumberPiece& piece) {
  table->spellings.emplace_back(std::move(spelling), piece);
}

void AddKey(LanguageTable* table, const std::string& key, const NumberPiece& piece) {
  if (key.empty()) return;
  // The first rule set that spells a key gives its reading.
  if (!table->pieces.emplace(key, piece).second) return;
  table->most_words = std::max<size_t>(table->most_words, std::count(key.begin(), key.end(), ' ') + 1);
  table->opening_byte[static_cast<unsigned char>(key[0])] = true;
}

// A word of English keys that is no key alone ("hundred"): it opens a
// number, which the keys of several words read.
const NumberPiece kKeyWord = {};

void MakeTrie(bool english, LanguageTable* table);

// The German keys of every number below a thousand in each form: the
// ordinals' endings and the fractions read off the bare ordinal's key.
void AddGermanKeys(LanguageTable* table) {
  // One reserve: the suffixes point into `derived`.
  table->derived.reserve(1000 * (kEndings + 1));
  for (uint64_t value = 0; value < 1000; ++value) {
    for (int ending = 0; ending < kEndings; ++ending) {
      NumberPiece piece{value};
      piece.ending = static_cast<GermanEnding>(ending);
      piece.article = value == 1;
      AddPiece(table, CardinalOf(*table, ending, value), piece);
      piece.kind = NumberKind::kOrdinal;
      piece.article = false;
      const std::string& suffix = table->ordinal_suffix[ending];
      if (ending == 0 || !table->ordinal[ending].empty()) {
        AddPiece(table, OrdinalOf(*table, ending, value), piece);
      } else if (!suffix.empty()) {
        table->derived.push_back(piece);
        table->ordinal_suffixes[value].emplace_back(suffix, &table->derived.back());
      }
    }
    // The fractions from three on: "dritte" + "l", "zwanzigste" + "l".
    if (value >= 3 && absl::EndsWith(table->ordinal[0][value], "e")) {
      table->derived.push_back({value, NumberKind::kFraction});
      table->ordinal_suffixes[value].emplace_back("l", &table->derived.back());
    }
  }
}

// The keys of the spellings, and their trie.
void MakeKeys(bool english, LanguageTable* table) {
  if (!english) AddGermanKeys(table);
  table->pieces.reserve(table->spellings.size());
  for (const auto& [spelling, piece] : table->spellings) {
    const std::string key = KeyOf(spelling, english);
    AddKey(table, key, piece);
    // German in capitals writes "ß" as "SS" ("DREISSIG").
    if (!english && absl::StrContains(key, "\u00df")) {
      AddKey(table, absl::StrReplaceAll(key, {{"\u00df", "ss"}}), piece);
    }
  }
  table->spellings.clear();
  table->spellings.shrink_to_fit();
  MakeTrie(english, table);
}

// The trie of the German keys, and of the English keys' words.
void MakeTrie(bool english, LanguageTable* table) {
  std::vector<std::pair<std::string, const NumberPiece*>> keys;
  for (const auto& [key, piece] : table->pieces) {
    if (!english) {
      keys.emplace_back(key, &piece);
      continue;
    }
    for (absl::string_view word : absl::StrSplit(key, ' ')) {
      if (!table->key_words.emplace(word).second) continue;
      const auto it = table->pieces.find(word);
      keys.emplace_back(std::string(word), it == table->pieces.end() ? &kKeyWord : &it->second);
    }
  }
  // Sorted keys number the nodes of one key's path one after another.
  std::sort(keys.begin(), keys.end());
  KeyTrie& trie = table->trie;
  absl::flat_hash_map<uint64_t, uint32_t> edges;  // (node << 8 | byte) to node
  for (const auto& [key, piece] : keys) {
    uint32_t node = 0;
    for (const char c : key) {
      const uint64_t edge = (uint64_t{node} << 8) | static_cast<unsigned char>(c);
      const auto [it, added] = edges.emplace(edge, static_cast<uint32_t>(trie.piece_at.size()));
      if (added) trie.piece_at.push_back(nullptr);
      node = it->second;
    }
    trie.piece_at[node] = piece;
  }
  std::vector<std::pair<uint64_t, uint32_t>> sorted(edges.begin(), edges.end());
  std::sort(sorted.begin(), sorted.end());
  trie.first_child.assign(trie.piece_at.size() + 1, 0);
  for (const auto& [edge, child] : sorted) ++trie.first_child[(edge >> 8) + 1];
  for (size_t n = 1; n < trie.first_child.size(); ++n) {
    trie.first_child[n] += trie.first_child[n - 1];
  }
  for (const auto& [edge, child] : sorted) {
    trie.child_byte.push_back(static_cast<unsigned char>(edge & 0xff));
    trie.child_node.push_back(child);
    if ((edge >> 8) == 0) trie.root_child[edge & 0xff] = child;
  }
}

// The longest key that text[at, ...) opens with, in any letter case: its
// length in bytes (0 for none) and piece.
std::pair<size_t, const NumberPiece*> LongestKey(const KeyTrie& trie, absl::string_view text,
                                                 size_t at) {
  std::pair<size_t, const NumberPiece*> found = {0, nullptr};
  uint32_t node = 0;
  for (size_t k = at; k < text.size(); ++k) {
    node = trie.ChildOf(node, LowerByteAt(text, k));
    if (node == 0) break;
    if (trie.piece_at[node] != nullptr) found = {k + 1 - at, trie.piece_at[node]};
  }
  return found;
}

// The piece that is the whole word, or none.
const NumberPiece* WholeKey(const KeyTrie& trie, absl::string_view word) {
  const auto [length, piece] = LongestKey(trie, word, 0);
  return length == word.size() ? piece : nullptr;
}

// The last word of a spelling ("one thousand": "thousand").
std::string LastWord(absl::string_view spelling) {
  const size_t blank = spelling.rfind(' ');
  return std::string(blank == absl::string_view::npos ? spelling : spelling.substr(blank + 1));
}

// ICU's spellings of 0 to 999 by a rule set. ICU is asked 0 to 99 and the
// hundreds; the rest are put together as ICU puts 101 together ("one
// hundred" + " " + "one", "einhundert" + "ein"; an ordinal after the
// cardinal hundred: "one hundred" + " " + "first"), and that is checked
// against ICU on numbers across the range. Where the check fails, ICU
// spells every number. `hundreds` are the cardinal rule set's spellings
// when `rule_set` spells ordinals, else null.
std::vector<std::string> SpellBelowThousand(const icu::RuleBasedNumberFormat& format,
                                            const icu::UnicodeString& rule_set,
                                            const std::vector<std::string>* hundreds) {
  std::vector<std::string> spelt(1000);
  for (int64_t value = 0; value < 100; ++value) spelt[value] = Spell(format, rule_set, value);
  for (int64_t value = 100; value < 1000; value += 100) spelt[value] = Spell(format, rule_set, value);
  const std::vector<std::string>& prefixes = hundreds != nullptr ? *hundreds : spelt;
  const std::string hundred_and_one = Spell(format, rule_set, 101);
  bool composed = absl::StartsWith(hundred_and_one, prefixes[100]) &&
                  absl::EndsWith(hundred_and_one, spelt[1]) &&
                  hundred_and_one.size() >= prefixes[100].size() + spelt[1].size();
  const std::string joiner =
      composed ? hundred_and_one.substr(prefixes[100].size(),
                                        hundred_and_one.size() - prefixes[100].size() -
                                            spelt[1].size())
               : std::string();
  for (int64_t value = 100; value < 1000 && composed; ++value) {
    if (value % 100 != 0) {
      spelt[value] = absl::StrCat(prefixes[value - value % 100], joiner, spelt[value % 100]);
    }
  }
  for (int64_t value : {101, 111, 199, 210, 342, 517, 880, 999}) {
    if (composed && Spell(format, rule_set, value) != spelt[value]) composed = false;
  }
  if (!composed) {
    for (int64_t value = 100; value < 1000; ++value) spelt[value] = Spell(format, rule_set, value);
  }
  return spelt;
}

void BuildEnglish(LanguageTable* table) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale("en"), status);
  if (U_FAILURE(status)) return;
  // The verbose rule set's "and" ("one hundred and one") is left out of
  // the keys: its keys are the plain set's.
  const icu::UnicodeString cardinal("%spellout-cardinal");
  const icu::UnicodeString ordinal("%spellout-ordinal");
  table->cardinal[0] = SpellBelowThousand(format, cardinal, nullptr);
  table->ordinal[0] = SpellBelowThousand(format, ordinal, &table->cardinal[0]);
  for (int64_t value = 0; value < 1000; ++value) {
    AddPiece(table, table->cardinal[0][value], {static_cast<uint64_t>(value)});
    AddPiece(table, table->ordinal[0][value],
             {static_cast<uint64_t>(value), NumberKind::kOrdinal});
  }
  table->hundred = LastWord(table->cardinal[0][100]);
  // The ordinal of a hundred bare, as before a noun ("the hundredth day"):
  // the last word of ICU's "one hundredth".
  if (table->ordinal[0][100].find(' ') != std::string::npos) {
    AddPiece(table, LastWord(table->ordinal[0][100]), {100, NumberKind::kOrdinal});
  }
  for (uint64_t scale = 1000000000000ull; scale >= 1000; scale /= 1000) {
    const std::string word = LastWord(Spell(format, cardinal, static_cast<int64_t>(scale)));
    const std::string nth = LastWord(Spell(format, ordinal, static_cast<int64_t>(scale)));
    table->scales.push_back({scale, word, word, nth, false});
    NumberPiece piece{scale};
    piece.scale = true;
    AddPiece(table, word, piece);
    piece.kind = NumberKind::kOrdinal;
    AddPiece(table, nth, piece);
  }
  // Fractions: the two whose names are no ordinals, and the plurals of
  // the ordinals from three on ("thirds"); a singular ("third") is read
  // as a fraction by its place.
  for (const auto& [word, denominator, plural] :
       {std::make_tuple("half", 2, false), std::make_tuple("halves", 2, true),
        std::make_tuple("quarter", 4, false), std::make_tuple("quarters", 4, true)}) {
    NumberPiece piece{static_cast<uint64_t>(denominator), NumberKind::kFraction};
    piece.plural = plural;
    AddPiece(table, word, piece);
  }
  for (int value = 3; value < 1000; ++value) {
    const std::string key = KeyOf(table->ordinal[0][value], true);
    if (key.find(' ') != std::string::npos) continue;
    NumberPiece piece{static_cast<uint64_t>(value), NumberKind::kFraction};
    piece.plural = true;
    AddPiece(table, absl::StrCat(key, "s"), piece);
  }
}

// The endings of a German ordinal without its stem, by GermanEnding.
constexpr absl::string_view kGermanOrdinalEndings[kEndings] = {"e", "e", "en", "er", "es", "em"};

// A German scale's ordinal in each form ("tausendste", "Millionsten"), and
// its fraction ("Tausendstel").
void AddScaleOrdinals(LanguageTable* table, const std::string& stem, NumberPiece piece) {
  if (stem.empty()) return;
  piece.kind = NumberKind::kOrdinal;
  for (int ending = 0; ending < kEndings; ++ending) {
    piece.ending = static_cast<GermanEnding>(ending);
    AddPiece(table, absl::StrCat(stem, kGermanOrdinalEndings[ending]), piece);
  }
  AddPiece(table, absl::StrCat(stem, "el"), {piece.value, NumberKind::kFraction});
}

void BuildGerman(LanguageTable* table) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale("de"), status);
  if (U_FAILURE(status)) return;
  // Rule sets by GermanEnding.
  const char* const kCardinals[kEndings] = {
      "%spellout-cardinal-masculine", "%spellout-cardinal-feminine", "%spellout-cardinal-n",
      "%spellout-cardinal-r",         "%spellout-cardinal-s",        "%spellout-cardinal-m"};
  const char* const kOrdinals[kEndings] = {"%spellout-ordinal",   "%spellout-ordinal",
                                           "%spellout-ordinal-n", "%spellout-ordinal-r",
                                           "%spellout-ordinal-s", "%spellout-ordinal-m"};
  const icu::UnicodeString numbering("%spellout-numbering");
  // The bare forms of every number. The other rule sets differ from them
  // only where a number ends in "ein" ("einundzwanzig" is one word for all):
  // ICU is asked those alone, which keeps loading a package quick.
  table->cardinal[0] = SpellBelowThousand(format, icu::UnicodeString(kCardinals[0]), nullptr);
  table->ordinal[0] =
      SpellBelowThousand(format, icu::UnicodeString(kOrdinals[0]), &table->cardinal[0]);
  const std::string one = table->cardinal[0][1];
  std::vector<int64_t> ending_in_one;
  for (int64_t value = 0; value < 1000; ++value) {
    if (absl::EndsWith(table->cardinal[0][value], one)) ending_in_one.push_back(value);
  }
  for (int ending = 1; ending < kEndings; ++ending) {
    const icu::UnicodeString cardinal(kCardinals[ending]);
    for (int64_t value : ending_in_one) {
      table->cardinal_forms[ending].emplace_back(value, Spell(format, cardinal, value));
    }
    // An ordinal's ending is a suffix on the bare ordinal: read it off
    // ICU's "zweiten" and check it on more numbers; where it does not
    // hold, ICU spells every number.
    const icu::UnicodeString ordinal(kOrdinals[ending]);
    const std::string second = Spell(format, ordinal, 2);
    std::string suffix;
    if (absl::StartsWith(second, table->ordinal[0][2])) {
      suffix = second.substr(table->ordinal[0][2].size());
    }
    bool by_suffix = true;
    for (int64_t value : {1, 3, 7, 20, 21, 100, 101, 999}) {
      if (Spell(format, ordinal, value) != absl::StrCat(table->ordinal[0][value], suffix)) {
        by_suffix = false;
      }
    }
    if (by_suffix) {
      table->ordinal_suffix[ending] = suffix;
    } else {
      for (int64_t value = 0; value < 1000; ++value) {
        table->ordinal[ending].push_back(Spell(format, ordinal, value));
      }
    }
  }
  // Numbers said alone: "eins", "hunderteins".
  for (int64_t value : ending_in_one) {
    AddPiece(table, Spell(format, numbering, value), {static_cast<uint64_t>(value)});
  }
  // "hundert" and "hundertste" without "ein" before them.
  const std::string hundred = table->cardinal[0][100];
  if (absl::StartsWith(hundred, one)) {
    AddPiece(table, hundred.substr(one.size()), {100});
  }
  if (absl::StartsWith(table->ordinal[0][100], one)) {
    AddPiece(table, table->ordinal[0][100].substr(one.size()), {100, NumberKind::kOrdinal});
  }
  for (uint64_t scale = 1000000000000ull; scale >= 1000; scale /= 1000) {
    const std::string single = Spell(format, numbering, static_cast<int64_t>(scale));
    const std::string many = Spell(format, numbering, static_cast<int64_t>(2 * scale));
    NumberPiece piece{scale};
    piece.scale = true;
    if (single.find(' ') == std::string::npos) {
      // Written inside the compound: "eintausend", "zweitausend".
      const std::string& two = table->cardinal[0][2];
      if (!absl::StartsWith(many, two)) continue;
      const std::string word = many.substr(two.size());
      const std::string nth = Spell(format, icu::UnicodeString(kOrdinals[0]), static_cast<int64_t>(2 * scale));
      std::string ordinal_stem;
      if (absl::StartsWith(nth, two) && absl::EndsWith(nth, "e")) {
        ordinal_stem = nth.substr(two.size(), nth.size() - two.size() - 1);
      }
      table->scales.push_back({scale, word, word, ordinal_stem, true});
      piece.joined = true;
      AddPiece(table, word, piece);
      AddScaleOrdinals(table, ordinal_stem, piece);
      continue;
    }
    // Written apart: its ordinal is the last word of ICU's "eine
    // Millionste", declined by the ordinal endings.
    const std::string nth =
        LastWord(Spell(format, icu::UnicodeString(kOrdinals[0]), static_cast<int64_t>(scale)));
    std::string ordinal_stem;
    if (absl::EndsWith(nth, "e")) ordinal_stem = Utf8Lower(nth.substr(0, nth.size() - 1));
    table->scales.push_back({scale, LastWord(single), LastWord(many), ordinal_stem, false});
    AddPiece(table, LastWord(single), piece);
    AddPiece(table, LastWord(many), piece);
    AddScaleOrdinals(table, ordinal_stem, piece);
  }
  // Fractions: "Hälfte" and "Viertel", whose names are no ordinals', and
  // the rest from the ordinals: "dritte": "Drittel".
  for (const auto& [word, denominator, plural] :
       {std::make_tuple("h\u00e4lfte", 2, false), std::make_tuple("h\u00e4lften", 2, true),
        std::make_tuple("viertel", 4, false)}) {
    NumberPiece piece{static_cast<uint64_t>(denominator), NumberKind::kFraction};
    piece.plural = plural;
    AddPiece(table, word, piece);
  }
}

Tables& TheTables() {
  static Tables* const tables = new Tables;
  return *tables;
}

bool IsEnglish(absl::string_view language) {
  return language == "en" || absl::StartsWith(language, "en-") || absl::StartsWith(language, "en_");
}

bool IsGerman(absl::string_view language) {
  return language == "de" || absl::StartsWith(language, "de-") || absl::StartsWith(language, "de_");
}

// The language's table with its spellings, which writing needs; ICU is
// asked once for the process. Every word read asks for a table, so each is
// a static whose guard costs a load, where call_once costs a call.
LanguageTable* WriterOf(absl::string_view language) {
  if (IsEnglish(language)) {
    static LanguageTable* const english = [] {
      LanguageTable* table = &TheTables().english;
      BuildEnglish(table);
      return table;
    }();
    return english;
  }
  if (IsGerman(language)) {
    static LanguageTable* const german = [] {
      LanguageTable* table = &TheTables().german;
      BuildGerman(table);
      return table;
    }();
    return german;
  }
  return nullptr;
}

// The language's table with its keys too, which reading needs: made from
// the spellings once, for a language a loaded package reads.
const LanguageTable* ReaderOf(absl::string_view language) {
  if (IsEnglish(language)) {
    static const LanguageTable* const english = [] {
      LanguageTable* table = WriterOf("en");
      MakeKeys(/*english=*/true, table);
      return table;
    }();
    return english;
  }
  if (IsGerman(language)) {
    static const LanguageTable* const german = [] {
      LanguageTable* table = WriterOf("de");
      MakeKeys(/*english=*/false, table);
      return table;
    }();
    return german;
  }
  return nullptr;
}

// The ordinal of a hundred or of one of a scale as said before a noun,
// without ICU's "one" ("the thousandth visitor", "der tausendste
// Besucher", "hundertsten"); empty for another value.
std::string BareOrdinal(const LanguageTable& table, bool english, uint64_t value, int form) {
  if (value == 100) {
    const std::string nth = OrdinalOf(table, form, 100);
    if (english) return LastWord(nth);
    const std::string& one = table.cardinal[0][1];
    return absl::StartsWith(nth, one) ? nth.substr(one.size()) : std::string();
  }
  for (const ScaleWord& scale : table.scales) {
    if (scale.value != value || scale.ordinal.empty()) continue;
    return english ? scale.ordinal : absl::StrCat(scale.ordinal, kGermanOrdinalEndings[form]);
  }
  return "";
}

// One piece of a number as read, with the token it ends in.
struct ReadPiece {
  const NumberPiece* piece;
  size_t token;
};

// Adds the pieces of one word, longest first, to `pieces`; false where a
// part of the word is none.
bool SplitGermanWord(const LanguageTable& table, absl::string_view word, size_t token,
                     std::vector<ReadPiece>* pieces) {
  size_t at = 0;
  while (at < word.size()) {
    auto [length, found] = LongestKey(table.trie, word, at);
    if (found == nullptr) return false;
    // A bare ordinal's ending or a fraction's at the end of the word.
    if (at + length < word.size() && found->kind == NumberKind::kOrdinal && !found->scale &&
        found->value < 1000) {
      for (const auto& [suffix, derived] : table.ordinal_suffixes[found->value]) {
        if (word.size() - at - length != suffix.size()) continue;
        bool same = true;
        for (size_t k = 0; k < suffix.size() && same; ++k) {
          same = LowerByteAt(word, at + length + k) == static_cast<unsigned char>(suffix[k]);
        }
        if (same) {
          found = derived;
          length = word.size() - at;
          break;
        }
      }
    }
    pieces->push_back({found, token});
    at += length;
  }
  return true;
}

// The number the pieces [0, count) spell, by the grammar both languages
// share: groups below a thousand each before a smaller scale than the
// last, an ordinal only at the end. How many pieces it takes, 0 for none.
struct ReadValue {
  uint64_t value = 0;
  const NumberPiece* last = nullptr;
  size_t pieces = 0;
};

ReadValue ValueOf(const std::vector<const NumberPiece*>& pieces) {
  ReadValue best;
  uint64_t total = 0;
  absl::optional<uint64_t> group;
  uint64_t last_scale = UINT64_MAX;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const NumberPiece& piece = *pieces[k];
    if (piece.kind == NumberKind::kFraction) break;
    // A scale's ordinal alone is the scale's ("thousandth", "Millionste").
    if (k == 0 && piece.scale && piece.kind == NumberKind::kOrdinal) {
      best = {piece.value, &piece, 1};
      break;
    }
    if (piece.scale) {
      // A scale written apart counts only after a group ("drei Millionen",
      // not "Millionen von Dateien"); "tausend" alone is a thousand.
      if (piece.value >= last_scale || (group.has_value() && *group == 0) ||
          (!group.has_value() && !piece.joined)) {
        break;
      }
      total += group.value_or(1) * piece.value;
      group.reset();
      last_scale = piece.value;
    } else if (group.has_value()) {
      // "hundert" and what follows it below a hundred: "hundertzwei".
      if (*group != 100 || piece.value >= 100 || pieces[k - 1]->value != 100 ||
          pieces[k - 1]->kind != NumberKind::kCardinal || piece.value == 0) {
        break;
      }
      *group += piece.value;
    } else {
      if (piece.value >= last_scale || (piece.value == 0 && total != 0)) break;
      group = piece.value;
    }
    best = {total + group.value_or(0), &piece, k + 1};
    if (piece.kind == NumberKind::kOrdinal) break;
  }
  return best;
}

absl::optional<NumberWords> ReadEnglish(const LanguageTable& table,
                                        const std::vector<std::string>& tokens, size_t i) {
  // The words from tokens[i] on that the table holds, each with its
  // token; "and" after "hundred" or a scale and a hyphen after a ten join.
  std::vector<std::pair<std::string, size_t>> words;
  const auto is_word = [&](absl::string_view word) {
    return !word.empty() && table.opening_byte[static_cast<unsigned char>(word[0])] &&
           table.key_words.contains(word);
  };
  const auto last_is_ten = [&] {
    if (words.empty()) return false;
    const auto it = table.pieces.find(words.back().first);
    return it != table.pieces.end() && it->second.kind == NumberKind::kCardinal &&
           !it->second.scale && it->second.value >= 20 && it->second.value % 10 == 0;
  };
  const auto last_joins_and = [&] {
    if (words.empty()) return false;
    if (words.back().first == table.hundred) return true;
    const auto it = table.pieces.find(words.back().first);
    return it != table.pieces.end() && it->second.scale &&
           it->second.kind == NumberKind::kCardinal;
  };
  for (size_t k = i; k < tokens.size() && words.size() < 48; ++k) {
    const absl::string_view token = tokens[k];
    if (token.empty() || !absl::ascii_isalpha(static_cast<unsigned char>(token[0]))) {
      // A hyphen between blanks comes as "--" from the preprocessor.
      if ((token == "-" || token == "--") && last_is_ten()) continue;
      break;
    }
    const std::string lower = absl::AsciiStrToLower(token);
    if (lower == "and" && last_joins_and()) continue;
    std::vector<absl::string_view> parts = absl::StrSplit(lower, '-');
    bool whole = true;
    const size_t before = words.size();
    for (size_t p = 0; p < parts.size(); ++p) {
      if (!is_word(parts[p]) || (p > 0 && !last_is_ten())) {
        whole = false;
        break;
      }
      words.emplace_back(std::string(parts[p]), k);
    }
    if (!whole) {
      words.resize(before);
      break;
    }
  }
  if (words.empty()) return absl::nullopt;
  // Pieces by the longest run of words a key holds.
  std::vector<const NumberPiece*> pieces;
  std::vector<size_t> piece_token;
  for (size_t at = 0; at < words.size();) {
    const NumberPiece* found = nullptr;
    size_t count = std::min(table.most_words, words.size() - at);
    for (; count > 0; --count) {
      std::string key = words[at].first;
      for (size_t w = 1; w < count; ++w) absl::StrAppend(&key, " ", words[at + w].first);
      const auto it = table.pieces.find(key);
      // A key's words stand in one token or in tokens side by side.
      if (it != table.pieces.end()) {
        found = &it->second;
        break;
      }
    }
    if (found == nullptr) break;
    pieces.push_back(found);
    piece_token.push_back(words[at + count - 1].second);
    at += count;
  }
  // A number ends where a token ends: no piece of a token's word alone.
  ReadValue read = ValueOf(pieces);
  while (read.pieces > 0) {
    const size_t token = piece_token[read.pieces - 1];
    const bool token_whole =
        read.pieces == pieces.size() || piece_token[read.pieces] != token;
    if (token_whole) break;
    pieces.resize(read.pieces - 1);
    read = ValueOf(pieces);
  }
  if (read.pieces == 0) {
    // A fraction's name alone ("thirds", "quarter").
    if (pieces.empty() || pieces[0]->kind != NumberKind::kFraction) return absl::nullopt;
    if (piece_token[0] != i || (piece_token.size() > 1 && piece_token[1] == i)) return absl::nullopt;
    NumberWords fraction;
    fraction.value = pieces[0]->value;
    fraction.kind = NumberKind::kFraction;
    fraction.tokens = 1;
    fraction.plural = pieces[0]->plural;
    return fraction;
  }
  NumberWords number;
  number.value = read.value;
  number.kind = read.last->kind;
  number.tokens = piece_token[read.pieces - 1] - i + 1;
  return number;
}

absl::optional<NumberWords> ReadGerman(const LanguageTable& table,
                                       const std::vector<std::string>& tokens, size_t i) {
  std::vector<ReadPiece> pieces;
  for (size_t k = i; k < tokens.size() && k < i + 8; ++k) {
    const std::string& token = tokens[k];
    if (token.empty()) break;
    // A word of another piece than a scale written apart joins the number
    // only after one ("zwei Millionen dreihunderttausend").
    if (k > i && !(pieces.back().piece->scale && !pieces.back().piece->joined)) {
      const NumberPiece* scale = WholeKey(table.trie, token);
      if (scale == nullptr || !scale->scale || scale->joined) break;
    }
    const size_t before = pieces.size();
    if (!SplitGermanWord(table, token, k, &pieces)) {
      pieces.resize(before);
      break;
    }
  }
  if (pieces.empty()) return absl::nullopt;
  std::vector<const NumberPiece*> parts;
  for (const ReadPiece& piece : pieces) parts.push_back(piece.piece);
  ReadValue read = ValueOf(parts);
  while (read.pieces > 0 && read.pieces < pieces.size() &&
         pieces[read.pieces].token == pieces[read.pieces - 1].token) {
    // The number ends inside a word: it ends at the word before.
    const size_t token = pieces[read.pieces - 1].token;
    size_t keep = read.pieces;
    while (keep > 0 && pieces[keep - 1].token == token) --keep;
    parts.resize(keep);
    read = ValueOf(parts);
  }
  if (read.pieces == 0) {
    if (pieces.size() != 1 || pieces[0].piece->kind != NumberKind::kFraction) return absl::nullopt;
    NumberWords fraction;
    fraction.value = pieces[0].piece->value;
    fraction.kind = NumberKind::kFraction;
    fraction.tokens = 1;
    fraction.plural = pieces[0].piece->plural;
    return fraction;
  }
  // "ein", "eine", ... alone is an article.
  if (read.pieces == 1 && read.last->article) return absl::nullopt;
  NumberWords number;
  number.value = read.value;
  number.kind = read.last->kind;
  number.ending = read.last->ending;
  number.tokens = pieces[read.pieces - 1].token - i + 1;
  return number;
}

// Whether a token is a count before a fraction's name: a cardinal or an
// article ("a third", "ein Drittel").
bool CountsFraction(const LanguageTable& table, const std::vector<std::string>& tokens, size_t i,
                    bool english, uint64_t* numerator) {
  if (i == 0) return false;
  const std::string lower = Utf8Lower(tokens[i - 1]);
  if (english ? (lower == "a" || lower == "an")
              : (absl::StartsWith(lower, "ein") && lower.size() <= 5 && lower != "eins")) {
    *numerator = 1;
    return true;
  }
  const auto it = table.pieces.find(lower);
  if (it == table.pieces.end() || it->second.kind != NumberKind::kCardinal || it->second.scale) {
    return false;
  }
  *numerator = it->second.value;
  return true;
}

}  // namespace

void LoadNumberWords(absl::string_view source_language, absl::string_view target_language) {
  ReaderOf(source_language);
  WriterOf(target_language);
}

absl::optional<NumberWords> ReadNumberWords(const std::vector<std::string>& tokens, size_t i,
                                            absl::string_view language) {
  const LanguageTable* table = ReaderOf(language);
  // A word no key opens is none, found in a few steps for most words.
  if (table == nullptr || i >= tokens.size() ||
      LongestKey(table->trie, tokens[i], 0).second == nullptr) {
    return absl::nullopt;
  }
  const bool english = table == &TheTables().english;
  absl::optional<NumberWords> number =
      english ? ReadEnglish(*table, tokens, i) : ReadGerman(*table, tokens, i);
  if (!number.has_value()) return number;
  uint64_t numerator = 0;
  // "one thousandth" is ICU's ordinal, but without "the" before it a
  // fraction: "one", then the fraction's name ("one thousandth of a
  // second").
  if (english && number->kind == NumberKind::kOrdinal && number->tokens == 2 &&
      absl::EqualsIgnoreCase(tokens[i], table->cardinal[0][1]) &&
      !BareOrdinal(*table, english, number->value, 0).empty() &&
      !(i > 0 && absl::EqualsIgnoreCase(tokens[i - 1], "the"))) {
    number->kind = NumberKind::kCardinal;
    number->value = 1;
    number->tokens = 1;
    return number;
  }
  if (number->kind == NumberKind::kFraction) {
    if (!CountsFraction(*table, tokens, i, english, &numerator)) return absl::nullopt;
    // German fractions are alike in both numbers but "Hälfte".
    if (!english && number->value != 2) number->plural = numerator != 1;
  } else if (english && number->kind == NumberKind::kOrdinal && number->tokens == 1 &&
             number->value >= 3 && CountsFraction(*table, tokens, i, english, &numerator) &&
             numerator == 1 && !(i > 1 && absl::EqualsIgnoreCase(tokens[i - 2], "the"))) {
    // "a third", "one fifth"; "the one thousandth" is the ordinal.
    number->kind = NumberKind::kFraction;
  }
  return number;
}

absl::optional<NumberWords> ReadNumberWord(absl::string_view word, absl::string_view language) {
  const LanguageTable* table = ReaderOf(language);
  if (table == nullptr || LongestKey(table->trie, word, 0).second == nullptr) return absl::nullopt;
  const std::vector<std::string> tokens = {std::string(word)};
  absl::optional<NumberWords> number = ReadNumberWords(tokens, 0, language);
  if (number.has_value() && number->tokens != 1) return absl::nullopt;
  return number;
}

std::string WriteNumberWords(uint64_t value, NumberKind kind, absl::string_view language,
                             GermanEnding ending, bool plural) {
  const LanguageTable* table = WriterOf(language);
  if (table == nullptr || table->cardinal[0].size() != 1000 || value >= kWrittenLimit) return "";
  const bool english = table == &TheTables().english;
  const int form = english ? 0 : static_cast<int>(ending);
  if (kind == NumberKind::kFraction) {
    const std::string bare = BareOrdinal(*table, english, value, 0);
    if (value < 2 || (value >= 1000 && bare.empty())) return "";
    const std::string& nth = bare.empty() ? table->ordinal[0][value] : bare;
    if (english) {
      if (value == 2) return plural ? "halves" : "half";
      if (value == 4) return plural ? "quarters" : "quarter";
      return plural ? absl::StrCat(nth, "s") : nth;
    }
    if (value == 2) return plural ? "H\u00e4lften" : "H\u00e4lfte";
    std::string name = absl::StrCat(nth.substr(0, nth.size() - 1), "el");
    name[0] = absl::ascii_toupper(static_cast<unsigned char>(name[0]));
    return name;
  }
  const bool ordinal = kind == NumberKind::kOrdinal;
  if (ordinal) {
    std::string bare = BareOrdinal(*table, english, value, form);
    if (!bare.empty()) return bare;
  }
  if (value < 1000) {
    return ordinal ? OrdinalOf(*table, form, value) : CardinalOf(*table, form, value);
  }
  std::vector<std::string> words;
  std::string compound;  // German: the thousands and the rest, one word
  uint64_t rest = value;
  for (const ScaleWord& scale : table->scales) {
    const uint64_t count = rest / scale.value;
    rest %= scale.value;
    if (count == 0) continue;
    const bool last = rest == 0;
    if (english) {
      words.push_back(absl::StrCat(table->cardinal[0][count], " ",
                                   last && ordinal ? scale.ordinal : scale.one));
      if (last && ordinal && scale.ordinal.empty()) return "";
    } else if (scale.joined) {
      absl::StrAppend(&compound, table->cardinal[0][count]);
      if (last && ordinal) {
        if (scale.ordinal.empty()) return "";
        absl::StrAppend(&compound, scale.ordinal, kGermanOrdinalEndings[form]);
      } else {
        absl::StrAppend(&compound, scale.one);
      }
    } else {
      if (last && ordinal) return "";
      // A scale written apart is a feminine noun: its count takes the
      // feminine "ein" ("eine Million", "einhunderteine Millionen").
      words.push_back(absl::StrCat(CardinalOf(*table, static_cast<int>(GermanEnding::kE), count),
                                   " ", count == 1 ? scale.one : scale.many));
    }
  }
  if (rest > 0) {
    const std::string tail =
        ordinal ? OrdinalOf(*table, form, rest) : CardinalOf(*table, form, rest);
    if (english) {
      words.push_back(tail);
    } else {
      absl::StrAppend(&compound, tail);
    }
  }
  if (!compound.empty()) words.push_back(std::move(compound));
  return absl::StrJoin(words, " ");
}

bool IsNumberWordPart(absl::string_view word, absl::string_view language) {
  const LanguageTable* table = ReaderOf(language);
  return table != nullptr && !word.empty() && WholeKey(table->trie, word) != nullptr;
}

bool MayOpenNumberWords(absl::string_view word, absl::string_view language) {
  const LanguageTable* table = ReaderOf(language);
  return table != nullptr && LongestKey(table->trie, word, 0).second != nullptr;
}

bool IsNumberedBySign(absl::string_view next, absl::string_view language) {
  if (next.empty()) return false;
  const auto first = static_cast<unsigned char>(next[0]);
  return absl::ascii_isdigit(first) || first == '%' || first == '{' ||
         (language == "en" && absl::EqualsIgnoreCase(next, "of")) ||
         ReadNumberWord(next, language).has_value();
}

absl::optional<uint64_t> ReadScaleWord(absl::string_view word, absl::string_view language) {
  const LanguageTable* table = ReaderOf(language);
  if (table == nullptr || word.empty()) return absl::nullopt;
  const NumberPiece* piece = WholeKey(table->trie, word);
  if (piece == nullptr || !piece->scale || piece->kind != NumberKind::kCardinal) {
    return absl::nullopt;
  }
  return piece->value;
}

absl::optional<NumberWords> ReadDigitsAndScaleWord(const std::vector<std::string>& tokens,
                                                   size_t i, absl::string_view language) {
  if (i + 1 >= tokens.size() || tokens[i].empty() || tokens[i].size() > 12 ||
      !std::all_of(tokens[i].begin(), tokens[i].end(), absl::ascii_isdigit)) {
    return absl::nullopt;
  }
  const absl::optional<uint64_t> scale = ReadScaleWord(tokens[i + 1], language);
  if (!scale.has_value()) return absl::nullopt;
  uint64_t value = 0;
  for (const char c : tokens[i]) value = value * 10 + static_cast<uint64_t>(c - '0');
  // Beyond what a count keeps (2^60), the digits alone are the number.
  if (value >= (uint64_t{1} << 60) / *scale) return absl::nullopt;
  NumberWords number;
  number.value = value * *scale;
  number.tokens = 2;
  return number;
}

std::string WriteScaleWord(uint64_t value, bool after_one, absl::string_view language) {
  const LanguageTable* table = WriterOf(language);
  if (table == nullptr) return "";
  for (const ScaleWord& scale : table->scales) {
    if (scale.value == value) return after_one ? scale.one : scale.many;
  }
  return "";
}

std::string TranslateNumberWords(const std::vector<std::string>& tokens, size_t i,
                                 const NumberWords& number, absl::string_view source_language,
                                 GermanEnding german_ending) {
  const bool from_english = IsEnglish(source_language);
  std::string text = WriteNumberWords(number.value, number.kind, from_english ? "de" : "en",
                                      german_ending, number.plural);
  if (text.empty() || i >= tokens.size()) return text;
  const std::string& first = tokens[i];
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(first);
  bool capitals = source.length() > 1;
  for (int32_t k = 0; k < source.length() && capitals; ++k) {
    if (u_isalpha(source[k]) && !u_isupper(source[k])) capitals = false;
  }
  if (capitals) {
    icu::UnicodeString upper = icu::UnicodeString::fromUTF8(text);
    upper.toUpper(icu::Locale(from_english ? "de" : "en"));
    std::string out;
    upper.toUTF8String(out);
    return out;
  }
  // A German fraction's name is a noun: its capital says nothing of the
  // sentence.
  const bool german_noun = !from_english && number.kind == NumberKind::kFraction;
  if (absl::ascii_isupper(static_cast<unsigned char>(first[0])) && (!german_noun || i == 0)) {
    text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  }
  return text;
}

}  // namespace translating::native_app::mergeddict
