// States and particles: "on" and "off" ("an", "aus") as states after a
// form of "be" and written together ("on/off"), an English phrasal verb
// whose particle follows its object, and a German separable verb whose
// particle ends its clause. Each gives the words it reads spellings of
// their own in the decoder's input, with the readings of the whole.

#include "translating/native_app/dictionary/states/state_readers.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/labels/label_path.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace readers {
namespace {

// The forms of English "be", "stay" and "remain", after which "on" and
// "off" say a state.
bool IsEnglishFormOfBeOrStay(absl::string_view token) {
  static constexpr absl::string_view kForms[] = {
      "is",    "are",     "was",     "were",   "be",     "been",  "being",
      "am",    "stay",    "stays",   "stayed", "remain", "remains",
      "remained"};
  const std::string lower = absl::AsciiStrToLower(token);
  return std::find(std::begin(kForms), std::end(kForms), lower) !=
         std::end(kForms);
}

// The position of the form of "be" that opens the question whose subject
// the words up to token i name ("Is the camera on?", "Ist das WLAN noch
// aus?"): at most four words, none of them a verb only (a verb before the
// particle is the particle's: "Is the light turned on?").
template <typename IsBe>
absl::optional<size_t> QuestionOpeningWithBe(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, size_t i, const IsBe& is_be) {
  constexpr size_t kMaxSubjectWords = 4;
  size_t start = i;
  while (start > 0 && !EndsClauseInsideWords(tokens[start - 1]) &&
         i - start <= kMaxSubjectWords) {
    --start;
  }
  if (i - start < 2 || i - start > kMaxSubjectWords + 1 || !is_be(start) ||
      (start > 0 && !EndsClauseInsideWords(tokens[start - 1])) ||
      !NamesNoVerb(state, tokens, numbers, start + 1, i)) {
    return absl::nullopt;
  }
  return start;
}

// A state after a form of "be": the target language's word for it and the
// position of the form.
struct StateAfterBeReading {
  absl::string_view word;
  size_t be = 0;
};

// The target language's word for the state that token i says ("on" or
// "off"; "an", "ein" or "aus"), or none: a state word that ends its clause
// (or stands before a bracket) right after a form of "be", "sein" or
// "bleiben", or one word after it that is no verb ("ist jetzt an", "is
// still on"). There it says what the subject is, not a verb's particle:
// "Das Licht ist aus" is "off", and "is on" no verb of its own; after a
// participle ("is turned on") the particle is the verb's.
absl::optional<StateAfterBeReading> StateAfterBe(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, size_t i) {
  const size_t n = std::min(tokens.size(), numbers.size());
  const bool german = state.src_lang == "de";
  if (i == 0 || i >= n || (!german && state.src_lang != "en")) {
    return absl::nullopt;
  }
  const std::string lower = absl::AsciiStrToLower(tokens[i]);
  bool on = false;
  if (lower == (german ? "an" : "on") || (german && lower == "ein")) {
    on = true;
  } else if (lower != (german ? "aus" : "off")) {
    return absl::nullopt;
  }
  if (i + 1 < n && !EndsClauseMark(tokens[i + 1]) && tokens[i + 1] != "(" &&
      tokens[i + 1] != "[") {
    return absl::nullopt;
  }
  auto is_be = [&](size_t k) {
    return german ? IsGermanPredicateLead(tokens[k]) &&
                        absl::AsciiStrToLower(tokens[k]) != "als"
                  : IsEnglishFormOfBeOrStay(tokens[k]);
  };
  StateAfterBeReading reading;
  if (is_be(i - 1)) {
    reading.be = i - 1;
  } else if (i >= 2 && is_be(i - 2) && !EndsClauseMark(tokens[i - 1]) &&
             PartsOfSpeechOf(state, numbers[i - 1]).find('v') ==
                 std::string::npos) {
    reading.be = i - 2;
  } else if (const absl::optional<size_t> be =
                 QuestionOpeningWithBe(state, tokens, numbers, i, is_be)) {
    reading.be = *be;
  } else {
    return absl::nullopt;
  }
  if (german) {
    reading.word = on ? "on" : "off";
  } else {
    reading.word = on ? "an" : "aus";
  }
  return reading;
}

// Whether token i is a state word of the source language ("on", "off";
// "an", "ein", "aus"), in any letter case; `on` says which.
bool IsSourceStateWord(const MergedDictState& state, absl::string_view token,
                       bool* on) {
  const std::string lower = absl::AsciiStrToLower(token);
  if (state.src_lang == "de") {
    *on = lower != "aus";
    return lower == "an" || lower == "ein" || lower == "aus";
  }
  *on = lower == "on";
  return state.src_lang == "en" && (lower == "on" || lower == "off");
}

// The candidates of the package's key of tokens j and i read as one ("ruf
// an", "turn on") where other words stand between them; none where the
// package keys no such pair.
std::set<DecoderTargetAndCost, CompareTandC> KeyOfTwoCandidates(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, size_t j, size_t i) {
  const std::vector<uint32_t> pair = {numbers[j], numbers[i]};
  std::vector<uint32_t> options;
  AppendAllTrans(state, pair, 0, &options);
  PhraseTable joined;
  AppendTargetVecToPhrases(state, pair, options, &joined);
  const auto found = joined.find(tokens[j] + " " + tokens[i]);
  if (found == joined.end()) return {};
  return found->second;
}

// Whether the token joins two states written together: "/", "|", "or",
// "oder".
bool JoinsStates(absl::string_view token) {
  return token == "/" || token == "|" || Closed().state_joining_words.Holds(token);
}

// The word as the text's case writes its first letter: a capital where
// the source word opens with one ("Sperren" for "Lock").
std::string InCaseOf(absl::string_view source, const std::string& word) {
  // A word in capitals ("INACTIVE", "ÖFFNEN") is written in capitals
  // ("INAKTIV", "OPEN").
  if (source.size() >= 2 && LetterCaseOf(source) == LetterCase::kCapitals) {
    return absl::StrReplaceAll(absl::AsciiStrToUpper(word),
                               {{"\u00e4", "\u00c4"}, {"\u00f6", "\u00d6"}, {"\u00fc", "\u00dc"},
                                {"\u00df", "SS"}});
  }
  return WithFirstLetter(word, OpensWithCapital(source));
}

// The target language's word for the first of "yes" and "no" ("ja" and
// "nein") joined as a pair, either way round; empty for another pair.
absl::string_view YesOrNoOf(absl::string_view left, absl::string_view right,
                            bool german) {
  const absl::string_view yes = german ? "ja" : "yes";
  const absl::string_view no = german ? "nein" : "no";
  if (left == yes && right == no) return german ? "yes" : "ja";
  if (left == no && right == yes) return german ? "no" : "nein";
  return "";
}

// The target language's word for a state word of the source that
// interfaces write on switches and status fields ("disabled":
// "deaktiviert", "aus": "off"), where the package may give another sense
// first ("arbeitsunfähig", "from"); empty for another word.
absl::string_view InterfaceStateOf(const MergedDictState& state, absl::string_view token) {
  const std::string lower = absl::AsciiStrToLower(token);
  if (state.src_lang == "de") {
    if (lower == "an" || lower == "ein") return "on";
    if (lower == "aus") return "off";
    if (lower == "aktiviert") return "enabled";
    if (lower == "deaktiviert") return "disabled";
    return "";
  }
  if (state.src_lang != "en") return "";
  if (lower == "on") return "an";
  if (lower == "off") return "aus";
  if (lower == "enabled") return "aktiviert";
  if (lower == "disabled") return "deaktiviert";
  return "";
}

// A side's reading written as the side is: in capitals where the side is
// ("INACTIVE": "INAKTIV"); into German with a capital where the side has
// one, or the reading has one and the side may be a noun ("Selection":
// "Auswahl", but "leading": "führende"); into English with a capital
// only where the side has one and the pair opens its sentence (a German
// noun's capital says nothing: "Name von Befehl/Gruppe": "command").
std::string CasedSide(const MergedDictState& state, absl::string_view side, bool pair_opens,
                      bool noun, const std::string& reading) {
  if (side.size() >= 2 && LetterCaseOf(side) == LetterCase::kCapitals) return InCaseOf(side, reading);
  if (state.src_lang == "de") {
    return WithFirstLetter(reading, pair_opens && OpensWithCapital(side));
  }
  return WithFirstLetter(reading, OpensWithCapital(side) || (noun && OpensWithCapital(reading)));
}

// The readings of a side of a pair alone, none of them empty, none where
// the package knows no such word: a state word the interfaces' ("disabled":
// "deaktiviert"); for a side of opposites the labels' verb ("lock":
// "sperren"); the package's answer for the word alone ("verbinden":
// "connect", "find": "suchen"), the label composer's reading of it, else
// the package's candidates of the word in small letters. A side of two
// other words written together takes no labels' verb ("Name/Title").
std::set<DecoderTargetAndCost, CompareTandC> SideReadings(const SentenceReading& s,
                                                          absl::string_view token,
                                                          bool opposites, bool pair_opens) {
  const std::string lower = absl::AsciiStrToLower(token);
  const uint32_t number = LookupSrcTextWord(s.state, lower);
  const bool noun = number != 0 && PartsOfSpeechOf(s.state, number).find('n') != std::string::npos;
  const auto one = [&](const std::string& reading) {
    return std::set<DecoderTargetAndCost, CompareTandC>{
        {CasedSide(s.state, token, pair_opens, noun, reading), 0.0f}};
  };
  const absl::string_view interface_state = InterfaceStateOf(s.state, token);
  if (!interface_state.empty()) return one(std::string(interface_state));
  std::vector<std::string> label =
      opposites ? FindLabelEntry(s.state, "_verb_", lower) : std::vector<std::string>();
  label.erase(std::find_if(label.begin(), label.end(),
                           [](const std::string& word) {
                             return absl::StartsWith(word, "_");
                           }),
              label.end());
  if (!label.empty() && !label[0].empty()) return one(absl::StrJoin(label, " "));
  std::string alone;
  if (GetSTT(s.state, lower, &alone) && !alone.empty() && alone != lower) return one(alone);
  std::string before;
  std::vector<std::string> kept;
  if (TranslateOneLabel(s.state, token, s.LabelOrdinals(token), &before,
                        &alone, &kept) &&
      kept.empty() &&
      !alone.empty() && alone != token) {
    return one(alone);
  }
  std::set<DecoderTargetAndCost, CompareTandC> candidates;
  if (number != 0) {
    const std::vector<uint32_t> word = {number};
    std::vector<uint32_t> options;
    AppendAllTrans(s.state, word, 0, &options);
    PhraseTable phrases;
    AppendTargetVecToPhrases(s.state, word, options, &phrases);
    for (const auto& [key, found] : phrases) {
      if (absl::AsciiStrToLower(key) != lower) continue;
      for (const DecoderTargetAndCost& candidate : found) {
        if (candidate.cost != kWholeInputCost && !candidate.target.empty()) {
          candidates.insert(
              {CasedSide(s.state, token, pair_opens, noun, candidate.target), candidate.cost});
        }
      }
    }
  }
  return candidates;
}

// A German side cut short by a hyphen of omission ("ein-" of
// "ein-/ausblenden") written whole (WholeOfCutShortWord), where the
// dictionaries hold both the partner and the whole.
std::string WholeOfCutShortSide(const MergedDictState& state, absl::string_view side,
                                absl::string_view partner) {
  if (LookupSrcTextWord(state, absl::AsciiStrToLower(partner)) == 0) return "";
  return WholeOfCutShortWord(side, partner, [&state](absl::string_view lower_whole) {
    return LookupSrcTextWord(state, lower_whole) != 0;
  });
}

// The likeliest of a word's readings: the one of the lowest cost.
std::string LikeliestReading(const std::set<DecoderTargetAndCost, CompareTandC>& readings) {
  const auto best = std::min_element(
      readings.begin(), readings.end(),
      [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) { return a.cost < b.cost; });
  return best == readings.end() ? std::string() : best->target;
}

// The two verbs a pair of German particles at the end of its clause makes
// of the clause's verb ("Melden Sie sich an oder ab": "anmelden",
// "abmelden"), said as one English reading of the verb's token, a verb
// both share once ("log in or out", "expand or collapse"; `joiner` between
// them); none where the package keys no such verb of either particle.
struct VerbOfParticles {
  size_t verb = 0;
  std::string reading;
};
absl::optional<VerbOfParticles> ReadVerbOfParticles(const SentenceReading& s, size_t first,
                                                    absl::string_view joiner) {
  const size_t second = first + 2;
  if (second + 1 < s.n() && !EndsClauseMark(s.tokens[second + 1])) return absl::nullopt;
  size_t clause_start = first;
  while (clause_start > 0 && !EndsClauseMark(s.tokens[clause_start - 1])) --clause_start;
  for (size_t j = clause_start; j < first; ++j) {
    // A capitalised word but the clause's first is a noun or a name.
    if ((j != clause_start && OpensWithCapital(s.written[j])) ||
        (*s.input)[j].second != s.tokens[j]) {
      continue;
    }
    const auto readings_with = [&](size_t particle) {
      // The labels' verb of the two first ("anmelden": "log in").
      for (const std::string& infinitive : GermanInfinitivesOf(s.tokens[j])) {
        std::vector<std::string> label = FindLabelEntry(
            s.state, "_verb_", absl::StrCat(InSmallLetters(s.tokens[particle]), infinitive));
        label.erase(std::find_if(label.begin(), label.end(),
                                 [](const std::string& word) { return absl::StartsWith(word, "_"); }),
                    label.end());
        if (!label.empty() && !label[0].empty()) return absl::StrJoin(label, " ");
      }
      std::set<DecoderTargetAndCost, CompareTandC> readings;
      if (s.numbers[j] != 0 &&
          PartsOfSpeechOf(s.state, s.numbers[j]).find('v') != std::string::npos) {
        readings = KeyOfTwoCandidates(s.state, s.tokens, s.numbers, j, particle);
      }
      if (readings.empty()) readings = JoinedVerbCandidates(s.state, s.tokens[j], s.tokens[particle]);
      return LikeliestReading(readings);
    };
    const std::string one = readings_with(first);
    const std::string other = readings_with(second);
    if (one.empty() || other.empty() || one == other) continue;
    VerbOfParticles found;
    found.verb = j;
    const size_t blank = one.find(' ');
    const bool same_verb = blank != std::string::npos && blank + 1 < one.size() &&
                           absl::StartsWith(other, one.substr(0, blank + 1)) &&
                           other.find(' ', blank + 1) == std::string::npos &&
                           one.find(' ', blank + 1) == std::string::npos;
    // Particles in capitals say their sides in capitals ("AN oder AB":
    // "log IN or OUT").
    const bool capitals = LetterCaseOf(s.written[first]) == LetterCase::kCapitals &&
                          LetterCaseOf(s.written[second]) == LetterCase::kCapitals;
    const auto side = [&](absl::string_view said) {
      return capitals ? InCaseOf(s.written[first], std::string(said)) : std::string(said);
    };
    found.reading = same_verb ? absl::StrCat(one.substr(0, blank + 1), side(one.substr(blank + 1)),
                                             joiner, side(other.substr(blank + 1)))
                              : absl::StrCat(side(one), joiner, side(other));
    return found;
  }
  return absl::nullopt;
}

// A German particle's state where no verb of the clause takes it: "an"
// and "ein" on, "aus" and "ab" off, "auf" open and "zu" closed ("Tür
// auf/zu"); empty for another word.
absl::string_view StateOfGermanParticle(absl::string_view lower) {
  if (lower == "an" || lower == "ein") return "on";
  if (lower == "aus" || lower == "ab") return "off";
  if (lower == "auf") return "open";
  if (lower == "zu") return "closed";
  return "";
}

// English adverbs of time and manner that may end a clause after a split
// verb's particle ("Switch the pump off again").
bool IsEnglishAdverbEndingClause(absl::string_view token) {
  return Closed().english_adverbs_ending_clause.Holds(token);
}

}  // namespace

std::set<DecoderTargetAndCost, CompareTandC> JoinedVerbCandidates(
    const MergedDictState& state, absl::string_view form,
    absl::string_view particle) {
  for (const std::string& infinitive : GermanInfinitivesOf(form)) {
    const std::string joined =
        absl::StrCat(absl::AsciiStrToLower(particle), infinitive);
    const uint32_t number = LookupSrcTextWord(state, joined);
    // An infinitive a dictionary files as the noun it makes ("hochladen":
    // "upload") is the verb too.
    const std::string parts =
        number == 0 ? std::string() : PartsOfSpeechOf(state, number);
    if (parts.find('v') == std::string::npos &&
        parts.find('n') == std::string::npos) {
      continue;
    }
    const std::vector<uint32_t> word = {number};
    std::vector<uint32_t> options;
    AppendAllTrans(state, word, 0, &options);
    PhraseTable phrases;
    AppendTargetVecToPhrases(state, word, options, &phrases);
    // The noun's entry is keyed as the noun is written ("Hochladen").
    for (const std::string& key : {joined, SrcNumToUTF8(state, number)}) {
      const auto found = phrases.find(key);
      if (found != phrases.end() && !found->second.empty()) return found->second;
    }
  }
  return {};
}

namespace {

// The English of a German verb with each of two particles joined ("an
// oder ab" of "melden"), as English joins a verb's two particles: "sign in
// or out" of "sign in" and "sign out", else the two verbs joined. Each takes
// the labels' verb of the two words, else its least costly reading
// (`second_readings` the second's); empty where either has none.
std::string VerbOfBothParticles(const SentenceReading& s, size_t verb, size_t first,
                                size_t second,
                                const std::set<DecoderTargetAndCost, CompareTandC>& second_readings) {
  const std::vector<std::string> infinitives = GermanInfinitivesOf(InSmallLetters(s.written[verb]));
  const auto sense_of = [&](size_t particle,
                            const std::set<DecoderTargetAndCost, CompareTandC>& readings) {
    std::string sense;
    for (size_t k = 0; k < infinitives.size() && sense.empty(); ++k) {
      sense = LabelVerbOf(s.state,
                          absl::StrCat(absl::AsciiStrToLower(s.tokens[particle]), infinitives[k]));
    }
    if (!sense.empty() || readings.empty()) return sense;
    return std::min_element(readings.begin(), readings.end(),
                            [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) {
                              return a.cost < b.cost;
                            })
        ->target;
  };
  std::set<DecoderTargetAndCost, CompareTandC> first_readings =
      KeyOfTwoCandidates(s.state, s.tokens, s.numbers, verb, first);
  if (first_readings.empty()) {
    first_readings = JoinedVerbCandidates(s.state, s.tokens[verb], s.tokens[first]);
  }
  const std::string one = sense_of(first, first_readings);
  const std::string other = sense_of(second, second_readings);
  if (one.empty() || other.empty() || one == other) return "";
  const absl::string_view joiner = s.tokens[first + 1];
  const std::string joined =
      HasLetter(joiner) ? " or " : std::string(joiner);
  const std::vector<absl::string_view> one_words = absl::StrSplit(one, ' ');
  const std::vector<absl::string_view> other_words = absl::StrSplit(other, ' ');
  if (one_words.size() == 2 && other_words.size() == 2 && one_words[0] == other_words[0]) {
    return absl::StrCat(one, joined, other_words[1]);
  }
  return absl::StrCat(one, joined, other);
}

}  // namespace

// States written together ("on/off", "An | Aus", "ein oder aus",
// "ja/nein") and other pairs of opposites ("Lock/Unlock", "Show / Hide")
// keep both sides wherever they stand: no verb's particle and no
// preposition reads a state word, none is dropped or copied. A state word
// takes the target language's, "yes" and "no" theirs, a side of
// opposites or of two words written together ("Pause/Resume",
// AreSidesWrittenTogether) its reading alone, a side the package knows no
// word of staying as written for the answer check to report; a German
// side cut short by a hyphen of omission ("ein-/ausblenden") is read
// whole ("einblenden"); "in/out" after a verb whose keys hold
// each ("Clock in/out") takes each key's readings, the verb none of its
// own. Other pairs (TCP/IP, km/h, and/or) are no states.
void ReadStatesTogether(const SentenceReading& s) {
  const size_t n = s.n();
  const bool german = s.state.src_lang == "de";
  bool on = false;
  for (size_t first = 0; first + 2 < n; ++first) {
    if (!JoinsStates(s.tokens[first + 1]) || !HasLetter(s.tokens[first]) ||
        !HasLetter(s.tokens[first + 2]) || (*s.input)[first].second != s.tokens[first] ||
        (*s.input)[first + 2].second != s.tokens[first + 2]) {
      continue;
    }
    const bool word_joiner = HasLetter(s.tokens[first + 1]);
    const bool pair_opens = first == 0 || EndsClauseMark(s.tokens[first - 1]);
    const std::string left = absl::AsciiStrToLower(s.tokens[first]);
    const std::string right = absl::AsciiStrToLower(s.tokens[first + 2]);
    std::vector<std::pair<size_t, std::set<DecoderTargetAndCost, CompareTandC>>> sides;
    // Token k read as the one word.
    const auto read_as = [&](size_t k, absl::string_view word) {
      sides.push_back({k, {DecoderTargetAndCost{std::string(word), 0.0f}}});
    };
    // A pair of particles after its verb, each with a key of its own
    // ("clock in", "clock out"), is the verb's two sides.
    const bool particles_of_verb =
        !german && first > 0 && s.numbers[first - 1] != 0 && left != right &&
        Closed().english_in_and_out.Holds(left) && Closed().english_in_and_out.Holds(right);
    bool left_on = false;
    const absl::string_view yes_or_no = YesOrNoOf(left, right, german);
    if (!yes_or_no.empty()) {
      const absl::string_view other = yes_or_no == "yes"  ? "no"
                                      : yes_or_no == "no" ? "yes"
                                      : yes_or_no == "ja" ? "nein"
                                                          : "ja";
      read_as(first, InCaseOf(s.written[first], std::string(yes_or_no)));
      read_as(first + 2, InCaseOf(s.written[first + 2], std::string(other)));
    } else if (german && absl::EndsWith(s.tokens[first], "-")) {
      // "ein-/ausblenden" reads "einblenden/ausblenden".
      const std::string whole =
          WholeOfCutShortSide(s.state, s.written[first], s.written[first + 2]);
      if (whole.empty()) continue;
      std::set<DecoderTargetAndCost, CompareTandC> one =
          SideReadings(s, whole, /*opposites=*/true, pair_opens);
      std::set<DecoderTargetAndCost, CompareTandC> other =
          SideReadings(s, s.written[first + 2], /*opposites=*/true, pair_opens);
      if (one.empty() || other.empty()) continue;
      sides.push_back({first, std::move(one)});
      sides.push_back({first + 2, std::move(other)});
    } else if (german && IsGermanSeparableParticle(left) && IsGermanSeparableParticle(right) &&
               !StateOfGermanParticle(left).empty() && !StateOfGermanParticle(right).empty() &&
               !(IsSourceStateWord(s.state, left, &left_on) &&
                 IsSourceStateWord(s.state, right, &on))) {
      // Two particles of one separable verb at the end of its clause
      // ("Melden Sie sich an oder ab"): the verb's token says both verbs,
      // the particles and their joiner nothing of their own; with no such
      // verb, each particle says its state ("Tür auf/zu").
      const absl::string_view joiner = word_joiner ? " or " : absl::string_view("/");
      if (const absl::optional<VerbOfParticles> verb = ReadVerbOfParticles(s, first, joiner)) {
        s.Respell(verb->verb, {DecoderTargetAndCost{verb->reading, 0.0f}});
        for (size_t k = first; k <= first + 2; ++k) s.Respell(k, {DecoderTargetAndCost{"", 0.0f}});
        first += 2;
        continue;
      }
      for (size_t k : {first, first + 2}) {
        read_as(k, CasedSide(s.state, s.written[k], pair_opens, /*noun=*/false,
                             std::string(StateOfGermanParticle(k == first ? left : right))));
      }
    } else if (IsSourceStateWord(s.state, s.tokens[first], &left_on) &&
               IsSourceStateWord(s.state, s.tokens[first + 2], &on)) {
      for (size_t k : {first, first + 2}) {
        IsSourceStateWord(s.state, s.tokens[k], &on);
        read_as(k, CasedSide(s.state, s.written[k], pair_opens, /*noun=*/false,
                             german ? (on ? "on" : "off") : (on ? "an" : "aus")));
      }
    } else if (particles_of_verb) {
      std::set<DecoderTargetAndCost, CompareTandC> one =
          KeyOfTwoCandidates(s.state, s.tokens, s.numbers, first - 1, first);
      std::set<DecoderTargetAndCost, CompareTandC> other =
          KeyOfTwoCandidates(s.state, s.tokens, s.numbers, first - 1, first + 2);
      if (one.empty() || other.empty()) continue;
      const auto cased = [&](std::set<DecoderTargetAndCost, CompareTandC> readings) {
        std::set<DecoderTargetAndCost, CompareTandC> out;
        for (const DecoderTargetAndCost& reading : readings) {
          out.insert({InCaseOf(s.written[first - 1], reading.target), reading.cost});
        }
        return out;
      };
      s.Respell(first - 1, {DecoderTargetAndCost{"", 0.0f}});
      sides.push_back({first, cased(std::move(one))});
      sides.push_back({first + 2, cased(std::move(other))});
    } else {
      const bool opposites = AreOppositeWords(left, right);
      // Or a pair the record read with the package's help (a side it
      // lacks beside its partner: "abonnieren oder abbestellen").
      const TextToken* recorded = s.RecordToken(first);
      const bool together =
          opposites ||
          (!word_joiner &&
           AreSidesWrittenTogether(s.tokens[first], s.tokens[first + 2], s.state.src_lang)) ||
          (recorded != nullptr && recorded->state_pair >= 0);
      // The two sides read as one pair, where the pair tells their senses
      // ("Accept/Decline": "ablehnen"), but for the interfaces' state
      // words, which keep their own; words joined by "or" that are no
      // opposites are a pair only so ("accept or decline").
      const absl::optional<PairSenses> pair =
          (together || word_joiner) && InterfaceStateOf(s.state, s.tokens[first]).empty() &&
                  InterfaceStateOf(s.state, s.tokens[first + 2]).empty()
              ? ReadPairSenses(s.state, s.written[first], s.written[first + 2],
                               /*base_forms_fit=*/german || pair_opens)
              : absl::nullopt;
      if (!together && !pair.has_value()) continue;
      // A key of the word before and the first side reads that side ("to
      // show or hide"), never a noun of a label's capitalised words before
      // it ("Sound Pause"); so does the decoder a side in small letters of
      // other words joined by "or" whose sense the pair does not tell.
      const bool key_before =
          first > 0 &&
          !(OpensWithCapital(s.written[first - 1]) && OpensWithCapital(s.written[first])) &&
          s.table->count(absl::StrCat(s.tokens[first - 1], " ", s.tokens[first])) != 0;
      std::vector<size_t> own_readings;
      for (size_t k : {first, first + 2}) {
        const std::string* said =
            pair.has_value() ? (k == first ? &pair->first : &pair->second) : nullptr;
        if (k == first && key_before && IsLowerWord(s.written[k])) {
          // "to" and the first side read as the first side's sense of the
          // pair ("to expand or collapse": "ausklappen", not "ausdehnen").
          const auto key = s.table->find(absl::StrCat(s.tokens[first - 1], " ", s.tokens[first]));
          if (!german && said != nullptr && !said->empty() &&
              absl::AsciiStrToLower(s.tokens[first - 1]) == "to" && key != s.table->end()) {
            key->second = {{*said, 0.0f}};
          }
          continue;
        }
        if (said != nullptr && !said->empty()) {
          read_as(k, CasedSide(s.state, s.written[k], pair_opens, pair->nouns, *said));
        } else if (together || !IsLowerWord(s.written[k])) {
          own_readings.push_back(k);
        }
      }
      // A side the package knows no word of stays as written, and the
      // answer check reports it.
      for (size_t k : own_readings) {
        std::set<DecoderTargetAndCost, CompareTandC> readings =
            SideReadings(s, s.written[k], opposites, pair_opens);
        if (!readings.empty()) sides.push_back({k, std::move(readings)});
      }
      if (sides.empty()) continue;
    }
    for (auto& [k, readings] : sides) {
      s.Respell(k, std::move(readings));
    }
    // The pair's joiner stays as written, "or" as the target's word.
    if (word_joiner) {
      s.Respell(first + 1,
              {DecoderTargetAndCost{german ? "or" : "oder", 0.0f}});
    }
    ++first;
  }
}

// A state alone after what it is the state of, a name kept as written
// ("XQ on", "QZX aus", "QRT disabled"; the record's state with no pair),
// takes the interfaces' word for it, never a preposition's or another
// sense ("auf", "from", "arbeitsunfähig").
void ReadStatesAfterNames(const SentenceReading& s) {
  const size_t n = s.n(kTokens | kWritten | kInput);
  for (size_t i = 0; i < n; ++i) {
    const TextToken* token = s.RecordToken(i);
    if (token == nullptr || !token->state || token->state_pair >= 0 ||
        (*s.input)[i].second != s.tokens[i]) {
      continue;
    }
    const absl::string_view interface_state = InterfaceStateOf(s.state, s.tokens[i]);
    if (interface_state.empty()) continue;
    s.Respell(i,
              {DecoderTargetAndCost{InCaseOf(s.written[i], std::string(interface_state)), 0.0f}});
    // "auf" before a switch's position says where it is set ("Schalter
    // auf AUS": "Switch to OFF").
    if (i > 0 && s.state.src_lang == "de" && InSmallLetters(s.written[i - 1]) == "auf" &&
        (*s.input)[i - 1].second == s.tokens[i - 1]) {
      s.Respell(i - 1, {DecoderTargetAndCost{"to", 0.0f}});
    }
  }
}

// On and off as states after a form of "be" take the target language's
// state word, in a spelling of their own that no key of a verb reads ("is
// on": "steht"; "ist aus" joined into a verb), and the form of "be" its
// senses that are forms of "be" where it has some: "sind" before a state
// is "are", never "give" ("give off").
void ReadStatesAfterBe(const SentenceReading& s) {
  const size_t n = s.n(kTokens | kNumbers | kInput);
  const bool german = s.state.src_lang == "de";
  for (size_t i = 0; i < n; ++i) {
    if ((*s.input)[i].second != s.tokens[i]) continue;
    const absl::optional<StateAfterBeReading> reading =
        StateAfterBe(s.state, s.tokens, s.numbers, i);
    if (!reading.has_value()) continue;
    s.Respell(i, {DecoderTargetAndCost{std::string(reading->word), 0.0f}});
    const auto found = s.table->find(s.tokens[reading->be]);
    if (found == s.table->end() || (*s.input)[reading->be].second != s.tokens[reading->be]) {
      continue;
    }
    std::set<DecoderTargetAndCost, CompareTandC> forms_of_be;
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost &&
          (german ? IsEnglishFormOfBeOrStay(candidate.target)
                  : IsGermanPredicateLead(candidate.target))) {
        forms_of_be.insert(candidate);
      }
    }
    if (!forms_of_be.empty()) {
      s.Respell(reading->be, std::move(forms_of_be));
    }
  }
}

// English may put a phrasal verb's particle after the verb's object ("Turn
// the light on", "Please switch Bluetooth off."): where an imperative's
// clause ends with "on", "off", "in" or "out" (an adverb after it or not:
// "Turn the TV off now") and the verb and the particle
// make a key of the package, the verb takes that key's candidates that are
// German verbs of the particle's side and the particle gives no word of its
// own, as where the two stand together; where none is, "on" and "off" say
// the object's state. The object is at most four words, none of them a
// verb only, nor a direction; a particle that a form of "be" made a state
// is read already.
void ReadSplitPhrasalVerbs(const SentenceReading& s) {
  if (s.state.src_lang != "en") return;
  constexpr size_t kMaxObjectWords = 4;
  const size_t n = s.n(kTokens | kNumbers | kInput);
  size_t clause_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (EndsClauseInsideWords(s.tokens[i])) {
      clause_start = i + 1;
      continue;
    }
    // An adverb may follow the particle before the clause ends ("Turn the
    // TV off now").
    const size_t after =
        i + 1 < n && IsEnglishAdverbEndingClause(s.tokens[i + 1]) ? i + 2 : i + 1;
    const bool ends_clause = after >= n || EndsClauseMark(s.tokens[after]);
    // Both states after the object ("Turn the radio on or off"), each read
    // already: the verb takes the German verb of the last without its
    // particle ("ausschalten": "schalten"), the states stay.
    const bool pair = i >= 2 && JoinsStates(s.tokens[i - 1]) &&
                      (*s.input)[i].second != s.tokens[i] &&
                      (*s.input)[i - 2].second != s.tokens[i - 2];
    if (!ends_clause || s.numbers[i] == 0 ||
        !IsEnglishOppositeParticle(absl::AsciiStrToLower(s.tokens[i])) ||
        ((*s.input)[i].second != s.tokens[i] && !pair)) {
      continue;
    }
    const size_t object_end = pair ? i - 2 : i;
    size_t verb = clause_start;
    if (verb < i && absl::AsciiStrToLower(s.tokens[verb]) == "please") ++verb;
    if (object_end < verb + 2 || object_end - verb > kMaxObjectWords + 1 ||
        s.numbers[verb] == 0 || (*s.input)[verb].second != s.tokens[verb] ||
        PartsOfSpeechOf(s.state, s.numbers[verb]).find('v') == std::string::npos) {
      continue;
    }
    const std::string particle = absl::AsciiStrToLower(s.tokens[i]);
    // A direction is no object: "Turn right on %s" turns onto a street, and
    // "left on" there keeps no state ("angelassen"), so that the verb and
    // the direction stay the package's key.
    if (std::all_of(s.tokens.begin() + verb + 1, s.tokens.begin() + object_end,
                    [](const std::string& word) {
                      return Closed().english_direction_words.Holds(absl::AsciiStrToLower(word));
                    })) {
      if (particle == "on") s.Respell(i, {DecoderTargetAndCost{"auf", 0.0f}});
      continue;
    }
    if (!NamesNoVerb(s.state, s.tokens, s.numbers, verb + 1, object_end)) continue;
    if (pair) {
      std::set<DecoderTargetAndCost, CompareTandC> bases;
      for (const DecoderTargetAndCost& reading :
           KeyOfTwoCandidates(s.state, s.tokens, s.numbers, verb, i)) {
        if (!IsGermanVerbOfParticle(reading.target, particle)) continue;
        for (absl::string_view german : {"aus", "ein", "an", "ab"}) {
          if (absl::StartsWith(reading.target, german) &&
              reading.target.find(' ') == std::string::npos &&
              reading.target.size() > german.size() + 3) {
            bases.insert({reading.target.substr(german.size()), reading.cost});
          }
        }
      }
      if (!bases.empty()) s.Respell(verb, std::move(bases));
      continue;
    }
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (const DecoderTargetAndCost& reading :
         KeyOfTwoCandidates(s.state, s.tokens, s.numbers, verb, i)) {
      if (IsGermanVerbOfParticle(reading.target, particle)) {
        readings.insert(reading);
      }
    }
    if (!readings.empty()) {
      s.Respell(verb, std::move(readings));
      s.Respell(i, {DecoderTargetAndCost{"", 0.0f}});
    } else if (particle == "on" || particle == "off") {
      // No verb of the two: the particle says the object's state ("Leave
      // the light on": "an").
      s.Respell(i, {DecoderTargetAndCost{particle == "on" ? "an" : "aus", 0.0f}});
    }
  }
}

// German puts a separable verb's particle at the end of its clause ("Ruf
// mich morgen an", "Mach bitte die Tür zu"): there the clause's first verb
// that the package keys with the particle ("ruf an": "call") takes that
// key's candidates, or where none keys it, the first word whose form the
// particle joins into a verb the dictionary holds ("Logge dich ein":
// "einloggen"), and the particle gives no word of its own. A key that
// ends with a particle after a verb is read only where the particle ends
// the clause: in "Der Zug kommt um 8 Uhr" "um" is a preposition, and "kommt
// um" ("perishes") no reading. Only a verb joins the particle: a
// capitalised word but the clause's first is a noun or a name ("Das Licht
// geht aus" is "ausgehen", never "auslichten"), and a state after a form of
// "sein", read already, joins none (`written`: the tokens as the text
// writes them; a token is a stored spelling). The two tokens get spellings of their
// own in `input`, which no other stretch of the sentence shares.
void ReadSeparableVerbs(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  const size_t n = s.n(kTokens | kWritten | kNumbers);
  std::set<std::string> misread, read;
  size_t clause_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (EndsClauseMark(s.tokens[i])) {
      clause_start = i + 1;
      continue;
    }
    if (s.numbers[i] == 0 || !IsGermanSeparableParticle(s.tokens[i]) ||
        (*s.input)[i].second != s.tokens[i]) {
      continue;
    }
    const bool ends_clause = i + 1 == n || EndsClauseMark(s.tokens[i + 1]);
    auto may_be_verb = [&](size_t k) {
      return k == clause_start || !OpensWithCapital(s.written[k]);
    };
    // Keys of up to four words ending here with a verb before the particle.
    for (size_t first = i >= 3 ? i - 3 : 0; first < i; ++first) {
      const std::string key = absl::StrJoin(
          s.tokens.begin() + first, s.tokens.begin() + i + 1, " ");
      if (s.table->count(key) == 0) continue;
      bool verb = false;
      for (size_t k = first; k < i && !verb; ++k) {
        verb = PartsOfSpeechOf(s.state, s.numbers[k]).find('v') != std::string::npos;
      }
      if (verb) (ends_clause ? read : misread).insert(key);
    }
    if (!ends_clause || i < clause_start + 2) continue;
    size_t verb = i;
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (size_t j = clause_start; j + 1 < i && verb == i; ++j) {
      if (s.numbers[j] == 0 || !may_be_verb(j) ||
          PartsOfSpeechOf(s.state, s.numbers[j]).find('v') == std::string::npos) {
        continue;
      }
      std::set<DecoderTargetAndCost, CompareTandC> found =
          KeyOfTwoCandidates(s.state, s.tokens, s.numbers, j, i);
      if (found.empty()) continue;
      verb = j;
      readings = std::move(found);
    }
    for (size_t j = clause_start; j + 1 < i && verb == i; ++j) {
      if (!may_be_verb(j)) continue;
      readings = JoinedVerbCandidates(s.state, s.tokens[j], s.tokens[i]);
      if (!readings.empty()) verb = j;
    }
    if (verb == i) continue;
    // Two particles joined at the clause's end, each making a verb with it
    // ("Melden Sie sich an oder ab": "anmelden", "abmelden"), say both.
    if (i >= verb + 4 && JoinsStates(s.tokens[i - 1]) && s.numbers[i - 2] != 0 &&
        IsGermanSeparableParticle(s.tokens[i - 2]) &&
        (*s.input)[i - 2].second == s.tokens[i - 2] &&
        (*s.input)[i - 1].second == s.tokens[i - 1]) {
      std::string both = VerbOfBothParticles(s, verb, i - 2, i, readings);
      if (!both.empty()) {
        s.Respell(verb, {DecoderTargetAndCost{std::move(both), 0.0f}});
        for (size_t k = i - 2; k <= i; ++k) s.Respell(k, {DecoderTargetAndCost{"", 0.0f}});
        continue;
      }
    }
    s.Respell(verb, std::move(readings));
    s.Respell(i, {DecoderTargetAndCost{"", 0.0f}});
  }
  for (const std::string& key : misread) {
    if (read.count(key) == 0) s.table->erase(key);
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
