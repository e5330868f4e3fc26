// Senses that say the other side of an opposite pair than their key: the
// dictionaries list the two sides of a pair side by side ("Mindestzahl;
// Höchstzahl :: minimum number; maximum number"), and a key may take its
// opposite's word. The build catalogues' pairs ("_pair_" entries,
// tools/opposites.py) tell the sides.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "tools/demo_package/demo_package.h"
#include "tools/demo_package/latin1_letters.h"

namespace translating::native_app::mergeddict::demo {
namespace {

constexpr absl::string_view kPairKey = "_pair_ ";
// A part that tells a side inside a compound ("höchst" of "Höchstwert",
// beside "Mindestwert") has at least this many bytes, and the words it is
// cut from end alike in at least kShortestEnd.
constexpr size_t kShortestPart = 4;
constexpr size_t kShortestEnd = 4;
// A German side word's stem ("minimal" of "minimale") has at least this
// many bytes.
constexpr size_t kShortestStem = 5;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What tells a side in a word of its language: the word itself, or a
// beginning that the side's words open with.
struct Marker {
  std::string text;
  bool beginning = false;
  // A beginning's counterpart on the other side ("mindest" of "höchst").
  std::string partner;
};

struct Side {
  absl::flat_hash_set<std::string> words;
  std::vector<Marker> markers;
};

// Each language's two sides of one pair.
using Pair = std::map<std::string, std::array<Side, 2>>;

bool Marks(const Marker& marker, absl::string_view word) {
  return marker.beginning ? absl::StartsWith(word, marker.text) : word == marker.text;
}

// The marker of `side` that `word` holds, or null.
const Marker* MarkerIn(const Side& side, absl::string_view word) {
  for (const Marker& marker : side.markers) {
    if (Marks(marker, word)) return &marker;
  }
  return nullptr;
}

// The side's markers: its words, the beginnings two words of the two sides
// differ in before an end alike ("höchst", "mindest"), and in German the
// stems of words with an ending ("maximal" of "maximale").
void AddMarkers(absl::string_view language, std::array<Side, 2>* sides) {
  for (Side& side : *sides) {
    for (const std::string& word : side.words) side.markers.push_back({word, false, ""});
  }
  for (const std::string& one : (*sides)[0].words) {
    for (const std::string& other : (*sides)[1].words) {
      size_t end = 0;
      while (end < one.size() && end < other.size() &&
             one[one.size() - 1 - end] == other[other.size() - 1 - end]) {
        ++end;
      }
      // All the end alike, never inside a letter of two bytes: a part cut
      // shorter would share letters with its partner ("ausg", "eing" of
      // "ausgehängt", "eingehängt") and mark words of neither side.
      while (end > 0 && IsContinuationByte(one[one.size() - end])) --end;
      if (end < kShortestEnd || one.size() - end < kShortestPart ||
          other.size() - end < kShortestPart) {
        continue;
      }
      const std::string part_one = one.substr(0, one.size() - end);
      const std::string part_other = other.substr(0, other.size() - end);
      (*sides)[0].markers.push_back({part_one, true, part_other});
      (*sides)[1].markers.push_back({part_other, true, part_one});
    }
  }
  if (language != "de") return;
  for (Side& side : *sides) {
    for (const std::string& word : side.words) {
      for (absl::string_view ending : {"en", "er", "es", "em", "e", "n"}) {
        if (absl::EndsWith(word, ending) && word.size() - ending.size() >= kShortestStem) {
          side.markers.push_back({word.substr(0, word.size() - ending.size()), true, ""});
          break;
        }
      }
    }
  }
}

// The pairs of the "_pair_" entries: "_pair_ word" answered "name side
// words...", the word of its language's side, the words of the other's.
std::map<std::string, Pair> PairsOf(const WordList& answers) {
  std::map<std::string, Pair> pairs;
  for (const auto& [language, headwords] : answers) {
    const std::string other = language == "en" ? "de" : "en";
    for (const Headword& headword : headwords) {
      absl::string_view word = headword.key;
      if (!absl::ConsumePrefix(&word, kPairKey) || word.empty()) continue;
      const std::vector<absl::string_view> said =
          absl::StrSplit(headword.answer.translation, ' ', absl::SkipEmpty());
      if (said.size() < 3 || (said[1] != "0" && said[1] != "1")) continue;
      const int side = said[1] == "1" ? 1 : 0;
      Pair& pair = pairs[std::string(said[0])];
      pair[language][side].words.insert(InLowerCase(word));
      for (size_t k = 2; k < said.size(); ++k) pair[other][side].words.insert(InLowerCase(said[k]));
    }
  }
  for (auto& [name, pair] : pairs) {
    for (auto& [language, sides] : pair) AddMarkers(language, &sides);
  }
  return pairs;
}

// Whether words say "not": a negated side says the other ("nicht
// sichtbar": "hidden").
bool Negates(const std::vector<std::string>& words) {
  static constexpr absl::string_view kNegations[] = {
      "not", "no", "non", "without", "n't", "nicht", "kein", "keine", "keinen",
      "keinem", "keiner", "keines", "ohne"};
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return std::find(std::begin(kNegations), std::end(kNegations), word) != std::end(kNegations);
  });
}

// Which sides of the pair the words of a text hold: bit 0 and bit 1.
int SidesHeld(const std::array<Side, 2>& sides, const std::vector<std::string>& words) {
  int held = 0;
  for (const std::string& word : words) {
    for (int side = 0; side < 2; ++side) {
      if (MarkerIn(sides[side], word) != nullptr) held |= 1 << side;
    }
  }
  return held;
}

// The marker of `to` that says on its side what `from` says on the other:
// a beginning's partner, else the one of its kind that ends most alike.
const Marker* CounterpartOf(const Marker& from, const Side& to) {
  if (!from.partner.empty()) {
    for (const Marker& marker : to.markers) {
      if (marker.beginning && marker.text == from.partner) return &marker;
    }
    return nullptr;
  }
  const Marker* best = nullptr;
  size_t best_end = 0;
  for (const Marker& marker : to.markers) {
    if (marker.beginning != from.beginning) continue;
    size_t end = 0;
    while (end < marker.text.size() && end < from.text.size() &&
           marker.text[marker.text.size() - 1 - end] == from.text[from.text.size() - 1 - end]) {
      ++end;
    }
    if (best == nullptr || end > best_end) {
      best = &marker;
      best_end = end;
    }
  }
  return best;
}

// The translation with each word of side `from` said on side `to`, its
// first letter's case kept; empty where a word has no counterpart.
std::string Exchanged(const std::string& translation, const Side& from, const Side& to) {
  std::vector<std::string> words = absl::StrSplit(translation, ' ');
  for (std::string& word : words) {
    const std::string small = InLowerCase(word);
    const Marker* marker = MarkerIn(from, small);
    if (marker == nullptr) continue;
    const Marker* counterpart = CounterpartOf(*marker, to);
    if (counterpart == nullptr) return "";
    std::string said = counterpart->text + small.substr(marker->text.size());
    // The first letter's case as the word's ("Mindestzahl": "Höchstzahl").
    word = StartsInLowerCase(word) || !StartsInLowerCase(said) ? std::move(said)
                                                               : WithFirstCaseSwapped(said);
  }
  return absl::StrJoin(words, " ");
}

// A word's first two bytes in small letters, as one number.
uint32_t OpeningOf(absl::string_view word) {
  if (word.empty()) return 0;
  auto first = static_cast<unsigned char>(word[0]);
  auto second = word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0;
  if (first == 0xC3) {
    if (second >= 0x80 && second <= 0x9E && second != 0x97) second ^= 0x20;
  } else {
    first = absl::ascii_tolower(first);
    if (first < 0x80) second = absl::ascii_tolower(second);
  }
  return (static_cast<uint32_t>(first) << 8) | second;
}

// Leaves the first of senses written alike.
void LeaveFirstOfAlike(std::vector<Sense>* senses) {
  absl::flat_hash_set<std::string> seen;
  senses->erase(std::remove_if(senses->begin(), senses->end(),
                               [&](const Sense& sense) {
                                 return !seen.insert(sense.translation).second;
                               }),
                senses->end());
}

}  // namespace

size_t ExchangeOppositeSenses(const WordList& answers, WordList* words) {
  const std::map<std::string, Pair> by_name = PairsOf(answers);
  if (by_name.empty()) return 0;
  std::vector<const Pair*> pairs;
  for (const auto& [name, pair] : by_name) pairs.push_back(&pair);
  // The markers of each language by their first two bytes: a key none of
  // whose words opens as one, as nearly all keys, holds no side.
  struct Place {
    const Marker* marker;
    size_t pair;
    int side;
  };
  std::map<std::string, absl::flat_hash_map<uint32_t, std::vector<Place>>> index;
  for (size_t k = 0; k < pairs.size(); ++k) {
    for (const auto& [language, sides] : *pairs[k]) {
      for (int side = 0; side < 2; ++side) {
        for (const Marker& marker : sides[side].markers) {
          index[language][OpeningOf(marker.text)].push_back({&marker, k, side});
        }
      }
    }
  }
  // Each sense of the other side alone, with what says it on its key's
  // side (empty where no word does); found before the keys of the target
  // language are looked at, which most runs need for a few senses only.
  struct Crossing {
    Headword* headword;
    Sense* sense;
    std::string exchanged;
  };
  std::map<std::string, std::vector<Crossing>> crossings;
  std::vector<std::pair<size_t, int>> held;
  for (auto& [language, headwords] : *words) {
    const std::string target = language == "en" ? "de" : "en";
    const absl::flat_hash_map<uint32_t, std::vector<Place>>& places = index[language];
    for (Headword& headword : headwords) {
      if (absl::StartsWith(headword.key, "_")) continue;
      held.clear();
      for (absl::string_view word : absl::StrSplit(headword.key, ' ')) {
        const auto found = places.find(OpeningOf(word));
        if (found == places.end()) continue;
        const std::string small = InLowerCase(word);
        for (const Place& place : found->second) {
          if (!Marks(*place.marker, small)) continue;
          auto at = std::find_if(held.begin(), held.end(),
                                 [&](const auto& sides) { return sides.first == place.pair; });
          if (at == held.end()) at = held.insert(held.end(), {place.pair, 0});
          at->second |= 1 << place.side;
        }
      }
      if (held.empty() || Negates(absl::StrSplit(InLowerCase(headword.key), ' '))) continue;
      for (const auto& [k, sides_held] : held) {
        if (sides_held != 1 && sides_held != 2) continue;
        const auto into = pairs[k]->find(target);
        if (into == pairs[k]->end()) continue;
        const int side = sides_held == 1 ? 0 : 1;
        const auto cross = [&](Sense* sense) {
          const std::vector<std::string> sense_words =
              absl::StrSplit(InLowerCase(sense->translation), ' ');
          if (SidesHeld(into->second, sense_words) == (1 << (1 - side)) && !Negates(sense_words)) {
            crossings[target].push_back(
                {&headword, sense, Exchanged(sense->translation, into->second[1 - side],
                                  into->second[side])});
          }
        };
        cross(&headword.answer);
        for (Sense& sense : headword.further) cross(&sense);
        for (Sense& sense : headword.candidates) cross(&sense);
      }
    }
  }
  size_t changed = 0;
  for (auto& [target, found] : crossings) {
    absl::flat_hash_set<std::string> wanted;
    for (const Crossing& crossing : found) {
      if (!crossing.exchanged.empty()) wanted.insert(crossing.exchanged);
    }
    absl::flat_hash_set<std::string> held;
    for (const Headword& headword : (*words)[target]) {
      if (wanted.contains(headword.key)) held.insert(headword.key);
    }
    for (Crossing& crossing : found) {
      // Marked for leaving out by an empty translation.
      crossing.sense->translation = held.contains(crossing.exchanged) ? crossing.exchanged : "";
      ++changed;
    }
  }
  for (const auto& [target, found] : crossings) {
    for (const Crossing& crossing : found) {
      Headword& headword = *crossing.headword;
      for (std::vector<Sense>* senses : {&headword.further, &headword.candidates}) {
        senses->erase(std::remove_if(senses->begin(), senses->end(),
                                     [](const Sense& sense) { return sense.translation.empty(); }),
                      senses->end());
        LeaveFirstOfAlike(senses);
      }
      if (!headword.answer.translation.empty()) continue;
      if (!headword.further.empty()) {
        headword.answer = headword.further.front();
        headword.further.erase(headword.further.begin());
      } else if (!headword.candidates.empty()) {
        headword.answer = headword.candidates.front();
      }
    }
  }
  // A headword left without a sense goes.
  for (auto& [language, headwords] : *words) {
    headwords.erase(std::remove_if(headwords.begin(), headwords.end(),
                                   [](const Headword& headword) {
                                     return headword.answer.translation.empty();
                                   }),
                    headwords.end());
  }
  return changed;
}

}  // namespace translating::native_app::mergeddict::demo
