// Names and emphasis as the decoder reads them: an English word of small
// letters joined by hyphens is one word (one token, which takes the
// candidates the dictionaries hold for it whole), and a word written in
// capitals for weight keeps its capitals in the translation. A German
// word joined by hyphens keeps an acronym part as written and reads a part
// the dictionaries know only whole or joined to the next.

#include "translating/native_app/dictionary/names/name_readers.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"
#include "translating/native_app/dictionary/labels/label_path.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/names/kept_names.h"
#include "translating/native_app/dictionary/names/name_reading.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "util/utf8/internal/unilib.h"

namespace translating::native_app::mergeddict {
namespace readers {
namespace {

// What the dictionaries hold of a hyphen-joined word whole.
struct HyphenedWordSenses {
  // The interface senses the catalogues give it, with its hyphens or
  // written together, by part of speech ("noun", "adjective", "verb").
  Lexicon catalogue;
  // The senses of its parts written together, by part of speech, and all
  // their candidates.
  Lexicon together;
  std::vector<std::string> together_any;
  // The candidates of its parts as one key ("pop up").
  std::vector<std::string> phrase;
  // The whole-input answer of the word, with its hyphens or blanks, and
  // written together; empty without one.
  std::string answer;
  std::string together_answer;
};

// Whether a token is an English word of small letters (its first may be a
// capital: it may open the sentence).
bool IsSmallLetterPart(absl::string_view token, bool first) {
  if (token.empty()) return false;
  for (size_t k = 0; k < token.size(); ++k) {
    if (!absl::ascii_islower(token[k]) && !(first && k == 0 && absl::ascii_isupper(token[k]))) {
      return false;
    }
  }
  return true;
}

// Whether the parts of a hyphened word, tokens [begin, end) every other
// one, are number words ("twenty-one"), which the readers of counts read
// part by part.
bool IsNumberWordParts(const std::vector<std::string>& tokens, size_t begin, size_t end) {
  std::vector<absl::string_view> parts;
  for (size_t k = begin; k < end; k += 2) parts.push_back(tokens[k]);
  return IsNumberWordOfParts(parts, "en");
}

// The candidates the dictionaries give a key of the parts, with blanks or
// with the hyphens ("sign in", "drag - and - drop").
std::vector<std::string> PhraseCandidates(const MergedDictState& state,
                                          const std::vector<std::string>& parts) {
  const uint32_t hyphen = LookupSrcTextWord(state, "-");
  std::vector<uint32_t> blanked;
  std::vector<uint32_t> hyphened;
  for (const std::string& part : parts) {
    if (!hyphened.empty()) hyphened.push_back(hyphen);
    blanked.push_back(LookupSrcTextWord(state, part));
    hyphened.push_back(blanked.back());
  }
  std::vector<std::vector<uint32_t>> keys;
  if (std::find(blanked.begin(), blanked.end(), 0u) == blanked.end()) {
    keys.push_back(blanked);
    if (hyphen != 0) keys.push_back(hyphened);
  }
  std::vector<std::string> found_targets;
  for (const std::vector<uint32_t>& key : keys) {
    PhraseTable whole;
    TextTranslatePiece(state, key, &whole);
    std::string spelling;
    for (const uint32_t number : key) {
      if (!spelling.empty()) spelling.push_back(' ');
      spelling += SrcNumToUTF8(state, number);
    }
    const auto found = whole.find(spelling);
    if (found == whole.end() || found->second.empty()) continue;
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost) found_targets.push_back(candidate.target);
    }
    break;
  }
  return found_targets;
}

}  // namespace

HyphenedPlace HyphenedWordPlace(const MergedDictState& state,
                                const std::vector<std::string>& tokens,
                                const std::vector<uint32_t>& numbers, size_t i) {
  const absl::string_view before = i > 0 ? absl::string_view(tokens[i - 1]) : "";
  const absl::string_view after = i + 1 < tokens.size() ? absl::string_view(tokens[i + 1]) : "";
  // Before a noun the word is the noun's adjective ("pop-up menu",
  // "read-only files"); after a form of "be" too ("is read-only").
  const auto noun_at = [&](size_t k) {
    if (k >= numbers.size() || !HasLetter(tokens[k]) || Closed().english_determiner_words.Holds(tokens[k]) ||
        Closed().english_auxiliary_words.Holds(tokens[k]) || Closed().english_prepositions_after_plurals.Holds(tokens[k]) ||
        OpensEnglishClause(tokens[k])) {
      return false;
    }
    if (numbers[k] != 0 && PartsOfSpeechOf(state, numbers[k]).find('n') != std::string::npos) {
      return true;
    }
    // A plural the package files among its verbs only ("files").
    const absl::string_view word = tokens[k];
    if (word.size() < 3 || word.back() != 's') return false;
    const uint32_t singular = LookupSrcTextWord(state, word.substr(0, word.size() - 1));
    return singular != 0 && PartsOfSpeechOf(state, singular).find('n') != std::string::npos;
  };
  if (noun_at(i + 1) || Closed().english_verbs_before_adjective.Holds(before)) {
    return HyphenedPlace::kAdjective;
  }
  // After a determiner it is a noun ("The add-on is disabled.").
  if (Closed().english_determiner_words.Holds(before)) return HyphenedPlace::kNoun;
  // Alone, it names a thing ("Add-on"); before a verb's auxiliary, the
  // subject ("Pop-ups are blocked.").
  if ((before.empty() && (after.empty() || EndsClauseMark(after))) ||
      Closed().english_auxiliary_words.Holds(after)) {
    return HyphenedPlace::kNoun;
  }
  // A command opens with its verb ("Right-click the file"), and a verb
  // follows "to" and the modals.
  if (OpensSentence(tokens, i, /*text_opens_sentence=*/true) || before == "to" ||
      Closed().english_words_before_bare_verb.Holds(before)) {
    return HyphenedPlace::kVerb;
  }
  // What ends a clause after a determiner's noun says how the noun is
  // ("Is this folder read-only?").
  if (i >= 2 && Closed().english_determiner_words.Holds(tokens[i - 2]) && noun_at(i - 1) &&
      (after.empty() || EndsClauseMark(after))) {
    return HyphenedPlace::kAdjective;
  }
  return HyphenedPlace::kUnknown;
}

namespace {

// A whole-input answer is worded as a label, which opens with a capital;
// a verb or an adjective in running text opens with a small letter
// ("Doppelklicken": "doppelklicken").
std::string InSmallLetters(absl::string_view answer) {
  std::string lowered(answer);
  if (!lowered.empty() && absl::ascii_isupper(lowered[0]) &&
      (lowered.size() < 2 || !absl::ascii_isupper(lowered[1]))) {
    lowered[0] = absl::ascii_tolower(lowered[0]);
  }
  return lowered;
}

// An entry's gender endings after slashes are no part of the word
// ("sogenannte/r/s": "sogenannte").
std::string WithoutGenderEndings(absl::string_view target) {
  // "sogenannte/r/s": each ending one or two small letters after a slash.
  size_t end = target.size();
  while (true) {
    const size_t slash = target.rfind('/', end == 0 ? 0 : end - 1);
    if (slash == absl::string_view::npos || slash == 0 || end - slash < 2 || end - slash > 3) break;
    const absl::string_view ending = target.substr(slash + 1, end - slash - 1);
    if (!std::all_of(ending.begin(), ending.end(), absl::ascii_islower)) break;
    end = slash;
  }
  if (end == target.size() || !absl::ascii_isalpha(target[end - 1])) return std::string(target);
  return std::string(target.substr(0, end));
}

// What the catalogues and dictionaries hold of a hyphen-joined word in
// small letters whole; `plural`, the word is the singular of the text's.
HyphenedWordSenses SensesOfHyphenedWord(const MergedDictState& state, const std::string& lower,
                                        bool plural) {
  HyphenedWordSenses senses;
  const std::vector<std::string> parts = absl::StrSplit(lower, '-');
  std::string answer;
  if (GetSTT(state, lower, &answer) || GetSTT(state, absl::StrJoin(parts, " "), &answer)) {
    senses.answer = answer;
  }
  for (const std::string& form : {lower, absl::StrJoin(parts, "")}) {
    for (const auto& [marker, part] : {std::pair<absl::string_view, absl::string_view>{
                                           "_noun_", "noun"},
                                       {"_adj_", "adjective"},
                                       {"_verb_", "verb"}}) {
      std::vector<std::string> words = FindLabelEntry(state, marker, form);
      // Tags ("_m_") are no words of the sense.
      words.erase(std::remove_if(words.begin(), words.end(),
                                 [](const std::string& word) {
                                   return word.size() > 1 && word.front() == '_' &&
                                          word.back() == '_';
                                 }),
                  words.end());
      // A noun's or an adjective's entry lists its forms, the plain one
      // first; a verb's is its infinitive.
      if (words.empty()) continue;
      // A plural takes a noun's second form where the entry lists one.
      const bool plural_form = plural && part == "noun" && words.size() > 1;
      senses.catalogue.emplace(
          part, part == "verb" ? absl::StrJoin(words, " ") : words[plural_form ? 1 : 0]);
    }
  }
  if (std::all_of(parts.begin(), parts.end(),
                  [](const std::string& part) { return IsSmallLetterPart(part, false); })) {
    senses.phrase = PhraseCandidates(state, parts);
    const uint32_t together = LookupSrcTextWord(state, absl::StrJoin(parts, ""));
    GetSTT(state, absl::StrJoin(parts, ""), &senses.together_answer);
    if (together != 0) {
      LexiconOfSourceWord(state, together, &senses.together);
      PhraseTable whole;
      TextTranslatePiece(state, {together}, &whole);
      for (const auto& [spelling, candidates] : whole) {
        for (const DecoderTargetAndCost& candidate : candidates) {
          if (candidate.cost != kWholeInputCost) senses.together_any.push_back(candidate.target);
        }
      }
    }
  }
  return senses;
}

// The candidates of the word in the class its place gives, from the
// senses that class reads first; the others where it has none.
std::vector<std::string> ChooseHyphenedWordSenses(const HyphenedWordSenses& senses,
                                                  HyphenedPlace place) {
  std::vector<std::string> chosen;
  const auto add = [&](absl::string_view target) {
    // A compound's first part ("Herabklapper-") is no word alone.
    if (target.empty() || target.back() == '-') return;
    std::string word = WithoutGenderEndings(target);
    if (std::find(chosen.begin(), chosen.end(), word) == chosen.end()) chosen.push_back(word);
  };
  // The senses of a part of speech: the catalogues', else the
  // dictionaries' of the word written together.
  const auto add_part = [&](absl::string_view part) {
    for (const Lexicon* lexicon : {&senses.catalogue, &senses.together}) {
      const auto [begin, end] = lexicon->equal_range(std::string(part));
      for (auto it = begin; it != end; ++it) add(it->second);
      if (!chosen.empty()) return;
    }
  };
  const auto add_all = [&](const std::vector<std::string>& targets, bool nouns, bool others) {
    for (const std::string& target : targets) {
      if (OpensWithCapital(target) ? nouns : others) add(target);
    }
  };
  switch (place) {
    case HyphenedPlace::kAdjective:
    case HyphenedPlace::kNoun: {
      // Joined, the parts are one word, a noun's or an adjective's; apart
      // they are a phrase, mostly a verb's ("pop up", "add on").
      const bool noun = place == HyphenedPlace::kNoun;
      add_part(noun ? "noun" : "adjective");
      // German joins a noun to the noun after it ("Einblend-Fenster").
      if (chosen.empty() && !noun) add_part("noun");
      if (chosen.empty()) add_all(senses.together_any, true, true);
      if (chosen.empty() && !senses.together_answer.empty()) add(senses.together_answer);
      if (chosen.empty() && !senses.answer.empty()) {
        add(noun ? senses.answer : InSmallLetters(senses.answer));
      }
      if (chosen.empty()) add_all(senses.phrase, noun, !noun);
      if (chosen.empty()) add_all(senses.phrase, true, true);
      // A label's pair ("Schwarz/Weiß") is no word of running text where
      // the phrase gives one ("schwarzweiß").
      if (!chosen.empty() && chosen.front().find('/') != std::string::npos) {
        std::vector<std::string> words;
        for (const std::string& target : senses.phrase) {
          if (target.find('/') == std::string::npos && OpensWithCapital(target) == noun) {
            words.push_back(WithoutGenderEndings(target));
          }
        }
        if (!words.empty()) chosen = std::move(words);
      }
      break;
    }
    case HyphenedPlace::kVerb:
      add_part("verb");
      if (chosen.empty()) add_all(senses.phrase, false, true);
      // German writes an infinitive in small letters, a noun with its
      // capital ("Tabulatorbreite").
      if (chosen.empty() && !senses.answer.empty()) {
        add(absl::EndsWith(senses.answer, "n") ? InSmallLetters(senses.answer) : senses.answer);
      }
      if (chosen.empty()) add_all(senses.phrase, true, true);
      if (chosen.empty()) add_all(senses.together_any, true, true);
      if (chosen.empty() && !senses.together_answer.empty()) add(senses.together_answer);
      break;
    case HyphenedPlace::kUnknown:
      // Mostly a noun or an adjective, as joined words are.
      add_part("noun");
      if (chosen.empty()) add_part("adjective");
      if (chosen.empty()) add_all(senses.together_any, true, true);
      if (chosen.empty() && !senses.together_answer.empty()) add(senses.together_answer);
      if (chosen.empty() && !senses.answer.empty()) add(senses.answer);
      if (chosen.empty()) add_all(senses.phrase, true, true);
      break;
  }
  return chosen;
}

// Where the German of a hyphened word before a noun is a compound that
// already ends with that noun's German ("pop-up" before "windows":
// "Einblend-Fenster"), the two words are that compound once, not the
// compound and the noun again.
void HoldCompoundWithItsHead(const std::string& token, const std::string& noun,
                             const std::string& compound, PhraseTable* table) {
  const size_t hyphen = compound.rfind('-');
  if (hyphen == std::string::npos || hyphen == 0 || hyphen + 1 >= compound.size()) return;
  const absl::string_view head = absl::string_view(compound).substr(hyphen + 1);
  const auto senses = table->find(noun);
  if (senses == table->end()) return;
  for (const DecoderTargetAndCost& sense : senses->second) {
    if (absl::EqualsIgnoreCase(sense.target, head)) {
      (*table)[absl::StrCat(token, " ", noun)].insert(DecoderTargetAndCost{compound, 0.0f});
      return;
    }
  }
}

// The first word of a label entry's answer that is no tag ("_attr_").
std::string FirstWordOfEntry(const MergedDictState& state, absl::string_view marker,
                             absl::string_view word) {
  for (const std::string& entry : FindLabelEntry(state, marker, word)) {
    if (entry.size() > 1 && entry.front() == '_' && entry.back() == '_') continue;
    return entry;
  }
  return "";
}

// Whether an English part of a joined word is an adjective the interface
// names, no closed word ("dark"; not "per").
bool IsAdjectivePart(const MergedDictState& state, absl::string_view part) {
  return !Closed().english_prepositions.HoldsAsWritten(part) &&
         !FindLabelEntry(state, "_adj_", part).empty();
}

// The German of an English cardinal as a compound writes it ("Ein-" of
// "one-click"), or empty for another word.
std::string GermanNumberPart(absl::string_view part) {
  const absl::optional<NumberWords> number = ReadNumberWord(part, "en");
  if (!number.has_value() || number->kind != NumberKind::kCardinal) return "";
  return number->value == 1 ? "ein" : WriteNumberWords(number->value, NumberKind::kCardinal, "de");
}

// Whether a German sense of an English word joined by hyphens says each
// number word among its parts but the last.
bool SaysItsNumbers(const std::string& lower, const std::string& sense) {
  const std::vector<absl::string_view> parts = absl::StrSplit(lower, '-');
  const std::string said = UniLib::ToLower(sense);
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    const std::string number = GermanNumberPart(parts[k]);
    if (!number.empty() && !absl::StrContains(said, number)) return false;
  }
  return true;
}

// The German of an English word joined by hyphens part by part, where a
// part before the last is a number word or an adjective and the last a
// noun ("one-click": "Ein-Klick", "two-pane": "Zwei-Scheibe"): each part's
// sense, a number's as German compounds write it, every part with its
// capital; empty where a part has no sense, and for an adjective's
// compound ("semicolon-separated").
std::string GermanOfParts(const MergedDictState& state, const std::string& lower) {
  const std::vector<absl::string_view> parts = absl::StrSplit(lower, '-');
  std::vector<std::string> german;
  bool number_or_adjective = false;
  for (size_t k = 0; k < parts.size(); ++k) {
    const absl::string_view part = parts[k];
    const bool last = k + 1 == parts.size();
    std::string sense = last ? "" : GermanNumberPart(part);
    if (!sense.empty()) {
      number_or_adjective = true;
    } else if (!last && IsAdjectivePart(state, part) &&
               !(sense = FirstWordOfEntry(state, "_adj_", part)).empty()) {
      number_or_adjective = true;
    } else if (sense = FirstWordOfEntry(state, "_noun_", part); sense.empty()) {
      // The dictionaries' first noun, where no label names it.
      Lexicon senses;
      LexiconOfSourceWord(state, LookupSrcTextWord(state, part), &senses);
      const auto noun = senses.find("noun");
      if (noun != senses.end()) sense = noun->second;
    }
    if (sense.empty() || sense.find(' ') != std::string::npos) return "";
    german.push_back(UniLib::ToUpper(sense.substr(0, 1)) + sense.substr(1));
  }
  return number_or_adjective ? absl::StrJoin(german, "-") : "";
}

// German joins a compound's modifier to its head with a hyphen
// ("Ein-Klick-Bestellung"): the two words read so, in each of the noun's
// one-word senses written with a capital.
void JoinCompoundToItsHead(const std::string& token, const std::string& noun,
                           const std::string& modifier, PhraseTable* table) {
  const auto senses = table->find(noun);
  if (senses == table->end()) return;
  std::set<DecoderTargetAndCost, CompareTandC> joined;
  for (const DecoderTargetAndCost& sense : senses->second) {
    if (!OpensWithCapital(sense.target) || sense.target.find(' ') != std::string::npos) continue;
    joined.insert(DecoderTargetAndCost{absl::StrCat(modifier, "-", sense.target), sense.cost});
  }
  if (!joined.empty()) (*table)[absl::StrCat(token, " ", noun)] = std::move(joined);
}

}  // namespace

// The candidates of a word of small letters joined by hyphens that the
// dictionaries hold whole: written together ("readonly", "addon"), as a
// key of its parts with blanks or with the hyphens ("long term", "sign
// in"), or as a whole-input answer ("double-click"). The word is one token
// (JoinHyphenedEnglishWords) that takes them in the word class its place
// in the sentence gives it (HyphenedWordPlace); never the senses of its
// parts. One none holds is copied as written (a program's name).
void AddHyphenedWordsHeldWhole(const SentenceReading& s) {
  if (s.state.src_lang != "en") return;
  for (size_t i = 0; i < s.tokens.size() && i < s.numbers.size(); ++i) {
    const std::string& token = s.tokens[i];
    if (token.size() < 3 || token.find('-') == std::string::npos) continue;
    // A word with candidates of its own takes them.
    const auto own = s.table->find(token);
    if (own != s.table->end() && !own->second.empty()) continue;
    const std::string lower = absl::AsciiStrToLower(token);
    const HyphenedPlace place = HyphenedWordPlace(s.state, s.tokens, s.numbers, i);
    std::vector<std::string> chosen =
        ChooseHyphenedWordSenses(SensesOfHyphenedWord(s.state, lower, /*plural=*/false), place);
    // A plural the dictionaries hold only in its singular ("add-ons").
    if (chosen.empty() && lower.size() > 3 && lower.back() == 's' && lower[lower.size() - 2] != 's') {
      chosen = ChooseHyphenedWordSenses(
          SensesOfHyphenedWord(s.state, lower.substr(0, lower.size() - 1), /*plural=*/true), place);
    }
    // A sense of the word whole that says no number of its parts is
    // another thing ("five-finger": a plant): the parts say it.
    if (!chosen.empty() && !SaysItsNumbers(lower, chosen.front())) chosen.clear();
    // Else, of number words and adjectives among its parts, each part's
    // sense ("one-click": "Ein-Klick"), joined to the noun after it as
    // German joins a compound.
    if (chosen.empty()) {
      const std::string modifier = GermanOfParts(s.state, lower);
      if (modifier.empty()) continue;
      (*s.table)[token] = {DecoderTargetAndCost{modifier, 0.0f}};
      if (place == HyphenedPlace::kAdjective && i + 1 < s.tokens.size()) {
        JoinCompoundToItsHead(s.tokens[i], s.tokens[i + 1], modifier, s.table);
      }
      continue;
    }
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    float cost = 0.0f;
    for (const std::string& target : chosen) {
      readings.insert(DecoderTargetAndCost{target, cost});
      cost += 1.0f;
    }
    (*s.table)[token] = std::move(readings);
    if (place == HyphenedPlace::kAdjective && i + 1 < s.tokens.size()) {
      HoldCompoundWithItsHead(s.tokens[i], s.tokens[i + 1], chosen.front(), s.table);
    }
  }
}

namespace {

// Puts first the token's candidate that the word's whole-input answer
// gives, where the candidates hold it; leaves them as they are else.
void PreferInterfaceSense(const MergedDictState& state, const std::string& written,
                          const std::string& token, PhraseTable* table) {
  const auto own = table->find(token);
  if (own == table->end() || own->second.size() < 2) return;
  std::string answer;
  if (!GetSTT(state, written, &answer) || answer.empty()) return;
  float lowest = own->second.begin()->cost;
  for (const DecoderTargetAndCost& candidate : own->second) {
    lowest = std::min(lowest, candidate.cost);
  }
  std::set<DecoderTargetAndCost, CompareTandC> readings;
  bool found = false;
  for (const DecoderTargetAndCost& candidate : own->second) {
    DecoderTargetAndCost reading = candidate;
    if (!found && absl::EqualsIgnoreCase(candidate.target, answer)) {
      reading.cost = lowest - 1.0f;
      found = true;
    }
    readings.insert(std::move(reading));
  }
  if (found) own->second = std::move(readings);
}

// Whether token i, a part before a hyphen of a German compound, is a
// number word and reads so: its readings the number in English.
bool ReadsAsNumberPart(const SentenceReading& s, size_t i) {
  // A compound's "Ein-" is one, which alone would be the article.
  const std::string lower = UniLib::ToLower(s.written[i]);
  absl::optional<NumberWords> number = ReadNumberWord(lower, "de");
  if (lower == "ein") number = NumberWords{1, NumberKind::kCardinal};
  if (!number.has_value() || number->kind != NumberKind::kCardinal ||
      IsStatePair(s.written[i], s.written[i + 2], "de")) {
    return false;
  }
  const std::string english = WriteNumberWords(number->value, NumberKind::kCardinal, "en");
  if (english.empty()) return false;
  // A spelling of its own: the readers of numbers leave it, and write no
  // capital of the German noun's into the English ("Drei-Finger-Geste":
  // "three-finger gesture").
  s.Respell(i, {DecoderTargetAndCost{english, 0.0f}});
  return true;
}

// Whether parts i and i + 2 of a German compound, written together, are a
// word the package holds whose readings say both parts (two words at
// least: "schwarzweiß": "black and white"): the three tokens then read as
// it, its words joined by hyphens.
bool ReadsModifierTogether(const SentenceReading& s, size_t i) {
  const absl::string_view second = s.written[i + 2];
  if (!HasLetter(s.written[i]) || !HasLetter(second)) return false;
  const uint32_t together =
      LookupSrcTextWord(s.state, absl::StrCat(s.written[i], UniLib::ToLower(second)));
  if (together == 0) return false;
  PhraseTable whole;
  TextTranslatePiece(s.state, {together}, &whole);
  const auto found = whole.find(SrcNumToUTF8(s.state, together));
  if (found == whole.end()) return false;
  std::set<DecoderTargetAndCost, CompareTandC> readings;
  for (const DecoderTargetAndCost& candidate : found->second) {
    if (candidate.target.find(' ') == std::string::npos ||
        !std::all_of(candidate.target.begin(), candidate.target.end(),
                     [](char c) { return absl::ascii_isalpha(c) || c == ' '; })) {
      continue;
    }
    DecoderTargetAndCost joined = candidate;
    std::replace(joined.target.begin(), joined.target.end(), ' ', '-');
    readings.insert(std::move(joined));
  }
  if (readings.empty()) return false;
  (*s.table)[absl::StrJoin({s.tokens[i], s.tokens[i + 1], s.tokens[i + 2]}, " ")] =
      std::move(readings);
  return true;
}

// Gives part i of a German compound, which has no readings of its own,
// the interface's sense of its spelling in small letters as an adjective
// ("Weiß": "white"), where the package holds one.
void ReadAdjectivePart(const SentenceReading& s, size_t i, size_t n) {
  const std::string lower = UniLib::ToLower(s.written[i]);
  const std::string sense = FirstWordOfEntry(s.state, "_adj_", lower);
  // A word English writes alike stays as written ("Exec-Feld").
  if (!sense.empty() && UniLib::ToLower(sense) != lower) {
    s.SetReadings(i, n, {DecoderTargetAndCost{sense, 0.0f}});
  }
}

// Whether part i of a German compound, written with a capital before a
// hyphen, is a word the interface names, and reads so: as its noun ("Rot-":
// "red", never the cards' "hearts"; "Alt-Taste": "alt key"), else as its
// adjective in small letters ("Dunkel-": "dark").
bool ReadsInterfacePart(const SentenceReading& s, size_t i, size_t n) {
  // A letter or an acronym is read as a part of its word ("E-Mail").
  if (s.written[i].size() < 3 || !OpensWithCapital(s.written[i]) ||
      IsAcronymShaped(s.written[i], /*digits=*/true)) {
    return false;
  }
  std::string sense = FirstWordOfEntry(s.state, "_noun_", s.written[i]);
  if (sense.empty()) sense = FirstWordOfEntry(s.state, "_adj_", UniLib::ToLower(s.written[i]));
  // A word English writes alike keeps its own readings ("Internet-").
  if (sense.empty() || sense.find(' ') != std::string::npos ||
      UniLib::ToLower(sense) == UniLib::ToLower(s.written[i])) {
    return false;
  }
  s.SetReadings(i, n, {DecoderTargetAndCost{sense, 0.0f}});
  return true;
}

}  // namespace

namespace {

// Drops the table's phrases of two words or more that hold `token`.
void DropPhrasesHolding(const std::string& token, PhraseTable* table) {
  for (auto phrase = table->begin(); phrase != table->end();) {
    const std::vector<absl::string_view> words = absl::StrSplit(phrase->first, ' ');
    if (words.size() >= 2 && std::find(words.begin(), words.end(), token) != words.end()) {
      phrase = table->erase(phrase);
    } else {
      ++phrase;
    }
  }
}

}  // namespace

void ReadGermanHyphenCompounds(const SentenceReading& s) {
  if (s.state.src_lang != "de" ||
      std::find(s.tokens.begin(), s.tokens.end(), "-") == s.tokens.end()) {
    return;
  }
  const size_t n = s.n(kTokens | kWritten | kInput);
  for (size_t i = 0; i + 2 < n; ++i) {
    if (s.tokens[i + 1] != "-" || !HasLetter(s.tokens[i]) || !HasLetter(s.tokens[i + 2]) ||
        (i > 0 && s.tokens[i - 1] == "-")) {
      continue;
    }
    // An acronym is kept as written: its expansion is no translation
    // ("DNS-Server": "DNS server").
    if (IsAcronymShaped(s.written[i], /*digits=*/false)) {
      s.SetReadings(i, n, {DecoderTargetAndCost{s.written[i], 0.0f}});
      // Nor does a phrase of its small letters with a word beside it say
      // it ("Der BUND-Export": no "der Bund").
      DropPhrasesHolding(s.tokens[i], s.table);
      // The head names a thing of the interface: of its own senses, the one
      // the interface gives the word alone leads ("Einstellungen":
      // "settings", not "stands").
      PreferInterfaceSense(s.state, s.written[i + 2], s.tokens[i + 2], s.table);
      continue;
    }
    // A number word is that number, never the article of its spelling
    // ("Ein-Klick-Bestellung": "one-click order"); but a side of a state's
    // pair ("Ein-Aus-Schalter").
    if (ReadsAsNumberPart(s, i)) continue;
    // Parts before the head that the dictionaries hold written together
    // say it as one modifier, joined by hyphens ("Schwarz-Weiß-Vorschau":
    // "black-and-white preview").
    if (i + 4 < n && s.tokens[i + 3] == "-" && (i < 2 || s.tokens[i - 1] != "-") &&
        ReadsModifierTogether(s, i)) {
      continue;
    }
    if (ReadsInterfacePart(s, i, n)) continue;
    const auto own = s.table->find(s.tokens[i]);
    if (own != s.table->end() && !own->second.empty()) continue;
    // A first part the dictionaries know in no sense, a word rather than a
    // letter ("E-Mail"): the compound written together ("Energiesparmodus"),
    // where its head ends it.
    if ((i + 3 >= n || s.tokens[i + 3] != "-") && s.written[i].size() >= 3) {
      const absl::string_view head = s.written[i + 2];
      // The head's first character in small letters, of however many bytes.
      const auto lead = static_cast<unsigned char>(head[0]);
      const size_t first = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const uint32_t together = LookupSrcTextWord(
          s.state, absl::StrCat(s.written[i], UniLib::ToLower(head.substr(0, first)),
                              head.substr(first)));
      if (together != 0) {
        PhraseTable whole;
        TextTranslatePiece(s.state, {together}, &whole);
        // Of its readings, those that say both parts, in two words at
        // least: one word is the head's alone ("Saudirial": "riyal").
        std::set<DecoderTargetAndCost, CompareTandC> readings;
        if (const auto found = whole.find(SrcNumToUTF8(s.state, together)); found != whole.end()) {
          for (const DecoderTargetAndCost& candidate : found->second) {
            if (candidate.target.find(' ') != std::string::npos) readings.insert(candidate);
          }
        }
        if (!readings.empty()) {
          (*s.table)[absl::StrJoin({s.tokens[i], s.tokens[i + 1], s.tokens[i + 2]}, " ")] =
              std::move(readings);
          continue;
        }
      }
    }
    // Else the part's own answer, a word inside the sentence ("Vollbild":
    // "fullscreen").
    // An answer that repeats the part keeps it as written: a name
    // ("Exec-Feld").
    std::string answer;
    if (GetSTT(s.state, s.written[i], &answer) && !answer.empty() &&
        !absl::EqualsIgnoreCase(answer, s.written[i])) {
      s.SetReadings(i, n, {DecoderTargetAndCost{UniLib::ToLower(answer), 0.0f}});
    } else {
      ReadAdjectivePart(s, i, n);
    }
  }
  // A part after the last hyphen that the package knows only as an
  // adjective ("Schwarz-Weiß").
  for (size_t i = 2; i < n; ++i) {
    if (s.tokens[i - 1] == "-" && HasLetter(s.tokens[i]) && (i + 1 >= n || s.tokens[i + 1] != "-")) {
      const auto own = s.table->find(s.tokens[i]);
      if (own == s.table->end() || own->second.empty()) ReadAdjectivePart(s, i, n);
    }
  }
}

void ReadEmphasisApart(const SentenceReading& s) {
  const size_t n = s.n(kTokens | kWritten | kInput);
  absl::optional<absl::flat_hash_set<absl::string_view>> unstressed;
  for (size_t i = 0; i < n; ++i) {
    const TextToken* token = s.RecordToken(i);
    if (token == nullptr || !token->emphasis || token->state) continue;
    // Where the sentence holds the word unstressed too ("Open ... OPEN"),
    // its phrases may be the other's.
    if (!unstressed.has_value()) {
      unstressed.emplace();
      for (size_t k = 0; k < n; ++k) {
        const TextToken* other = s.RecordToken(k);
        if (other == nullptr || !other->emphasis) unstressed->insert(s.tokens[k]);
      }
    }
    if (unstressed->contains(s.tokens[i])) continue;
    const auto own = s.table->find(s.tokens[i]);
    if (own == s.table->end()) continue;
    std::set<std::string> senses;
    for (const DecoderTargetAndCost& candidate : own->second) {
      if (!candidate.target.empty() && candidate.target.find(' ') == std::string::npos) {
        senses.insert(UniLib::ToLower(candidate.target));
      }
    }
    if (senses.empty()) continue;
    // A phrase of the word with its neighbours keeps its readings that say
    // one of the word's own senses, where it has any.
    for (auto phrase = s.table->begin(); phrase != s.table->end();) {
      const std::vector<absl::string_view> words = absl::StrSplit(phrase->first, ' ');
      if (words.size() < 2 || std::find(words.begin(), words.end(), s.tokens[i]) == words.end()) {
        ++phrase;
        continue;
      }
      std::set<DecoderTargetAndCost, CompareTandC> saying;
      for (const DecoderTargetAndCost& candidate : phrase->second) {
        for (absl::string_view word : absl::StrSplit(candidate.target, ' ')) {
          if (senses.count(UniLib::ToLower(word)) != 0) {
            saying.insert(candidate);
            break;
          }
        }
      }
      if (saying.empty()) {
        phrase = s.table->erase(phrase);
      } else {
        phrase->second = std::move(saying);
        ++phrase;
      }
    }
  }
}

void ReadEnglishNounsAfterAcronyms(const SentenceReading& s) {
  if (s.state.src_lang != "en") return;
  const size_t n = s.n(kTokens | kWritten);
  for (size_t i = 0; i + 1 < n; ++i) {
    const std::string& next = s.written[i + 1];
    // A kept acronym stands behind its stand-in by now, which has no place
    // in the record: the record's token before the noun's is asked.
    const TextToken* token = s.RecordToken(i);
    if (token == nullptr && IsStandInShaped(s.written[i]) && s.RecordToken(i + 1) != nullptr &&
        (*s.in_record)[i + 1] > 0) {
      token = &s.reading->tokens()[(*s.in_record)[i + 1] - 1];
    }
    const bool acronym = token != nullptr ? token->kept == KeptAs::kAcronym
                                          : IsAcronymShaped(s.written[i], /*digits=*/false);
    if (!acronym || next.empty() || i + 1 >= s.numbers.size() ||
        !HasNounSense(s.state, s.numbers[i + 1]) ||
        !absl::ascii_islower(static_cast<unsigned char>(next[0]))) {
      continue;
    }
    PreferInterfaceSense(s.state, next, s.tokens[i + 1], s.table);
  }
}

void ReadLabelsAfterHeadings(const SentenceReading& s) {
  const size_t n = s.n(kTokens | kWritten);
  const auto joins_labels = [](const std::string& token) {
    return token == ":" || token == "|";
  };
  for (size_t i = 1; i < n; ++i) {
    if (!joins_labels(s.tokens[i - 1]) || !HasLetter(s.written[i]) ||
        (i + 1 < n && !joins_labels(s.tokens[i + 1]))) {
      continue;
    }
    PreferInterfaceSense(s.state, s.written[i], s.tokens[i], s.table);
  }
}

namespace {

// Gives two words of the table the German the label composer says of them
// as a noun label: one compound, or where `compound_only` is not set two
// capitalised words; a command label ends in its verb and is left alone.
void HoldNounLabel(const SentenceReading& s, size_t i, const std::string& label,
                   bool compound_only) {
  std::string composed, answer;
  if (!TranslateOneLabel(s.state, label, {}, &composed, &answer, nullptr,
                         LabelReading::kNounLabel)) {
    return;
  }
  // An answer in capitals is a catalogue's of a label so written, which
  // words of small letters are not.
  const std::vector<absl::string_view> words = absl::StrSplit(answer, ' ', absl::SkipEmpty());
  if (words.empty() || words.size() > (compound_only ? 1 : 2) ||
      std::none_of(answer.begin(), answer.end(),
                   [](char c) { return absl::ascii_islower(static_cast<unsigned char>(c)); }) ||
      !std::all_of(words.begin(), words.end(), [](absl::string_view word) {
        return absl::ascii_isupper(static_cast<unsigned char>(word[0])) ||
               static_cast<unsigned char>(word[0]) == 0xC3;
      })) {
    return;
  }
  (*s.table)[absl::StrCat(s.tokens[i], " ", s.tokens[i + 1])] = {
      DecoderTargetAndCost{answer, 0.0f}};
}

}  // namespace

void ReadNounLabelsOpeningTexts(const SentenceReading& s) {
  if (s.state.src_lang != "en" || s.state.trg_lang != "de") return;
  const size_t n = s.n(kTokens | kWritten);
  const auto capitalised = [](const std::string& word) {
    return word.size() >= 2 && absl::ascii_isupper(static_cast<unsigned char>(word[0])) &&
           std::all_of(word.begin() + 1, word.end(),
                       [](char c) { return absl::ascii_islower(static_cast<unsigned char>(c)); });
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    if ((i > 0 && s.tokens[i - 1] != ":") || !capitalised(s.written[i]) ||
        !capitalised(s.written[i + 1])) {
      continue;
    }
    // The two alone are the label path's already.
    const size_t after = i + 2;
    if (after == n ? i == 0
                   : !(s.written[after] == "(" || s.written[after] == "of" ||
                       s.written[after] == "for")) {
      continue;
    }
    // As the reading of the text says: a noun label by the catalogues'
    // counts ("Export Settings"), not a command ("Download Folder").
    const std::string label = absl::StrCat(s.written[i], " ", s.written[i + 1]);
    if (LabelReadingOf(s.reading, label) != LabelReading::kNounLabel) continue;
    HoldNounLabel(s, i, label, /*compound_only=*/false);
  }
  // A sentence's subject of two nouns before its finite auxiliary
  // ("Update interval is too short."), where the composer joins them into
  // one German compound.
  if (n >= 3 && s.numbers.size() >= 2 && capitalised(s.written[0]) && !s.written[1].empty() &&
      absl::ascii_islower(static_cast<unsigned char>(s.written[1][0])) &&
      Closed().english_finite_auxiliaries.Holds(s.written[2]) &&
      HasNounSense(s.state, s.numbers[0]) && HasNounSense(s.state, s.numbers[1])) {
    HoldNounLabel(s, 0, absl::StrCat(s.written[0], " ", s.written[1]), /*compound_only=*/true);
  }
}

void JoinHyphenedEnglishWords(OfflineDecoderBase::SourceTokens* source) {
  std::vector<std::pair<int, int>>& spans = source->spans;
  std::vector<std::string>& tokens = source->tokens;
  if (spans.size() != tokens.size() || spans.size() < 3 ||
      std::find(tokens.begin(), tokens.end(), "-") == tokens.end()) {
    return;
  }
  std::vector<std::string> joined;
  std::vector<std::pair<int, int>> joined_spans;
  size_t i = 0;
  while (i < tokens.size()) {
    size_t end = i + 1;
    if (IsSmallLetterPart(tokens[i], true)) {
      // The hyphen as written: the preprocessor reads dashes as "-" too.
      const auto hyphen_at = [&](size_t k) {
        return spans[k].second - spans[k].first == 1 &&
               source->source.substr(spans[k].first, 1) == "-";
      };
      while (end + 1 < tokens.size() && tokens[end] == "-" && hyphen_at(end) &&
             spans[end].first == spans[end - 1].second &&
             spans[end + 1].first == spans[end].second && IsSmallLetterPart(tokens[end + 1], false)) {
        end += 2;
      }
      // Not a part of a longer word ("Wi-Fi-enabled"): letters touch it on
      // neither side.
      const bool touched = (i > 0 && spans[i].first == spans[i - 1].second &&
                            (tokens[i - 1] == "-" || HasLetter(tokens[i - 1]))) ||
                           (end < tokens.size() && spans[end].first == spans[end - 1].second &&
                            (tokens[end] == "-" || HasLetter(tokens[end])));
      if (end > i + 1 && (touched || IsNumberWordParts(tokens, i, end))) end = i + 1;
    }
    if (end == i + 1) {
      joined.push_back(std::move(tokens[i]));
      joined_spans.push_back(spans[i]);
    } else {
      joined.emplace_back(source->source.substr(spans[i].first, spans[end - 1].second - spans[i].first));
      joined_spans.emplace_back(spans[i].first, spans[end - 1].second);
    }
    i = end;
  }
  tokens = std::move(joined);
  spans = std::move(joined_spans);
}

void KeepEmphasisInCapitals(const MergedDictState& state,
                            const OfflineDecoderBase::SourceTokens& source,
                            std::vector<TranslationEntry>* entries) {
  const std::vector<std::string>& tokens = source.tokens;
  const auto in_capitals = [](absl::string_view token) {
    return token.size() >= 2 && std::all_of(token.begin(), token.end(), absl::ascii_isupper);
  };
  if (source.spans.size() != tokens.size() ||
      std::none_of(tokens.begin(), tokens.end(), in_capitals) ||
      std::none_of(tokens.begin(), tokens.end(), [](const std::string& token) {
        return std::any_of(token.begin(), token.end(), absl::ascii_islower);
      })) {
    return;
  }
  const absl::string_view text = source.source;
  const auto stands_alone = [&](size_t k) {
    const int begin = source.spans[k].first;
    const int end = source.spans[k].second;
    if (begin < 0 || end > static_cast<int>(text.size())) return false;
    const char before = begin > 0 ? text[begin - 1] : ' ';
    const char after = end < static_cast<int>(text.size()) ? text[end] : ' ';
    return (absl::ascii_isspace(before) || before == '(' || before == '"') &&
           (absl::ascii_isspace(after) || absl::string_view(".,:;!?)\"").find(after) !=
                                              absl::string_view::npos);
  };
  // A name (after "field", in quotes) keeps its capitals as written; a word
  // of the language written for weight takes them into its translation.
  const auto read_at = [&](size_t k) {
    const int begin = source.spans[k].first;
    const int end = source.spans[k].second;
    CapitalsPlace place;
    place.opens_sentence = k == 0 || Closed().sentence_and_clause_end_marks.Holds(tokens[k - 1]);
    if (!place.opens_sentence) {
      place.before = tokens[k - 1];
      if (k >= 2 && HasLetter(tokens[k - 2])) place.before_before = tokens[k - 2];
    }
    if (k + 1 < tokens.size() && HasLetter(tokens[k + 1])) {
      place.after = tokens[k + 1];
      if (k + 2 < tokens.size() && HasLetter(tokens[k + 2])) place.after_next = tokens[k + 2];
    }
    place.quoted = begin > 0 && end < static_cast<int>(text.size()) &&
                   absl::string_view("\"'").find(text[begin - 1]) != absl::string_view::npos &&
                   text[end] == text[begin - 1];
    place.before_colon = end < static_cast<int>(text.size()) && text[end] == ':';
    place.before_hyphen = end < static_cast<int>(text.size()) && text[end] == '-';
    return ReadWordInCapitals(state, tokens[k], place);
  };
  for (TranslationEntry& entry : *entries) {
    if (entry.src_start < 0 || entry.src_length < 1 ||
        static_cast<size_t>(entry.src_start + entry.src_length) > tokens.size()) {
      continue;
    }
    const auto stressed = [&](int k) {
      if (!in_capitals(tokens[k]) || !stands_alone(k)) return false;
      const CapitalsRead read = read_at(k);
      return read == CapitalsRead::kEmphasis ||
             (read == CapitalsRead::kAcronym && !IsAcronymOfNoWord(state, tokens[k]));
    };
    bool emphasis = true;
    for (int k = entry.src_start; k < entry.src_start + entry.src_length; ++k) {
      emphasis = emphasis && stressed(k);
    }
    if (emphasis) entry.target = UniLib::ToUpper(entry.target);
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
