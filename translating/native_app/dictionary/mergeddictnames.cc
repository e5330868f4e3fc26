#include "translating/native_app/dictionary/mergeddictnames.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
bool IsListedName(absl::string_view language, NameKind kind,
                  absl::string_view word) {
  const absl::Span<const absl::string_view> names = ListedNames(language, kind);
  return std::binary_search(names.begin(), names.end(), word);
}

bool IsListedNameOfAnyLanguage(absl::string_view word) {
  for (absl::string_view language : ListedNameLanguages()) {
    if (IsListedName(language, NameKind::kGiven, word) ||
        IsListedName(language, NameKind::kSurname, word)) {
      return true;
    }
  }
  return false;
}

bool IsGermanTitleBeforeName(absl::string_view token) {
  return token == "Herr" || token == "Herrn" || token == "Frau" ||
         token == "Dr." || token == "Dr";
}

bool IsGermanDeterminer(absl::string_view token) {
  return Closed().german_determiners.Holds(token);
}

bool IsGermanPredicateLead(absl::string_view token) {
  return Closed().german_predicate_leads.HoldsIgnoringAsciiCase(token);
}

bool IsGermanAuxiliary(absl::string_view token) {
  return Closed().german_auxiliaries.HoldsIgnoringAsciiCase(token);
}

bool IsGermanModal(absl::string_view token) {
  return Closed().german_modals.HoldsIgnoringAsciiCase(token);
}

bool OpensGermanClauseWithSubject(absl::string_view token) {
  // A preposition merged with an article opens no subject ("Im Hintergrund
  // aktiviert").
  return Closed().german_clause_openers_with_subject.HoldsIgnoringAsciiCase(token) ||
         (IsGermanDeterminer(token) && !Closed().german_prepositions_with_article.Holds(token));
}

std::vector<std::string> GermanInfinitivesOf(absl::string_view form) {
  const std::string lower = absl::AsciiStrToLower(form);
  std::vector<std::string> infinitives;
  const auto add = [&](std::string infinitive) {
    if (std::find(infinitives.begin(), infinitives.end(), infinitive) == infinitives.end()) {
      infinitives.push_back(std::move(infinitive));
    }
  };
  if (absl::EndsWith(lower, "en")) add(lower);
  // Only the present's du-form and third person and the imperative turn
  // the stem's "e" into "i".
  std::vector<std::string> stems;
  for (absl::string_view ending : {"eten", "ete", "est", "et", "te", "st", "t", "e", ""}) {
    if (absl::EndsWith(lower, ending) && lower.size() >= ending.size() + 2) {
      const std::string stem = lower.substr(0, lower.size() - ending.size());
      if (ending == "st" || ending == "t" || ending.empty()) stems.push_back(stem);
      add(absl::StrCat(stem, "en"));
    }
  }
  for (const std::string& stem : stems) {
    const size_t i = stem.rfind('i');
    if (i == std::string::npos || i == 0) continue;
    std::string with_e = stem;
    with_e[i] = 'e';
    add(absl::StrCat(with_e, "en"));
  }
  return infinitives;
}

bool IsGermanSeparableParticle(absl::string_view token) {
  return Closed().german_separable_particles.HoldsAsWritten(token);
}

bool IsGermanPairOfSeparableInfinitives(absl::string_view word) {
  const size_t slash = word.find('/');
  if (slash == absl::string_view::npos || word.find('/', slash + 1) != absl::string_view::npos) {
    return false;
  }
  // The particle a side opens with, and whether a verb of at least three
  // letters ending in "n" follows it, or, cut short, only its hyphen.
  const auto separable = [](absl::string_view side, bool cut_short) {
    for (const std::string& particle : Closed().german_separable_particles.members()) {
      if (!absl::StartsWith(side, particle)) continue;
      const absl::string_view rest = side.substr(particle.size());
      if ((cut_short && rest == "-") ||
          (rest.size() >= 4 && absl::EndsWith(rest, "n") && IsLowerWord(rest))) {
        return true;
      }
    }
    return false;
  };
  return separable(word.substr(0, slash), /*cut_short=*/true) &&
         separable(word.substr(slash + 1), /*cut_short=*/false);
}

bool IsEnglishOppositeParticle(absl::string_view token) {
  return Closed().english_opposite_particles.HoldsAsWritten(token);
}

namespace {

// A side of a pair as the rules compare it: in small letters, the Latin-1
// capitals too, and "ß" as "ss", as words in capitals write it
// ("SCHLIESSEN": "schliessen", "schließen": "schliessen").
std::string ComparedSide(absl::string_view word) {
  std::string side;
  side.reserve(word.size());
  for (size_t i = 0; i < word.size(); ++i) {
    if (i + 1 < word.size() && word[i] == '\xC3' && word[i + 1] == '\x9F') {
      side += "ss";
      ++i;
      continue;
    }
    side.push_back(static_cast<char>(LowerByteAt(word, i)));
  }
  return side;
}

bool AreOppositeSides(absl::string_view a, absl::string_view b) {
  static constexpr absl::string_view kReversing[] = {"un", "de", "dis", "ent", "in"};
  static constexpr std::pair<absl::string_view, absl::string_view> kPrefixes[] = {
      {"en", "dis"}, {"in", "ex"}, {"im", "ex"}, {"in", "out"}, {"up", "down"},
      {"max", "min"}, {"an", "ab"}, {"ein", "aus"}, {"auf", "zu"},
      {"ein", "ab"}, {"hoch", "herunter"}};
  static constexpr std::pair<absl::string_view, absl::string_view> kAntonyms[] = {
      {"show", "hide"},       {"allow", "deny"},       {"start", "stop"},
      {"expand", "collapse"}, {"open", "close"},       {"yes", "no"},
      {"ja", "nein"},         {"anzeigen", "ausblenden"},
      {"zeigen", "verbergen"}, {"\xC3\xB6" "ffnen", "schliessen"},
      {"erlauben", "verweigern"}, {"starten", "stoppen"},
      {"visible", "hidden"},  {"sichtbar", "verborgen"},
      {"pause", "resume"},    {"anhalten", "fortsetzen"},
      {"verbinden", "trennen"},
      // The particles of German separable verbs that stand apart as the
      // two sides ("Melden Sie sich an oder ab").
      {"an", "ab"}, {"an", "aus"}, {"ein", "aus"}, {"auf", "zu"}};
  for (const auto& [first, second] : {std::pair<absl::string_view, absl::string_view>{a, b},
                                      std::pair<absl::string_view, absl::string_view>{b, a}}) {
    for (absl::string_view prefix : kReversing) {
      if (second.size() == prefix.size() + first.size() &&
          absl::StartsWith(second, prefix) && absl::EndsWith(second, first)) {
        return true;
      }
    }
    for (const auto& [one, other] : kPrefixes) {
      if (absl::StartsWith(first, one) && absl::StartsWith(second, other) &&
          first.size() - one.size() >= 3 &&
          first.substr(one.size()) == second.substr(other.size())) {
        return true;
      }
    }
    for (const auto& [one, other] : kAntonyms) {
      if (first == one && second == other) return true;
    }
  }
  return false;
}

}  // namespace

bool AreOppositeWords(absl::string_view a, absl::string_view b) {
  return AreOppositeSides(ComparedSide(a), ComparedSide(b));
}

bool IsStatePair(absl::string_view a, absl::string_view b,
                 absl::string_view language) {
  const std::string left = ComparedSide(a);
  const std::string right = ComparedSide(b);
  const auto is_state = [&](const std::string& word) {
    return language == "de" ? word == "an" || word == "ein" || word == "aus"
                            : word == "on" || word == "off" || word == "in" ||
                                  word == "out";
  };
  return (is_state(left) && is_state(right)) || AreOppositeSides(left, right);
}

bool AreSidesWrittenTogether(absl::string_view a, absl::string_view b,
                             absl::string_view language) {
  if (IsStatePair(a, b, language)) return true;
  // 0 for a word in small letters, 1 for a capitalised one, -1 for
  // another shape (capitals, digits, a letter or two: "TCP", "x86", "km").
  const auto shape = [](absl::string_view word) {
    if (word.size() < 3) return -1;
    int kind = 0;
    for (size_t k = 0; k < word.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(word[k]);
      if (c >= 0x80) continue;
      if (!absl::ascii_isalpha(c)) return -1;
      if (absl::ascii_isupper(c)) {
        if (k != 0) return -1;
        kind = 1;
      }
    }
    return kind;
  };
  const int left = shape(a);
  return left >= 0 && left == shape(b) &&
         !Closed().words_of_no_interface_choice.HoldsIgnoringAsciiCase(a) &&
         !Closed().words_of_no_interface_choice.HoldsIgnoringAsciiCase(b);
}

std::string WithStatePipesAsSlashes(absl::string_view line,
                                    absl::string_view language,
                                    std::vector<size_t>* pipes) {
  return WithStatePipesAsSlashes(
      line, [language](absl::string_view a, absl::string_view b) {
        return IsStatePair(a, b, language);
      },
      pipes);
}

std::string WithStatePipesAsSlashes(
    absl::string_view line,
    const std::function<bool(absl::string_view, absl::string_view)>& is_pair,
    std::vector<size_t>* pipes) {
  std::string read(line);
  size_t slashes = 0;
  const auto is_word_byte = [](char c) {
    return absl::ascii_isalpha(static_cast<unsigned char>(c)) ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  for (size_t at = 0; at < read.size(); ++at) {
    if (read[at] == '/') ++slashes;
    if (read[at] != '|') continue;
    size_t left_end = at;
    while (left_end > 0 && read[left_end - 1] == ' ') --left_end;
    size_t left_begin = left_end;
    while (left_begin > 0 && is_word_byte(read[left_begin - 1])) --left_begin;
    size_t right_begin = at + 1;
    while (right_begin < read.size() && read[right_begin] == ' ') ++right_begin;
    size_t right_end = right_begin;
    while (right_end < read.size() && is_word_byte(read[right_end])) ++right_end;
    // A pipe joins two labels unless they are states ("File | Edit",
    // "File|Edit", but "On | Off", "Show|Hide").
    const absl::string_view left = absl::string_view(read).substr(left_begin, left_end - left_begin);
    const absl::string_view right =
        absl::string_view(read).substr(right_begin, right_end - right_begin);
    if (left_begin == left_end || right_begin == right_end || !is_pair(left, right)) {
      continue;
    }
    read[at] = '/';
    pipes->push_back(slashes++);
  }
  return read;
}

bool RestoreStatePipes(absl::string_view read, const std::vector<size_t>& pipes,
                       std::string* translation) {
  std::vector<size_t> at;
  for (size_t k = 0; k < translation->size(); ++k) {
    if ((*translation)[k] == '/') at.push_back(k);
  }
  if (at.size() != static_cast<size_t>(std::count(read.begin(), read.end(), '/'))) {
    return false;
  }
  for (size_t ordinal : pipes) (*translation)[at[ordinal]] = '|';
  return true;
}

bool IsGermanVerbOfParticle(absl::string_view text, absl::string_view particle) {
  struct Side {
    absl::string_view english;
    absl::string_view german[4];
    absl::string_view plain_verb;
  };
  static constexpr Side kSides[] = {
      {"on", {"an", "ein", "auf", ""}, "aktivieren"},
      {"off", {"aus", "ab", "", ""}, "deaktivieren"},
      {"in", {"ein", "an", "herein", "hinein"}, ""},
      {"out", {"aus", "ab", "heraus", "hinaus"}, ""}};
  const std::string verb = absl::AsciiStrToLower(text);
  if (verb.empty() || verb.find(' ') != std::string::npos ||
      !absl::EndsWith(verb, "n")) {
    return false;
  }
  for (const Side& side : kSides) {
    if (side.english != particle) continue;
    if (!side.plain_verb.empty() && verb == side.plain_verb) return true;
    for (absl::string_view german : side.german) {
      if (!german.empty() && absl::StartsWith(verb, german) &&
          verb.size() >= german.size() + 3) {
        return true;
      }
    }
  }
  return false;
}

bool EndsClauseMark(absl::string_view token) {
  return Closed().clause_end_marks.HoldsAsWritten(token);
}

bool IsQuotationMark(absl::string_view token) {
  return Closed().quotation_marks.HoldsAsWritten(token);
}

}  // namespace translating::native_app::mergeddict
