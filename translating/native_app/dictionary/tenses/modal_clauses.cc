#include "translating/native_app/dictionary/tenses/modal_clauses.h"

#include <algorithm>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/lookupletters.h"
#include "translating/native_app/dictionary/mergeddictnames.h"

namespace translating::native_app::mergeddict {
namespace {

struct GermanModal {
  absl::string_view german;
  EnglishModal english;
};

// The forms English says with one auxiliary. "musste", "durfte", "mag"
// and "mögen" have none: English says them otherwise ("had to").
constexpr GermanModal kGermanModals[] = {
    {"kann", {"can"}},
    {"kannst", {"can"}},
    {"können", {"can"}},
    {"könnt", {"can"}},
    {"konnte", {"could"}},
    {"konntest", {"could"}},
    {"konnten", {"could"}},
    {"könnte", {"could"}},
    {"könntest", {"could"}},
    {"könnten", {"could"}},
    {"muss", {"must"}},
    {"musst", {"must"}},
    {"müssen", {"must"}},
    {"müsst", {"must"}},
    {"müsste", {"should"}},
    {"müssten", {"should"}},
    {"darf", {"may"}},
    {"darfst", {"may"}},
    {"dürfen", {"may"}},
    {"dürft", {"may"}},
    {"dürfte", {"might"}},
    {"dürften", {"might"}},
    {"soll", {"should"}},
    {"sollst", {"should"}},
    {"sollen", {"should"}},
    {"sollt", {"should"}},
    {"sollte", {"should"}},
    {"solltest", {"should"}},
    {"sollten", {"should"}},
    {"möchte", {"would", "like to"}},
    {"möchtest", {"would", "like to"}},
    {"möchten", {"would", "like to"}},
    {"möchtet", {"would", "like to"}},
    {"will", {"do", "want to", true}},
    {"willst", {"do", "want to", true}},
    {"wollen", {"do", "want to", true}},
    {"wollt", {"do", "want to", true}},
    {"wollte", {"do", "want to", true, true}},
    {"wolltest", {"do", "want to", true, true}},
    {"wollten", {"do", "want to", true, true}},
    {"werde", {"will"}},
    {"wirst", {"will"}},
    {"werdet", {"will"}},
    {"wird", {"will"}},
    {"werden", {"will"}},
};

// The forms of "werden" that say a passive as often as a future: a future
// only with a pronoun subject and an object ("Wird er die Datei
// übertragen?"), never "es" ("Es werden alle Dateien übertragen").
bool IsWerdenOfPassiveToo(absl::string_view lower) { return lower == "wird" || lower == "werden"; }

bool IsMark(const TextToken& token) {
  return token.kept == KeptAs::kNotKept && token.letter_case == LetterCase::kNoLetters;
}

}  // namespace

absl::optional<EnglishModal> EnglishOfGermanModal(absl::string_view form) {
  const std::string lower = InSmallLetters(form);
  for (const GermanModal& modal : kGermanModals) {
    if (modal.german == lower) return modal.english;
  }
  return absl::nullopt;
}

absl::optional<ModalClause> GermanModalClauseAt(const TextReading& reading, size_t modal,
                                                bool joined_too) {
  const std::vector<TextToken>& tokens = reading.tokens();
  if (reading.language() != "de" || modal >= tokens.size() || !tokens[modal].is_word()) {
    return absl::nullopt;
  }
  const std::string form = InSmallLetters(reading.TokenText(modal));
  if (!EnglishOfGermanModal(form).has_value()) return absl::nullopt;
  const TextSentence& sentence = reading.SentenceOf(modal);
  const bool in_capitals = tokens[modal].letter_case == LetterCase::kCapitals;
  // Small letters, or capitals in a text of capitals.
  const auto small = [&](size_t k) {
    return tokens[k].letter_case == LetterCase::kLower ||
           (in_capitals && tokens[k].letter_case == LetterCase::kCapitals);
  };
  // In small letters, or with a capital where it opens the clause.
  const auto is_pronoun = [&](size_t k, bool opens) {
    if (!tokens[k].is_word()) return false;
    const absl::string_view word = reading.TokenText(k);
    return word == "Sie" ||
           ((small(k) || (opens && tokens[k].letter_case == LetterCase::kCapitalised)) &&
            Closed().german_subject_pronouns.Holds(word));
  };
  // The words that open the clause before the modal: after the sentence's
  // start or a colon, quotes and brackets aside.
  size_t clause_start = modal;
  while (
      clause_start > sentence.first_token &&
      !Closed().sentence_and_clause_end_marks.HoldsAsWritten(reading.TokenText(clause_start - 1)) &&
      reading.TokenText(clause_start - 1) != ",") {
    --clause_start;
  }
  std::vector<size_t> before;
  for (size_t k = clause_start; k < modal; ++k) {
    if (!IsMark(tokens[k])) before.push_back(k);
  }
  ModalClause clause;
  clause.modal = modal;
  size_t subject_from = modal + 1;
  if (before.empty() || (before.size() == 1 && tokens[before[0]].is_word() &&
                         Closed().german_question_words.Holds(reading.TokenText(before[0])))) {
    if (!sentence.asked) return absl::nullopt;
    clause.order = ModalOrder::kAsked;
  } else if (before.size() == 1 && is_pronoun(before[0], /*opens=*/true)) {
    clause.order = ModalOrder::kSubjectFirst;
    clause.subject_first = clause.subject_last = before[0];
    clause.pronoun = true;
  } else if (before.size() >= 2 && before.size() <= 4 && tokens[before[0]].is_word() &&
             IsGermanDeterminer(InSmallLetters(reading.TokenText(before[0]))) &&
             !Closed().german_prepositions_with_article.Holds(reading.TokenText(before[0])) &&
             (tokens[before.back()].letter_case == LetterCase::kCapitalised || in_capitals)) {
    for (const size_t k : before) {
      if (!tokens[k].is_word()) return absl::nullopt;
    }
    clause.order = ModalOrder::kSubjectFirst;
    clause.subject_first = before[0];
    clause.subject_last = before.back();
  } else if (before.size() <= 4 && modal + 1 < sentence.end_token &&
             is_pronoun(modal + 1, /*opens=*/false)) {
    clause.order = ModalOrder::kFronted;
  } else {
    return absl::nullopt;
  }
  if (clause.order != ModalOrder::kSubjectFirst) {
    if (subject_from >= sentence.end_token) return absl::nullopt;
    if (is_pronoun(subject_from, /*opens=*/false)) {
      clause.subject_first = clause.subject_last = subject_from;
      clause.pronoun = true;
    } else if (clause.order == ModalOrder::kAsked && tokens[subject_from].is_word() &&
               IsGermanDeterminer(InSmallLetters(reading.TokenText(subject_from))) &&
               !Closed().german_prepositions_with_article.Holds(reading.TokenText(subject_from))) {
      // A determiner, words in small letters, and the noun.
      size_t noun = subject_from + 1;
      while (noun < sentence.end_token && noun < subject_from + 4 && tokens[noun].is_word() &&
             small(noun) && !in_capitals) {
        ++noun;
      }
      if (noun >= sentence.end_token || !tokens[noun].is_word() ||
          !(tokens[noun].letter_case == LetterCase::kCapitalised || in_capitals)) {
        return absl::nullopt;
      }
      clause.subject_first = subject_from;
      clause.subject_last = noun;
    } else {
      return absl::nullopt;
    }
  }
  const bool werden_of_passive = IsWerdenOfPassiveToo(form);
  if (werden_of_passive &&
      (!clause.pronoun || InSmallLetters(reading.TokenText(clause.subject_last)) == "es")) {
    return absl::nullopt;
  }
  // The clause's last word.
  size_t end = clause.subject_last + 1;
  while (end < sentence.end_token && !EndsClauseMark(reading.TokenText(end))) {
    ++end;
  }
  // Quotes and closing brackets end no clause here ("… (201 Seiten) jetzt
  // öffnen?"): the clause goes on past a bracket that closes.
  while (end < sentence.end_token &&
         (reading.TokenText(end) == ")" || reading.TokenText(end) == "]")) {
    ++end;
    while (end < sentence.end_token && !EndsClauseMark(reading.TokenText(end))) ++end;
  }
  if (end < sentence.end_token &&
      !Closed().sentence_and_clause_end_marks.HoldsAsWritten(reading.TokenText(end)) &&
      reading.TokenText(end) != ",") {
    return absl::nullopt;
  }
  if (end == 0) return absl::nullopt;
  size_t verb = end - 1;
  if (verb <= clause.subject_last || !tokens[verb].is_word() || !small(verb)) {
    return absl::nullopt;
  }
  const std::string last = InSmallLetters(reading.TokenText(verb));
  if (!absl::EndsWith(last, "n") || IsGermanModal(last) ||
      (IsGermanAuxiliary(last) && last != "werden" && last != "sein" && last != "haben")) {
    return absl::nullopt;
  }
  size_t first_of_verb = verb;
  if (last == "werden") {
    // A passive's infinitive: the participle before it.
    if (verb - 1 <= clause.subject_last || !tokens[verb - 1].is_word() || !small(verb - 1)) {
      return absl::nullopt;
    }
    clause.participle = verb - 1;
    first_of_verb = verb - 1;
  }
  clause.verb = verb;
  // Two verbs joined or paired ("öffnen und drucken", "ein-/ausblenden").
  const absl::string_view before_verb = reading.TokenText(first_of_verb - 1);
  if (before_verb == "/" || absl::EndsWith(before_verb, "-") ||
      Closed().german_coordinating_conjunctions.Holds(before_verb)) {
    if (!joined_too) return absl::nullopt;
    // Out of order only where words stand before the first of the two.
    clause.joined = first_of_verb >= std::max(clause.subject_last, modal) + 4;
  }
  if (tokens[first_of_verb - 1].is_word() && InSmallLetters(before_verb) == "nicht" &&
      first_of_verb - 1 > clause.subject_last) {
    clause.negation = first_of_verb - 1;
  }
  // A placeholder cuts the decoder's runs: where the infinitive's run
  // holds no word before it, the verb moved would leave its run's mark
  // alone ("%s ?"); the table's order stands, and the check asks it.
  if (!joined_too) {
    size_t k = first_of_verb;
    while (k > clause.subject_last + 1 && IsMark(tokens[k - 1])) --k;
    if (k > clause.subject_last + 1 && tokens[k - 1].kept == KeptAs::kPlaceholder) {
      return absl::nullopt;
    }
  }
  // Or a "nicht" right after the modal and subject, before an object
  // ("Sie dürfen nicht beliebige Programme starten": "may not start").
  size_t between_begin = std::max(clause.subject_last, modal) + 1;
  if (!clause.negation.has_value() && between_begin + 1 < first_of_verb &&
      tokens[between_begin].is_word() &&
      InSmallLetters(reading.TokenText(between_begin)) == "nicht") {
    clause.negation = between_begin++;
  }
  const size_t between_end =
      clause.negation.has_value() && *clause.negation + 1 == first_of_verb ? *clause.negation
                                                                           : first_of_verb;
  bool words_between = false;
  // Two verbs joined in the clause ("dorthin wechseln oder erneut
  // öffnen"): a conjunction after a word in small letters.
  for (size_t k = clause.subject_last + 2; k < first_of_verb; ++k) {
    if (tokens[k].is_word() &&
        Closed().german_coordinating_conjunctions.Holds(reading.TokenText(k)) &&
        tokens[k - 1].is_word() && small(k - 1)) {
      if (!joined_too) return absl::nullopt;
      clause.joined = clause.joined || k - 1 > std::max(clause.subject_last, modal) + 1;
    }
  }
  for (size_t k = between_begin; k < between_end; ++k) {
    const TextToken& token = tokens[k];
    if (IsMark(token)) continue;
    words_between = true;
    // A word of digits and letters names a thing ("x86,arm64").
    const absl::string_view written = reading.TokenText(k);
    if (token.kept != KeptAs::kNotKept || token.number.has_value() ||
        token.letter_case == LetterCase::kCapitalised ||
        std::any_of(written.begin(), written.end(),
                    [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); }) ||
        (token.is_word() && IsGermanDeterminer(InSmallLetters(reading.TokenText(k))))) {
      clause.object_between = true;
    }
  }
  // A passive's participle moves with its "werden" where nothing else
  // stands between ("Kann das Album gedruckt werden?").
  if (!words_between && !clause.participle.has_value()) return absl::nullopt;
  if (werden_of_passive && !clause.object_between) return absl::nullopt;
  return clause;
}

bool HoldsModalSubjectWithoutVerb(const TextReading* reading,
                                  const std::vector<std::string>& words) {
  if (reading == nullptr || reading->language() != "de" ||
      std::none_of(words.begin(), words.end(),
                   [](const std::string& word) { return IsGermanModal(word); })) {
    return false;
  }
  const std::vector<int> in_record = reading->Align(words);
  const auto holds = [&](size_t token) {
    return std::find(in_record.begin(), in_record.end(), static_cast<int>(token)) !=
           in_record.end();
  };
  for (const int at : in_record) {
    if (at < 0 || !reading->tokens()[at].is_word() || !IsGermanModal(reading->TokenText(at))) {
      continue;
    }
    const absl::optional<ModalClause> clause = GermanModalClauseAt(*reading, at);
    if (clause.has_value() && holds(clause->subject_last) && !holds(clause->verb)) return true;
  }
  return false;
}

}  // namespace translating::native_app::mergeddict
