// Clock times, the unit "second", number signs, counted nouns and German
// number homographs, generated from templates by form and slot, both ways
// through lingoweave-translate and lingoweave-localize (a file of strings
// and a template): a clock time with minutes ("ten to four", "zwanzig nach
// sechs", "Viertel vor", "halb", "fünf vor halb") in every slot; "a second"
// and "one second" the unit wherever no noun follows; "no." and "Nr." in
// any letter case before a number word; a noun after "of" and a count,
// after a quantifier and in a participle status in the count's number; "es
// gibt" by the number of what there is; and a German number word as the
// verb after a fronted word, as the noun after an article and an
// adjective, in an idiom only where its words stand together and it counts
// no noun. Each output is judged by this file's own writer of times and
// numbers and its own lists of senses: right, reported by the program, or
// silently wrong, which fails the test.

#include <functional>
#include <iostream>
#include <map>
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
#include "examples/localize/number_words_testing.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize::times_and_homographs {
namespace {

namespace nw = number_words;
using programs_run::RunPrograms;
using programs_run::Written;

// ---- Reading an output.

// The output's words in small letters (the German capitals with umlauts
// too), inner hyphens kept.
std::vector<std::string> SmallWords(const std::string& out) {
  std::vector<std::string> words = nw::OutputWords(out);
  for (std::string& word : words) {
    word = absl::StrReplaceAll(absl::AsciiStrToLower(word),
                               {{"\u00c4", "\u00e4"}, {"\u00d6", "\u00f6"}, {"\u00dc", "\u00fc"}});
  }
  return words;
}

// Where the words hold `phrase` (words between blanks, in small letters)
// whole: the index of its first word, or -1.
int PhraseAt(const std::vector<std::string>& words, absl::string_view phrase) {
  const std::vector<std::string> wanted = absl::StrSplit(phrase, ' ', absl::SkipEmpty());
  if (wanted.empty()) return -1;
  for (size_t k = 0; k + wanted.size() <= words.size(); ++k) {
    bool all = true;
    for (size_t j = 0; j < wanted.size() && all; ++j) all = words[k + j] == wanted[j];
    if (all) return static_cast<int>(k);
  }
  return -1;
}

// Whether the words hold one of the phrases between '|'.
bool HoldsOneOf(const std::vector<std::string>& words, absl::string_view phrases) {
  for (absl::string_view phrase : absl::StrSplit(phrases, '|')) {
    if (PhraseAt(words, phrase) >= 0) return true;
  }
  return false;
}

// A judge by words: each of `wanted` (phrases between '|') stands whole,
// none of `unwanted` does.
std::function<std::string(const std::string&)> ByWords(std::vector<std::string> wanted,
                                                       std::vector<std::string> unwanted) {
  return [wanted = std::move(wanted), unwanted = std::move(unwanted)](const std::string& out) {
    const std::vector<std::string> words = SmallWords(out);
    for (const std::string& phrases : wanted) {
      if (!HoldsOneOf(words, phrases)) return absl::StrCat("lacks \"", phrases, "\"");
    }
    for (const std::string& phrase : unwanted) {
      if (PhraseAt(words, phrase) >= 0) return absl::StrCat("holds \"", phrase, "\"");
    }
    return std::string();
  };
}

// A number as the test writes it in a language, in small letters: digits
// where the source wrote digits, German one as "eins" alone.
std::string NumberText(uint64_t value, bool digits, bool english) {
  if (digits) return absl::StrCat(value);
  return english ? nw::SpellEnglish(value) : nw::SpellGerman(value);
}

// ---- The probes.

struct Probe {
  std::string text;
  std::string form;
  std::string slot;
  std::function<std::string(const std::string&)> fault;
  // A word of the line the package holds no sense of there (an idiom it
  // lacks): the line may keep it as written, unreported.
  std::string lacking = {};
};

std::string Filled(absl::string_view frame, absl::string_view filler) {
  std::string text = absl::StrReplaceAll(frame, {{"<X>", filler}});
  // A filler that opens the line opens with a capital.
  if (absl::StartsWith(frame, "<X>") && !text.empty()) {
    text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  }
  return text;
}

struct Frame {
  const char* slot;
  const char* text;
};

// ---- Clock times with minutes.

// A time of day on a twelve-hour clock: the minutes after the hour.
struct Clock {
  int hour;     // 1 to 12
  int minutes;  // 0 to 59
  bool digits;  // the hour in digits
};

int NextHour(int hour) { return hour % 12 + 1; }

// How English says it: "ten to four", "quarter past one", "half past six".
std::string EnglishClock(const Clock& t) {
  const int m = t.minutes;
  const bool to = m > 30;
  const int hour = to ? NextHour(t.hour) : t.hour;
  const int by = to ? 60 - m : m;
  const std::string h = NumberText(hour, t.digits, true);
  if (m == 30) return absl::StrCat("half past ", h);
  return absl::StrCat(by == 15 ? "quarter" : nw::SpellEnglish(by), to ? " to " : " past ", h);
}

// How German says it, each way it may: "zehn vor vier", "Viertel nach
// eins", "halb sieben" (half past six), "fünf vor halb sieben" (6:25).
std::vector<std::string> GermanClocks(const Clock& t) {
  const int m = t.minutes;
  const bool vor = m > 30;
  const int by = vor ? 60 - m : m;
  const std::string h = NumberText(vor ? NextHour(t.hour) : t.hour, t.digits, false);
  const std::string next = NumberText(NextHour(t.hour), t.digits, false);
  if (m == 30) return {absl::StrCat("halb ", next)};
  if (by == 15) return {absl::StrCat("viertel ", vor ? "vor " : "nach ", h)};
  std::vector<std::string> ways = {
      absl::StrCat(nw::SpellGerman(by), vor ? " vor " : " nach ", h)};
  if (m == 25) ways.push_back(absl::StrCat("f\u00fcnf vor halb ", next));
  if (m == 35) ways.push_back(absl::StrCat("f\u00fcnf nach halb ", next));
  return ways;
}

std::vector<Probe> ClockProbes(bool english) {
  const std::vector<Frame> frames =
      english ? std::vector<Frame>{{"statement", "The meeting ends at <X>."},
                                   {"fronted", "At <X> the meeting ends."},
                                   {"it is", "It is <X>."},
                                   {"first", "<X> is too late."},
                                   {"question", "Does the backup start at <X>?"},
                                   {"command", "Start the backup at <X>."},
                                   {"status", "Backup planned for <X>."},
                                   {"label", "Meeting at <X>"},
                                   {"label in brackets", "Alarm (<X>)"}}
              : std::vector<Frame>{{"statement", "Das Treffen endet um <X>."},
                                   {"fronted", "Um <X> endet das Treffen."},
                                   {"es ist", "Es ist <X>."},
                                   {"first", "<X> ist zu sp\u00e4t."},
                                   {"question", "Beginnt die Sicherung um <X>?"},
                                   {"command", "Starten Sie die Sicherung um <X>."},
                                   {"status", "Sicherung f\u00fcr <X> geplant."},
                                   {"label", "Treffen um <X>"},
                                   {"label in brackets", "Wecker (<X>)"}};
  // Minutes past the hour, each written as the source language says it.
  const std::vector<int> minutes = english
                                       ? std::vector<int>{55, 50, 40, 35, 5, 10, 20, 25, 45, 15, 30}
                                       : std::vector<int>{55, 50, 40, 5, 10, 20, 45, 15, 30, 25, 35};
  std::vector<Probe> probes;
  size_t turn = 0;
  for (const int m : minutes) {
    for (const Frame& frame : frames) {
      Clock t{static_cast<int>(1 + (turn * 5) % 12), m, turn % 4 == 3};
      ++turn;
      std::string source;
      if (english) {
        source = EnglishClock(t);
      } else {
        std::vector<std::string> ways = GermanClocks(t);
        // "fünf vor halb" for 25 and 35 minutes, as German says them.
        source = m == 25 || m == 35 ? ways.back() : ways.front();
        if (m == 15 || m == 45) source[0] = 'V';  // "Viertel"
      }
      Probe probe;
      probe.text = Filled(frame.text, source);
      probe.form = "clock time with minutes";
      probe.slot = frame.slot;
      const std::vector<std::string> wanted =
          english ? GermanClocks(t) : std::vector<std::string>{EnglishClock(t)};
      probe.fault = [wanted](const std::string& out) {
        const std::vector<std::string> words = SmallWords(out);
        for (const std::string& way : wanted) {
          if (PhraseAt(words, way) >= 0) return std::string();
        }
        return absl::StrCat("lacks \"", absl::StrJoin(wanted, "\" or \""), "\"");
      };
      probes.push_back(std::move(probe));
    }
  }
  // A range is no clock time.
  if (english) {
    probes.push_back({"Count from ten to four.", "clock time with minutes", "range",
                      ByWords({"zehn", "vier"}, {"zehn vor vier"})});
    probes.push_back({"Lower the level from five to two.", "clock time with minutes", "range",
                      ByWords({"f\u00fcnf", "zwei"}, {"f\u00fcnf vor zwei"})});
  } else {
    probes.push_back({"Nach vier Tagen war es fertig.", "clock time with minutes", "count",
                      ByWords({"four days"}, {"past four", "to four"})});
    probes.push_back({"Vor zw\u00f6lf Jahren war es anders.", "clock time with minutes", "count",
                      ByWords({"twelve years"}, {"to twelve"})});
  }
  return probes;
}

// ---- "a second" the unit where no noun follows; before one the ordinal.

std::vector<Probe> SecondProbes(bool english) {
  std::vector<Probe> probes;
  if (english) {
    const std::vector<Frame> frames = {
        {"before a clause", "Wait <X> before you reconnect."},
        {"before and", "Wait <X> and try again."},
        {"before while", "Hold on <X> while the file loads."},
        {"first", "<X> later the file opened."},
        {"before a comma", "Give me <X>, please."},
        {"before to", "It takes <X> to start."},
        {"question", "Can you wait <X> before you click?"},
        {"status", "Paused for <X> before the upload."},
        {"after in", "Retry in <X>."},
        {"label", "Delay: <X>"},
        {"before an adverb", "Wait <X> longer."},
    };
    for (const char* unit : {"a second", "one second"}) {
      for (const Frame& frame : frames) {
        probes.push_back({Filled(frame.text, unit), "a second: the unit", frame.slot,
                          ByWords({"sekunde"}, {"zweite", "zweiten", "zweiter", "zweites",
                                                "nachschlag", "sekund\u00e4r"})});
      }
    }
    for (const char* line : {"Make a second copy before you reconnect.",
                             "A second copy was saved.", "Open a second window and wait.",
                             "Take a second look at the file."}) {
      probes.push_back({line, "a second: the unit", "ordinal before a noun",
                        ByWords({"zweite|zweiten|zweiter|zweites"}, {"sekunde"})});
    }
  } else {
    for (const char* line :
         {"Warten Sie eine Sekunde, bevor Sie sich neu verbinden.",
          "Warte eine Sekunde und versuche es erneut.",
          "Eine Sekunde sp\u00e4ter wurde die Datei ge\u00f6ffnet.", "Es dauert eine Sekunde.",
          "K\u00f6nnen Sie eine Sekunde warten?", "F\u00fcr eine Sekunde angehalten."}) {
      probes.push_back({line, "a second: the unit", "unit",
                        ByWords({"a second|one second"}, {"two", "2nd"})});
    }
    probes.push_back({"Erstellen Sie eine zweite Kopie.", "a second: the unit",
                      "ordinal before a noun", ByWords({"second copy"}, {})});
  }
  return probes;
}

// ---- The number sign before a number word, in any letter case.

std::vector<Probe> NumberSignProbes(bool english) {
  const std::vector<Frame> frames =
      english ? std::vector<Frame>{{"label", "Page <X>"},
                                   {"statement", "Room <X> is free."},
                                   {"command", "Go to track <X> now."},
                                   {"question", "Is room <X> free?"},
                                   {"status", "File <X> saved."},
                                   {"first", "<X> is free."}}
              : std::vector<Frame>{{"label", "Seite <X>"},
                                   {"statement", "Zimmer <X> ist frei."},
                                   {"command", "Gehen Sie jetzt zu Titel <X>."},
                                   {"question", "Ist Zimmer <X> frei?"},
                                   {"status", "Datei <X> gespeichert."},
                                   {"first", "<X> ist frei."}};
  const std::vector<const char*> signs =
      english ? std::vector<const char*>{"no.", "No.", "NO."}
              : std::vector<const char*>{"Nr.", "NR.", "nr."};
  const std::vector<uint64_t> values = {6, 13, 5, 21, 12, 7};
  std::vector<Probe> probes;
  size_t turn = 0;
  for (const char* sign : signs) {
    for (const Frame& frame : frames) {
      const uint64_t value = values[turn % values.size()];
      std::string word = NumberText(value, false, english);
      // The number word in small letters, with a capital, in capitals.
      if (turn % 3 == 1) word[0] = absl::ascii_toupper(static_cast<unsigned char>(word[0]));
      if (turn % 3 == 2) word = absl::AsciiStrToUpper(word);
      ++turn;
      const std::string number = NumberText(value, false, !english);
      const std::string wanted =
          english ? absl::StrCat("nr ", number, "|nr ", value)
                  : absl::StrCat("no ", number, "|no ", value, "|number ", number, "|number ",
                                 value);
      const std::vector<std::string> unwanted =
          english ? std::vector<std::string>{"kein", "keine", "nein", "nicht"}
                  : std::vector<std::string>{"not", "nr"};
      probes.push_back({Filled(frame.text, absl::StrCat(sign, " ", word)), "number sign",
                        frame.slot, ByWords({wanted}, unwanted)});
    }
  }
  // A whole line in capitals keeps the sign in capitals.
  const std::string capitals = english ? "TRACK NO. SEVEN" : "TITEL NR. SIEBEN";
  const std::string sign = english ? "NR" : "NO";
  probes.push_back({capitals, "number sign", "line in capitals",
                    [sign, english](const std::string& out) {
                      const std::vector<std::string> words = nw::OutputWords(out);
                      for (size_t k = 0; k + 1 < words.size(); ++k) {
                        if (words[k] == sign &&
                            absl::AsciiStrToLower(words[k + 1]) == (english ? "sieben" : "seven")) {
                          return std::string();
                        }
                      }
                      return absl::StrCat("lacks \"", sign, "\" and the number");
                    }});
  return probes;
}

// ---- Counted nouns: after "of" and a count, after a quantifier, in a
// participle status; "es gibt" by what there is.

// A noun of the counts: each language's singular and plural, with the
// senses a translation may take (the judge reads the number, not the
// sense), and the German gender ('m', 'f', 'n').
struct Noun {
  std::vector<std::string> en, en_plural, de, de_plural;
  char gender;
  // Only as an English source: the package reads German "Links" as "left".
  bool english_only = false;
};

const std::vector<Noun>& Nouns() {
  static const auto* const nouns = new std::vector<Noun>{
      {{"map", "card", "ticket", "pass", "chart"},
       {"maps", "cards", "tickets", "passes", "charts"}, {"Karte"}, {"Karten"}, 'f'},
      {{"file"}, {"files"}, {"Datei"}, {"Dateien"}, 'f'},
      {{"song", "tune", "lied", "hymn", "air"}, {"songs", "tunes", "lieder", "hymns", "airs"},
       {"Lied"}, {"Lieder"}, 'n'},
      {{"picture", "image", "photo"}, {"pictures", "images", "photos"}, {"Bild", "Foto"},
       {"Bilder", "Fotos"}, 'n'},
      {{"photo", "photograph", "picture"}, {"photos", "photographs", "pictures"}, {"Foto"},
       {"Fotos"}, 'n'},
      {{"page", "side", "party"}, {"pages", "sides", "parties"}, {"Seite"}, {"Seiten"}, 'f'},
      {{"document"}, {"documents"}, {"Dokument", "Urkunde"}, {"Dokumente", "Urkunden"}, 'n'},
      {{"contact"}, {"contacts"}, {"Kontakt"}, {"Kontakte"}, 'm'},
      {{"book"}, {"books"}, {"Buch"}, {"B\u00fccher"}, 'n'},
      {{"folder"}, {"folders"}, {"Ordner"}, {"Ordner"}, 'm'},
      {{"update"}, {"updates"}, {"Update", "Aktualisierung"}, {"Updates", "Aktualisierungen"},
       'n'},
      {{"link", "connection"}, {"links", "connections"}, {"Link", "Verbindung", "Verkn\u00fcpfung"},
       {"Links", "Verbindungen", "Verkn\u00fcpfungen"}, 'm', true},
  };
  return *nouns;
}

// The source's spelling of a noun.
std::string SourceNoun(const Noun& noun, bool english, bool plural) {
  return english ? (plural ? noun.en_plural[0] : noun.en[0])
                 : (plural ? noun.de_plural[0] : noun.de[0]);
}

// Whether a word of the output is a sense of the noun in the number.
bool IsSense(const Noun& noun, bool into_english, bool plural, const std::string& word) {
  const std::vector<std::string>& senses =
      into_english ? (plural ? noun.en_plural : noun.en) : (plural ? noun.de_plural : noun.de);
  for (const std::string& sense : senses) {
    const std::vector<std::string> small = SmallWords(sense);
    if (small.size() == 1 && small[0] == word) return true;
  }
  return false;
}

// The judge of a counted noun: after the word or words `before` (in
// small letters; empty for anywhere) stands the noun in the number, and
// no sense of the other number follows them (where the two differ).
std::function<std::string(const std::string&)> CountedNoun(const Noun& noun, bool into_english,
                                                           bool plural,
                                                           std::vector<std::string> before) {
  return [&noun, into_english, plural, before = std::move(before)](const std::string& out) {
    const std::vector<std::string> words = SmallWords(out);
    bool found = false;
    for (size_t k = 0; k < words.size(); ++k) {
      size_t at = k;
      if (!before.empty()) {
        bool after = false;
        for (const std::string& phrase : before) {
          const std::vector<std::string> parts = absl::StrSplit(phrase, ' ');
          if (k + parts.size() > words.size()) continue;
          bool all = true;
          for (size_t j = 0; j < parts.size() && all; ++j) all = words[k + j] == parts[j];
          if (all) {
            after = true;
            at = k + parts.size();
            break;
          }
        }
        if (!after || at >= words.size()) continue;
      }
      if (IsSense(noun, into_english, plural, words[at])) found = true;
      if (IsSense(noun, into_english, !plural, words[at]) &&
          !IsSense(noun, into_english, plural, words[at])) {
        return absl::StrCat("\"", words[at], "\" in the other number");
      }
    }
    return found ? std::string() : std::string("no sense of the noun in its number");
  };
}

std::vector<Probe> CountProbes(bool english) {
  std::vector<Probe> probes;
  const std::vector<const char*> participles =
      english ? std::vector<const char*>{"downloaded", "saved", "deleted", "copied", "found"}
              : std::vector<const char*>{"heruntergeladen", "gespeichert", "gel\u00f6scht",
                                         "kopiert", "gefunden"};
  const auto participle = [&](size_t k) { return participles[k % participles.size()]; };
  // The second count of "<count> of <count> <nouns>", as written and as
  // the other language may write it.
  struct Pair {
    const char* first;
    const char* second;
    uint64_t value;
    bool digits;
  };
  const std::vector<Pair> pairs =
      english ? std::vector<Pair>{{"Thirteen", "14", 14, true},
                                  {"Two", "three", 3, false},
                                  {"3", "12", 12, true},
                                  {"Five", "twenty", 20, false},
                                  {"One", "14", 14, true}}
              : std::vector<Pair>{{"Dreizehn", "14", 14, true},
                                  {"Zwei", "drei", 3, false},
                                  {"3", "12", 12, true},
                                  {"F\u00fcnf", "zwanzig", 20, false},
                                  {"Sieben", "acht", 8, false}};
  const std::vector<std::pair<const char*, uint64_t>> counts =
      english ? std::vector<std::pair<const char*, uint64_t>>{{"5", 5}, {"Twelve", 12}, {"2", 2},
                                                             {"Three", 3}, {"40", 40}}
              : std::vector<std::pair<const char*, uint64_t>>{{"5", 5}, {"Zw\u00f6lf", 12}, {"2", 2},
                                                             {"Drei", 3}, {"40", 40}};
  size_t turn = 0;
  for (const Noun& noun : Nouns()) {
    if (noun.english_only && !english) continue;
    const std::string nouns = SourceNoun(noun, english, true);
    // After "of" and a count.
    for (size_t k = 0; k < 2; ++k) {
      const Pair& pair = pairs[(turn + k) % pairs.size()];
      const bool one = absl::string_view(pair.first) == "One";
      const std::string text =
          english ? absl::StrCat(pair.first, " of ", pair.second, " ", nouns, one ? " was " : " were ",
                                 participle(turn + k), ".")
                  : absl::StrCat(pair.first, " von ", pair.second, " ", nouns, " wurden ",
                                 participle(turn + k), ".");
      const std::string value = NumberText(pair.value, pair.digits, !english);
      probes.push_back({text, "noun after of and a count", "status",
                        CountedNoun(noun, !english, true, {value})});
    }
    // After a quantifier.
    const std::vector<std::pair<std::string, std::vector<std::string>>> quantified =
        english ? std::vector<std::pair<std::string, std::vector<std::string>>>{
                      {absl::StrCat("All ", nouns, " ", participle(turn), "."), {"alle"}},
                      {absl::StrCat("No ", nouns, " ", participle(turn + 1), "."), {"keine"}},
                      {absl::StrCat("All ", nouns, " were ", participle(turn + 2), "."), {"alle"}},
                      {absl::StrCat("Are all ", nouns, " ", participle(turn + 3), "?"), {"alle"}}}
                : std::vector<std::pair<std::string, std::vector<std::string>>>{
                      {absl::StrCat("Alle ", nouns, " ", participle(turn), "."), {"all"}},
                      {absl::StrCat("Keine ", nouns, " ", participle(turn + 1), "."), {"no"}},
                      {absl::StrCat("Alle ", nouns, " wurden ", participle(turn + 2), "."), {"all"}},
                      {absl::StrCat("Sind alle ", nouns, " ", participle(turn + 3), "?"), {"all"}}};
    for (const auto& [text, before] : quantified) {
      probes.push_back({text, "noun after a quantifier", "status",
                        CountedNoun(noun, !english, true, before)});
    }
    // A participle status.
    for (size_t k = 0; k < 2; ++k) {
      const auto& [count, value] = counts[(turn + k) % counts.size()];
      const bool digits = absl::ascii_isdigit(static_cast<unsigned char>(count[0]));
      probes.push_back({absl::StrCat(count, " ", nouns, " ", participle(turn + k + 2), "."),
                        "noun in a participle status", "status",
                        CountedNoun(noun, !english, true, {NumberText(value, digits, !english)})});
    }
    ++turn;
  }
  return probes;
}

// "es gibt" by the number of what there is: a count, an article or a
// form of "kein".
std::vector<Probe> ThereIsProbes(bool english) {
  std::vector<Probe> probes;
  const std::vector<Frame> frames =
      english ? std::vector<Frame>{{"statement", "There <X>."}, {"question", "<X>?"}}
              : std::vector<Frame>{{"statement", "Es gibt <X>."},
                                   {"question", "Gibt es <X>?"},
                                   {"after an adverb", "Hier gibt es <X>."},
                                   {"after a time", "Heute gibt es <X>."}};
  for (const Noun& noun : Nouns()) {
    // The judge reads the number by the noun too.
    if (noun.de == noun.de_plural || (noun.english_only && !english)) continue;
    const char* kein = noun.gender == 'f' ? "keine" : noun.gender == 'm' ? "keinen" : "kein";
    const char* ein = noun.gender == 'f' ? "eine" : noun.gender == 'm' ? "einen" : "ein";
    struct What {
      std::string de;
      std::string en;
      bool plural;
    };
    const std::vector<What> whats = {
        {absl::StrCat("keine ", SourceNoun(noun, false, true)),
         absl::StrCat("no ", SourceNoun(noun, true, true)), true},
        {absl::StrCat(kein, " ", SourceNoun(noun, false, false)),
         absl::StrCat("no ", SourceNoun(noun, true, false)), false},
        {absl::StrCat("zwei ", SourceNoun(noun, false, true)),
         absl::StrCat("two ", SourceNoun(noun, true, true)), true},
        {absl::StrCat(ein, " ", SourceNoun(noun, false, false)),
         absl::StrCat("a ", SourceNoun(noun, true, false)), false},
    };
    for (const What& what : whats) {
     for (const Frame& frame : frames) {
      std::string text;
      if (english) {
        const std::string verb = what.plural ? "are" : "is";
        text = absl::string_view(frame.slot) == "question"
                   ? absl::StrCat(what.plural ? "Are" : "Is", " there ", what.en, "?")
                   : absl::StrCat("There ", verb, " ", what.en, ".");
      } else {
        text = Filled(frame.text, what.de);
      }
      const auto counted = CountedNoun(noun, !english, what.plural, {});
      const bool plural = what.plural;
      const bool into_english = !english;
      probes.push_back({text, "es gibt by its count", frame.slot,
                        [counted, plural, into_english](const std::string& out) {
                          const std::vector<std::string> words = SmallWords(out);
                          if (into_english) {
                            const bool are = HoldsOneOf(words, "there are|are there|there were");
                            const bool is = HoldsOneOf(words, "there is|is there|there s|there was");
                            if (plural ? !are : !is) {
                              return std::string(plural ? "not \"there are\"" : "not \"there is\"");
                            }
                          }
                          return counted(out);
                        }});
     }
    }
  }
  return probes;
}

// ---- German number homographs.

std::vector<Probe> HomographProbes() {
  std::vector<Probe> probes;
  const std::vector<std::string> sieve = {"sieve|sieves|sift|sifts|screen|screens|strain|strains"};
  const std::vector<std::string> not_seven = {"seven", "7"};
  // The verb in the finite-verb slot after a fronted word.
  const std::vector<const char*> adverbs = {"Zuerst", "Heute", "Dann",  "Jetzt",
                                            "Morgen", "Oft",   "Hier", "Danach"};
  const std::vector<const char*> subjects = {"die Kinder", "die B\u00e4cker", "wir",
                                             "unsere K\u00f6che"};
  const std::vector<const char*> objects = {"den Zucker", "das Mehl", "die K\u00f6rner",
                                            "den Sand"};
  size_t turn = 0;
  for (const char* adverb : adverbs) {
    for (size_t k = 0; k < 2; ++k, ++turn) {
      probes.push_back({absl::StrCat(adverb, " sieben ", subjects[turn % subjects.size()], " ",
                                     objects[(turn / 2) % objects.size()], "."),
                        "homograph: the verb after a fronted word", "after an adverb",
                        ByWords(sieve, not_seven)});
    }
  }
  for (const char* question : {"Warum", "Wann", "Wie", "Wo"}) {
    for (size_t k = 0; k < 2; ++k, ++turn) {
      probes.push_back({absl::StrCat(question, " sieben ", subjects[turn % subjects.size()], " ",
                                     objects[(turn / 2) % objects.size()], "?"),
                        "homograph: the verb after a fronted word", "after a question word",
                        ByWords(sieve, not_seven)});
    }
  }
  for (const char* subject : {"Die B\u00e4cker", "Die Kinder", "Meine Kinder", "Die K\u00f6che",
                              "Unsere B\u00e4cker"}) {
    for (const char* middle : {"", "heute "}) {
      probes.push_back({absl::StrCat(subject, " sieben ", middle,
                                     objects[turn++ % objects.size()], "."),
                        "homograph: the verb after a fronted word", "after a noun subject",
                        ByWords(sieve, not_seven)});
    }
  }
  // The number where it counts a noun beside the same slots.
  for (const char* line :
       {"Heute kommen sieben Kinder.", "Warum sind sieben Kinder hier?",
        "Die B\u00e4cker backen sieben Brote.", "Dann kamen sieben B\u00e4cker.",
        "Zuerst sieben Kinder, dann acht."}) {
    probes.push_back({line, "homograph: the verb after a fronted word", "the number",
                      ByWords({"seven|7"}, {"sieve", "sift", "screen"})});
  }
  // The noun after an article and an adjective that fit it.
  const std::vector<std::string> elf = {"elf|elves|fairy|fairies|goblin|pixie"};
  for (const char* opener :
       {"Der kleine", "Ein kleiner", "Der alte", "Dieser kleine", "Ein alter", "Jeder kleine"}) {
    for (const char* rest : {"schl\u00e4ft im Wald.", "tanzt im Garten."}) {
      probes.push_back({absl::StrCat(opener, " Elf ", rest), "homograph: the noun after an adjective",
                        "subject", ByWords(elf, {"eleven", "11"})});
    }
  }
  for (const char* line : {"Im Wald schl\u00e4ft der kleine Elf.", "Schl\u00e4ft der kleine Elf?",
                           "Wo wohnt der alte Elf?", "Heute tanzt ein kleiner Elf."}) {
    probes.push_back({line, "homograph: the noun after an adjective", "after the verb",
                      ByWords(elf, {"eleven", "11"})});
  }
  for (const char* line : {"Die elf kleinen Kinder schlafen.", "Das Team hat elf Spieler.",
                           "Die kleinen Kinder z\u00e4hlen bis elf."}) {
    probes.push_back({line, "homograph: the noun after an adjective", "the number",
                      ByWords({"eleven|11"}, {"elf", "fairy"})});
  }
  // An idiom where its words stand together, and no idiom where the
  // number counts a noun.
  const std::vector<std::string> heed = {
      "attention|careful|beware|watch|look out|take care|heed|caution|watch out"};
  for (const char* line :
       {"Gib Acht auf die Kinder.", "Geben Sie Acht auf den Hund.",
        "Wir geben auf die Kinder Acht.", "Bitte gib Acht!"}) {
    probes.push_back({line, "homograph: an idiom", "idiom", ByWords(heed, {"eight", "8"})});
  }
  // The package holds no "sich in Acht nehmen": "Acht" is no number there.
  for (const char* line :
       {"Nimm dich vor dem Hund in Acht.", "Nehmen Sie sich vor dem Hund in Acht.",
        "Nimm dich in Acht!", "Vor dem Hund nehmen wir uns in Acht."}) {
    probes.push_back(
        {line, "homograph: an idiom", "idiom the package lacks", ByWords(heed, {"eight", "8"}), "Acht"});
  }
  for (const char* line :
       {"Heute gibt es acht neue Fenster.", "Morgen gibt es acht \u00c4pfel.",
        "Er gibt acht Kindern \u00c4pfel.", "Hier gibt es acht neue Dateien.",
        "Es gibt acht neue Fenster.", "Gib acht neue Dateien frei."}) {
    probes.push_back({line, "homograph: an idiom", "the number",
                      ByWords({"eight|8"}, {"attention", "careful", "heed"})});
  }
  return probes;
}

// Each text once: a template holds one entry per message.
std::vector<Probe> Probes(bool english) {
  std::vector<std::vector<Probe>> parts = {ClockProbes(english), SecondProbes(english),
                                           NumberSignProbes(english), CountProbes(english),
                                           ThereIsProbes(english)};
  if (!english) parts.push_back(HomographProbes());
  std::vector<Probe> probes;
  std::set<std::string> seen;
  for (std::vector<Probe>& part : parts) {
    for (Probe& probe : part) {
      if (seen.insert(probe.text).second) probes.push_back(std::move(probe));
    }
  }
  return probes;
}

// ---- The test.

enum class Outcome { kRight, kReported, kKept, kSilent };

// Whether the output keeps the word the package lacks as written, its one
// fault the sense it lacks (no unwanted word).
bool KeepsLackingWord(const Probe& probe, const std::string& out, const std::string& fault) {
  return !probe.lacking.empty() &&
         examples::program_testing::WholeOccurrences(out, probe.lacking) == 1 &&
         absl::StartsWith(fault, "lacks ");
}

TEST(TimesAndHomographsPropertyTest, EveryFormIsRightOrReportedNeverSilentlyWrong) {
  std::vector<std::string> silent;
  // By direction and form: right, reported, silent; and reports on right
  // lines (false alarms, counted as reported).
  std::map<std::string, std::map<Outcome, int>> by_form;
  std::map<std::string, int> false_alarms;
  for (const bool english : {true, false}) {
    const std::string from = english ? "en" : "de";
    const std::string direction = english ? "en->de" : "de->en";
    const std::vector<Probe> probes = Probes(english);
    std::vector<std::string> texts;
    for (const Probe& probe : probes) texts.push_back(probe.text);
    std::string failure;
    const std::vector<Written> written = RunPrograms(from, texts, &failure);
    ASSERT_EQ(failure, "");
    for (const Written& program : written) {
      ASSERT_EQ(program.out.size(), probes.size()) << program.program;
      for (size_t i = 0; i < probes.size(); ++i) {
        const std::string fault = probes[i].fault(program.out[i]);
        const std::string key = absl::StrCat(direction, " ", probes[i].form);
        Outcome outcome = Outcome::kRight;
        if (program.reported[i].any()) {
          outcome = Outcome::kReported;
          if (fault.empty()) ++false_alarms[key];
        } else if (!fault.empty() && KeepsLackingWord(probes[i], program.out[i], fault)) {
          outcome = Outcome::kKept;
        } else if (!fault.empty()) {
          outcome = Outcome::kSilent;
          silent.push_back(absl::StrCat(program.program, "\t", direction, "\t", probes[i].text,
                                        "\t", program.out[i], "\t[", probes[i].form, ", ",
                                        probes[i].slot, "] ", fault));
        }
        ++by_form[key][outcome];
      }
    }
  }
  for (const auto& entry : by_form) {
    const std::string& form = entry.first;
    const std::map<Outcome, int>& counts = entry.second;
    const auto count = [&counts](Outcome outcome) {
      const auto found = counts.find(outcome);
      return found == counts.end() ? 0 : found->second;
    };
    std::cout << form << ": right " << count(Outcome::kRight) << ", reported "
              << count(Outcome::kReported) << " (of them right " << false_alarms[form]
              << "), kept for a word the package lacks " << count(Outcome::kKept) << ", silent "
              << count(Outcome::kSilent) << "\n";
  }
  EXPECT_TRUE(silent.empty()) << silent.size() << " lines silently wrong:\n"
                              << absl::StrJoin(silent, "\n");
}

// The judges pass right translations and name wrong ones.
TEST(TimesAndHomographsPropertyTest, JudgesTellRightFromWrong) {
  const Clock ten_to_four{3, 50, false};
  EXPECT_EQ(EnglishClock(ten_to_four), "ten to four");
  EXPECT_EQ(GermanClocks(ten_to_four), std::vector<std::string>{"zehn vor vier"});
  EXPECT_EQ(EnglishClock({9, 30, false}), "half past nine");
  EXPECT_EQ(GermanClocks({9, 30, false}), std::vector<std::string>{"halb zehn"});
  EXPECT_EQ(GermanClocks({12, 25, false}),
            (std::vector<std::string>{"f\u00fcnfundzwanzig nach zw\u00f6lf",
                                      "f\u00fcnf vor halb eins"}));
  EXPECT_EQ(EnglishClock({6, 45, true}), "quarter to 7");
  const auto sign = ByWords({"nr sechs|nr 6"}, {"keine"});
  EXPECT_EQ(sign("Seite Nr. sechs"), "");
  EXPECT_NE(sign("Seite keine. sechs"), "");
  const Noun& map = Nouns()[0];
  const auto counted = CountedNoun(map, false, true, {"14"});
  EXPECT_EQ(counted("13 von 14 Karten wurden heruntergeladen."), "");
  EXPECT_NE(counted("13 von 14 Karte wurden heruntergeladen."), "");
  const auto into_english = CountedNoun(map, true, true, {"all"});
  EXPECT_EQ(into_english("All cards downloaded."), "");
  EXPECT_NE(into_english("All card downloaded."), "");
  const auto sieve = ByWords({"sieve|sift"}, {"seven"});
  EXPECT_EQ(sieve("First the children sieve the sugar."), "");
  EXPECT_NE(sieve("First seven the children the sugar."), "");
}

}  // namespace
}  // namespace lingoweave::localize::times_and_homographs
