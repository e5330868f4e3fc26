// The cases of the number words' property test and the judge of its
// outputs: every cardinal from 0 to 100 and a bounded random sample up to a
// million, each as words and as digits, counting one of twenty nouns of
// this file in a label, a statement, a status, a command and a question,
// or a unit of time in a time before now, after now and still to come;
// English and German. The judge reads the output by a reader of its own
// (its digits, or its number words by the grammar below), never by the
// engine's: the same number, the noun in the count's number (the singular
// after one, the plural after every other count), and a time's direction
// only where the source gives one.
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_NUMBER_WORDS_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_NUMBER_WORDS_TESTING_H_

#include <cstdint>
#include <random>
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

namespace lingoweave::localize::number_words {

enum Gender { kMasculine, kFeminine, kNeuter };

// A noun of the cases: its English and German singular and plural, each
// with the other senses a translation may take (the judge reads the
// number, not the sense), and the German gender.
struct CountedNoun {
  std::vector<std::string> en;
  std::vector<std::string> en_plural;
  std::vector<std::string> de;
  std::vector<std::string> de_plural;
  Gender gender;
};

inline const std::vector<CountedNoun>& Nouns() {
  static const auto* const nouns = new std::vector<CountedNoun>{
      {{"file"}, {"files"}, {"Datei"}, {"Dateien"}, kFeminine},
      {{"folder"}, {"folders"}, {"Ordner"}, {"Ordner"}, kMasculine},
      {{"user"}, {"users"}, {"Benutzer"}, {"Benutzer"}, kMasculine},
      {{"teacher"}, {"teachers"}, {"Lehrer"}, {"Lehrer"}, kMasculine},
      {{"room"}, {"rooms"}, {"Zimmer", "Raum"}, {"Zimmer", "R\u00e4ume"}, kNeuter},
      {{"window"}, {"windows"}, {"Fenster"}, {"Fenster"}, kNeuter},
      {{"picture", "image"}, {"pictures", "images"}, {"Bild", "Aufnahme"}, {"Bilder", "Aufnahmen"},
       kNeuter},
      {{"bottle"}, {"bottles"}, {"Flasche"}, {"Flaschen"}, kFeminine},
      {{"page"}, {"pages"}, {"Seite"}, {"Seiten"}, kFeminine},
      {{"book"}, {"books"}, {"Buch"}, {"B\u00fccher"}, kNeuter},
      {{"child"}, {"children"}, {"Kind", "Unterelement"}, {"Kinder", "Unterelemente"}, kNeuter},
      {{"car"}, {"cars"}, {"Auto", "Wagen"}, {"Autos", "Wagen"}, kNeuter},
      {{"dog"}, {"dogs"}, {"Hund"}, {"Hunde"}, kMasculine},
      {{"tree"}, {"trees"}, {"Baum"}, {"B\u00e4ume"}, kMasculine},
      {{"house"}, {"houses"}, {"Haus"}, {"H\u00e4user"}, kNeuter},
      {{"song"}, {"songs"}, {"Lied"}, {"Lieder"}, kNeuter},
      {{"apple"}, {"apples"}, {"Apfel"}, {"\u00c4pfel"}, kMasculine},
      {{"player"}, {"players"}, {"Spieler"}, {"Spieler"}, kMasculine},
      {{"city", "town"}, {"cities", "towns"}, {"Stadt"}, {"St\u00e4dte"}, kFeminine},
      {{"door"}, {"doors"}, {"T\u00fcr"}, {"T\u00fcren"}, kFeminine},
  };
  return *nouns;
}

// A unit of time: English singular and plural, German singular, plural
// and dative plural, and gender.
struct TimeUnit {
  std::string en, en_plural, de, de_plural, de_dative;
  Gender gender;
};

inline const std::vector<TimeUnit>& Units() {
  static const auto* const units = new std::vector<TimeUnit>{
      {"minute", "minutes", "Minute", "Minuten", "Minuten", kFeminine},
      {"hour", "hours", "Stunde", "Stunden", "Stunden", kFeminine},
      {"day", "days", "Tag", "Tage", "Tagen", kMasculine},
      {"week", "weeks", "Woche", "Wochen", "Wochen", kFeminine},
      {"month", "months", "Monat", "Monate", "Monaten", kMasculine},
      {"year", "years", "Jahr", "Jahre", "Jahren", kNeuter},
  };
  return *units;
}

// ---- The test's own writer and reader of numbers in words.

inline const std::vector<std::string>& EnglishSmall() {
  static const auto* const words = new std::vector<std::string>{
      "zero",    "one",     "two",       "three",    "four",     "five",    "six",
      "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
      "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
  return *words;
}
inline const std::vector<std::string>& EnglishTens() {
  static const auto* const words = new std::vector<std::string>{
      "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  return *words;
}
inline const std::vector<std::string>& GermanSmall() {
  static const auto* const words = new std::vector<std::string>{
      "null",     "eins",     "zwei",     "drei",     "vier",     "f\u00fcnf",     "sechs",
      "sieben",   "acht",     "neun",     "zehn",     "elf",      "zw\u00f6lf",    "dreizehn",
      "vierzehn", "f\u00fcnfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
  return *words;
}
inline const std::vector<std::string>& GermanTens() {
  static const auto* const words = new std::vector<std::string>{
      "", "", "zwanzig", "drei\u00dfig", "vierzig", "f\u00fcnfzig", "sechzig", "siebzig",
      "achtzig", "neunzig"};
  return *words;
}

inline std::string EnglishBelowThousand(uint64_t n) {
  std::vector<std::string> words;
  if (n >= 100) {
    words.push_back(absl::StrCat(EnglishSmall()[n / 100], " hundred"));
    n %= 100;
    if (n == 0) return words[0];
  }
  if (n < 20) {
    words.push_back(EnglishSmall()[n]);
  } else {
    words.push_back(n % 10 == 0 ? EnglishTens()[n / 10]
                                : absl::StrCat(EnglishTens()[n / 10], "-", EnglishSmall()[n % 10]));
  }
  return absl::StrJoin(words, " ");
}

// Up to a million.
inline std::string SpellEnglish(uint64_t n) {
  if (n == 1000000) return "one million";
  if (n < 1000) return EnglishBelowThousand(n);
  std::string text = absl::StrCat(EnglishBelowThousand(n / 1000), " thousand");
  if (n % 1000 != 0) absl::StrAppend(&text, " ", EnglishBelowThousand(n % 1000));
  return text;
}

// "ein" before a noun of the gender, in the nominative or accusative or
// dative.
inline std::string GermanOne(Gender gender, bool accusative, bool dative) {
  if (dative) return gender == kFeminine ? "einer" : "einem";
  if (gender == kFeminine) return "eine";
  return gender == kMasculine && accusative ? "einen" : "ein";
}

inline std::string GermanBelowThousand(uint64_t n, bool alone) {
  std::string text;
  if (n >= 100) {
    absl::StrAppend(&text, n / 100 == 1 ? "ein" : GermanSmall()[n / 100], "hundert");
    n %= 100;
    if (n == 0) return text;
  }
  if (n == 1) return absl::StrCat(text, alone ? "eins" : "ein");
  if (n < 20) return absl::StrCat(text, GermanSmall()[n]);
  if (n % 10 != 0) absl::StrAppend(&text, n % 10 == 1 ? "ein" : GermanSmall()[n % 10], "und");
  return absl::StrCat(text, GermanTens()[n / 10]);
}

// Up to a million; one is the caller's.
inline std::string SpellGerman(uint64_t n) {
  if (n == 1000000) return "eine Million";
  if (n < 1000) return GermanBelowThousand(n, true);
  std::string text = absl::StrCat(n / 1000 == 1 ? "ein" : GermanBelowThousand(n / 1000, false),
                                  "tausend");
  if (n % 1000 != 0) absl::StrAppend(&text, GermanBelowThousand(n % 1000, true));
  return text;
}

// Reads the number in words of the language that the words [*at, ...)
// open, advancing *at past it; English words split at hyphens, "and"
// between them allowed; German compounds read part by part.
inline absl::optional<uint64_t> ReadNumber(const std::vector<std::string>& words, size_t* at,
                                           bool english) {
  uint64_t total = 0, group = 0;
  bool any = false;
  size_t k = *at;
  if (english) {
    for (; k < words.size(); ++k) {
      const std::string w = absl::AsciiStrToLower(words[k]);
      if (w == "and" && any) continue;
      bool known = false;
      for (absl::string_view part : absl::StrSplit(w, '-')) {
        known = false;
        for (uint64_t v = 0; v < 20; ++v) {
          if (part == EnglishSmall()[v]) group += v, known = true;
        }
        for (uint64_t v = 2; v < 10; ++v) {
          if (part == EnglishTens()[v]) group += 10 * v, known = true;
        }
        if (part == "hundred") group *= 100, known = true;
        if (part == "thousand") total += group * 1000, group = 0, known = true;
        if (part == "million") total += group * 1000000, group = 0, known = true;
        if (!known) break;
      }
      if (!known) break;
      any = true;
    }
  } else {
    for (; k < words.size(); ++k) {
      std::string w = absl::AsciiStrToLower(words[k]);
      w = absl::StrReplaceAll(w, {{"\u00dc", "\u00fc"}, {"\u00d6", "\u00f6"}});
      if (w == "million" || w == "millionen") {
        if (!any) break;
        total += group * 1000000, group = 0;
        continue;
      }
      if (any && total == 0 && group != 0) break;  // a second number
      size_t p = 0;
      bool ok = true;
      uint64_t part_group = 0, part_total = 0;
      while (p < w.size() && ok) {
        ok = false;
        size_t best = 0;
        uint64_t value = 0;
        int kind = 0;  // 1 number, 2 hundert, 3 tausend, 4 und
        const auto consider = [&](const std::string& word, uint64_t v, int k2) {
          if (word.size() > best && w.compare(p, word.size(), word) == 0) {
            best = word.size(), value = v, kind = k2;
          }
        };
        for (uint64_t v = 0; v < 20; ++v) consider(GermanSmall()[v], v, 1);
        for (uint64_t v = 2; v < 10; ++v) consider(GermanTens()[v], v * 10, 1);
        for (const char* one : {"ein", "eine", "einen", "einem", "einer", "eines"}) {
          consider(one, 1, 1);
        }
        consider("hundert", 100, 2);
        consider("tausend", 1000, 3);
        consider("und", 0, 4);
        if (best == 0) break;
        ok = true;
        p += best;
        if (kind == 1) part_group += value;
        if (kind == 2) part_group = (part_group == 0 ? 1 : part_group) * 100;
        if (kind == 3) part_total += (part_group == 0 ? 1 : part_group) * 1000, part_group = 0;
      }
      if (!ok || p != w.size()) break;
      total += part_total;
      group += part_group;
      any = true;
    }
  }
  if (!any) return absl::nullopt;
  *at = k;
  return total + group;
}

// ---- The cases.

enum class Frame { kLabel, kStatement, kStatus, kCommand, kQuestion, kAgo, kIn, kLeft };

struct Case {
  std::string source;
  uint64_t count;
  bool words;       // the count in words, else digits
  int noun;         // of Nouns(), or -1 for a unit of time
  int unit;         // of Units(), or -1
  Frame frame;
};

inline bool IsTime(Frame frame) {
  return frame == Frame::kAgo || frame == Frame::kIn || frame == Frame::kLeft;
}

inline std::string Capitalised(std::string text) {
  if (!text.empty()) text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  return text;
}

// The count as the source writes it before a noun or unit of the gender
// (German "ein" declined by the frame's case).
inline std::string CountText(uint64_t count, bool words, bool english, Gender gender,
                             bool accusative, bool dative) {
  if (!words) return absl::StrCat(count);
  if (english) return SpellEnglish(count);
  if (count == 1) return GermanOne(gender, accusative, dative);
  return SpellGerman(count);
}

inline std::string SourceLine(const Case& c, bool english) {
  const bool one = c.count == 1;
  if (IsTime(c.frame)) {
    const TimeUnit& unit = Units()[c.unit];
    const bool dative = !english && c.frame != Frame::kLeft;
    const std::string count = CountText(c.count, c.words, english, unit.gender, false, dative);
    const std::string noun = english ? (one ? unit.en : unit.en_plural)
                                     : (one ? unit.de : dative ? unit.de_dative : unit.de_plural);
    switch (c.frame) {
      case Frame::kAgo:
        return english ? absl::StrCat("Saved ", count, " ", noun, " ago")
                       : absl::StrCat("Vor ", count, " ", noun, " gespeichert");
      case Frame::kIn:
        return english ? absl::StrCat("Expires in ", count, " ", noun)
                       : absl::StrCat("L\u00e4uft in ", count, " ", noun, " ab");
      default:
        return english ? absl::StrCat(count, " ", noun, " left")
                       : absl::StrCat("Noch ", count, " ", noun);
    }
  }
  const CountedNoun& noun = Nouns()[c.noun];
  const std::string& word = english ? (one ? noun.en[0] : noun.en_plural[0])
                                    : (one ? noun.de[0] : noun.de_plural[0]);
  const bool accusative = c.frame == Frame::kStatement || c.frame == Frame::kCommand ||
                          c.frame == Frame::kQuestion;
  const std::string count = CountText(c.count, c.words, english, noun.gender, accusative, false);
  switch (c.frame) {
    case Frame::kLabel:
      return Capitalised(absl::StrCat(count, " ", word));
    case Frame::kStatement:
      return english ? absl::StrCat("You have ", count, " ", word, ".")
                     : absl::StrCat("Sie haben ", count, " ", word, ".");
    case Frame::kStatus:
      return english ? Capitalised(absl::StrCat(count, " ", word, " selected"))
                     : Capitalised(absl::StrCat(count, " ", word, " ausgew\u00e4hlt"));
    case Frame::kCommand:
      return english ? absl::StrCat("Delete ", count, " ", word, ".")
                     : absl::StrCat("L\u00f6schen Sie ", count, " ", word, ".");
    default:
      return english ? absl::StrCat("Copy ", count, " ", word, "?")
                     : Capitalised(absl::StrCat(count, " ", word, " kopieren?"));
  }
}

// Every cardinal from 0 to 100 and `sampled` more up to a million (a
// fixed seed), each in words and in digits; frames and nouns in turn.
inline std::vector<Case> Cases(bool english, int sampled) {
  std::vector<uint64_t> counts;
  for (uint64_t n = 0; n <= 100; ++n) counts.push_back(n);
  std::mt19937_64 random(234);
  std::uniform_int_distribution<uint64_t> up_to_a_million(101, 1000000);
  for (int k = 0; k < sampled; ++k) counts.push_back(up_to_a_million(random));
  constexpr Frame kFrames[] = {Frame::kLabel,   Frame::kStatement, Frame::kStatus,
                               Frame::kCommand, Frame::kQuestion,  Frame::kAgo,
                               Frame::kIn,      Frame::kLeft};
  std::vector<Case> cases;
  size_t turn = 0;
  for (uint64_t count : counts) {
    for (bool words : {true, false}) {
      Case c;
      c.count = count;
      c.words = words;
      c.frame = kFrames[turn % 8];
      c.noun = IsTime(c.frame) ? -1 : static_cast<int>(turn % Nouns().size());
      c.unit = IsTime(c.frame) ? static_cast<int>(turn % Units().size()) : -1;
      c.source = SourceLine(c, english);
      cases.push_back(std::move(c));
      ++turn;
    }
  }
  return cases;
}

// The output's words: letters, digits and inner hyphens, the rest cut.
inline std::vector<std::string> OutputWords(const std::string& out) {
  std::vector<std::string> words;
  std::string word;
  for (size_t k = 0; k <= out.size(); ++k) {
    const unsigned char c = k < out.size() ? out[k] : ' ';
    if (c >= 0x80 || absl::ascii_isalnum(c) || (c == '-' && !word.empty())) {
      word.push_back(static_cast<char>(c));
    } else if (!word.empty()) {
      while (!word.empty() && word.back() == '-') word.pop_back();
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

inline bool AmongWords(const std::string& word, const std::vector<std::string>& forms) {
  for (const std::string& form : forms) {
    if (absl::AsciiStrToLower(form) == absl::AsciiStrToLower(word)) return true;
  }
  return false;
}

// What is wrong with the output of a case translated out of English
// (`english`) or into it; empty where nothing is.
inline std::string Judge(const Case& c, bool english, const std::string& out) {
  const bool into_english = !english;
  const std::vector<std::string> words = OutputWords(out);
  // The words of the noun in the count's number, and in the other.
  std::vector<std::string> right, wrong;
  const bool one = c.count == 1;
  if (c.noun >= 0) {
    const CountedNoun& noun = Nouns()[c.noun];
    right = into_english ? (one ? noun.en : noun.en_plural) : (one ? noun.de : noun.de_plural);
    wrong = into_english ? (one ? noun.en_plural : noun.en) : (one ? noun.de_plural : noun.de);
  } else {
    const TimeUnit& unit = Units()[c.unit];
    right = into_english ? std::vector<std::string>{one ? unit.en : unit.en_plural}
                         : std::vector<std::string>{one ? unit.de : unit.de_plural,
                                                    one ? unit.de : unit.de_dative};
  }
  absl::optional<uint64_t> found;
  size_t noun_at = words.size();
  for (size_t k = 0; k < words.size() && !found.has_value(); ++k) {
    size_t end = k;
    absl::optional<uint64_t> value;
    if (absl::ascii_isdigit(static_cast<unsigned char>(words[k][0]))) {
      uint64_t digits = 0;
      bool all = true;
      for (char d : words[k]) {
        if (!absl::ascii_isdigit(static_cast<unsigned char>(d))) all = false;
        digits = digits * 10 + (d - '0');
      }
      if (all) value = digits, end = k + 1;
    } else if (one && (AmongWords(words[k], {"a", "an", "one", "ein", "eine", "einen", "einem",
                                             "einer", "eines"}))) {
      value = 1, end = k + 1;
    } else {
      value = ReadNumber(words, &end, into_english);
    }
    if (value.has_value() && end < words.size() && AmongWords(words[end], right)) {
      found = value;
      noun_at = end;
    } else if (value.has_value() && end < words.size() && AmongWords(words[end], wrong)) {
      return absl::StrCat("the noun after ", *value, " in the other number");
    }
  }
  if (!found.has_value()) return "no count before the noun in its number";
  if (*found != c.count) return absl::StrCat("the count is ", *found);
  // Directions: those the frame gives, and no other.
  const std::string lower = absl::AsciiStrToLower(out);
  const auto holds = [&](absl::string_view word) {
    for (const std::string& w : words) {
      if (absl::AsciiStrToLower(w) == word) return true;
    }
    return false;
  };
  if (into_english) {
    if ((c.frame == Frame::kAgo) != holds("ago")) return "\"ago\" wrong";
    if ((c.frame == Frame::kLeft) != holds("left")) return "\"left\" wrong";
    if (c.frame == Frame::kIn && (noun_at < 2 || absl::AsciiStrToLower(words[noun_at - 2]) != "in") &&
        !absl::StrContains(lower, "in ")) {
      return "\"in\" lost";
    }
  } else {
    if ((c.frame == Frame::kAgo) != holds("vor")) return "\"vor\" wrong";
    if ((c.frame == Frame::kLeft) != holds("noch")) return "\"noch\" wrong";
    if (c.frame == Frame::kIn && !holds("in")) return "\"in\" lost";
  }
  return "";
}

}  // namespace lingoweave::localize::number_words

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_NUMBER_WORDS_TESTING_H_
