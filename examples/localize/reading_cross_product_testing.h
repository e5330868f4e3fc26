// The cross product of the reading property test: lines composed from a
// template per kind of sentence (label, noun label, command, command asked,
// statement whose subject opens with a verb-like noun, question, status,
// statement after a fronted phrase, command after a sequencing adverb),
// with a slot at each position (first, after the verb, in parentheses,
// last), filled by each form of a number (digits, words, compound words,
// ordinals, fractions, scale words, placeholders, each also in capitals)
// and of a name (acronyms alone, joined by "/" or "-", in a compound,
// after a mark, before a colon, a state or a pair of states, slash codes,
// hyphen-joined names; names of ordinary words, with "Pro" or "Plus",
// acronyms that are words, names after a noun that names them, command
// lines in quotes or backticks, options joined by "/"), in English and in
// German; and the judges of what the programs made of them. The judges read
// the output by this file's own word lists and rules (and
// number_words_testing.h's number reader), never by the engine's: what is
// kept byte for byte, each number's value and its noun's number, the
// sentence's kind, each side of a state, and that no other word of the
// source is copied untranslated.
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_READING_CROSS_PRODUCT_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_READING_CROSS_PRODUCT_TESTING_H_

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "examples/localize/names_and_code_lines.h"
#include "examples/localize/number_words_testing.h"
#include "examples/localize/programs_run_testing.h"

namespace lingoweave::localize::reading_cross_product {

// ---- What a line is made of.

enum class Kind {
  kLabel,              // "Album (three pictures)"
  kNounLabel,          // "Sync Progress": a verb-like noun, then a noun
  kCommand,            // "Copy the pages to the archive."
  kCommandAsked,       // "Sort the pages now?"
  kVerbNounStatement,  // "Upload limit is reached."
  kQuestion,           // "Can I open the album now?"
  kStatus,             // "Album saved."
  kFrontedStatement,   // "In the menu you open the album.", "Im Menü öffnen Sie ..."
  kSequencedCommand,   // "Then open the album.", "Danach öffnen Sie ..."
  kStatement,          // any other statement: of found lines only
};
constexpr Kind kKinds[] = {Kind::kLabel,        Kind::kNounLabel,         Kind::kCommand,
                           Kind::kCommandAsked, Kind::kVerbNounStatement, Kind::kQuestion,
                           Kind::kStatus,       Kind::kFrontedStatement,  Kind::kSequencedCommand};

inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kLabel: return "label";
    case Kind::kNounLabel: return "noun label";
    case Kind::kCommand: return "command";
    case Kind::kCommandAsked: return "command asked";
    case Kind::kVerbNounStatement: return "statement opening with a verb-like noun";
    case Kind::kQuestion: return "question";
    case Kind::kStatus: return "status";
    case Kind::kFrontedStatement: return "statement after a fronted phrase";
    case Kind::kSequencedCommand: return "command after a sequencing adverb";
    case Kind::kStatement: return "statement";
  }
  return "";
}

// Where the slot stands. "After the verb" is after the word a reader could
// take for the verb: a command's verb, a question's, a status's participle,
// the verb-like noun of a noun label or statement, a label's head noun.
enum class Position { kFirst, kAfterVerb, kInParentheses, kLast };
constexpr Position kPositions[] = {Position::kFirst, Position::kAfterVerb, Position::kInParentheses,
                                   Position::kLast};

inline const char* PositionName(Position position) {
  switch (position) {
    case Position::kFirst: return "first";
    case Position::kAfterVerb: return "after the verb";
    case Position::kInParentheses: return "in parentheses";
    case Position::kLast: return "last";
  }
  return "";
}

enum class Form {
  // Numbers counting a noun.
  kDigits,         // "512 pictures"
  kWords,          // "seven pictures"
  kCompoundWords,  // "twenty-one pictures", "einundzwanzig Bilder"
  kOrdinal,        // "the third page", "die dritte Seite"
  kFraction,       // "two thirds of the pages", "drei Viertel der Seiten"
  kScaleWord,      // "3 million pictures", "fünf Milliarden Dateien"
  kPlaceholder,    // "%d pictures", "{count} Bilder"
  // Names.
  kAcronym,             // "QZX"
  kAcronymsBySlash,     // "QZX/BRL"
  kAcronymsByHyphen,    // "QZX-BRL"
  kAcronymCompound,     // "QZX-Geräte", "QZX devices"
  kAcronymAfterMark,    // "&QZX"
  kAcronymBeforeColon,  // "QZX: %s"
  kAcronymBeforeState,  // "QZX on", "QZX an"
  kAcronymBeforePair,   // "QZX on/off", "QZX ein/aus"
  kSlashCode,           // "I/O", "A/V"
  kHyphenJoinedName,    // "wolke-kiste-cli"
  // Names and code made of words of the source language.
  kOrdinaryWordsName,    // "Copper Meadow", "Blaue Eule"
  kNameWithProOrPlus,    // "Stone Orchard Plus"
  kWordAcronym,          // "OWL", "TURM"
  kNameAfterNamingNoun,  // "the tool river-lamp", "das Paket wolke-turm.service"
  kCodeLineInQuotes,     // "'git stash list'"
  kCodeLineInBackticks,  // "`sort -r notes.txt`"
  kOptionsBySlash,       // "--verbose/-v"
};
constexpr Form kNumberForms[] = {Form::kDigits,     Form::kWords,    Form::kCompoundWords,
                                 Form::kOrdinal,    Form::kFraction, Form::kScaleWord,
                                 Form::kPlaceholder};
constexpr Form kNameForms[] = {Form::kAcronym,
                               Form::kAcronymsBySlash,
                               Form::kAcronymsByHyphen,
                               Form::kAcronymCompound,
                               Form::kAcronymAfterMark,
                               Form::kAcronymBeforeColon,
                               Form::kAcronymBeforeState,
                               Form::kAcronymBeforePair,
                               Form::kSlashCode,
                               Form::kHyphenJoinedName};
constexpr Form kWordNameForms[] = {Form::kOrdinaryWordsName,   Form::kNameWithProOrPlus,
                                   Form::kWordAcronym,         Form::kNameAfterNamingNoun,
                                   Form::kCodeLineInQuotes,    Form::kCodeLineInBackticks,
                                   Form::kOptionsBySlash};

inline const char* FormName(Form form) {
  switch (form) {
    case Form::kDigits: return "digits";
    case Form::kWords: return "words";
    case Form::kCompoundWords: return "compound words";
    case Form::kOrdinal: return "ordinal";
    case Form::kFraction: return "fraction";
    case Form::kScaleWord: return "scale word";
    case Form::kPlaceholder: return "placeholder";
    case Form::kAcronym: return "acronym";
    case Form::kAcronymsBySlash: return "acronyms joined by /";
    case Form::kAcronymsByHyphen: return "acronyms joined by -";
    case Form::kAcronymCompound: return "acronym in a compound";
    case Form::kAcronymAfterMark: return "acronym after a mark";
    case Form::kAcronymBeforeColon: return "acronym before a colon";
    case Form::kAcronymBeforeState: return "acronym before a state";
    case Form::kAcronymBeforePair: return "acronym before a pair of states";
    case Form::kSlashCode: return "slash code";
    case Form::kHyphenJoinedName: return "hyphen-joined name";
    case Form::kOrdinaryWordsName: return "name of ordinary words";
    case Form::kNameWithProOrPlus: return "name with Pro or Plus";
    case Form::kWordAcronym: return "acronym that is a word";
    case Form::kNameAfterNamingNoun: return "name after a naming noun";
    case Form::kCodeLineInQuotes: return "code line in quotes";
    case Form::kCodeLineInBackticks: return "code line in backticks";
    case Form::kOptionsBySlash: return "options joined by /";
  }
  return "";
}

// A verb of the frames, with the forms a translation may give it: English
// bare forms, German infinitives and imperatives (the first of `de` is
// the infinitive the frames write). A translation in a sense not listed
// here is not a fault of the engine: widen the list.
struct Verb {
  std::string en;                     // as the frames write it
  std::vector<std::string> en_forms;  // bare forms a translation may use
  std::vector<std::string> de_infinitives;
  std::vector<std::string> de_imperatives;
  std::string en_participle, de_participle;
};

// The imperatives are those of "du" with their "-e" ("kopiere"): the short
// forms ("druck", "such") are nouns too ("Druck", "Suche").
inline const std::vector<Verb>& Verbs() {
  // clang-format off
  static const auto* const verbs = new std::vector<Verb>{
      {"copy", {"copy", "duplicate"}, {"kopieren"}, {"kopiere"}, "copied", "kopiert"},
      {"move", {"move", "shift", "postpone"}, {"verschieben", "bewegen"},
       {"verschiebe", "bewege"}, "moved", "verschoben"},
      {"save", {"save", "store"}, {"speichern", "sichern", "abspeichern"}, {"speichere"},
       "saved", "gespeichert"},
      {"export", {"export"}, {"exportieren"}, {"exportiere"}, "exported", "exportiert"},
      {"sort", {"sort", "order"}, {"sortieren"}, {"sortiere"}, "sorted", "sortiert"},
      {"scan", {"scan"}, {"scannen", "einscannen"}, {"scanne"}, "scanned", "gescannt"},
      {"open", {"open"}, {"\u00f6ffnen"}, {"\u00f6ffne"}, "opened", "ge\u00f6ffnet"},
      {"find", {"find", "locate"}, {"finden", "suchen"}, {"finde"}, "found", "gefunden"},
      {"load", {"load", "reload", "refresh"}, {"laden"}, {"lade"}, "loaded", "geladen"},
      {"print", {"print"}, {"drucken", "ausdrucken"}, {"drucke"}, "printed", "gedruckt"},
      {"delete", {"delete", "remove", "erase", "clear"}, {"l\u00f6schen", "entfernen"},
       {"l\u00f6sche", "entferne"}, "deleted", "gel\u00f6scht"},
      {"upload", {"upload"}, {"hochladen"}, {}, "uploaded", "hochgeladen"},
      {"sync", {"sync", "synchronize", "synchronise"}, {"synchronisieren"}, {"synchronisiere"},
       "synced", "synchronisiert"},
      {"import", {"import"}, {"importieren"}, {"importiere"}, "imported", "importiert"},
      {"search", {"search", "seek"}, {"suchen", "durchsuchen"}, {}, "searched", "gesucht"},
      {"download", {"download"}, {"herunterladen"}, {}, "downloaded", "heruntergeladen"},
      {"update", {"update"}, {"aktualisieren"}, {"aktualisiere"}, "updated", "aktualisiert"},
      {"show", {"show", "display", "view"}, {"anzeigen", "zeigen"}, {"zeige"}, "shown",
       "angezeigt"},
      {"share", {"share"}, {"teilen", "freigeben"}, {"teile"}, "shared", "geteilt"},
      {"plan", {"plan", "schedule"}, {"planen"}, {"plane"}, "planned", "geplant"},
  };
  // clang-format on
  return *verbs;
}

inline int VerbIndex(absl::string_view en) {
  for (size_t i = 0; i < Verbs().size(); ++i) {
    if (Verbs()[i].en == en) return static_cast<int>(i);
  }
  return -1;
}

// The nouns the numbers count, of number_words::Nouns(): file, picture,
// page, folder; feminine ones for the ordinals, so that their article is
// one in the nominative and the accusative.
inline const std::vector<int>& CountedNouns() {
  static const auto* const nouns = new std::vector<int>{0, 6, 8, 1};
  return *nouns;
}
inline const std::vector<int>& OrdinalNouns() {
  static const auto* const nouns = new std::vector<int>{0, 8};
  return *nouns;
}

// A number of the source, as a reader of it takes it.
struct SourceNumber {
  enum Type { kCardinal, kOrdinal, kFraction } type = kCardinal;
  uint64_t value = 0;        // a fraction's numerator
  uint64_t denominator = 0;  // a fraction's
  int noun = -1;             // of number_words::Nouns(), where the count's noun is judged
};

// A state word of the source that a reader takes for a state.
struct SourceState {
  std::string word;
};

// One line of the cross product (or of a found file) and what its reader
// takes it to hold.
struct ReadLine {
  std::string text;
  Kind kind = Kind::kLabel;
  // Of Verbs(): the verb the kind turns on (a command's, the verb-like
  // noun of a noun label or statement, a status's participle, the verb
  // after a fronted phrase); -1 for none.
  int verb = -1;
  // The slot's text leads the sentence before ": ".
  bool lead = false;
  // Names, codes and placeholders, each as often as the source holds it.
  std::vector<std::string> kept;
  absl::optional<SourceNumber> number;
  // States read as states; two for a pair, whose sides both come through.
  std::vector<SourceState> states;
  // What it was made of, for the report, and the form it counts under.
  std::string what;
  std::string form;
};

// ---- The test's own writers of numbers, ordinals and fractions.

inline std::string EnglishOrdinal(uint64_t n) {
  static const char* const kSmall[] = {"zeroth",    "first",       "second",     "third",
                                       "fourth",    "fifth",       "sixth",      "seventh",
                                       "eighth",    "ninth",       "tenth",      "eleventh",
                                       "twelfth",   "thirteenth",  "fourteenth", "fifteenth",
                                       "sixteenth", "seventeenth", "eighteenth", "nineteenth"};
  static const char* const kTens[] = {"",          "",         "twentieth", "thirtieth",
                                      "fortieth",  "fiftieth", "sixtieth",  "seventieth",
                                      "eightieth", "ninetieth"};
  if (n < 20) return kSmall[n];
  if (n < 100) {
    return n % 10 == 0 ? kTens[n / 10]
                       : absl::StrCat(number_words::EnglishTens()[n / 10], "-", kSmall[n % 10]);
  }
  if (n == 100) return "hundredth";
  if (n == 1000) return "thousandth";
  return "";
}

// The German ordinal's stem, before its ending ("dritt" of "dritte").
inline std::string GermanOrdinalStem(uint64_t n) {
  if (n == 1) return "erst";
  if (n == 3) return "dritt";
  if (n == 7) return "siebt";
  if (n == 8) return "acht";
  if (n < 20) return absl::StrCat(number_words::GermanSmall()[n], "t");
  if (n == 100) return "hundertst";
  if (n == 1000) return "tausendst";
  return absl::StrCat(number_words::SpellGerman(n), "st");
}

struct Denominator {
  uint64_t value;
  std::vector<std::string> en;  // plural first, as the frames write it
  std::vector<std::string> de;
};

inline const std::vector<Denominator>& Denominators() {
  static const auto* const denominators = new std::vector<Denominator>{
      {3, {"thirds", "third"}, {"Drittel"}},
      {4, {"quarters", "quarter", "fourths", "fourth"}, {"Viertel"}},
      {5, {"fifths", "fifth"}, {"F\u00fcnftel"}},
      {8, {"eighths", "eighth"}, {"Achtel"}},
      {10, {"tenths", "tenth"}, {"Zehntel"}},
  };
  return *denominators;
}

struct ScaleWord {
  uint64_t value;
  std::vector<std::string> en;
  std::vector<std::string> de;  // the plural first, as the frames write it
};

inline const std::vector<ScaleWord>& ScaleWords() {
  static const auto* const scales = new std::vector<ScaleWord>{
      {1000, {"thousand"}, {"tausend"}},
      {1000000, {"million", "millions"}, {"Millionen", "Million", "Mio"}},
      {1000000000, {"billion", "billions", "bn"}, {"Milliarden", "Milliarde", "Mrd"}},
      {1000000000000, {"trillion", "trillions"}, {"Billionen", "Billion", "Bio"}},
  };
  return *scales;
}

// ---- Letters.

// Small letters, the German capitals with umlauts too.
inline std::string Lower(absl::string_view text) {
  return absl::StrReplaceAll(absl::AsciiStrToLower(text),
                             {{"\u00c4", "\u00e4"}, {"\u00d6", "\u00f6"}, {"\u00dc", "\u00fc"}});
}

// Capitals, "ß" written "SS"; placeholders as written.
inline std::string Capitals(absl::string_view text) {
  std::string upper = absl::StrReplaceAll(
      absl::AsciiStrToUpper(text),
      {{"\u00e4", "\u00c4"}, {"\u00f6", "\u00d6"}, {"\u00fc", "\u00dc"}, {"\u00df", "SS"}});
  return absl::StrReplaceAll(upper, {{"%D", "%d"}, {"{COUNT}", "{count}"}});
}

inline std::string FirstCapital(std::string text) {
  if (!text.empty() && absl::ascii_islower(static_cast<unsigned char>(text[0]))) {
    text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  }
  return text;
}

inline bool Among(absl::string_view word, const std::vector<std::string>& forms) {
  const std::string lower = Lower(word);
  for (const std::string& form : forms) {
    if (Lower(form) == lower) return true;
  }
  return false;
}

// ---- The frames: per kind and language, a template per position; "<X>"
// is the slot, "<V>"/"<v>" the verb capitalised or not, "<P>"/"<p>" its
// participle, "<O>" a verb-like opener with its noun, "<R>" a statement's
// rest, "<A>" a sequencing adverb, "<F>"/"<f>" a fronted phrase opening
// the sentence or (German) closing it, "<N>" a noun label.

struct Frames {
  const char* at[4];  // by Position
  bool lead_first;    // the first position's slot leads before ": "
};

inline Frames FramesOf(Kind kind, bool english) {
  if (english) {
    switch (kind) {
      case Kind::kLabel:
        return {{"<X> in the album", "Album for <X> from today", "Album (<X>)",
                 "New album without <X>"},
                false};
      case Kind::kNounLabel:
        return {{"<X>: <N>", "<N> of <X> in the Album", "<N> (<X>)", "<N> for <X>"}, true};
      case Kind::kCommand:
        return {{"<X>: <V> the pages to the archive.", "<V> <X> to the archive.",
                 "<V> the pages (<X>) to the archive.", "<V> the folder and <X>."},
                true};
      case Kind::kCommandAsked:
        return {{"<X>: <V> the pages now?", "<V> <X> now?", "<V> the pages (<X>) now?",
                 "<V> the folder and <X>?"},
                true};
      case Kind::kVerbNounStatement:
        return {{"<X>: <O> <R>.", "<O> for <X> <R>.", "<O> (<X>) <R>.", "<O> <R> for <X>."}, true};
      case Kind::kQuestion:
        return {{"<X>: Can I <v> the album now?", "Can I <v> <X> in the album?",
                 "Can I <v> the album (<X>) now?", "Where can I find <X>?"},
                true};
      case Kind::kStatus:
        return {{"<X> <p>.", "<P> <X> and the album.", "Album <p> (<X>).", "Album <p> with <X>."},
                false};
      case Kind::kFrontedStatement:
        return {{"<X>: <F> you <v> the album.", "<F> you <v> <X> and the album.",
                 "<F> (<X>) you <v> the album.", "<F> you <v> <X>."},
                true};
      case Kind::kSequencedCommand:
        return {{"<X>: <A> <v> the album.", "<A> <v> <X> in the album.", "<A> <v> the album (<X>).",
                 "<A> <v> the album and <X>."},
                true};
      case Kind::kStatement: return {};
    }
  }
  switch (kind) {
    case Kind::kLabel:
      return {
          {"<X> im Album", "Album f\u00fcr <X> ab heute", "Album (<X>)", "Neues Album ohne <X>"},
          false};
    case Kind::kNounLabel:
      return {{"<X>: <N>", "<N> f\u00fcr <X> im Album", "<N> (<X>)", "<N> f\u00fcr <X>"}, true};
    case Kind::kCommand:
      return {{"<X>: <V> Sie die Seiten in das Archiv.", "<V> Sie <X> in das Archiv.",
               "<V> Sie die Seiten (<X>) in das Archiv.", "<V> Sie den Ordner und <X>."},
              true};
    case Kind::kCommandAsked:
      return {{"<X> jetzt <v>?", "Die Seiten <v> und <X> behalten?", "Die Seiten (<X>) jetzt <v>?",
               "Die Seiten jetzt <v>, auch <X>?"},
              false};
    case Kind::kVerbNounStatement:
      return {{"<X>: <O> <R>.", "<O> f\u00fcr <X> <R>.", "<O> (<X>) <R>.", "<O> <R> f\u00fcr <X>."},
              true};
    case Kind::kQuestion:
      return {{"<X>: Kann ich das Album jetzt <v>?", "Kann ich <X> im Album <v>?",
               "Kann ich das Album (<X>) jetzt <v>?", "Wo finde ich <X>?"},
              true};
    case Kind::kStatus:
      return {{"<X> <p>.", "<P>: <X> und das Album.", "Album <p> (<X>).", "Album <p>, auch <X>."},
              false};
    case Kind::kFrontedStatement:
      // First: the object itself is the fronted phrase.
      return {{"<X> <v> Sie <f>.", "<F> <v> Sie <X> und das Album.", "<F> (<X>) <v> Sie das Album.",
               "<F> <v> Sie <X>."},
              false};
    case Kind::kSequencedCommand:
      return {{"<X>: <A> <v> Sie das Album.", "<A> <v> Sie <X> im Album.",
               "<A> <v> Sie das Album (<X>).", "<A> <v> Sie das Album und <X>."},
              true};
    case Kind::kStatement: return {};
  }
  return {};
}

// The vocabulary the frames draw on, by kind: the verbs (of Verbs()) and
// what goes with each.
struct NounLabel {
  const char* en;
  const char* de;
  const char* verb;  // of Verbs(): the verb-like noun's
};

inline const std::vector<NounLabel>& NounLabels() {
  static const auto* const labels = new std::vector<NounLabel>{
      {"Sync Progress", "Sync-Fortschritt", "sync"},
      {"Export Settings", "Export-Einstellungen", "export"},
      {"Download Speed", "Download-Geschwindigkeit", "download"},
      {"Import Results", "Import-Ergebnisse", "import"},
      {"Scan Quality", "Scan-Qualit\u00e4t", "scan"},
  };
  return *labels;
}

// A statement's subject opening with a verb-like noun, and the rest.
struct StatementOpener {
  const char* opener;
  const char* rest;
  const char* verb;
};

inline const std::vector<StatementOpener>& StatementOpeners(bool english) {
  static const auto* const en = new std::vector<StatementOpener>{
      {"Upload limit", "is reached", "upload"},  {"Export folder", "is empty", "export"},
      {"Search scope", "is too wide", "search"}, {"Import log", "is empty", "import"},
      {"Sort order", "is unknown", "sort"},      {"Print size", "is too large", "print"},
  };
  // German: a nominalised verb is the subject.
  static const auto* const de = new std::vector<StatementOpener>{
      {"Kopieren", "ist nicht erlaubt", "copy"},    {"Speichern", "dauert zu lange", "save"},
      {"Drucken", "ist gesperrt", "print"},         {"Verschieben", "ist nicht erlaubt", "move"},
      {"Exportieren", "dauert zu lange", "export"}, {"Sortieren", "ist gesperrt", "sort"},
  };
  return english ? *en : *de;
}

inline const std::vector<std::string>& CommandVerbs() {
  static const auto* const verbs =
      new std::vector<std::string>{"copy", "move", "save", "export", "sort", "scan"};
  return *verbs;
}
inline const std::vector<std::string>& QuestionVerbs() {
  static const auto* const verbs = new std::vector<std::string>{"open", "load", "print", "save"};
  return *verbs;
}
inline const std::vector<std::string>& StatusVerbs() {
  static const auto* const verbs =
      new std::vector<std::string>{"copy", "move", "save", "export", "delete", "print"};
  return *verbs;
}
inline const std::vector<std::string>& FrontedVerbs() {
  static const auto* const verbs = new std::vector<std::string>{"open", "find", "load", "print"};
  return *verbs;
}

// A fronted phrase opening a sentence, and the German one closing it
// ("Drei Bilder öffnen Sie im Menü.").
struct Fronted {
  const char* en;
  const char* de;
  const char* de_closing;
};
inline const std::vector<Fronted>& FrontedPhrases() {
  static const auto* const phrases = new std::vector<Fronted>{
      {"In the menu", "Im Men\u00fc", "im Men\u00fc"},
      {"With this button", "Mit diesem Knopf", "mit diesem Knopf"},
      {"From the toolbar", "\u00dcber die Leiste", "\u00fcber die Leiste"},
  };
  return *phrases;
}

inline const std::vector<std::string>& SequencingAdverbs(bool english) {
  static const auto* const en =
      new std::vector<std::string>{"Then", "Afterwards", "First", "Finally"};
  static const auto* const de =
      new std::vector<std::string>{"Dann", "Danach", "Anschlie\u00dfend", "Zuerst", "Zuletzt"};
  return english ? *en : *de;
}

// States, and the words a translation may give each.
struct State {
  std::string word;
  std::vector<std::string> other_language;
};

inline const std::vector<State>& States(bool english) {
  static const std::vector<std::string> kOnDe = {"an", "ein", "eingeschaltet", "aktiviert",
                                                 "aktiv"};
  static const std::vector<std::string> kOffDe = {"aus", "ausgeschaltet", "deaktiviert", "inaktiv"};
  static const std::vector<std::string> kOnEn = {"on", "enabled", "activated", "active"};
  static const std::vector<std::string> kOffEn = {"off", "disabled", "deactivated", "inactive"};
  static const auto* const en =
      new std::vector<State>{{"on", kOnDe},
                             {"off", kOffDe},
                             {"enabled", kOnDe},
                             {"disabled", kOffDe},
                             {"show", {"anzeigen", "einblenden", "zeigen"}},
                             {"hide", {"ausblenden", "verbergen", "verstecken"}}};
  static const auto* const de = new std::vector<State>{
      {"an", kOnEn},           {"aus", kOffEn},         {"ein", kOnEn},
      {"aktiviert", kOnEn},    {"deaktiviert", kOffEn}, {"einblenden", {"show", "display"}},
      {"ausblenden", {"hide"}}};
  return english ? *en : *de;
}

// The states that stand alone after a name ("QZX on"), as indices into
// States(): not the verbs of a pair.
inline const std::vector<int>& LoneStates(bool english) {
  static const auto* const en = new std::vector<int>{0, 1, 2, 3};
  static const auto* const de = new std::vector<int>{0, 1, 2, 3, 4};
  return english ? *en : *de;
}

// Pairs of states, as indices into States().
inline const std::vector<std::pair<int, int>>& StatePairs(bool english) {
  static const auto* const en = new std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {4, 5}};
  static const auto* const de =
      new std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {3, 4}, {5, 6}};
  return english ? *en : *de;
}

// The words a translation may give a state of the source.
inline const std::vector<std::string>& StateTranslations(absl::string_view word, bool english) {
  static const std::vector<std::string> kNone;
  for (const State& state : States(english)) {
    if (Lower(state.word) == Lower(word)) return state.other_language;
  }
  return kNone;
}

inline const std::vector<std::string>& SlashCodes() {
  static const auto* const codes = new std::vector<std::string>{"I/O", "A/V", "R/W", "QTP/ZIP"};
  return *codes;
}

struct CompoundNoun {
  const char* en;
  const char* de;
};
inline const std::vector<CompoundNoun>& CompoundNouns() {
  static const auto* const nouns = new std::vector<CompoundNoun>{{"devices", "Ger\u00e4te"},
                                                                 {"server", "Server"},
                                                                 {"address", "Adresse"},
                                                                 {"files", "Dateien"}};
  return *nouns;
}

// ---- The slot's text.

struct Filler {
  std::string text;
  std::vector<std::string> kept;
  absl::optional<SourceNumber> number;
  std::vector<SourceState> states;
  bool capitals = false;
};

namespace internal {

template <typename T>
const T& Pick(std::mt19937& random, const std::vector<T>& from) {
  return from[random() % from.size()];
}

inline uint64_t Between(std::mt19937& random, uint64_t low, uint64_t high) {
  return low + random() % (high - low + 1);
}

inline std::string NumberWord(uint64_t n, bool english) {
  return english ? number_words::SpellEnglish(n) : number_words::SpellGerman(n);
}

inline Filler NumberFiller(std::mt19937& random, Form form, bool english, bool capitals) {
  Filler filler;
  filler.capitals = capitals;
  SourceNumber number;
  number.noun = Pick(random, CountedNouns());
  const number_words::CountedNoun* noun = &number_words::Nouns()[number.noun];
  const auto plural = [&]() { return english ? noun->en_plural[0] : noun->de_plural[0]; };
  switch (form) {
    case Form::kDigits:
      number.value = Between(random, 2, 999);
      filler.text = absl::StrCat(number.value, " ", plural());
      break;
    case Form::kWords: {
      static const std::vector<uint64_t> kValues = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                    13, 14, 15, 16, 17, 18, 19, 20, 40, 60, 80};
      number.value = Pick(random, kValues);
      filler.text = absl::StrCat(NumberWord(number.value, english), " ", plural());
      break;
    }
    case Form::kCompoundWords:
      number.value = Between(random, 2, 9) * 10 + Between(random, 1, 9);
      filler.text = absl::StrCat(NumberWord(number.value, english), " ", plural());
      break;
    case Form::kOrdinal: {
      static const std::vector<uint64_t> kValues = {3,  4,  7,  8,  9,   10,  11,
                                                    12, 20, 21, 30, 100, 1000};
      number.value = Pick(random, kValues);
      number.type = SourceNumber::kOrdinal;
      number.noun = Pick(random, OrdinalNouns());
      noun = &number_words::Nouns()[number.noun];
      filler.text = english
                        ? absl::StrCat("the ", EnglishOrdinal(number.value), " ", noun->en[0])
                        : absl::StrCat("die ", GermanOrdinalStem(number.value), "e ", noun->de[0]);
      break;
    }
    case Form::kFraction: {
      const Denominator& denominator = Pick(random, Denominators());
      number.type = SourceNumber::kFraction;
      number.denominator = denominator.value;
      // In lowest terms: "three quarters", not "two quarters".
      do {
        number.value = Between(random, 2, denominator.value - 1);
      } while (denominator.value % number.value == 0 ||
               (number.value % 2 == 0 && denominator.value % 2 == 0));
      filler.text = english ? absl::StrCat(NumberWord(number.value, true), " ", denominator.en[0],
                                           " of the ", plural())
                            : absl::StrCat(NumberWord(number.value, false), " ", denominator.de[0],
                                           " der ", plural());
      break;
    }
    case Form::kScaleWord: {
      const ScaleWord& scale = ScaleWords()[1 + random() % 2];
      const uint64_t n = Between(random, 2, 9);
      const bool digits = random() % 2 == 0;
      number.value = n * scale.value;
      filler.text = absl::StrCat(digits ? absl::StrCat(n) : NumberWord(n, english), " ",
                                 english ? scale.en[0] : scale.de[0], " ", plural());
      break;
    }
    case Form::kPlaceholder: {
      const std::string placeholder = random() % 2 == 0 ? "%d" : "{count}";
      filler.text = absl::StrCat(placeholder, " ", plural());
      filler.kept.push_back(placeholder);
      filler.number.reset();
      return filler;
    }
    default: break;
  }
  filler.number = number;
  return filler;
}

inline std::string HyphenJoinedName(std::mt19937& random, bool english) {
  const std::vector<std::string>& parts =
      english ? names_and_code::EnglishParts() : names_and_code::GermanParts();
  std::string first = Pick(random, parts);
  std::string second = Pick(random, parts);
  while (second == first) second = Pick(random, parts);
  static const std::vector<std::string> kSuffixes = {"cli", "tool", "d"};
  return absl::StrCat(first, "-", second, "-", Pick(random, kSuffixes));
}

inline Filler NameFiller(std::mt19937& random, Form form, bool english) {
  Filler filler;
  const std::string acronym = Pick(random, names_and_code::MadeUpAcronyms());
  std::string second = Pick(random, names_and_code::MadeUpAcronyms());
  while (second == acronym) second = Pick(random, names_and_code::MadeUpAcronyms());
  switch (form) {
    case Form::kAcronym: filler.text = acronym; break;
    case Form::kAcronymsBySlash:
    case Form::kAcronymsByHyphen:
      filler.text = absl::StrCat(acronym, form == Form::kAcronymsBySlash ? "/" : "-", second);
      filler.kept.push_back(filler.text);
      return filler;
    case Form::kAcronymCompound: {
      const CompoundNoun& noun = Pick(random, CompoundNouns());
      filler.text =
          english ? absl::StrCat(acronym, " ", noun.en) : absl::StrCat(acronym, "-", noun.de);
      break;
    }
    case Form::kAcronymAfterMark: filler.text = absl::StrCat("&", acronym); break;
    case Form::kAcronymBeforeColon:
      filler.text = absl::StrCat(acronym, ": %s");
      filler.kept = {acronym, "%s"};
      return filler;
    case Form::kAcronymBeforeState: {
      const State& state = States(english)[Pick(random, LoneStates(english))];
      filler.text = absl::StrCat(acronym, " ", state.word);
      filler.states.push_back({state.word});
      break;
    }
    case Form::kAcronymBeforePair: {
      const auto& [one, other] = Pick(random, StatePairs(english));
      const std::string& a = States(english)[one].word;
      const std::string& b = States(english)[other].word;
      filler.text = absl::StrCat(acronym, " ", a, "/", b);
      filler.states = {{a}, {b}};
      break;
    }
    case Form::kSlashCode:
      filler.text = Pick(random, SlashCodes());
      filler.kept.push_back(filler.text);
      return filler;
    case Form::kHyphenJoinedName:
      filler.text = HyphenJoinedName(random, english);
      filler.kept.push_back(filler.text);
      return filler;
    default: break;
  }
  filler.kept.push_back(acronym);
  return filler;
}

// A name that follows a naming noun: a word of small letters, two joined
// by a hyphen, or those with a unit's suffix ("wolke-turm.service").
inline std::string NameOfSmallWords(std::mt19937& random, bool english) {
  const std::vector<std::string>& parts =
      english ? names_and_code::EnglishParts() : names_and_code::GermanParts();
  std::string name = Pick(random, parts);
  if (random() % 3 != 0) {
    std::string second = Pick(random, parts);
    while (second == name) second = Pick(random, parts);
    absl::StrAppend(&name, "-", second);
  }
  static const std::vector<std::string> kSuffixes = {"", "", ".service", ".timer"};
  return absl::StrCat(name, Pick(random, kSuffixes));
}

// Names and code made of words of the source language: each kept as
// written, wrapper and all.
inline Filler WordNameFiller(std::mt19937& random, Form form, bool english) {
  const names_and_code::NameWords& words = names_and_code::WordsOfNames();
  Filler filler;
  switch (form) {
    case Form::kOrdinaryWordsName:
      filler.text = Pick(random, words.ordinary_names.Of(english));
      break;
    case Form::kNameWithProOrPlus:
      filler.text = Pick(random, words.pro_or_plus_names.Of(english));
      break;
    case Form::kWordAcronym:
      filler.text = Pick(random, words.word_acronyms.Of(english));
      break;
    case Form::kNameAfterNamingNoun: {
      const std::string name = NameOfSmallWords(random, english);
      filler.text = absl::StrCat(Pick(random, words.naming_nouns.Of(english)), " ", name);
      filler.kept.push_back(name);
      return filler;
    }
    case Form::kCodeLineInQuotes: {
      const names_and_code::Pair& quotes = Pick(random, names_and_code::CodeQuotes());
      filler.text = absl::StrCat(quotes.open, Pick(random, words.code_lines.Of(english)),
                                 quotes.close);
      break;
    }
    case Form::kCodeLineInBackticks:
      filler.text = absl::StrCat("`", Pick(random, words.code_lines.Of(english)), "`");
      break;
    case Form::kOptionsBySlash:
      filler.text = Pick(random, names_and_code::OptionsBySlash());
      break;
    default: break;
  }
  filler.kept.push_back(filler.text);
  return filler;
}

// The frame of `kind` at `position` with its vocabulary and the slot
// filled; the filler's states are read as states only where a reader
// takes them so: before the lead's colon or a closing parenthesis.
inline ReadLine Compose(std::mt19937& random, Kind kind, Position position, bool english,
                        const Filler& filler) {
  const Frames frames = FramesOf(kind, english);
  std::string frame = frames.at[static_cast<int>(position)];
  ReadLine line;
  line.kind = kind;
  line.lead = position == Position::kFirst && frames.lead_first;
  std::vector<std::pair<std::string, std::string>> vocabulary;
  const auto verb_of = [&](const std::vector<std::string>& from) -> const Verb& {
    const std::string& en = Pick(random, from);
    line.verb = VerbIndex(en);
    return Verbs()[line.verb];
  };
  switch (kind) {
    case Kind::kNounLabel: {
      const NounLabel& label = Pick(random, NounLabels());
      line.verb = VerbIndex(label.verb);
      vocabulary.push_back({"<N>", english ? label.en : label.de});
      break;
    }
    case Kind::kVerbNounStatement: {
      const StatementOpener& opener = Pick(random, StatementOpeners(english));
      line.verb = VerbIndex(opener.verb);
      vocabulary.push_back({"<O>", opener.opener});
      vocabulary.push_back({"<R>", opener.rest});
      break;
    }
    case Kind::kCommand:
    case Kind::kCommandAsked: {
      const Verb& verb = verb_of(CommandVerbs());
      const std::string& word = english ? verb.en : verb.de_infinitives[0];
      vocabulary.push_back({"<V>", FirstCapital(word)});
      vocabulary.push_back({"<v>", word});
      break;
    }
    case Kind::kQuestion: {
      const Verb& verb = verb_of(QuestionVerbs());
      vocabulary.push_back({"<v>", english ? verb.en : verb.de_infinitives[0]});
      break;
    }
    case Kind::kStatus: {
      const Verb& verb = verb_of(StatusVerbs());
      const std::string& word = english ? verb.en_participle : verb.de_participle;
      vocabulary.push_back({"<P>", FirstCapital(word)});
      vocabulary.push_back({"<p>", word});
      break;
    }
    case Kind::kFrontedStatement: {
      const Verb& verb = verb_of(FrontedVerbs());
      const Fronted& fronted = Pick(random, FrontedPhrases());
      vocabulary.push_back({"<v>", english ? verb.en : verb.de_infinitives[0]});
      vocabulary.push_back({"<F>", english ? fronted.en : fronted.de});
      vocabulary.push_back({"<f>", fronted.de_closing});
      break;
    }
    case Kind::kSequencedCommand: {
      const Verb& verb = verb_of(FrontedVerbs());
      vocabulary.push_back({"<A>", Pick(random, SequencingAdverbs(english))});
      vocabulary.push_back({"<v>", english ? verb.en : verb.de_infinitives[0]});
      break;
    }
    case Kind::kLabel:
    case Kind::kStatement: break;
  }
  // The filler opens the line: its first letter a capital (a name keeps
  // its own).
  const bool opens = frame.rfind("<X>", 0) == 0;
  const bool name = filler.number == absl::nullopt && !filler.kept.empty() &&
                    absl::StartsWith(filler.text, filler.kept[0]);
  const std::string slot = opens && !name ? FirstCapital(filler.text) : filler.text;
  vocabulary.push_back({"<X>", slot});
  line.text = absl::StrReplaceAll(frame, vocabulary);
  if (filler.capitals) line.text = Capitals(line.text);
  line.kept = filler.kept;
  line.number = filler.number;
  if (!filler.states.empty()) {
    const size_t at = line.text.find(slot);
    const size_t after = at + slot.size();
    const char next = after < line.text.size() ? line.text[after] : 0;
    if (next == ':' || next == ')') line.states = filler.states;
  }
  return line;
}

}  // namespace internal

// Every (form, kind, position) of a source language, once; the seed picks
// the numbers, names and vocabulary.
inline std::vector<ReadLine> CrossProduct(bool english, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<ReadLine> lines;
  std::set<std::string> seen;
  const auto add_drawn = [&](std::mt19937& drawn, Kind kind, Position position,
                             const Filler& filler, const std::string& form) {
    ReadLine line = internal::Compose(drawn, kind, position, english, filler);
    line.what = absl::StrCat(form, " x ", KindName(kind), " x ", PositionName(position));
    line.form = form;
    // A catalogue holds no msgid twice.
    if (seen.insert(line.text).second) lines.push_back(std::move(line));
  };
  const auto add = [&](Kind kind, Position position, const Filler& filler,
                       const std::string& form) {
    add_drawn(random, kind, position, filler, form);
  };
  for (Kind kind : kKinds) {
    for (Position position : kPositions) {
      for (Form form : kNumberForms) {
        for (bool capitals : {false, true}) {
          add(kind, position, internal::NumberFiller(random, form, english, capitals),
              absl::StrCat(FormName(form), capitals ? " in capitals" : ""));
        }
      }
      for (Form form : kNameForms) {
        add(kind, position, internal::NameFiller(random, form, english), FormName(form));
      }
    }
  }
  // Drawn apart, so that the lines above stay as they were.
  std::mt19937 words(seed + 1);
  for (Kind kind : kKinds) {
    for (Position position : kPositions) {
      for (Form form : kWordNameForms) {
        add_drawn(words, kind, position, internal::WordNameFiller(words, form, english),
                  FormName(form));
      }
    }
  }
  return lines;
}

// ---- The judges.

enum class Judge { kKept, kNumbers, kKind, kStates, kCopied };

inline const char* JudgeName(Judge judge) {
  switch (judge) {
    case Judge::kKept: return "kept";
    case Judge::kNumbers: return "numbers";
    case Judge::kKind: return "kind";
    case Judge::kStates: return "states";
    case Judge::kCopied: return "copied";
  }
  return "";
}

struct Fault {
  Judge judge;
  std::string why;
};

namespace internal {

inline size_t Occurrences(absl::string_view text, absl::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != absl::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits grouped by thousands ("3.000.000", "3,000,000") as one run.
inline std::string WithoutDigitGroups(absl::string_view text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if ((c == '.' || c == ',') && k > 0 && IsDigit(text[k - 1]) && k + 3 < text.size() &&
        IsDigit(text[k + 1]) && IsDigit(text[k + 2]) && IsDigit(text[k + 3]) &&
        (k + 4 >= text.size() || !IsDigit(text[k + 4]))) {
      continue;
    }
    out.push_back(c);
  }
  return out;
}

inline absl::optional<uint64_t> Digits(absl::string_view word) {
  if (word.empty() || word.size() > 18) return absl::nullopt;
  uint64_t value = 0;
  for (char c : word) {
    if (!IsDigit(c)) return absl::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// The output's words, German ones in small letters with "ß" where
// capitals write "SS" in a number ("DREISSIG").
inline std::vector<std::string> WordsOf(const std::string& out, bool english) {
  std::vector<std::string> words = number_words::OutputWords(out);
  if (!english) {
    for (std::string& word : words) {
      word = absl::StrReplaceAll(Lower(word), {{"dreiss", "drei\u00df"}});
    }
  }
  return words;
}

// The number at words[k] (digits or words of the language, a scale word
// after it); where it ends in *end.
inline absl::optional<uint64_t> NumberAt(const std::vector<std::string>& words, size_t k,
                                         bool english, size_t* end) {
  absl::optional<uint64_t> value = Digits(words[k]);
  *end = k + 1;
  if (!value.has_value()) {
    size_t at = k;
    value = number_words::ReadNumber(words, &at, english);
    if (!value.has_value()) return absl::nullopt;
    *end = at;
  }
  if (*end < words.size()) {
    for (const ScaleWord& scale : ScaleWords()) {
      if (Among(words[*end], english ? scale.en : scale.de)) {
        *value *= scale.value;
        ++*end;
        break;
      }
    }
  }
  return value;
}

inline std::string EnglishOrdinalDigits(uint64_t n) {
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return absl::StrCat(n, suffix);
}

// Whether `out` says the ordinal n in the language: its word (German with
// any ending), or digits as the language writes an ordinal.
inline bool HoldsOrdinal(const std::string& out, const std::vector<std::string>& words, uint64_t n,
                         bool english) {
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string word = Lower(words[k]);
    if (english) {
      if (word == EnglishOrdinal(n) || word == EnglishOrdinalDigits(n)) return true;
    } else {
      const std::vector<std::string> stems =
          n == 100    ? std::vector<std::string>{"hundertst", "einhundertst"}
          : n == 1000 ? std::vector<std::string>{"tausendst", "eintausendst"}
          : n == 7    ? std::vector<std::string>{"siebt", "siebent"}
                      : std::vector<std::string>{GermanOrdinalStem(n)};
      for (const std::string& stem : stems) {
        for (const char* ending : {"e", "en", "er", "es", "em"}) {
          if (word == absl::StrCat(stem, ending)) return true;
        }
      }
    }
  }
  if (english) return false;
  // "3." before a word.
  const std::string digits = absl::StrCat(n, ".");
  for (size_t at = out.find(digits); at != std::string::npos; at = out.find(digits, at + 1)) {
    if ((at == 0 || !IsDigit(out[at - 1])) && at + digits.size() < out.size() &&
        out[at + digits.size()] == ' ') {
      return true;
    }
  }
  return false;
}

inline bool HoldsFraction(const std::string& out, const std::vector<std::string>& words,
                          const SourceNumber& number, bool english) {
  const Denominator* denominator = nullptr;
  for (const Denominator& d : Denominators()) {
    if (d.value == number.denominator) denominator = &d;
  }
  if (denominator == nullptr) return false;
  const std::vector<std::string>& names = english ? denominator->en : denominator->de;
  if (absl::StrContains(out, absl::StrCat(number.value, "/", number.denominator))) return true;
  for (size_t k = 0; k < words.size(); ++k) {
    size_t end = k;
    const absl::optional<uint64_t> value = NumberAt(words, k, english, &end);
    if (value == number.value && end < words.size() && Among(words[end], names)) return true;
    // German writes some as one word: "dreiviertel".
    if (!english) {
      for (const std::string& name : names) {
        if (Lower(words[k]) == Lower(absl::StrCat(NumberWord(number.value, false), name))) {
          return true;
        }
      }
    }
  }
  return false;
}

// What is wrong with the numbers of `out`; empty where nothing is.
inline std::string NumberFault(const ReadLine& line, const std::string& out, bool into_english) {
  if (!line.number.has_value()) return "";
  const SourceNumber& number = *line.number;
  const std::string plain = WithoutDigitGroups(out);
  const std::vector<std::string> words = WordsOf(plain, into_english);
  if (number.type == SourceNumber::kOrdinal) {
    return HoldsOrdinal(plain, words, number.value, into_english)
               ? ""
               : absl::StrCat("the ordinal ", number.value, " is not there");
  }
  if (number.type == SourceNumber::kFraction) {
    return HoldsFraction(plain, words, number, into_english)
               ? ""
               : absl::StrCat("the fraction ", number.value, "/", number.denominator,
                              " is not there");
  }
  std::vector<std::string> singular;
  if (number.noun >= 0 && number.value > 1) {
    const number_words::CountedNoun& noun = number_words::Nouns()[number.noun];
    for (const std::string& form : into_english ? noun.en : noun.de) {
      if (!Among(form, into_english ? noun.en_plural : noun.de_plural)) singular.push_back(form);
    }
  }
  for (size_t k = 0; k < words.size(); ++k) {
    size_t end = k;
    const absl::optional<uint64_t> value = NumberAt(words, k, into_english, &end);
    if (value != number.value) continue;
    if (end < words.size() && Among(words[end], singular)) {
      return absl::StrCat(number.value, " counts the singular \"", words[end], "\"");
    }
    return "";
  }
  return absl::StrCat(number.value, " is not there");
}

// The words of the output's sentence, past a lead the source has ("KT:
// ...") and, for a command, past a sequencing adverb or "please".
inline std::vector<std::string> BodyWords(const ReadLine& line, const std::string& out) {
  absl::string_view body = out;
  if (line.lead) {
    const size_t colon = body.rfind(':');
    if (colon != absl::string_view::npos) body.remove_prefix(colon + 1);
  }
  // A kept name or code is one word of no verb where it stands ("find" of
  // "\"find . -name x\" you find in the menu" is none).
  constexpr absl::string_view kKeptWord = " keptpiece ";
  std::string words(body);
  for (const std::string& kept : line.kept) {
    if (kept.empty()) continue;
    for (size_t at = words.find(kept); at != std::string::npos;
         at = words.find(kept, at + kKeptWord.size())) {
      words.replace(at, kept.size(), std::string(kKeptWord));
    }
  }
  return number_words::OutputWords(words);
}

inline const std::vector<std::string>& Adverbs(bool english) {
  static const auto* const en = new std::vector<std::string>{
      "then",  "afterwards", "afterward",    "next",   "first", "finally", "now", "please",
      "after", "that",       "subsequently", "lastly", "last",  "at",      "end", "the"};
  static const auto* const de =
      new std::vector<std::string>{"dann",   "danach",  "anschlie\u00dfend", "zuerst", "zuletzt",
                                   "jetzt",  "bitte",   "schlie\u00dflich",  "nun",    "als",
                                   "erstes", "letztes", "nachher",           "sodann", "endlich",
                                   "abschlie\u00dfend", "n\u00e4chstes"};
  return english ? *en : *de;
}

inline std::vector<std::string> SkippingAdverbs(std::vector<std::string> words, bool english) {
  size_t k = 0;
  while (k + 1 < words.size() && Among(words[k], Adverbs(english))) ++k;
  words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(k));
  return words;
}

inline std::vector<std::string> GermanForms(const Verb& verb) {
  std::vector<std::string> forms = verb.de_infinitives;
  forms.insert(forms.end(), verb.de_imperatives.begin(), verb.de_imperatives.end());
  return forms;
}

// English finite verbs that a statement's rest holds.
inline const std::vector<std::string>& EnglishFinite() {
  static const auto* const finite = new std::vector<std::string>{
      "is",   "are",  "was",   "were",  "takes", "take",    "took",    "has",
      "have", "had",  "lasts", "does",  "do",    "cannot",  "can",     "may",
      "must", "will", "gets",  "isn't", "stays", "remains", "becomes", "seems"};
  return *finite;
}

// A question's inversion in English: "do you", "does it".
inline bool HoldsInversion(const std::vector<std::string>& words) {
  static const std::vector<std::string> kAuxiliaries = {"do", "does", "did"};
  static const std::vector<std::string> kSubjects = {"you", "it",  "he",   "she",  "they", "we",
                                                     "i",   "the", "this", "that", "a",    "an"};
  for (size_t k = 0; k + 1 < words.size(); ++k) {
    if (Among(words[k], kAuxiliaries) && Among(words[k + 1], kSubjects)) return true;
  }
  return false;
}

// What is wrong with the kind of `out`; empty where nothing is.
inline std::string KindFault(const ReadLine& line, const std::string& out, bool into_english) {
  const bool asked = absl::EndsWith(line.text, "?");
  const std::string trimmed(absl::StripTrailingAsciiWhitespace(out));
  if (asked && !absl::EndsWith(trimmed, "?")) return "the question mark is lost";
  if (!asked && absl::StrContains(out, "?")) return "a question mark the source lacks";
  const std::vector<std::string> body = BodyWords(line, out);
  if (body.empty()) return "";
  const Verb* verb = line.verb >= 0 ? &Verbs()[line.verb] : nullptr;
  const auto opens_with = [&](const std::vector<std::string>& forms) {
    return Among(body.front(), forms);
  };
  switch (line.kind) {
    case Kind::kCommand:
    case Kind::kCommandAsked:
    case Kind::kSequencedCommand: {
      if (verb == nullptr) return "";
      const std::vector<std::string> words = SkippingAdverbs(body, into_english);
      if (into_english) {
        return Among(words.front(), verb->en_forms) ? "" : "the command's verb is not first";
      }
      const bool polite = words.size() > 1 && Lower(words[1]) == "sie";
      // After a word that leads the sentence ("Danach", "Dann") German puts
      // a subject after the verb: an infinitive there without "Sie" is no
      // command ("Danach öffnen das Album"); the infinitive last, or a
      // du-form, still is.
      const bool led = words.size() < body.size();
      if (led && !polite && Among(words.front(), verb->de_infinitives) &&
          !Among(words.front(), verb->de_imperatives) &&
          (words.size() == 1 || !Among(words.back(), verb->de_infinitives))) {
        return "the command's verb has no \"Sie\" after the word that leads it";
      }
      if (Among(words.front(), GermanForms(*verb)) || polite ||
          Among(words.back(), verb->de_infinitives)) {
        return "";
      }
      return "the command's verb is neither first nor last";
    }
    case Kind::kNounLabel:
      if (into_english || verb == nullptr) return "";
      if (opens_with(GermanForms(*verb)) || Among(body.back(), verb->de_infinitives) ||
          (body.size() > 1 && Lower(body[1]) == "sie")) {
        return "the noun label came out as a command";
      }
      return "";
    case Kind::kVerbNounStatement:
    case Kind::kStatus:
    case Kind::kFrontedStatement:
    case Kind::kStatement: {
      if (into_english && HoldsInversion(body)) return "the statement came out as a question";
      if (verb == nullptr) return "";
      if (into_english) {
        // German "Sie" is the statement's subject: without "you" the verb
        // after the fronted phrase reads as a command's ("With this
        // button find her ...").
        if (line.kind == Kind::kFrontedStatement &&
            absl::StrContains(absl::StrCat(" ", Lower(line.text), " "), " sie ")) {
          bool you = false;
          for (const std::string& word : body) you = you || Lower(word) == "you";
          if (!you) return "the statement lost its subject \"you\"";
        }
        // A bare verb first, and no finite verb after it: a command.
        if (!opens_with(verb->en_forms)) return "";
        if (line.kind == Kind::kFrontedStatement) return "the statement came out as a command";
        for (const std::string& word : body) {
          if (Among(word, EnglishFinite())) return "";
        }
        return absl::StrCat("the ", KindName(line.kind), " came out as a command");
      }
      if (opens_with(GermanForms(*verb)) || (body.size() > 1 && Lower(body[1]) == "sie") ||
          (line.kind == Kind::kStatus && Among(body.back(), verb->de_infinitives))) {
        return absl::StrCat("the ", KindName(line.kind), " came out as a command");
      }
      return "";
    }
    case Kind::kQuestion: {
      // "Kann ich ... öffnen?": the English question keeps "can I" before
      // its verb; "Wo finde ich ...?" asks with an auxiliary after its
      // question word ("Where do I find", "Where can I find").
      if (!into_english || verb == nullptr) return "";
      const std::vector<std::string> source = number_words::OutputWords(line.text);
      static const std::vector<std::string> kQuestionWords = {"where", "how", "when", "why"};
      static const std::vector<std::string> kAskingVerbs = {
          "do", "does", "did", "can", "could", "is", "are", "was", "were", "will", "would",
          "should", "may", "must", "shall", "have", "has"};
      if (!source.empty() && Among(Lower(source[0]), {"wo", "wie", "wann", "warum"}) &&
          Among(Lower(body.front()), kQuestionWords) &&
          (body.size() < 2 || !Among(Lower(body[1]), kAskingVerbs))) {
        return "the question asks without an auxiliary after its question word";
      }
      bool asks = false, holds_verb = false;
      for (size_t k = 0; k + 1 < source.size(); ++k) {
        asks = asks || (Lower(source[k]) == "kann" && Lower(source[k + 1]) == "ich");
      }
      for (const std::string& word : source) {
        holds_verb = holds_verb || Among(word, verb->de_infinitives);
      }
      if (!asks || !holds_verb) return "";
      for (size_t k = 0; k + 2 < body.size(); ++k) {
        if (Lower(body[k]) == "can" && Lower(body[k + 1]) == "i" &&
            Among(body[k + 2], verb->en_forms)) {
          return "";
        }
      }
      return "the question's verb is not after \"can I\"";
    }
    case Kind::kLabel: return "";
  }
  return "";
}

inline std::string StateFault(const ReadLine& line, const std::string& out, bool into_english) {
  const std::vector<std::string> words = number_words::OutputWords(out);
  for (const SourceState& state : line.states) {
    const std::vector<std::string>& targets = StateTranslations(state.word, !into_english);
    bool found = false;
    for (const std::string& word : words) found = found || Among(word, targets);
    if (!found) return absl::StrCat("the state \"", state.word, "\" did not come through");
  }
  return "";
}

}  // namespace internal

// What is wrong with `out`, the translation of `line` into English
// (`into_english`) or German, by each judge.
inline std::vector<Fault> Judged(const ReadLine& line, const std::string& out, bool into_english) {
  std::vector<Fault> faults;
  for (const std::string& piece : line.kept) {
    const size_t in_source = internal::Occurrences(line.text, piece);
    const size_t in_output = internal::Occurrences(out, piece);
    if (in_output != in_source) {
      faults.push_back(
          {Judge::kKept, absl::StrCat("\"", piece, "\" ", in_output, " times, not ", in_source)});
      break;
    }
  }
  if (std::string why = internal::NumberFault(line, out, into_english); !why.empty()) {
    faults.push_back({Judge::kNumbers, std::move(why)});
  }
  if (std::string why = internal::KindFault(line, out, into_english); !why.empty()) {
    faults.push_back({Judge::kKind, std::move(why)});
  }
  if (std::string why = internal::StateFault(line, out, into_english); !why.empty()) {
    faults.push_back({Judge::kStates, std::move(why)});
  }
  return faults;
}

// As Judged, and the frame's words and the slot's translated: none of them
// copied untranslated.
inline std::vector<Fault> JudgedWithCopies(const ReadLine& line, const std::string& out,
                                           bool into_english) {
  std::vector<Fault> faults = Judged(line, out, into_english);
  const std::vector<std::string> copied =
      programs_run::CopiedWords(line.text, out, line.kept, !into_english);
  if (!copied.empty()) {
    faults.push_back(
        {Judge::kCopied, absl::StrCat("\"", absl::StrJoin(copied, "\", \""), "\" copied")});
  }
  return faults;
}

// ---- What became of a line.

// The line's outcome through a program that said `reported` of it: wrong
// where a judge faults it, a copy where it is the source as written or all
// the judges find is copied words.
inline programs_run::Outcome Classify(const ReadLine& line, const std::string& out,
                                      const programs_run::Report& reported,
                                      const std::vector<Fault>& faults) {
  bool only_copied = true;
  for (const Fault& fault : faults) only_copied = only_copied && fault.judge == Judge::kCopied;
  return programs_run::Classify(!faults.empty(), only_copied || out == line.text, reported);
}

}  // namespace lingoweave::localize::reading_cross_product

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_READING_CROSS_PRODUCT_TESTING_H_
