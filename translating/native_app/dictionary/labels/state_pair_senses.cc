#include "translating/native_app/dictionary/labels/state_pair_senses.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr absl::string_view kPairMarker = "_pair_";
constexpr absl::string_view kVerbMarker = "_verb_";

// The spellings a side's word may have as a key of the package: in small
// letters, capitalised (a German noun), and with "ß" for "ss" where the
// word is written in capitals ("SCHLIESSEN").
std::vector<std::string> KeySpellings(absl::string_view word) {
  const std::string lower = InSmallLetters(word);
  std::vector<std::string> spellings = {lower, WithFirstLetter(lower, true)};
  if (absl::StrContains(word, "SS")) {
    const std::string sharp = absl::StrReplaceAll(lower, {{"ss", "\xC3\x9F"}});
    spellings.push_back(sharp);
    spellings.push_back(WithFirstLetter(sharp, true));
  }
  return spellings;
}

// The words of a label entry up to its first marker ("ablehnen" of
// "ablehnen _cmd_").
std::string EntryWords(const std::vector<std::string>& entry) {
  std::vector<std::string> words;
  for (const std::string& word : entry) {
    if (absl::StartsWith(word, "_")) break;
    words.push_back(word);
  }
  return absl::StrJoin(words, " ");
}

std::vector<std::string> FindEntryOfWord(const MergedDictState& state, absl::string_view marker,
                                         absl::string_view word) {
  for (const std::string& spelling : KeySpellings(word)) {
    std::vector<std::string> entry = FindLabelEntry(state, marker, spelling);
    if (!entry.empty()) return entry;
  }
  return {};
}

struct SideSense {
  std::string target;
  // 'v' verb, 'a' adjective, 'n' noun, 'p' participle, '?' none given.
  char part;
  // The labels' verb of the word: an interface verb.
  bool labels_verb = false;
};

char PartLetter(absl::string_view part) {
  if (part == "verb") return 'v';
  if (part == "adjective") return 'a';
  if (part == "noun") return 'n';
  if (part == "participle") return 'p';
  return '?';
}

// A side's senses, likeliest first: the whole-input answer, the labels'
// verb, the candidates of sentences by their cost, the lexicon's other
// senses; each with the part of speech the lexicon gives it.
std::vector<SideSense> SensesOfSide(const MergedDictState& state, absl::string_view word) {
  std::vector<SideSense> senses;
  uint32_t number = 0;
  std::string spelling;
  for (std::string& key : KeySpellings(word)) {
    number = LookupSrcTextWord(state, key);
    if (number != 0) {
      spelling = std::move(key);
      break;
    }
  }
  if (number == 0) return senses;
  Lexicon lexicon;
  LexiconOfSourceWord(state, number, &lexicon);
  const auto part_of = [&](absl::string_view target) {
    for (const auto& [part, said] : lexicon) {
      if (IsSameWord(said, target)) return PartLetter(part);
    }
    return '?';
  };
  const auto add = [&](std::string target, char part, bool labels_verb = false) {
    if (target.empty() || IsLabelEntryMarker(target)) return;
    for (SideSense& sense : senses) {
      if (!IsSameWord(sense.target, target)) continue;
      // The labels' verb tells the part of speech of an answer they case.
      if (sense.part == '?') sense.part = part;
      sense.labels_verb = sense.labels_verb || labels_verb;
      return;
    }
    senses.push_back({std::move(target), part, labels_verb});
  };
  // The whole-input answer first, cased as labels are (each word
  // capitalised).
  std::string answer;
  if (GetSTT(state, spelling, &answer)) add(answer, part_of(answer));
  add(EntryWords(FindEntryOfWord(state, kVerbMarker, word)), 'v', /*labels_verb=*/true);
  const std::vector<uint32_t> key = {number};
  std::vector<uint32_t> options;
  AppendAllTrans(state, key, 0, &options);
  PhraseTable phrases;
  AppendTargetVecToPhrases(state, key, options, &phrases);
  std::vector<DecoderTargetAndCost> candidates;
  for (const auto& [phrase, found] : phrases) {
    if (!IsSameWord(phrase, spelling)) continue;
    for (const DecoderTargetAndCost& candidate : found) {
      if (candidate.cost != kWholeInputCost) candidates.push_back(candidate);
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) {
                     return a.cost < b.cost;
                   });
  for (const DecoderTargetAndCost& candidate : candidates) {
    add(candidate.target, part_of(candidate.target));
  }
  for (const auto& [part, said] : lexicon) add(said, PartLetter(part));
  return senses;
}

// The rank of a word among a side's senses, or their number where it is
// none of them.
size_t RankAmong(absl::string_view word, const std::vector<SideSense>& senses) {
  for (size_t k = 0; k < senses.size(); ++k) {
    if (IsSameWord(senses[k].target, word)) return k;
  }
  return senses.size();
}

// How many bytes two words end alike in.
size_t CommonEnd(absl::string_view a, absl::string_view b) {
  size_t common = 0;
  while (common < a.size() && common < b.size() &&
         a[a.size() - 1 - common] == b[b.size() - 1 - common]) {
    ++common;
  }
  return common;
}

// The two sides' words among the catalogue sides' words: the two the
// package gives the words too, two that end alike ("Maximum", "Minimum";
// "Höchstwert", "Mindestwert") before two that do not, then the likeliest.
std::pair<std::string, std::string> CatalogueWordsOf(const CataloguePairSide& first,
                                                     const std::vector<SideSense>& senses_first,
                                                     const CataloguePairSide& second,
                                                     const std::vector<SideSense>& senses_second) {
  constexpr size_t kEndAlike = 4;
  std::pair<std::string, std::string> best;
  int best_score = -1;
  size_t best_ranks = 0;
  for (const std::string& one : first.said) {
    const size_t rank_one = RankAmong(one, senses_first);
    for (const std::string& other : second.said) {
      const size_t rank_other = RankAmong(other, senses_second);
      const int score = (rank_one < senses_first.size() ? 2 : 0) +
                        (rank_other < senses_second.size() ? 2 : 0) +
                        (CommonEnd(InSmallLetters(one), InSmallLetters(other)) >= kEndAlike ? 1 : 0);
      if (score > best_score || (score == best_score && rank_one + rank_other < best_ranks)) {
        best = {one, other};
        best_score = score;
        best_ranks = rank_one + rank_other;
      }
    }
  }
  return best;
}

// Whether the package says anything for a word: senses of its own or a
// whole-input answer ("abbestellen" has a number for the keys it stands
// in, but no sense).
bool SaysAnything(const MergedDictState& state, absl::string_view word) {
  for (const std::string& key : KeySpellings(word)) {
    const uint32_t number = LookupSrcTextWord(state, key);
    if (number == 0) continue;
    Lexicon senses;
    LexiconOfSourceWord(state, number, &senses);
    std::string answer;
    if (!senses.empty() || GetSTT(state, key, &answer)) return true;
  }
  return false;
}

bool LikeliestIsVerb(const std::vector<SideSense>& senses) {
  return !senses.empty() && senses.front().part == 'v';
}

bool HoldsPart(const std::vector<SideSense>& senses, char part) {
  return std::any_of(senses.begin(), senses.end(),
                     [part](const SideSense& sense) { return sense.part == part; });
}

// Whether every sense of a part of speech given is of `part`.
bool OnlyPart(const std::vector<SideSense>& senses, char part) {
  return HoldsPart(senses, part) &&
         std::all_of(senses.begin(), senses.end(), [part](const SideSense& sense) {
           return sense.part == part || sense.part == '?';
         });
}

bool IsInterfaceVerb(const std::vector<SideSense>& senses) {
  return std::any_of(senses.begin(), senses.end(),
                     [](const SideSense& sense) { return sense.labels_verb; });
}

// Whether a German word is shaped as an infinitive ("ablehnen", "ändern").
bool IsGermanInfinitiveShaped(absl::string_view word) {
  const std::string lower = InSmallLetters(word);
  return lower.size() > 4 && (absl::EndsWith(lower, "en") || absl::EndsWith(lower, "ern") ||
                              absl::EndsWith(lower, "eln"));
}

const SideSense* FirstOfPart(const std::vector<SideSense>& senses, char part) {
  for (const SideSense& sense : senses) {
    if (sense.part == part) return &sense;
  }
  return nullptr;
}

}  // namespace

absl::optional<CataloguePairSide> CataloguePairSideOf(const MergedDictState& state,
                                                       absl::string_view word) {
  const std::vector<std::string> entry = FindEntryOfWord(state, kPairMarker, word);
  // The pair's name, the side and at least one word.
  if (entry.size() < 3 || (entry[1] != "0" && entry[1] != "1")) return absl::nullopt;
  CataloguePairSide side;
  side.pair = entry[0];
  side.side = entry[1] == "1" ? 1 : 0;
  for (size_t k = 2; k < entry.size(); ++k) {
    if (IsLabelEntryMarker(entry[k])) return absl::nullopt;
    side.said.push_back(entry[k]);
  }
  return side;
}

uint32_t PairSideNumber(const MergedDictState& state, absl::string_view word) {
  for (const std::string& key : KeySpellings(word)) {
    if (const uint32_t number = LookupSrcTextWord(state, key); number != 0) return number;
  }
  return LookupSrcTextWord(state, word);
}

absl::optional<PairSenses> ReadPairSenses(const MergedDictState& state, absl::string_view first,
                                          absl::string_view second, bool base_forms_fit) {
  const std::vector<SideSense> senses_first = SensesOfSide(state, first);
  const std::vector<SideSense> senses_second = SensesOfSide(state, second);
  const absl::optional<CataloguePairSide> pair_first = CataloguePairSideOf(state, first);
  const absl::optional<CataloguePairSide> pair_second = CataloguePairSideOf(state, second);
  if (pair_first.has_value() && pair_second.has_value() &&
      pair_first->pair == pair_second->pair && pair_first->side != pair_second->side) {
    auto [one, other] = CatalogueWordsOf(*pair_first, senses_first, *pair_second, senses_second);
    PairSenses read{std::move(one), std::move(other)};
    read.nouns = OpensWithCapital(read.first) && OpensWithCapital(read.second);
    read.verbs = LikeliestIsVerb(senses_first) && LikeliestIsVerb(senses_second);
    return read;
  }
  if (senses_first.empty() || senses_second.empty()) return absl::nullopt;
  // The likeliest two senses, by the sum of their ranks, that are
  // opposites of one word each.
  const SideSense* best_first = nullptr;
  const SideSense* best_second = nullptr;
  size_t best = senses_first.size() + senses_second.size();
  for (size_t i = 0; i < senses_first.size(); ++i) {
    const std::string& one = senses_first[i].target;
    if (one.find(' ') != std::string::npos) continue;
    for (size_t j = 0; j < senses_second.size() && i + j < best; ++j) {
      const std::string& other = senses_second[j].target;
      if (other.find(' ') != std::string::npos || IsSameWord(one, other) ||
          !AreOppositeWords(one, other)) {
        continue;
      }
      best = i + j;
      best_first = &senses_first[i];
      best_second = &senses_second[j];
    }
  }
  if (best_first != nullptr) {
    PairSenses read{best_first->target, best_second->target};
    read.nouns = best_first->part == 'n' && best_second->part == 'n';
    read.verbs = best_first->part == 'v' && best_second->part == 'v';
    return read;
  }
  // A verb alone beside a side whose likeliest sense is of another part
  // ("accept" beside "decline": "Rückgang"): that side says its first
  // verb, the other its own. Two verbs alone each say their first verb
  // where a verb's base form fits ("annehmen oder ablehnen": "accept or
  // reject", never "dislike").
  if (!HoldsPart(senses_first, 'v') || !HoldsPart(senses_second, 'v')) return absl::nullopt;
  const bool first_alone = OnlyPart(senses_first, 'v');
  const bool second_alone = OnlyPart(senses_second, 'v');
  if (base_forms_fit && first_alone && second_alone &&
      ((IsInterfaceVerb(senses_first) && IsInterfaceVerb(senses_second)) ||
       (state.src_lang == "de" && IsGermanInfinitiveShaped(first) &&
        IsGermanInfinitiveShaped(second)))) {
    PairSenses read{FirstOfPart(senses_first, 'v')->target,
                    FirstOfPart(senses_second, 'v')->target};
    read.verbs = true;
    return read;
  }
  // The side a verb alone: an interface verb ("accept"), which tells its
  // partner's part of speech.
  if (!(first_alone && IsInterfaceVerb(senses_first)) &&
      !(second_alone && IsInterfaceVerb(senses_second))) {
    return absl::nullopt;
  }
  const auto verb_of = [](const std::vector<SideSense>& senses) {
    const char first_part = senses.front().part;
    return first_part == 'v' || first_part == '?' ? std::string()
                                                  : FirstOfPart(senses, 'v')->target;
  };
  PairSenses read{verb_of(senses_first), verb_of(senses_second)};
  if (read.first.empty() && read.second.empty()) return absl::nullopt;
  read.verbs = true;
  return read;
}

bool HoldsPairJoinedByWord(const MergedDictState& state, absl::string_view text) {
  // Most texts join no two words by one.
  if (!absl::StrContains(text, " or ") && !absl::StrContains(text, " oder ")) return false;
  const std::vector<absl::string_view> words = absl::StrSplit(text, ' ', absl::SkipEmpty());
  for (size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] != "or" && words[i] != "oder") continue;
    const absl::string_view one = words[i - 1];
    const absl::string_view other = words[i + 1];
    // Verbs stay the label's, which says them first ("Show or hide
    // toolbar"), but in capitals, which it writes in small letters.
    const bool capitals = LetterCaseOf(one) == LetterCase::kCapitals &&
                          LetterCaseOf(other) == LetterCase::kCapitals;
    if (!capitals && (IsStatePair(one, other, state.src_lang) ||
                      (LikeliestIsVerb(SensesOfSide(state, one)) &&
                       LikeliestIsVerb(SensesOfSide(state, other))))) {
      continue;
    }
    if (IsStatePairOf(&state, one, other, state.src_lang, /*by_word=*/true)) return true;
  }
  return false;
}

bool IsWordBesideItsPartner(const MergedDictState& state, absl::string_view side,
                            absl::string_view partner) {
  return side.size() > kMaxAcronymLength && LetterCaseOf(side) == LetterCase::kCapitals &&
         SaysAnything(state, partner);
}

bool IsStatePairOf(const MergedDictState* state, absl::string_view a, absl::string_view b,
                   absl::string_view language, bool by_word) {
  if (IsStatePair(a, b, language)) return true;
  if (state == nullptr || state->src_lang != language) return false;
  // A side the package lacks that opens with a prefix that says the
  // opposite, beside a word it knows ("abonnieren", "abbestellen"): the
  // answer reports the side it cannot say.
  static constexpr absl::string_view kOpposing[] = {"un", "de", "dis", "ent", "ab", "aus"};
  for (const auto& [one, other] : {std::pair<absl::string_view, absl::string_view>{a, b},
                                   std::pair<absl::string_view, absl::string_view>{b, a}}) {
    const std::string lower = InSmallLetters(other);
    if (std::any_of(std::begin(kOpposing), std::end(kOpposing),
                    [&](absl::string_view prefix) {
                      return lower.size() > prefix.size() + 3 && absl::StartsWith(lower, prefix);
                    }) &&
        !SaysAnything(*state, other) && SaysAnything(*state, one) && IsWordOfLetters(other)) {
      return true;
    }
  }
  const absl::optional<CataloguePairSide> one = CataloguePairSideOf(*state, a);
  if (one.has_value()) {
    const absl::optional<CataloguePairSide> other = CataloguePairSideOf(*state, b);
    if (other.has_value() && one->pair == other->pair && one->side != other->side) return true;
  }
  return by_word && ReadPairSenses(*state, a, b, /*base_forms_fit=*/true).has_value();
}

absl::optional<ClosingInfinitivePair> GermanClosingInfinitivePair(const MergedDictState* state,
                                                                  absl::string_view text) {
  const auto infinitive_shaped = [](absl::string_view word) {
    return word.size() >= 5 && IsLowerWord(word) &&
           (absl::EndsWith(word, "en") || absl::EndsWith(word, "ern") || absl::EndsWith(word, "eln"));
  };
  for (absl::string_view joiner : {" oder ", " / ", "|", "/"}) {
    const size_t at = text.rfind(joiner);
    if (at == absl::string_view::npos || at == 0) continue;
    const absl::string_view second = text.substr(at + joiner.size());
    const size_t space = text.rfind(' ', at - 1);
    const size_t begin = space == absl::string_view::npos ? 0 : space + 1;
    const absl::string_view first = text.substr(begin, at - begin);
    if (!infinitive_shaped(second) || first.empty()) return absl::nullopt;
    const bool opposites =
        absl::EndsWith(first, "-")
            ? IsGermanPairOfSeparableInfinitives(absl::StrCat(first, "/", second))
            : infinitive_shaped(first) &&
                  IsStatePairOf(state, first, second, "de", /*by_word=*/false);
    if (!opposites) return absl::nullopt;
    ClosingInfinitivePair pair;
    pair.begin = begin;
    pair.joiner = std::string(joiner);
    pair.joined_by_slash = absl::StrCat(text.substr(0, at), "/", second);
    pair.first_whole = std::string(first);
    if (absl::EndsWith(first, "-")) {
      for (const std::string& particle : Closed().german_separable_particles.members()) {
        if (absl::StartsWith(second, particle)) {
          pair.first_whole = absl::StrCat(first.substr(0, first.size() - 1),
                                          second.substr(particle.size()));
          break;
        }
      }
    }
    return pair;
  }
  return absl::nullopt;
}

}  // namespace translating::native_app::mergeddict
