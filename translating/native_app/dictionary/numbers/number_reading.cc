#include "translating/native_app/dictionary/numbers/number_reading.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {
namespace {

bool IsEnglishPronounOne(const std::vector<std::string>& words, size_t i) {
  if (!absl::EqualsIgnoreCase(words[i], "one")) return false;
  if (i + 1 < words.size() && Closed().english_words_after_pronoun_one.Holds(words[i + 1])) {
    return true;
  }
  if (i > 0 && Closed().english_words_before_pronoun_one.Holds(words[i - 1])) {
    return true;
  }
  // "the red one": an adjective between an article and "one".
  return i >= 2 && Closed().english_words_two_before_pronoun_one.Holds(words[i - 2]) &&
         (i + 1 == words.size() || !HasLetter(words[i + 1]));
}

// The senses of a German word that the package files as `part` ("verb",
// "noun") and that are no number's English words ("eleven", "the
// eleven"): whether it has any.
bool HasSenseOtherThanNumber(const MergedDictState& state, absl::string_view word,
                             absl::string_view part, uint64_t value) {
  const std::string number_words = WriteNumberWords(value, NumberKind::kCardinal, "en");
  for (const std::string& spelling : {std::string(word), InSmallLetters(word)}) {
    const uint32_t number = LookupSrcTextWord(state, spelling);
    if (number == 0) continue;
    Lexicon senses;
    LexiconOfSourceWord(state, number, &senses);
    const auto [first, last] = senses.equal_range(std::string(part));
    for (auto it = first; it != last; ++it) {
      if (number_words.empty() || !absl::StrContains(InSmallLetters(it->second), number_words)) {
        return true;
      }
    }
  }
  return false;
}

// Whether the package files a German word as `part` ("adverb"), as
// written or in small letters.
bool HasGermanSense(const MergedDictState& state, absl::string_view word, absl::string_view part) {
  for (const std::string& spelling : {std::string(word), InSmallLetters(word)}) {
    const uint32_t number = LookupSrcTextWord(state, spelling);
    if (number == 0) continue;
    Lexicon senses;
    LexiconOfSourceWord(state, number, &senses);
    if (senses.count(std::string(part)) != 0) return true;
  }
  return false;
}

// Whether German tokens [begin, end) are one fronted part of a clause,
// before its finite verb: a word that asks, a subject pronoun or an
// adverb ("Warum", "wir", "Zuerst"; no preposition, which needs its
// object), or a noun phrase: a determiner, or a preposition with or
// without one, adjectives in small letters and a noun ("Die Bäcker",
// "Meine kleinen Kinder", "Im Garten"), or a noun alone ("Bäcker").
bool FrontsOnePart(const MergedDictState& state, const std::vector<TextToken>& tokens,
                   const std::vector<std::string>& spelled, size_t begin, size_t end) {
  if (end <= begin || !tokens[end - 1].is_word()) return false;
  const absl::string_view first = spelled[begin];
  const ClosedWords& closed = Closed();
  if (end == begin + 1) {
    if (closed.german_tail_prepositions.Holds(first) || closed.german_determiners.Holds(first)) {
      return false;
    }
    return closed.german_question_words.Holds(first) || closed.german_plural_subjects.Holds(first) ||
           HasGermanSense(state, first, "adverb") ||
           (OpensWithCapital(first) && HasNounSense(state, LookupSrcTextWord(state, first)));
  }
  size_t k = begin;
  if (closed.german_tail_prepositions.Holds(first)) ++k;
  if (k < end && closed.german_determiners.Holds(spelled[k])) ++k;
  if (k == begin) return false;
  while (k + 1 < end && tokens[k].is_word() && !OpensWithCapital(spelled[k]) &&
         MayBeAdjectiveAfterCount(spelled[k], "de")) {
    ++k;
  }
  return k + 1 == end && OpensWithCapital(spelled[k]) &&
         !closed.german_pronouns_of_no_noun.Holds(spelled[k]);
}

// What the German number word at token i is by its slot and part of
// speech (NumberWordAs, textreading.h); a particle's verb in *verb.
NumberWordAs GermanNumberWordSlot(const MergedDictState* state,
                                  const std::vector<TextToken>& tokens,
                                  const std::vector<std::string>& spelled, size_t i,
                                  uint64_t value, int* verb) {
  if (state == nullptr) return NumberWordAs::kNumber;
  const auto ends_clause = [&](size_t k) {
    return EndsKindScope(spelled[k]) || spelled[k] == ",";
  };
  size_t clause_start = i;
  while (clause_start > 0 && !ends_clause(clause_start - 1)) --clause_start;
  size_t clause_end = i + 1;
  while (clause_end < tokens.size() && !ends_clause(clause_end)) ++clause_end;
  const absl::string_view word = spelled[i];
  const bool next_is_word = i + 1 < clause_end && tokens[i + 1].is_word();
  // Before a noun, a unit or a time word (German writes them with a
  // capital, but the polite pronoun) or another number it counts or
  // measures.
  if (next_is_word &&
      ((OpensWithCapital(spelled[i + 1]) && !Closed().german_pronouns_of_no_noun.Holds(spelled[i + 1])) ||
       tokens[i + 1].number.has_value() ||
                       ReadNumberWord(spelled[i + 1], "de").has_value())) {
    return NumberWordAs::kNumber;
  }
  if (i + 1 < clause_end && IsNumberInDigits(spelled[i + 1])) return NumberWordAs::kNumber;
  // Before adjectives and the noun they describe, which it counts ("acht
  // neue Fenster").
  if (next_is_word) {
    size_t k = i + 1;
    while (k + 1 < clause_end && tokens[k].is_word() && !OpensWithCapital(spelled[k]) &&
           MayBeAdjectiveAfterCount(spelled[k], "de")) {
      ++k;
    }
    if (k > i + 1 && k < clause_end && tokens[k].is_word() && OpensWithCapital(spelled[k]) &&
        !Closed().german_pronouns_of_no_noun.Holds(spelled[k])) {
      return NumberWordAs::kNumber;
    }
  }
  const absl::string_view before = i > clause_start ? spelled[i - 1] : absl::string_view();
  const WordSet& subjects = Closed().german_plural_subjects;
  const bool has_verb_sense = HasSenseOtherThanNumber(*state, word, "verb", value);
  if (has_verb_sense) {
    // The finite verb after a subject that opens the clause, or before one.
    const bool after_subject = i == clause_start + 1 && subjects.Holds(before);
    const bool before_subject =
        next_is_word && subjects.Holds(spelled[i + 1]) &&
        (i == clause_start || (i == clause_start + 1 && Closed().german_question_words.Holds(before)));
    // Last in the clause after a modal, "werden" or "zu", or after the
    // subject of a subordinate clause ("weil wir das Mehl sieben").
    bool last_after_modal = false;
    if (i + 1 == clause_end && i > clause_start) {
      for (size_t k = clause_start; k < i && !last_after_modal; ++k) {
        last_after_modal = IsGermanModal(spelled[k]) || Closed().german_werden_forms_and_zu.Holds(spelled[k]) ||
                           (k == clause_start + 1 && subjects.Holds(spelled[k]) &&
                            OpensGermanClauseWithSubject(spelled[clause_start]) &&
                            !subjects.Holds(spelled[clause_start]) && k + 1 < i);
      }
    }
    // The finite verb after any one fronted part, before a subject, an
    // object or an adverb ("Zuerst sieben die Kinder den Zucker", "Die
    // Bäcker sieben das Mehl", "Warum sieben wir …?"); before a verb it is
    // a subject ("Nur sieben sind da").
    const absl::string_view after = next_is_word ? spelled[i + 1] : absl::string_view();
    const bool before_part =
        next_is_word && (Closed().german_determiners.Holds(after) ||
                         Closed().german_clause_openers_with_subject.Holds(after) ||
                         Closed().german_pronouns_of_no_noun.Holds(after) ||
                         (!OpensWithCapital(after) && HasGermanSense(*state, after, "adverb") &&
                          !HasGermanSense(*state, after, "verb")));
    const bool in_verb_slot =
        before_part && FrontsOnePart(*state, tokens, spelled, clause_start, i);
    if (after_subject || before_subject || last_after_modal || in_verb_slot) {
      return NumberWordAs::kVerb;
    }
  }
  // After an article no feminine noun takes ("Der" opening its clause is
  // the nominative's, and so after the verb that opens a question: "Tanzt
  // der Elf?"), the noun, where the package knows one besides the number.
  const auto opens_question_with_verb = [&]() {
    if (i != clause_start + 2 || clause_end >= spelled.size() || spelled[clause_end] != "?") {
      return false;
    }
    const uint32_t opener = LookupSrcTextWord(*state, InSmallLetters(spelled[clause_start]));
    return opener != 0 && PartsOfSpeechOf(*state, opener) == "v";
  };
  // Adjectives in small letters may stand between ("Der kleine Elf",
  // "ein alter Elf"); "der" is the nominative's where its clause opens
  // with it or a verb in small letters stands before it ("Im Wald schläft
  // der kleine Elf"), not after a preposition or a noun ("mit der Elf",
  // "die Spiele der Elf").
  size_t article = i;
  while (article > clause_start + 1 && tokens[article - 1].is_word() &&
         !OpensWithCapital(spelled[article - 1]) &&
         MayBeAdjectiveAfterCount(spelled[article - 1], "de")) {
    --article;
  }
  const absl::string_view determiner =
      article > clause_start ? spelled[article - 1] : absl::string_view();
  // Whether the masculine determiner at `at` is the nominative's.
  const auto nominative_at = [&](size_t at) {
    if (at == clause_start) return true;
    const absl::string_view previous = spelled[at - 1];
    return tokens[at - 1].is_word() && (at - 1 == clause_start || !OpensWithCapital(previous)) &&
           !Closed().german_tail_prepositions.Holds(previous) &&
           !Closed().german_determiners.Holds(previous) && HasGermanSense(*state, previous, "verb");
  };
  if (OpensWithCapital(word) && tokens[i].letter_case == LetterCase::kCapitalised &&
      article > clause_start &&
      (Closed().german_articles_of_no_feminine.Holds(determiner) ||
       (Closed().german_articles_of_masculine_subjects.Holds(determiner) &&
        (nominative_at(article - 1) || (article == i && opens_question_with_verb())))) &&
      HasSenseOtherThanNumber(*state, word, "noun", value)) {
    return NumberWordAs::kNoun;
  }
  // The particle of a verb of its clause that the two make together
  // ("Gib Acht", "gibt acht": "achtgeben").
  for (size_t k = clause_start; k < clause_end; ++k) {
    if (k == i || !tokens[k].is_word() || (k != clause_start && OpensWithCapital(spelled[k]))) {
      continue;
    }
    for (const std::string& infinitive : GermanInfinitivesOf(spelled[k])) {
      const uint32_t number =
          LookupSrcTextWord(*state, absl::StrCat(InSmallLetters(word), infinitive));
      if (number != 0 && PartsOfSpeechOf(*state, number).find('v') != std::string::npos) {
        *verb = static_cast<int>(k);
        return NumberWordAs::kParticle;
      }
    }
  }
  // With a capital right after a preposition it is an idiom's noun, no
  // number, which German writes in small letters there ("in acht Tagen";
  // "sich in Acht nehmen", "außer Acht lassen": "außer" ends no status's
  // tail, so it is asked for itself).
  if (tokens[i].letter_case == LetterCase::kCapitalised && i > clause_start &&
      (Closed().german_tail_prepositions.Holds(before) ||
       absl::EqualsIgnoreCase(before, "au\xC3\x9F" "er"))) {
    return NumberWordAs::kNoun;
  }
  return NumberWordAs::kNumber;
}

}  // namespace

// The number signs "no.", "No.", "NO.", "Nr." before a number in digits or
// words, a placeholder or (English) "of" (TextToken::number_sign).
void ReadNumberSigns(const TextReading& reading, std::vector<TextToken>* tokens) {
  for (size_t i = 0; i + 2 < tokens->size(); ++i) {
    TextToken& sign = (*tokens)[i];
    TextToken& stop = (*tokens)[i + 1];
    const TextToken& next = (*tokens)[i + 2];
    const absl::string_view word = reading.TokenText(sign);
    if ((sign.kept != KeptAs::kNotKept && sign.kept != KeptAs::kAcronym) ||
        !Closed().number_sign_words.Holds(word) ||
        reading.TokenText(stop) != "." || stop.begin != sign.end) {
      continue;
    }
    const absl::string_view after = reading.TokenText(next);
    if (next.kept != KeptAs::kPlaceholder && !IsNumberedBySign(after, reading.language())) {
      continue;
    }
    sign.number_sign = stop.number_sign = true;
    sign.kept = KeptAs::kNotKept;  // "NR." is no acronym
  }
}

void ReadNumbers(const MergedDictState* state, absl::string_view language,
                 const TextReading& reading, std::vector<TextToken>* tokens) {
  // Most texts hold no number: a token at a time tells, before the readers
  // of numbers in words see the tokens as words.
  const auto spells_number = [&](absl::string_view text) {
    // A scale word after "ein" ("eine Million") is read from "ein" on.
    return ReadNumberWord(text, language).has_value() ||
           ReadScaleWord(text, language).has_value() ||
           (text.find('-') != absl::string_view::npos &&
            ReadNumberWord(text.substr(0, text.find('-')), language).has_value());
  };
  // A word in capitals that spells a number is the number, no acronym
  // ("TWO FILES", "DREISSIG"), and so is an article before a scale word
  // ("EINE MILLION"): counts in capitals read as in small letters.
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (token.kept != KeptAs::kAcronym || token.letter_case != LetterCase::kCapitals) continue;
    const std::string text(reading.TokenText(token));
    const std::string next = i + 1 < tokens->size() ? std::string(reading.TokenText(i + 1)) : "";
    const bool before_scale = ReadScaleWord(next, language).has_value() &&
                              ReadNumberAt({text, next}, 0, language).has_value();
    if (ReadNumberWord(text, language).has_value() || before_scale) {
      token.kept = KeptAs::kNotKept;
    }
  }
  bool any = false;
  for (size_t i = 0; i < tokens->size() && !any; ++i) {
    const TextToken& token = (*tokens)[i];
    if (token.kept != KeptAs::kNotKept) continue;
    const absl::string_view text = reading.TokenText(token);
    if (IsNumberInDigits(text)) any = true;
    // A word that opens no key spells no number, alone or after another.
    if (token.letter_case == LetterCase::kNoLetters || !MayOpenNumberWords(text, language)) {
      continue;
    }
    // A fraction's name counts only after its article ("ein Zehntel").
    any = any || spells_number(text) ||
          (i > 0 && ReadNumberWords({std::string(reading.TokenText(i - 1)), std::string(text)}, 1,
                                    language)
                        .has_value());
  }
  if (!any) return;
  std::vector<std::string> spelled;
  spelled.reserve(tokens->size());
  for (const TextToken& token : *tokens) spelled.emplace_back(reading.TokenText(token));
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (token.kept != KeptAs::kNotKept) continue;
    const absl::string_view text = spelled[i];
    if (IsNumberInDigits(text)) {
      ReadNumber number;
      uint64_t value = 0;
      bool whole = true;
      for (char c : text) {
        if (c == ',' || c == '.') {
          whole = false;
          continue;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > (uint64_t{1} << 60)) break;
      }
      number.value = whole ? value : 0;
      // A scale word after digits counts with them ("9 Milliarden").
      if (i + 1 < tokens->size() && (*tokens)[i + 1].kept == KeptAs::kNotKept) {
        const absl::optional<NumberWords> scaled = ReadNumberAt(spelled, i, language);
        if (scaled.has_value()) {
          number.value = scaled->value;
          number.tokens = scaled->tokens;
          token.number = number;
          ++i;
          continue;
        }
      }
      token.number = number;
      continue;
    }
    if (!HasLetter(text)) continue;
    if (language == "en" && IsEnglishPronounOne(spelled, i)) continue;
    const absl::optional<NumberWords> words = ReadNumberAt(spelled, i, language);
    if (!words.has_value() || words->tokens == 0) continue;
    if (language == "de" && words->tokens == 1 && words->kind == NumberKind::kCardinal) {
      int verb = -1;
      const NumberWordAs as =
          GermanNumberWordSlot(state, *tokens, spelled, i, words->value, &verb);
      if (as != NumberWordAs::kNumber) {
        token.number_word_as = as;
        token.particle_of = verb;
        continue;
      }
    }
    ReadNumber number;
    number.value = words->value;
    number.kind = words->kind;
    number.in_words = true;
    number.tokens = words->tokens;
    token.number = number;
    i += words->tokens - 1;
  }
  // The noun a count counts: the next word, past one adjective where the
  // package says so ("2 new pictures").
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (!token.number.has_value() || token.number->kind != NumberKind::kCardinal) continue;
    const size_t after = i + token.number->tokens;
    if (after >= tokens->size() || !(*tokens)[after].is_word()) continue;
    const absl::string_view next = spelled[after];
    if (Closed().english_prepositions.Holds(next) || Closed().english_clause_openers.Holds(next) ||
        Closed().words_after_count_of_no_noun.Holds(next)) {
      continue;
    }
    size_t noun = after;
    if (after + 1 < tokens->size() && (*tokens)[after + 1].is_word() &&
        MayBeAdjectiveAfterCount(next, language) && state != nullptr) {
      const uint32_t number = LookupSrcTextWord(*state, absl::AsciiStrToLower(spelled[after + 1]));
      if (number != 0 && HasNounSense(*state, number)) noun = after + 1;
    }
    token.number->noun = static_cast<int>(noun);
  }
}

void ReadCounts(const TextReading& reading, std::vector<TextToken>* tokens) {
  const absl::string_view language = reading.language();
  std::vector<std::string> spelled;
  spelled.reserve(tokens->size());
  for (const TextToken& token : *tokens) spelled.emplace_back(reading.TokenText(token));
  for (size_t i = 0; i < spelled.size(); ++i) {
    // Most words count nothing: their counts stay none.
    if (!MayOpenCount(spelled[i], language, CountWords::kForNouns)) continue;
    const CountSpan span = CountAt(spelled, i, language);
    TokenCounts& counts = (*tokens)[i].counts;
    counts.value = span.value;
    counts.tokens = static_cast<uint32_t>(span.tokens);
    counts.count = span.count;
    counts.few = span.few;
    counts.alone = CountOfToken(spelled[i], language);
    counts.all = span.count == Count::kNone && IsAllBeforeNouns(spelled[i], language) &&
                 CountAt(spelled, i, language, CountWords::kForNouns).count == Count::kMany;
  }
}

void ReadTimeUnits(const TextReading& reading, std::vector<TextToken>* tokens) {
  for (size_t i = 0; i < tokens->size(); ++i) {
    const TextToken& token = (*tokens)[i];
    if (!token.number.has_value()) continue;
    for (const int at : {static_cast<int>(i), token.number->noun}) {
      if (at < 0) continue;
      TextToken& unit = (*tokens)[at];
      unit.time_unit = unit.is_word() && IsTimeUnitWord(reading.TokenText(unit), reading.language());
    }
  }
}

Count NounNumberOf(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, word);
  if (state.src_lang == "en" && !HasNounSense(state, number)) {
    // A plural the package gives no sense, of a noun it knows ("speakers").
    const std::vector<std::string> singulars =
        EnglishSingularsOf(absl::AsciiStrToLower(word));
    return std::any_of(singulars.begin(), singulars.end(),
                       [&](const std::string& singular) {
                         return HasNounSense(
                             state, LookupSrcTextWord(state, singular));
                       })
               ? Count::kMany
               : Count::kNone;
  }
  if (number == 0) return Count::kNone;
  if (state.src_lang == "en") {
    if (!HasNounSense(state, number)) return Count::kNone;
    return EnglishPluralOf(absl::AsciiStrToLower(word)).empty() ? Count::kMany
                                                                : Count::kOne;
  }
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  if (senses.count("noun") == 0 ||
      std::any_of(senses.begin(), senses.end(), [](const auto& sense) {
        return IsEnglishPluralNoun(sense.second);
      })) {
    return Count::kMany;
  }
  // A word in capitals ("DATEI") takes its endings as written in a text.
  const bool capitals = std::none_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_islower(static_cast<unsigned char>(c));
  });
  const std::string singular =
      capitals ? absl::StrCat(word.substr(0, 1), absl::AsciiStrToLower(word.substr(1)))
               : std::string(word);
  for (const std::string& plural : GermanPluralsOf(singular)) {
    const bool genitive = absl::EndsWith(plural, "s") &&
                          absl::string_view("aeiouy").find(
                              plural[plural.size() - 2]) == absl::string_view::npos;
    // The look-up finds a word however its accents go ("Läutsprecher").
    const uint32_t found = LookupSrcTextWord(state, plural);
    if (!genitive && found != 0 && found != number) return Count::kOne;
  }
  return Count::kMany;
}

Count NounNumberAt(const MergedDictState* state, const TextReading& reading, size_t i) {
  if (state == nullptr || i >= reading.size()) return Count::kNone;
  return NounNumberOf(*state, reading.TokenText(i));
}

}  // namespace translating::native_app::mergeddict
