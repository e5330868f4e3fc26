// German commands and questions in every shape, and "werden" with a
// participle, into English through both programs (programs_run_testing.h):
// sequencing phrases of one word or more before polite and familiar
// commands, du-forms that are nouns too (with and without a full stop),
// question words before a finite verb with and without "?", separable
// verbs after fronted phrases and pairs of particles, command labels of a
// pair of verbs, and the passive of "wird"/"werden" with and without a time
// ahead, after kept tokens too. Each output is judged by this file's own
// word lists: the English that must open it or stand in it, the words it
// must not hold; a line judged wrong must be reported, and the counts of
// right, reported and silent lines are printed per form.

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/localize/programs_run_testing.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using programs_run::RunPrograms;
using programs_run::Written;

// The words of a text in small letters, German capitals with umlauts too:
// runs of letters (a byte above 0x7f is a letter's) and apostrophes.
std::vector<std::string> WordsOf(absl::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : absl::AsciiStrToLower(text)) {
    if (absl::ascii_isalpha(static_cast<unsigned char>(c)) || c == '\'' ||
        static_cast<unsigned char>(c) >= 0x80) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  for (std::string& w : words) {
    for (const auto& [capital, small] :
         {std::pair<const char*, const char*>{"\u00c4", "\u00e4"}, {"\u00d6", "\u00f6"},
          {"\u00dc", "\u00fc"}}) {
      size_t at;
      while ((at = w.find(capital)) != std::string::npos) w.replace(at, 2, small);
    }
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words, size_t from = 0) {
  return absl::StrJoin(words.begin() + std::min(from, words.size()), words.end(), " ");
}

// Every way of saying each part, one after the other ("then" and "delete"
// or "remove": "then delete", "then remove").
std::vector<std::string> Combined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all = {""};
  for (const std::vector<std::string>& part : parts) {
    std::vector<std::string> longer;
    for (const std::string& before : all) {
      for (const std::string& form : part) {
        longer.push_back(before.empty() ? form : absl::StrCat(before, " ", form));
      }
    }
    all = std::move(longer);
  }
  return all;
}

// A German line and what its English must hold: its words open with one
// of `opens` (word sequences; none: anything), hold one of `holds`
// somewhere (none: anything), hold none of `lacks`, and end with "?" just
// where the line does.
struct Probe {
  std::string line;
  std::string form;
  std::vector<std::string> opens;
  std::vector<std::string> holds;
  std::vector<std::string> lacks;
};

std::string Fault(const Probe& probe, const std::string& out) {
  const std::string words = absl::StrCat(" ", Joined(WordsOf(out)), " ");
  const auto said = [&words](const std::vector<std::string>& forms, bool at_start) {
    for (const std::string& form : forms) {
      const std::string phrase = absl::StrCat(" ", Joined(WordsOf(form)), " ");
      if (at_start ? absl::StartsWith(words, phrase) : absl::StrContains(words, phrase)) {
        return true;
      }
    }
    return forms.empty();
  };
  if (!said(probe.opens, true)) {
    return absl::StrCat("opens with none of \"", absl::StrJoin(probe.opens, "\", \""), "\"");
  }
  if (!said(probe.holds, false)) {
    return absl::StrCat("holds none of \"", absl::StrJoin(probe.holds, "\", \""), "\"");
  }
  for (const std::string& lacked : probe.lacks) {
    if (absl::StrContains(words, absl::StrCat(" ", Joined(WordsOf(lacked)), " "))) {
      return absl::StrCat("holds \"", lacked, "\"");
    }
  }
  const bool asked = absl::EndsWith(probe.line, "?");
  if (absl::EndsWith(absl::StripTrailingAsciiWhitespace(out), "?") != asked) {
    return asked ? "lost its question mark" : "asks with a question mark";
  }
  return "";
}

// ---- The vocabulary: German words with the English that says them.

struct Verb {
  const char* infinitive;
  const char* du_form;
  std::vector<std::string> english;
};

const std::vector<Verb>& Verbs() {
  static const auto* const kVerbs = new std::vector<Verb>{
      {"l\u00f6schen", "l\u00f6sche", {"delete", "remove", "erase", "clear"}},
      {"drucken", "drucke", {"print"}},
      {"\u00f6ffnen", "\u00f6ffne", {"open"}},
      {"schlie\u00dfen", "schlie\u00dfe", {"close"}},
      {"kopieren", "kopiere", {"copy"}},
      {"speichern", "speichere", {"save", "store"}},
      {"teilen", "teile", {"share", "split", "divide"}},
      {"suchen", "suche", {"search", "find", "look for", "seek"}},
      {"senden", "sende", {"send"}},
      {"pr\u00fcfen", "pr\u00fcfe", {"check", "examine", "test", "verify"}},
      {"markieren", "markiere", {"mark", "select", "highlight"}},
      {"exportieren", "exportiere", {"export"}},
  };
  return *kVerbs;
}

// Objects: an article and a noun, and the noun's German word, which no
// English holds.
struct Object {
  const char* german;
  const char* noun;
};

constexpr Object kObjects[] = {
    {"die Liste", "liste"},   {"die Datei", "datei"},     {"den Ordner", "ordner"},
    {"das Dokument", "dokument"}, {"den Bericht", "bericht"}, {"alle Bilder", "bilder"},
    {"das Bild", "bild"},     {"die Tabelle", "tabelle"},
};

struct Phrase {
  const char* german;
  std::vector<std::string> english;
};

const std::vector<Phrase>& SequencingPhrases() {
  static const std::vector<std::string> kFirst = {"first", "firstly", "first of all", "at first"};
  static const std::vector<std::string> kLast = {"finally", "lastly", "last", "at the end",
                                                 "in the end"};
  static const std::vector<std::string> kThen = {"then", "afterwards", "after that",
                                                 "subsequently", "next"};
  static const auto* const kPhrases = new std::vector<Phrase>{
      {"Als N\u00e4chstes", {"next"}},
      {"Im n\u00e4chsten Schritt", {"next"}},
      {"Zum Schluss", kLast},
      {"Zum Abschluss", kLast},
      {"Als Letztes", kLast},
      {"Zu guter Letzt", kLast},
      {"Zuletzt", kLast},
      {"Abschlie\u00dfend", kLast},
      {"Schlie\u00dflich", kLast},
      {"Als Erstes", kFirst},
      {"Im ersten Schritt", kFirst},
      {"Zuerst", kFirst},
      {"Zun\u00e4chst", kFirst},
      {"Danach", kThen},
      {"Anschlie\u00dfend", kThen},
      {"Dann", kThen},
      {"Daraufhin", kThen},
      {"Jetzt", {"now"}},
      {"Nun", {"now"}},
  };
  return *kPhrases;
}

// The English of a sequencing phrase of the list.
const std::vector<std::string>& EnglishOf(absl::string_view german) {
  for (const Phrase& phrase : SequencingPhrases()) {
    if (phrase.german == german) return phrase.english;
  }
  static const auto* const kNone = new std::vector<std::string>();
  return *kNone;
}

// What no English command holds: "you" said, "Sie" copied, a question
// asked by "do".
const std::vector<std::string> kCommandLacks = {"you", "do you", "sie"};

std::vector<Probe> SequencedCommands() {
  std::vector<Probe> probes;
  size_t k = 0;
  for (const Phrase& phrase : SequencingPhrases()) {
    for (size_t v = 0; v < 4; ++v, ++k) {
      const Verb& verb = Verbs()[k % Verbs().size()];
      const Object& object = kObjects[k % std::size(kObjects)];
      std::vector<std::string> lacks = kCommandLacks;
      lacks.push_back(object.noun);
      lacks.push_back(WordsOf(phrase.german).back());
      // Polite, and every fourth familiar.
      const bool familiar = v == 3;
      probes.push_back(
          {absl::StrCat(phrase.german, " ", familiar ? verb.du_form : verb.infinitive,
                        familiar ? " " : " Sie ", object.german, "."),
           familiar ? "sequencing phrase before a du-form" : "sequencing phrase before verb and Sie",
           Combined({phrase.english, verb.english}), {}, lacks});
    }
  }
  return probes;
}

// Du-forms that are nouns too ("Drucke", "Schließe", "Teile": prints,
// clasp, parts), before an object, as labels and as sentences.
std::vector<Probe> DuFormsThatAreNouns() {
  static const auto* const kForms = new std::vector<Verb>{
      {"", "Drucke", {"print"}},
      {"", "Schlie\u00dfe", {"close"}},
      {"", "Teile", {"share", "split", "divide"}},
      {"", "Suche", {"search", "find", "look for", "seek"}},
      {"", "Lade", {"load", "download", "upload"}},
      {"", "Frage", {"ask", "query", "prompt", "question"}},
  };
  std::vector<Probe> probes;
  size_t k = 0;
  for (const Verb& form : *kForms) {
    for (size_t o = 0; o < 3; ++o, ++k) {
      const Object& object = kObjects[k % std::size(kObjects)];
      for (const char* mark : {"", "."}) {
        std::vector<std::string> lacks = {"you", object.noun};
        probes.push_back({absl::StrCat(form.du_form, " ", object.german, mark),
                          *mark ? "du-form that is a noun, a sentence" : "du-form that is a noun, a label",
                          form.english, {}, lacks});
      }
    }
  }
  return probes;
}

// Question words before a verb and "Sie", with and without "?"; and
// question words that name the thing they ask for first.
std::vector<Probe> Questions() {
  const std::vector<std::pair<const char*, std::string>> kWords = {
      {"Wie", "how"}, {"Wo", "where"}, {"Wann", "when"}, {"Warum", "why"}, {"Wieso", "why"}};
  std::vector<Probe> probes;
  size_t k = 0;
  for (const auto& [german, english] : kWords) {
    for (size_t v = 0; v < 4; ++v, ++k) {
      const Verb& verb = Verbs()[k % Verbs().size()];
      const Object& object = kObjects[k % std::size(kObjects)];
      for (const char* mark : {"", "?"}) {
        probes.push_back({absl::StrCat(german, " ", verb.infinitive, " Sie ", object.german, mark),
                          *mark ? "question word, asked" : "question word, no question mark",
                          Combined({{english}, {"do you"}, verb.english}),
                          {},
                          {object.noun, "sie"}});
      }
    }
  }
  const std::vector<std::pair<std::string, std::string>> kThings = {
      {"Welche Datei", "which file"},
      {"Welchen Ordner", "which folder"},
      {"Welches Dokument", "which document"},
      {"Wie viele Dateien", "how many files"}};
  for (const auto& [german, english] : kThings) {
    for (size_t v = 0; v < 3; ++v, ++k) {
      const Verb& verb = Verbs()[k % Verbs().size()];
      for (const char* mark : {"", "?"}) {
        probes.push_back({absl::StrCat(german, " ", verb.infinitive, " Sie", mark),
                          "question word before its noun",
                          Combined({{english}, {"do you"}, verb.english}),
                          {},
                          {"sie"}});
      }
    }
  }
  // With "sein", "werden", another verb, and a question the package keys.
  const struct {
    const char* line;
    std::vector<std::string> opens;
    std::vector<std::string> holds;
  } kOthers[] = {
      {"Wo ist der Bericht", {"where is the report"}, {}},
      {"Wann ist der Bericht fertig", {"when is the report"}, {}},
      {"Wann wird die Datei gel\u00f6scht", {"when is the file"}, {"deleted", "removed"}},
      {"Warum werden die Dateien nicht gespeichert", {"why are the files not"}, {"saved", "stored"}},
      {"Wann wird die Liste morgen gedruckt", {"when will the list"}, {"be printed"}},
      // A question the package keys whole keeps its wording.
      {"Wie hei\u00dfen Sie", {"what's your name"}, {}},
  };
  for (const auto& other : kOthers) {
    for (const char* mark : {"", "?"}) {
      probes.push_back({absl::StrCat(other.line, mark), "question word before another verb",
                        other.opens, other.holds, {"sie"}});
    }
  }
  return probes;
}

// Separable verbs after fronted phrases ("you" does it), as commands
// ("Sie" says nothing), and pairs of particles.
std::vector<Probe> SeparableVerbs() {
  const struct {
    const char* verb;
    const char* object;
    const char* particle;
    std::vector<std::string> english;
  } kVerbs[] = {
      {"stellen", "die Lautst\u00e4rke", "ein", {"set", "adjust", "set up"}},
      {"w\u00e4hlen", "den Ordner", "aus", {"select", "choose", "pick"}},
      {"melden", "sich", "an", {"log in", "sign in", "log on"}},
      {"schalten", "das Ger\u00e4t", "aus", {"turn off", "switch off"}},
      {"laden", "die Datei", "herunter", {"download"}},
      {"geben", "das Passwort", "ein", {"enter", "type", "input", "key in"}},
      {"f\u00fcgen", "den Text", "ein", {"insert", "paste"}},
      {"zeigen", "die Liste", "an", {"show", "display", "view"}},
  };
  const char* const kFronted[] = {"Mit dem Regler", "Im Men\u00fc", "Hier", "In diesem Dialog",
                                  "Mit der Maus", "\u00dcber das Men\u00fc"};
  std::vector<Probe> probes;
  for (const char* fronted : kFronted) {
    for (const auto& verb : kVerbs) {
      std::vector<std::string> holds;
      for (const std::string& english : verb.english) holds.push_back(absl::StrCat("you ", english));
      probes.push_back({absl::StrCat(fronted, " ", verb.verb, " Sie ", verb.object, " ",
                                     verb.particle, "."),
                        "separable verb after a fronted phrase", {}, holds,
                        {"do you", "wherewith", "sie", "herunter", "aus", "ein"}});
    }
  }
  for (const auto& verb : kVerbs) {
    std::string verb_first = verb.verb;
    verb_first[0] = absl::ascii_toupper(verb_first[0]);
    for (const char* lead : {"", "Danach ", "Als N\u00e4chstes "}) {
      const std::string line = absl::StrCat(lead, *lead ? verb.verb : verb_first, " Sie ",
                                            verb.object, " ", verb.particle, ".");
      probes.push_back({line, "separable verb, a command",
                        *lead ? Combined({EnglishOf(absl::StripTrailingAsciiWhitespace(lead)),
                                          verb.english})
                              : verb.english,
                        {}, {"you", "sie", "herunter", "aus", "ein"}});
    }
  }
  const std::vector<std::string> kInOrOut = {"log in or out", "sign in or out", "log in or log out",
                                             "sign in or sign out"};
  const std::vector<std::string> kParticles = {"sie", "ab", "aus", "ein", "do you"};
  const std::vector<std::string> kInOrOn = {"sie", "ab", "aus", "ein", "do you", "in or on",
                                            "out on or", "on or"};
  const struct {
    const char* line;
    std::vector<std::string> opens;
    std::vector<std::string> holds;
    const std::vector<std::string>& lacks;
  } kPairs[] = {
      {"Melden Sie sich an oder ab.", kInOrOut, {}, kInOrOn},
      {"Melden Sie sich jetzt an oder ab.", kInOrOut, {}, kInOrOn},
      {"Danach melden Sie sich an oder ab.", Combined({EnglishOf("Danach"), kInOrOut}), {}, kInOrOn},
      {"Hier melden Sie sich an oder ab.", {"here you"}, kInOrOut, kInOrOn},
      {"Schalten Sie das Ger\u00e4t ein oder aus.", {"switch", "turn"}, {"on or off"}, kParticles},
      {"Im Men\u00fc schalten Sie das Ger\u00e4t ein oder aus.", {},
       Combined({{"you switch", "you turn"}, {"on or off", "the device on or off"}}), kParticles},
  };
  for (const auto& pair : kPairs) {
    probes.push_back({pair.line, "pair of particles", pair.opens, pair.holds, pair.lacks});
  }
  return probes;
}

// German command labels whose verbs are a pair: English writes them first.
std::vector<Probe> CommandLabels() {
  const std::vector<std::string> kShowHide = {"show hide", "show or hide"};
  const std::vector<std::string> kOpenClose = {"open close", "open or close"};
  const std::vector<std::string> kOnOff = {"turn on off",  "switch on off", "turn on turn off",
                                           "turn on or off", "switch on or off",
                                           "turn on or turn off", "switch on or switch off"};
  const struct {
    const char* line;
    std::vector<std::string> opens;
  } kLabels[] = {
      {"Lineal ein-/ausblenden", kShowHide},
      {"Seitenleiste ein-/ausblenden", kShowHide},
      {"Vorschau ein-/ausblenden", kShowHide},
      {"Statusleiste einblenden/ausblenden", kShowHide},
      {"Raster anzeigen/verbergen", {"show hide", "display hide"}},
      {"Liste ein- oder ausblenden", kShowHide},
      {"Datei \u00f6ffnen/schlie\u00dfen", kOpenClose},
      {"Ansicht \u00f6ffnen/schlie\u00dfen", kOpenClose},
      {"Ordner \u00f6ffnen oder schlie\u00dfen", kOpenClose},
      {"Ger\u00e4te ein-/ausschalten", kOnOff},
      {"Ton ein-/ausschalten", kOnOff},
      {"Laufwerk verbinden/trennen", {"connect disconnect", "connect or disconnect"}},
      {"Tresor sperren/entsperren", {"lock unlock", "lock or unlock"}},
      {"Aufnahme starten/stoppen", {"start stop", "start or stop"}},
      {"Als gelesen/ungelesen markieren", {"mark as read unread"}},
      {"Als erledigt/offen markieren", {"mark as"}},
  };
  std::vector<Probe> probes;
  for (const auto& label : kLabels) {
    probes.push_back({label.line, "command label of a pair", label.opens, {}, {}});
  }
  return probes;
}

// "wird"/"werden" and a participle: the future with a time ahead, the
// present passive without, singular and plural, after kept tokens too.
struct Participle {
  const char* german;
  std::vector<std::string> english;
};

const std::vector<Participle>& Participles() {
  static const auto* const kParticiples = new std::vector<Participle>{
      {"gel\u00f6scht", {"deleted", "removed", "erased", "cleared"}},
      {"gespeichert", {"saved", "stored"}},
      {"verschoben", {"moved", "shifted", "postponed"}},
      {"exportiert", {"exported"}},
      {"\u00fcbertragen", {"transferred", "transmitted"}},
      {"gedruckt", {"printed"}},
      {"kopiert", {"copied"}},
      {"ge\u00f6ffnet", {"opened"}},
      {"erstellt", {"created", "generated", "made"}},
      {"gesichert", {"backed up", "saved", "secured"}},
  };
  return *kParticiples;
}

std::vector<Probe> Passives() {
  const struct {
    const char* german;
    bool plural;
  } kSubjects[] = {{"die Datei", false},  {"das Dokument", false}, {"der Ordner", false},
                   {"die Liste", false},  {"die Dateien", true},   {"alle Bilder", true},
                   {"die Ordner", true},  {"der Kontakt", false},  {"das Zimmer", false},
                   {"die Seite", false},  {"die Berichte", true}};
  const char* const kAhead[] = {"Bald",         "Morgen",           "In einer Stunde",
                                "N\u00e4chste Woche", "In f\u00fcnf Minuten", "Sp\u00e4ter",
                                "Demn\u00e4chst",  "In zwei Tagen",    "\u00dcbermorgen",
                                "In K\u00fcrze"};
  const char* const kNow[] = {"Jede Nacht", "T\u00e4glich", "Hier", "Jetzt",
                              "Dabei",      "Jeden Tag",    "Sofort", "Dort"};
  std::vector<Probe> probes;
  size_t k = 0;
  const auto add = [&](const std::string& front, bool future, bool subject_first) {
    const auto& subject = kSubjects[k % std::size(kSubjects)];
    const Participle& participle = Participles()[k % Participles().size()];
    ++k;
    const char* werden = subject.plural ? "werden" : "wird";
    std::string line;
    if (subject_first) {
      std::string opening = subject.german;
      opening[0] = absl::ascii_toupper(opening[0]);
      line = absl::StrCat(opening, " ", werden, " ", participle.german, ".");
    } else {
      line = absl::StrCat(front, " ", werden, " ", subject.german, " ", participle.german, ".");
    }
    std::vector<std::string> lacks;
    for (const std::string& english : participle.english) {
      lacks.push_back(absl::StrCat("will ", english));
    }
    if (!future) lacks.push_back("will");
    probes.push_back(
        {line,
         future ? "werden and a participle after a time ahead"
                : subject_first ? "werden and a participle after its subject"
                                : "werden and a participle after another fronted word",
         {},
         Combined({{future ? "will be" : subject.plural ? "are" : "is"}, participle.english}),
         lacks});
  };
  for (const char* front : kAhead) {
    for (int i = 0; i < 3; ++i) add(front, true, false);
  }
  for (const char* front : kNow) {
    for (int i = 0; i < 3; ++i) add(front, false, false);
  }
  for (int i = 0; i < 10; ++i) add("", false, true);
  // After kept tokens: the subject itself, after a determiner, joined to a
  // noun, after the subject's noun.
  const struct {
    const char* line;
    const char* auxiliary;
    const char* participle;
  } kKept[] = {
      {"Nur Dateien wie \u201eIMG_*.heic\u201c werden \u00fcbertragen.", "are", "transferred"},
      {"Dateien wie *.wav werden gel\u00f6scht.", "are", "deleted"},
      {"Die Datei notes.txt wird gel\u00f6scht.", "is", "deleted"},
      {"%s wird morgen gel\u00f6scht.", "will be", "deleted"},
      {"Der Ordner ~/Bilder wird verschoben.", "is", "moved"},
      {"\u201eQZX\u201c wird exportiert.", "is", "exported"},
      {"Jede Nacht wird %s gesichert.", "is", "backed up"},
      {"Bald wird notes.txt \u00fcbertragen.", "will be", "transferred"},
      {"Morgen werden alle *.png-Dateien gel\u00f6scht.", "will be", "deleted"},
      {"In einer Stunde wird report.pdf gedruckt.", "will be", "printed"},
      {"T\u00e4glich werden %d Dateien gesichert.", "are", "backed up"},
      {"Morgen werden alle %s gel\u00f6scht.", "will be", "deleted"},
      {"Jede Nacht werden die Dateien in ~/Bilder \u00fcbertragen.", "are", "transferred"},
      {"Mit QZX werden die Daten \u00fcbertragen.", "are", "transferred"},
  };
  for (const auto& kept : kKept) {
    std::vector<std::string> english = {kept.participle};
    for (const Participle& participle : Participles()) {
      if (std::find(participle.english.begin(), participle.english.end(), kept.participle) !=
          participle.english.end()) {
        english = participle.english;
      }
    }
    std::vector<std::string> lacks;
    for (const std::string& sense : english) lacks.push_back(absl::StrCat("will ", sense));
    if (absl::string_view(kept.auxiliary) != "will be") lacks.push_back("will");
    probes.push_back({kept.line, "werden and a participle after a kept token", {},
                      Combined({{kept.auxiliary}, english}), lacks});
  }
  return probes;
}

std::vector<Probe> AllProbes() {
  std::vector<Probe> probes;
  for (std::vector<Probe> (*make)() :
       {SequencedCommands, DuFormsThatAreNouns, Questions, SeparableVerbs, CommandLabels,
        Passives}) {
    for (Probe& probe : make()) probes.push_back(std::move(probe));
  }
  return probes;
}

// The lines through the three runs: for each form and program, how many
// came out right, were reported, or changed silently; each silent line as
// "program: line -> output (fault)".
std::vector<std::string> SilentLines(const std::vector<Probe>& probes) {
  std::vector<std::string> texts;
  for (const Probe& probe : probes) texts.push_back(probe.line);
  std::string failure;
  const std::vector<Written> written = RunPrograms("de", texts, &failure);
  EXPECT_EQ(failure, "");
  struct Counts {
    int right = 0, reported = 0, silent = 0;
  };
  std::map<std::pair<std::string, std::string>, Counts> counts;
  std::vector<std::string> silent;
  for (const Written& run : written) {
    for (size_t i = 0; i < probes.size() && i < run.out.size(); ++i) {
      Counts& of_form = counts[{probes[i].form, run.program}];
      const std::string fault = Fault(probes[i], run.out[i]);
      if (fault.empty()) {
        ++of_form.right;
      } else if (run.reported[i].any()) {
        ++of_form.reported;
      } else {
        ++of_form.silent;
        silent.push_back(absl::StrCat(run.program, ": ", probes[i].line, " -> ", run.out[i],
                                      " (", fault, ")"));
      }
    }
  }
  for (const auto& [key, of_form] : counts) {
    std::cout << key.first << ", " << key.second << ": right " << of_form.right << ", reported "
              << of_form.reported << ", silent " << of_form.silent << "\n";
  }
  return silent;
}

TEST(GermanCommandsPropertyTest, EveryShapeIsRightOrReported) {
  const std::vector<std::string> silent = SilentLines(AllProbes());
  EXPECT_TRUE(silent.empty()) << silent.size() << " lines changed silently:\n"
                              << absl::StrJoin(silent, "\n");
}

// The judge itself, on English written here: a right answer passes, a
// wrong one names what is wrong.
TEST(GermanCommandsPropertyTest, JudgePassesRightAnswersAndFaultsWrongOnes) {
  const Probe command = {"Als N\u00e4chstes l\u00f6schen Sie die Liste.", "", {"next delete"}, {},
                         {"you", "liste"}};
  const Probe question = {"Wie l\u00f6schen Sie den Ordner", "", {"how do you delete"}, {}, {}};
  const Probe passive = {"Bald wird das Zimmer verschoben.", "", {}, {"will be moved"},
                         {"will moved"}};
  const struct {
    const Probe* probe;
    const char* out;
    bool right;
  } kCases[] = {
      {&command, "Next, delete the list.", true},
      {&command, "As Nächstes you clean the list.", false},
      {&command, "Next you delete the list.", false},
      {&command, "Next delete the Liste.", false},
      {&question, "How do you delete the folder", true},
      {&question, "How do you delete the folder?", false},
      {&question, "As you clean the folder", false},
      {&passive, "Soon the room will be moved.", true},
      {&passive, "Soon will the room moved.", false},
      {&passive, "Soon the room is moved.", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Fault(*c.probe, c.out).empty(), c.right) << c.probe->line << " -> " << c.out;
  }
}

// The found lines, replayed through both programs by the same judge.
TEST(GermanCommandsPropertyTest, FoundLinesAreRightOrReported) {
  const std::vector<std::string> kDelete = {"delete", "remove", "erase", "clear"};
  const std::vector<std::string> kPrint = {"print"};
  const struct {
    const char* file;
    std::vector<Probe> probes;
  } kFound[] = {
      {"translate_de_en_command_read_as_statement_or_noun.txt",
       {{"Als N\u00e4chstes l\u00f6schen Sie die Liste.", "found", Combined({{"next"}, kDelete}), {},
         {"you", "n\u00e4chstes"}},
        {"Drucke die Seite", "found", kPrint, {}, {"you", "printing", "pressures"}},
        {"Schlie\u00dfe den Ordner", "found", {"close"}, {}, {"you", "hasp", "clasp"}},
        {"Teile die Liste", "found", {"share", "split", "divide"}, {}, {"you", "parts"}}}},
      {"translate_de_en_question_without_mark_read_as_statement.txt",
       {{"Wie l\u00f6schen Sie den Ordner", "found", Combined({{"how do you"}, kDelete}), {}, {}},
        {"Wie drucken Sie den Bericht", "found", {"how do you print"}, {}, {}}}},
      {"translate_de_en_werden_passive_will_without_be_or_future_lost.txt",
       {{"Bald wird das Zimmer verschoben.", "found", {"soon"},
         {"will be moved", "will be shifted", "will be postponed"}, {}},
        {"Jede Nacht wird der Kontakt verschoben.", "found", {"every night"},
         {"is moved", "is shifted", "is postponed"}, {"will"}},
        {"In einer Stunde wird die Seite exportiert.", "found", {"in an hour", "in one hour"},
         {"will be exported"}, {}}}},
      {"translate_de_en_trial_commands_and_werden.txt",
       {{"Mit dem Regler stellen Sie die Lautst\u00e4rke ein.", "found", {"with the"},
         {"you set", "you adjust"}, {"wherewith", "ein"}},
        {"Melden Sie sich an oder ab.", "found",
         {"log in or out", "sign in or out", "log in or log out", "sign in or sign out"}, {},
         {"on or"}},
        {"Lineal ein-/ausblenden", "found", {"show hide"}, {}, {}},
        {"Nur Dateien wie \u201eIMG_*.heic\u201c werden \u00fcbertragen.", "found", {},
         {"are transferred"}, {"will"}}}},
  };
  std::vector<Probe> probes;
  for (const auto& found : kFound) {
    const std::vector<std::string> lines =
        absl::StrSplit(examples::program_testing::ReadWholeFile(
                           absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file)),
                       '\n', absl::SkipEmpty());
    ASSERT_EQ(lines.size(), found.probes.size()) << found.file;
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i], found.probes[i].line) << found.file;
      probes.push_back(found.probes[i]);
      probes.back().form = found.file;
    }
  }
  const std::vector<std::string> silent = SilentLines(probes);
  EXPECT_TRUE(silent.empty()) << absl::StrJoin(silent, "\n");
}

}  // namespace
}  // namespace lingoweave::localize
