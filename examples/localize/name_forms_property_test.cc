// Every form a name, a code or a state takes in interface text, each set in
// the kinds of sentence (command, statement, question, status, label), both
// ways, through lingoweave-translate and lingoweave-localize (a file of
// strings and a template): acronyms alone, joined to another acronym or a
// code, after an accelerator mark, before a state, a colon or a bracket, in
// emphasis and opening a compound; slash codes, letters alone, options bare
// or quoted and quoted command lines; unit symbols; lists joined by commas;
// product names; words in capitals; pairs of states and labels joined by
// "/", " / ", "|", "or", "oder" and the German hyphen of omission; names of
// ordinary words in both languages, acronyms that are words, names after a
// noun that names them, command lines of words and options joined by "/".
// Each output is translated right by this test's own lists (what is kept
// stands as often as written, each state side's words in the other
// language, no other word of the source copied untranslated), kept as
// names or copied and reported so, or wrong and reported by the program; a
// side whose word the package does not know is reported. The counts of
// each outcome are printed by form, program and direction. The lines still
// silent or reported though right are listed in
// testdata/name_forms_open.tsv: a new such line fails the test, and so
// does a listed line that is neither any more.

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
#include "examples/localize/names_and_code_lines.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::program_testing::WholeOccurrences;
using programs_run::Outcome;
using programs_run::SmallLetters;
using programs_run::WordsAsWritten;
using programs_run::RunPrograms;
using programs_run::Written;

// ---- Reading an output.

// Where the words of `text` hold `phrase` (one word or several) whole, in
// small letters: the index of its first word, or -1.
int PhraseAt(absl::string_view text, absl::string_view phrase) {
  const std::vector<std::string> words = WordsAsWritten(text);
  const std::vector<std::string> wanted = WordsAsWritten(phrase);
  if (wanted.empty()) return -1;
  for (size_t k = 0; k + wanted.size() <= words.size(); ++k) {
    bool all = true;
    for (size_t j = 0; j < wanted.size() && all; ++j) {
      all = SmallLetters(words[k + j]) == SmallLetters(wanted[j]);
    }
    if (all) return static_cast<int>(k);
  }
  return -1;
}

// ---- What a line holds and what a translation owes it.

// A state word of a pair or after a name, and the other language's words
// for it (small); none where the package does not know the word, which
// must then be reported.
struct Side {
  std::string written;
  std::vector<std::string> read;
};

struct Probe {
  std::string text;
  std::string form;
  std::string kind;
  // Each stands in the output as often as in the source, byte for byte.
  std::vector<std::string> kept;
  std::vector<Side> sides;
  // Each group: one of its phrases stands in the output (small letters
  // alike), or, for `capitals`, as written.
  std::vector<std::vector<std::string>> wanted;
  bool capitals = false;
  // One token kept as written instead of `wanted` ("File|Edit": a word
  // with "|" inside), where not empty.
  std::string or_kept;
  // Where not empty: words the output holds side by side (small letters),
  // the order its kind of sentence takes ("can i open"); a word the output
  // must not open with ("sidebar": a command opens with its verb).
  std::string order;
  std::string not_first;
};

// What is wrong with `out` for the probe but copied words; empty where
// nothing is. `reported` says whether the program said the line was not
// all kept.
std::string FaultButCopies(const Probe& probe, const std::string& out, bool reported) {
  for (const std::string& piece : probe.kept) {
    const size_t in_source = WholeOccurrences(probe.text, piece);
    const size_t in_output = WholeOccurrences(out, piece);
    if (in_output != in_source) {
      return absl::StrCat("\"", piece, "\" ", in_output, " times, not ", in_source);
    }
  }
  const std::vector<std::string> words = WordsAsWritten(out);
  for (const Side& side : probe.sides) {
    if (side.read.empty()) {
      if (!reported) return absl::StrCat("\"", side.written, "\" unknown, not reported");
      continue;
    }
    int at = -1;
    for (const std::string& phrase : side.read) {
      if (at < 0) at = PhraseAt(out, phrase);
    }
    if (at < 0) return absl::StrCat("the state \"", side.written, "\" not translated");
    // A side written with a capital keeps it ("Enabled / Disabled"), on
    // its word or the word its reading opens with ("Flip open").
    const auto capital = [&](int k) {
      return k >= 0 && (absl::ascii_isupper(static_cast<unsigned char>(words[k][0])) ||
                        static_cast<unsigned char>(words[k][0]) >= 0x80);
    };
    if (absl::ascii_isupper(static_cast<unsigned char>(side.written[0])) && !capital(at) &&
        !capital(at - 1)) {
      return absl::StrCat("the state \"", side.written, "\" lost its capital");
    }
    // The source's word as written, unless the other language writes it
    // so too.
    bool same = false;
    for (const std::string& phrase : side.read) {
      same = same || SmallLetters(phrase) == SmallLetters(side.written);
    }
    if (!same) {
      for (const std::string& word : words) {
        if (word == side.written) {
          return absl::StrCat("the state \"", side.written, "\" copied");
        }
      }
    }
  }
  if (!probe.order.empty() && PhraseAt(out, probe.order) < 0) {
    return absl::StrCat("not \"", probe.order, "\" in this order");
  }
  if (!probe.not_first.empty() && !words.empty() &&
      SmallLetters(words.front()) == probe.not_first) {
    return absl::StrCat("opens with \"", words.front(), "\", not its verb");
  }
  if (!probe.or_kept.empty() && WholeOccurrences(out, probe.or_kept) == 1) return "";
  for (const std::vector<std::string>& group : probe.wanted) {
    bool found = false;
    for (const std::string& phrase : group) {
      found = found || (probe.capitals ? WholeOccurrences(out, phrase) > 0
                                       : PhraseAt(out, phrase) >= 0);
    }
    if (!found) return absl::StrCat("none of \"", absl::StrJoin(group, "\", \""), "\"");
  }
  return "";
}

// The words of the source (small letters) that `out` copies untranslated:
// none of a kept piece, of a state side (judged as a side) or of a token
// kept whole in place of its translation.
std::vector<std::string> CopiedWords(const Probe& probe, const std::string& out,
                                     bool english) {
  std::vector<std::string> kept = probe.kept;
  for (const Side& side : probe.sides) kept.push_back(side.written);
  if (!probe.or_kept.empty() && WholeOccurrences(out, probe.or_kept) == 1) {
    kept.push_back(probe.or_kept);
  }
  return programs_run::CopiedWords(probe.text, out, kept, english);
}

// What is wrong with `out` for the probe, copied words included; empty
// where nothing is. `*only_copied` says whether all that is wrong is a
// copy: the source as written, or words of it untranslated.
std::string Fault(const Probe& probe, const std::string& out, bool english, bool reported,
                  bool* only_copied) {
  const std::string fault = FaultButCopies(probe, out, reported);
  const std::vector<std::string> copied = CopiedWords(probe, out, english);
  *only_copied = out == probe.text || fault.empty();
  if (copied.empty()) return fault;
  const std::string words = absl::StrCat("\"", absl::StrJoin(copied, "\", \""), "\" copied");
  return fault.empty() ? words : absl::StrCat(fault, "; ", words);
}

// A side whose word the package does not know is copied, and must be
// reported.
bool CopyExpected(const Probe& probe) {
  for (const Side& side : probe.sides) {
    if (side.read.empty()) return true;
  }
  return false;
}

// ---- The frames: per kind and language, "<X>" the slot.

struct Frame {
  const char* kind;
  const char* text;
  // As Probe's: the order the translation keeps, the word it must not
  // open with.
  const char* order = "";
  const char* not_first = "";
};

// A name or code standing as a noun.
std::vector<Frame> NounFrames(bool english) {
  if (english) {
    return {{"command", "Use <X> now."},
            {"command", "Copy the pages to <X>."},
            {"statement", "<X> is not supported."},
            {"statement", "The archive holds <X>."},
            {"question", "Can I open <X> now?"},
            {"question", "Where is <X>?"},
            {"status", "<X> saved."},
            {"status", "Album saved with <X>."},
            {"label", "Settings for <X>"},
            {"label", "Album (<X>)"}};
  }
  return {{"command", "Verwenden Sie jetzt <X>."},
          {"command", "Kopieren Sie die Seiten nach <X>."},
          {"statement", "<X> wird nicht unterst\u00fctzt."},
          {"statement", "Das Archiv enth\u00e4lt <X>."},
          {"question", "Kann ich <X> jetzt \u00f6ffnen?", "can i open"},
          {"question", "Wo ist <X>?"},
          {"status", "<X> gespeichert."},
          {"status", "Album mit <X> gespeichert."},
          {"label", "Einstellungen f\u00fcr <X>"},
          {"label", "Album (<X>)"}};
}

// A state or a pair of states of what things are.
std::vector<Frame> StateFrames(bool english) {
  if (english) {
    return {{"label", "<X>"},
            {"label", "Album (<X>)"},
            {"status", "Status: <X>"},
            {"statement", "The sound is <X>."},
            {"question", "Is the sound <X>?"}};
  }
  return {{"label", "<X>"},
          {"label", "Album (<X>)"},
          {"status", "Status: <X>"},
          {"statement", "Der Ton ist <X>."},
          {"question", "Ist der Ton <X>?"}};
}

// A pair of verbs of what to do.
std::vector<Frame> ActionFrames(bool english) {
  if (english) {
    return {{"label", "<X>"},
            {"command", "<X> the sidebar"},
            {"command", "<X> the sidebar."},
            {"question", "<X> the sidebar?"}};
  }
  return {{"label", "<X>"},
          {"command", "Seitenleiste <X>", "", "sidebar"},
          {"command", "Die Seitenleiste <X>.", "", "the"},
          {"question", "Seitenleiste jetzt <X>?", "", "sidebar"}};
}

// A name after "field" or an emphasis in capitals: the frames carry it.
std::vector<Frame> CapitalFrames(bool english, bool field) {
  if (field) {
    if (english) {
      // The verb opens the command, no object its sense says ("ein
      // Formular ausfüllen").
      return {{"command", "Fill in the field <X>.", "", "ein"},
              {"statement", "The field <X> is empty."},
              {"question", "Is the field <X> empty?"},
              {"status", "Field <X> saved."},
              {"label", "Field <X> (required)"}};
    }
    return {{"command", "F\u00fcllen Sie das Feld <X> aus."},
            {"statement", "Das Feld <X> ist leer."},
            {"question", "Ist das Feld <X> leer?"},
            {"status", "Feld <X> gespeichert."},
            {"label", "Feld <X> (erforderlich)"}};
  }
  if (english) {
    return {{"command", "Check the archive <X> carefully."},
            {"statement", "The archive is <X> large."},
            {"question", "Is the archive <X> large?"},
            {"status", "Archive <X> large."},
            {"label", "<X> large archive"}};
  }
  return {{"command", "Pr\u00fcfen Sie das Archiv <X> genau."},
          {"statement", "Das Archiv ist <X> gro\u00df."},
          {"question", "Ist das Archiv <X> gro\u00df?"},
          {"status", "Archiv <X> gro\u00df."},
          {"label", "<X> gro\u00dfes Archiv"}};
}

std::string Capitalised(std::string word) {
  if (!word.empty()) word[0] = absl::ascii_toupper(static_cast<unsigned char>(word[0]));
  return word;
}

// ---- The forms, with the test's own names, codes and words.

struct Filler {
  std::string text;
  std::vector<std::string> kept;
  std::vector<Side> sides;
  std::vector<std::vector<std::string>> wanted;
  bool capitals = false;
  std::string or_kept;
  // Its first letter a capital where it opens the line ("The tool ...").
  bool capital_first = false;
};

struct FormSet {
  std::string form;
  std::vector<Frame> frames;
  std::vector<Filler> fillers;
};

Filler Kept(std::string text, std::vector<std::string> kept = {}) {
  if (kept.empty()) kept.push_back(text);
  return {std::move(text), std::move(kept), {}, {}, false};
}

// States and their words in the other language.
const std::map<std::string, std::vector<std::string>>& StateWords(bool english) {
  static const auto* const en = new std::map<std::string, std::vector<std::string>>{
      {"on", {"an", "ein", "eingeschaltet"}},
      {"off", {"aus", "ausgeschaltet"}},
      {"enabled", {"aktiviert", "eingeschaltet", "aktiv"}},
      {"disabled", {"deaktiviert", "ausgeschaltet", "inaktiv"}},
      {"active", {"aktiv"}},
      {"inactive", {"inaktiv"}},
      {"visible", {"sichtbar"}},
      {"hidden", {"verborgen", "versteckt", "ausgeblendet"}},
      {"show", {"anzeigen", "einblenden", "zeigen"}},
      {"hide", {"ausblenden", "verbergen", "verstecken"}},
      {"allow", {"erlauben", "zulassen"}},
      {"deny", {}},
      {"pause", {"pausieren", "anhalten", "pause"}},
      {"resume", {"fortsetzen"}},
      {"connect", {"verbinden"}},
      {"disconnect", {"trennen"}},
      {"lock", {"sperren"}},
      {"unlock", {"entsperren"}},
      {"mute", {"stummschalten", "stumm"}},
      {"unmute", {}},
  };
  static const auto* const de = new std::map<std::string, std::vector<std::string>>{
      {"an", {"on"}},
      {"aus", {"off"}},
      {"ein", {"on"}},
      {"aktiviert", {"enabled", "activated", "on"}},
      {"deaktiviert", {"disabled", "deactivated", "off"}},
      {"aktiv", {"active"}},
      {"inaktiv", {"inactive"}},
      {"sichtbar", {"visible"}},
      {"verborgen", {"hidden", "concealed"}},
      {"einblenden", {"show", "display", "fade in"}},
      {"ausblenden", {"hide", "fade out"}},
      {"erlauben", {"allow", "permit"}},
      {"verweigern", {"deny", "refuse"}},
      {"verbinden", {"connect"}},
      {"trennen", {"disconnect"}},
      {"sperren", {"lock", "block"}},
      {"entsperren", {"unlock"}},
  };
  return english ? *en : *de;
}

Side StateSide(const std::string& word, bool english, bool capital) {
  return {capital ? Capitalised(word) : word, StateWords(english).at(word)};
}

std::vector<std::string> Joiners(bool english) {
  return english ? std::vector<std::string>{"/", " / ", "|", " or "}
                 : std::vector<std::string>{"/", " / ", "|", " oder "};
}

// Pairs of states, both sides capitalised where the pair opens the line.
std::vector<Filler> PairFillers(bool english, const std::vector<std::pair<std::string, std::string>>& pairs,
                                bool capital) {
  std::vector<Filler> fillers;
  for (const auto& [first, second] : pairs) {
    for (const std::string& joiner : Joiners(english)) {
      Filler filler;
      const Side one = StateSide(first, english, capital);
      const Side other = StateSide(second, english, capital);
      filler.text = absl::StrCat(one.written, joiner, other.written);
      filler.sides = {one, other};
      fillers.push_back(std::move(filler));
    }
  }
  return fillers;
}

// German pairs cut short by a hyphen of omission: the part before the
// hyphen and the whole partner, each with its English words.
std::vector<Filler> OmissionFillers(bool capital) {
  struct Omission {
    const char* first;
    std::vector<std::string> first_read;
    const char* second;
    std::vector<std::string> second_read;
  };
  const std::vector<Omission> omissions = {
      {"ein", {"show", "display", "fade in"}, "ausblenden", {"hide", "fade out"}},
      {"an", {"switch on", "turn on", "on"}, "abschalten", {"switch off", "turn off", "off"}},
      {"ein", {"switch on", "turn on", "on"}, "ausschalten", {"switch off", "turn off", "off"}},
      {"auf", {"expand", "open", "unfold"}, "zuklappen", {"collapse", "close", "fold"}},
  };
  std::vector<Filler> fillers;
  for (const Omission& omission : omissions) {
    for (const char* joiner : {"-/", "- oder "}) {
      Filler filler;
      const Side one{capital ? Capitalised(omission.first) : omission.first, omission.first_read};
      const Side other{capital ? Capitalised(omission.second) : omission.second,
                       omission.second_read};
      filler.text = absl::StrCat(one.written, joiner, other.written);
      filler.sides = {one, other};
      fillers.push_back(std::move(filler));
    }
  }
  return fillers;
}

const std::vector<std::string>& Acronyms() {
  static const auto* const acronyms =
      new std::vector<std::string>{"QZX", "VTQ", "ZPD", "KWX", "JXV", "BRL"};
  return *acronyms;
}

std::vector<FormSet> FormSets(bool english) {
  const std::vector<std::string>& a = Acronyms();
  std::vector<FormSet> sets;
  const std::vector<Frame> nouns = NounFrames(english);

  sets.push_back({"acronym alone", nouns, {Kept(a[0]), Kept(a[1]), Kept(a[2])}});
  sets.push_back({"acronyms joined by /", nouns,
                  {Kept(absl::StrCat(a[0], "/", a[1])), Kept(absl::StrCat(a[2], "/", a[3]))}});
  sets.push_back({"acronyms joined by -", nouns,
                  {Kept(absl::StrCat(a[0], "-", a[4])), Kept(absl::StrCat(a[3], "-", a[5]))}});
  sets.push_back({"acronym joined to a code", nouns,
                  {Kept(absl::StrCat(a[1], "/x64")), Kept(absl::StrCat(a[2], "-v2"))}});
  sets.push_back({"acronym after a mark", nouns,
                  {Kept(absl::StrCat("&", a[3]), {a[3], "&"}),
                   Kept(absl::StrCat("_", a[4]), {a[4], "_"})}});
  {
    // Where a name's state stands: alone, in brackets, after a colon.
    const std::vector<Frame> frames =
        english ? std::vector<Frame>{{"label", "<X>"},
                                     {"label", "Album (<X>)"},
                                     {"status", "Status: <X>"},
                                     {"question", "Status: <X>?"}}
                : std::vector<Frame>{{"label", "<X>"},
                                     {"label", "Album (<X>)"},
                                     {"status", "Status: <X>"},
                                     {"question", "Status: <X>?"}};
    FormSet set{"acronym before a state", frames, {}};
    const std::vector<std::string> states =
        english ? std::vector<std::string>{"on", "off", "enabled", "disabled"}
                : std::vector<std::string>{"an", "aus", "aktiviert", "deaktiviert"};
    for (size_t k = 0; k < states.size(); ++k) {
      Filler filler = Kept(absl::StrCat(a[k], " ", states[k]), {a[k]});
      filler.sides = {StateSide(states[k], english, false)};
      set.fillers.push_back(std::move(filler));
    }
    sets.push_back(std::move(set));
  }
  sets.push_back({"acronym before a colon", nouns,
                  {Kept(absl::StrCat(a[5], ": %s"), {a[5], "%s"}),
                   Kept(absl::StrCat(a[0], ": %d"), {a[0], "%d"})}});
  sets.push_back({"acronym before a bracket", nouns,
                  {Kept(absl::StrCat(a[1], " (%d)"), {a[1], "%d"}),
                   Kept(absl::StrCat(a[2], " [%s]"), {a[2], "%s"})}});
  sets.push_back(
      {"acronym in emphasis", nouns, {Kept(absl::StrCat("*", a[3], "*")), Kept(absl::StrCat("*", a[4], "*"))}});
  {
    // The acronym opens a compound: "QZX-Geräte" in German, "QZX devices"
    // in English; the noun is translated.
    FormSet set{"acronym opening a compound", nouns, {}};
    const std::vector<std::pair<std::string, std::string>> compounds = {
        {"devices", "Ger\u00e4te"}, {"settings", "Einstellungen"}, {"files", "Dateien"}};
    for (size_t k = 0; k < compounds.size(); ++k) {
      const auto& [en, de] = compounds[k];
      Filler filler = Kept(english ? absl::StrCat(a[k], " ", en) : absl::StrCat(a[k], "-", de),
                           {a[k]});
      filler.wanted = {english ? std::vector<std::string>{de, de.substr(0, de.size() - 1)}
                               : std::vector<std::string>{en, en.substr(0, en.size() - 1)}};
      set.fillers.push_back(std::move(filler));
    }
    sets.push_back(std::move(set));
  }

  sets.push_back({"slash code", nouns, {Kept("I/O"), Kept("n/a"), Kept("x86/ARM"), Kept("A/B")}});
  sets.push_back({"letter alone", nouns, {Kept("x"), Kept("y")}});
  sets.push_back({"option", nouns, {Kept("--help"), Kept("-v"), Kept("--dry-run")}});
  sets.push_back({"option in quotes", nouns,
                  {Kept("'--help'", {"--help"}), Kept("\"--dry-run\"", {"--dry-run"}),
                   Kept("'%s -v'", {"%s", "-v"})}});
  sets.push_back({"quoted command line", nouns,
                  {Kept("\"tar -tzf %s\"", {"tar -tzf %s"}), Kept("'gzip -d %s'", {"gzip -d %s"})}});
  sets.push_back({"unit symbol", nouns,
                  {Kept("%d Gb", {"%d", "Gb"}), Kept("%s Mb", {"%s", "Mb"}),
                   Kept("%d TiB", {"%d", "TiB"}), Kept("%d km/h", {"%d", "km/h"})}});
  sets.push_back({"list joined by commas", nouns,
                  {Kept("png,jpg,webp"), Kept(absl::StrCat(a[0], ",", a[1], ",", a[2])),
                   Kept("x86,arm64")}});
  {
    // The source's own words and a symbol last, which stays; the commas
    // stay blank-free.
    FormSet set{"list of unit words", {{"label", "<X>"}}, {}};
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists =
        english ? std::vector<std::pair<std::string, std::vector<std::string>>>{
                      {"hour,hours,h", {"stunde", "stunden"}},
                      {"minute,minutes,min", {"minute", "minuten"}},
                      {"metre,metres,m", {"meter"}}}
                : std::vector<std::pair<std::string, std::vector<std::string>>>{
                      {"Stunde,Stunden,h", {"hour", "hours"}},
                      {"Minute,Minuten,min", {"minute", "minutes"}},
                      {"Meter,Meter,m", {"metre", "metres", "meter", "meters"}}};
    for (const auto& [list, words] : lists) {
      Filler filler = Kept(list, {list.substr(list.rfind(',') + 1), ","});
      filler.wanted = {words};
      set.fillers.push_back(std::move(filler));
    }
    sets.push_back(std::move(set));
  }

  // Product names: ordinary words capitalised amid a sentence-case text (an
  // English shape), and a name before "Pro" or "Plus"; the labels in
  // sentence case too, where a capital says "name".
  std::vector<Frame> names;
  for (const Frame& frame : nouns) {
    if (std::string(frame.kind) != "label") names.push_back(frame);
  }
  if (english) {
    names.push_back({"label", "Recent pages in <X>"});
    names.push_back({"label", "Backup of pages (<X>)"});
  } else {
    names.push_back({"label", "Letzte Seiten in <X>"});
    names.push_back({"label", "Sicherung der Seiten (<X>)"});
  }
  if (english) {
    sets.push_back({"capitalised words as a name", names,
                    {Kept("Paper Lantern"), Kept("Kettle Bridge"), Kept("Winter Ladder")}});
  } else {
    const std::vector<std::string>& german =
        names_and_code::WordsOfNames().ordinary_names.Of(false);
    sets.push_back({"capitalised words as a name", names,
                    {Kept(german[0]), Kept(german[1]), Kept(german[2])}});
  }
  sets.push_back({"name with Pro or Plus", names,
                  {Kept("Zorbel Pro"), Kept("Nimvara Plus"), Kept("Lantern Pro")}});

  // Names and code made of words of the source language.
  {
    const names_and_code::NameWords& words = names_and_code::WordsOfNames();
    const std::vector<std::string>& acronyms = words.word_acronyms.Of(english);
    sets.push_back({"acronym that is a word", nouns,
                    {Kept(acronyms[0]), Kept(acronyms[3]), Kept(acronyms[5])}});
    // The naming noun is translated, its name kept; capitalised where the
    // line opens with it. Not after a German preposition of the dative,
    // which the noun's article would not agree with.
    FormSet set{"name after a naming noun", {}, {}};
    for (const Frame& frame : nouns) {
      const absl::string_view text = frame.text;
      if (!absl::StrContains(text, "mit <X>") && !absl::StrContains(text, "nach <X>")) {
        set.frames.push_back(frame);
      }
    }
    const std::vector<std::string>& naming = words.naming_nouns.Of(english);
    const std::vector<std::string>& parts =
        english ? names_and_code::EnglishParts() : names_and_code::GermanParts();
    const std::vector<std::string> named = {absl::StrCat(parts[0], "-", parts[1]), parts[2],
                                            absl::StrCat(parts[3], "-", parts[4], ".service")};
    for (size_t k = 0; k < named.size(); ++k) {
      Filler filler = Kept(absl::StrCat(naming[k], " ", named[k]), {named[k]});
      filler.capital_first = true;
      set.fillers.push_back(std::move(filler));
    }
    sets.push_back(std::move(set));
    const std::vector<std::string>& code = words.code_lines.Of(english);
    sets.push_back({"command line of words", nouns,
                    {Kept(absl::StrCat("'", code[0], "'")), Kept(absl::StrCat("`", code[1], "`")),
                     Kept(absl::StrCat("\u201c", code[2], "\u201d"))}});
    const std::vector<std::string>& options = names_and_code::OptionsBySlash();
    sets.push_back({"options joined by /", nouns,
                    {Kept(options[0]), Kept(options[1]),
                     Kept(absl::StrCat("\"", options[2], "\""))}});
  }

  {
    FormSet set{"emphasis in capitals", CapitalFrames(english, false), {}};
    Filler filler{english ? "VERY" : "SEHR", {}, {}, {{english ? "SEHR" : "VERY"}}, true};
    set.fillers.push_back(std::move(filler));
    if (english) {
      set.fillers.push_back({"REALLY", {}, {}, {{"WIRKLICH"}}, true});
    } else {
      set.fillers.push_back({"WIRKLICH", {}, {}, {{"REALLY", "TRULY", "VERY"}}, true});
    }
    sets.push_back(std::move(set));
  }
  sets.push_back({"name in capitals after field", CapitalFrames(english, true),
                  {Kept("NAME"), Kept(english ? "AMOUNT" : "BETRAG"), Kept("QZXNR")}});

  // Pairs.
  const std::vector<std::pair<std::string, std::string>> adjective_pairs =
      english ? std::vector<std::pair<std::string, std::string>>{{"on", "off"},
                                                                 {"enabled", "disabled"},
                                                                 {"active", "inactive"},
                                                                 {"visible", "hidden"}}
              : std::vector<std::pair<std::string, std::string>>{{"an", "aus"},
                                                                 {"ein", "aus"},
                                                                 {"aktiviert", "deaktiviert"},
                                                                 {"aktiv", "inaktiv"},
                                                                 {"sichtbar", "verborgen"}};
  const std::vector<std::pair<std::string, std::string>> action_pairs =
      english ? std::vector<std::pair<std::string, std::string>>{{"show", "hide"},
                                                                 {"allow", "deny"},
                                                                 {"pause", "resume"},
                                                                 {"connect", "disconnect"},
                                                                 {"lock", "unlock"},
                                                                 {"mute", "unmute"}}
              : std::vector<std::pair<std::string, std::string>>{{"einblenden", "ausblenden"},
                                                                 {"erlauben", "verweigern"},
                                                                 {"verbinden", "trennen"},
                                                                 {"sperren", "entsperren"}};
  for (const bool capital : {false, true}) {
    // Capitals where the pair opens the line, small letters inside it.
    std::vector<Frame> states, actions;
    for (const Frame& frame : StateFrames(english)) {
      if (absl::StartsWith(frame.text, "<X>") == capital) states.push_back(frame);
    }
    for (const Frame& frame : ActionFrames(english)) {
      if (absl::StartsWith(frame.text, "<X>") == capital) actions.push_back(frame);
    }
    sets.push_back({"pair of states", states, PairFillers(english, adjective_pairs, capital)});
    sets.push_back({"pair of actions", actions, PairFillers(english, action_pairs, capital)});
    if (!english) {
      sets.push_back({"pair cut short by a hyphen", actions, OmissionFillers(capital)});
    }
  }

  {
    // Labels joined by "|", two or three, with blanks or none: each
    // translated, the bars kept.
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"File", "Datei"}, {"Edit", "Bearbeiten"}, {"View", "Ansicht"}, {"Help", "Hilfe"}};
    FormSet set{"labels joined by |", {{"label", "<X>"}, {"label", "Menu: <X>"}}, {}};
    if (!english) set.frames[1].text = "Men\u00fc: <X>";
    for (const std::vector<int>& parts :
         std::vector<std::vector<int>>{{0, 1}, {2, 3}, {0, 1, 2}, {1, 3, 0}}) {
      for (const char* bar : {" | ", "|"}) {
        Filler filler;
        std::vector<std::string> written;
        for (int part : parts) {
          written.push_back(english ? labels[part].first : labels[part].second);
          filler.wanted.push_back({english ? labels[part].second : labels[part].first});
        }
        filler.text = absl::StrJoin(written, bar);
        filler.kept = {"|"};
        if (std::string(bar) == "|") filler.or_kept = filler.text;
        set.fillers.push_back(std::move(filler));
      }
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

// Each filler in each frame of its set, once.
std::vector<Probe> Probes(bool english) {
  std::vector<Probe> probes;
  std::set<std::string> seen;
  for (const FormSet& set : FormSets(english)) {
    for (const Filler& filler : set.fillers) {
      for (const Frame& frame : set.frames) {
        Probe probe;
        const bool opens = absl::StartsWith(frame.text, "<X>");
        probe.text = absl::StrReplaceAll(
            frame.text, {{"<X>", opens && filler.capital_first ? Capitalised(filler.text)
                                                                : filler.text}});
        probe.form = set.form;
        probe.kind = frame.kind;
        probe.kept = filler.kept;
        probe.sides = filler.sides;
        probe.wanted = filler.wanted;
        probe.capitals = filler.capitals;
        probe.or_kept = filler.or_kept;
        probe.order = frame.order;
        probe.not_first = frame.not_first;
        if (seen.insert(probe.text).second) probes.push_back(std::move(probe));
      }
    }
  }
  return probes;
}

TEST(NameFormsPropertyTest, EveryFormIsRightKeptOrReported) {
  std::set<std::string> open = programs_run::OpenLines("name_forms_open.tsv");
  std::vector<std::string> unlisted;
  programs_run::OutcomeCounts counts;
  for (const bool english : {true, false}) {
    const std::string from = english ? "en" : "de";
    const std::string direction = english ? "en->de" : "de->en";
    const std::vector<Probe> probes = Probes(english);
    std::vector<std::string> texts;
    for (const Probe& probe : probes) texts.push_back(probe.text);
    std::string failure;
    const std::vector<Written> written = RunPrograms(from, texts, &failure);
    EXPECT_EQ(failure, "");
    for (const Written& program : written) {
      ASSERT_EQ(program.out.size(), probes.size()) << program.program;
      for (size_t i = 0; i < probes.size(); ++i) {
        const programs_run::Report& reported = program.reported[i];
        bool only_copied = false;
        const std::string fault =
            Fault(probes[i], program.out[i], english, reported.not_kept(), &only_copied);
        const Outcome outcome =
            programs_run::Classify(!fault.empty(), only_copied, reported, CopyExpected(probes[i]));
        counts.Count(probes[i].form, program.program, direction, outcome);
        if (outcome != Outcome::kSilent && outcome != Outcome::kFalseReport) continue;
        const std::string key = programs_run::OpenLineKey(program.program, direction,
                                                          probes[i].text, program.out[i], outcome);
        if (open.erase(key) == 0) {
          unlisted.push_back(absl::StrCat(key, "\t[", probes[i].form, ", ", probes[i].kind, "] ",
                                          fault, reported.any() ? " (said: " : "", reported.said,
                                          reported.any() ? ")" : ""));
        }
      }
    }
  }
  std::cout << counts.Table();
  EXPECT_TRUE(unlisted.empty()) << unlisted.size()
                                << " lines silent or falsely reported, not on the open list:\n"
                                << absl::StrJoin(unlisted, "\n");
  EXPECT_TRUE(open.empty()) << open.size()
                            << " listed open lines are right, kept-and-reported or reported now; "
                               "take them off the list:\n"
                            << absl::StrJoin(open, "\n");
}

// The judge passes right translations and names wrong ones.
TEST(NameFormsPropertyTest, JudgeTellsRightFromWrong) {
  const Side on{"On", {"an", "ein"}};
  const Side off{"Off", {"aus"}};
  const Side unknown{"Unmute", {}};
  const Probe pair{"On/Off", "pair", "label", {}, {on, off}, {}, false};
  bool only_copied = false;
  const auto fault = [&only_copied](const Probe& probe, const std::string& out,
                                    bool reported = false) {
    return Fault(probe, out, /*english=*/true, reported, &only_copied);
  };
  EXPECT_EQ(fault(pair, "An/Aus"), "");
  EXPECT_NE(fault(pair, "An/Off"), "");
  EXPECT_NE(fault(pair, "an/aus"), "");  // the capitals lost
  const Probe unknown_side{"Mute/Unmute", "pair", "label", {}, {{"Mute", {"stumm"}}, unknown}, {},
                           false};
  EXPECT_EQ(fault(unknown_side, "Stumm/Unmute", true), "");
  EXPECT_NE(fault(unknown_side, "Stumm/Unmute", false), "");
  const Probe code{"Use x now.", "letter", "command", {"x"}, {}, {}, false};
  EXPECT_EQ(fault(code, "Verwenden Sie jetzt x."), "");
  EXPECT_NE(fault(code, "Verwenden Sie jetzt x x."), "");
  EXPECT_NE(fault(code, "Verwenden Sie jetzt Kreuz."), "");
  EXPECT_FALSE(only_copied);
  // A frame's word copied is a fault, and all of it where the rest is
  // right; a name's words are the name's.
  EXPECT_EQ(fault(code, "Use x jetzt."), "\"use\" copied");
  EXPECT_TRUE(only_copied);
  const Probe name{"Use Copper Meadow now.", "name", "command", {"Copper Meadow"}, {}, {}, false};
  EXPECT_EQ(fault(name, "Verwenden Sie jetzt Copper Meadow."), "");
  EXPECT_NE(fault(name, "Verwenden Sie jetzt Kupfer Wiese."), "");
  // The order a kind of sentence takes, and a command's verb first.
  Probe question{"Kann ich x jetzt \u00f6ffnen?", "letter", "question", {"x"}, {}, {}, false};
  question.order = "can i open";
  EXPECT_EQ(fault(question, "Can I open x now?"), "");
  EXPECT_NE(fault(question, "Can I x now open?"), "");
  Probe command{"Seitenleiste x", "letter", "command", {"x"}, {}, {}, false};
  command.not_first = "sidebar";
  EXPECT_EQ(fault(command, "Open sidebar x"), "");
  EXPECT_NE(fault(command, "Sidebar x"), "");
  const Probe unit{"Size: %d Gb", "unit", "label", {"%d", "Gb"}, {}, {}, false};
  EXPECT_NE(fault(unit, "Gr\u00f6\u00dfe: %d GB"), "");
  const Probe emphasis{"It is VERY slow.", "emphasis", "statement", {}, {}, {{"SEHR"}}, true};
  EXPECT_EQ(fault(emphasis, "Es ist SEHR langsam."), "");
  EXPECT_NE(fault(emphasis, "Es ist sehr langsam."), "");
}

// The outcomes: a copy is kept only where it was reported; a right line
// is reported only for what it kept; a report of names alone speaks for
// nothing else.
TEST(NameFormsPropertyTest, OutcomesCountNoUnreportedCopyAsKept) {
  programs_run::Report none, copied, names, other;
  copied.copied = true;
  names.as_names = true;
  other.other = true;
  const struct {
    bool wrong, only_copied;
    programs_run::Report report;
    bool copy_expected;
    Outcome outcome;
  } kCases[] = {
      {false, false, none, false, Outcome::kRight},
      {false, false, names, false, Outcome::kKeptAndReported},
      {false, false, copied, false, Outcome::kKeptAndReported},
      {false, false, other, false, Outcome::kFalseReport},
      {false, false, other, true, Outcome::kKeptAndReported},
      {true, true, none, false, Outcome::kSilent},
      {true, true, copied, false, Outcome::kKeptAndReported},
      {true, true, names, false, Outcome::kKeptAndReported},
      {true, false, other, false, Outcome::kReported},
      {true, false, copied, false, Outcome::kReported},
      {true, false, names, false, Outcome::kSilent},
      {true, false, none, false, Outcome::kSilent},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(programs_run::Classify(c.wrong, c.only_copied, c.report, c.copy_expected),
              c.outcome)
        << c.wrong << c.only_copied << c.report.copied << c.report.other << c.report.as_names;
  }
  // What each program says, as the tests read it: copied, something else,
  // kept as names.
  const struct {
    programs_run::Report report;
    bool copied, other, as_names;
  } kSaid[] = {
      {programs_run::ReportOfTranslatorLine("lingoweave-translate: line 3: partly translated; no "
                                            "translation for \"a; b\", \"c\""),
       true, false, false},
      {programs_run::ReportOfTranslatorLine(
           "line 2: translated; kept as written, as names: \"Copper Meadow\""),
       false, false, true},
      {programs_run::ReportOfTranslatorLine("line 1: no translation; copied through"), true, false,
       false},
      {programs_run::ReportOfTranslatorLine(
           "line 1: translated, not all kept; the command came out without its verb"),
       false, true, false},
      {programs_run::ReportOfNote("not all kept: no translation for \"x\"; \"3\" lost"), true,
       true, false},
      {programs_run::ReportOfNote("kept as written, as names: \"X\""), false, false, true},
      {programs_run::ReportOfNote("left untranslated: its translation failed"), true, false, false},
  };
  for (const auto& c : kSaid) {
    EXPECT_EQ(c.report.copied, c.copied) << c.report.said;
    EXPECT_EQ(c.report.other, c.other) << c.report.said;
    EXPECT_EQ(c.report.as_names, c.as_names) << c.report.said;
  }
}

}  // namespace
}  // namespace lingoweave::localize
