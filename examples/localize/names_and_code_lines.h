// Generated lines that hold what a user wrote as a name or as code: code
// spans in backticks holding placeholders, names of small letters joined by
// hyphens whose parts are dictionary words, acronyms of our own (some of
// them words of the dictionaries in small letters) alone, amid small
// letters, in parentheses, after a mark, before a state, a colon or a
// slash, each wrapped in a pair of the whole table of pairs and carrying
// an accelerator mark beside it; and the names, acronyms, naming nouns,
// command lines and options the other property tests set in their frames.
// The seed fixes the lines; the word lists are ours, never taken from a
// measurement set.
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_NAMES_AND_CODE_LINES_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_NAMES_AND_CODE_LINES_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/string_view.h"

namespace lingoweave::localize::names_and_code {

// One generated line and what must come out of it as written.
struct NamedLine {
  std::string text;
  // Each name or code span with its wrapper, byte for byte, in the order
  // of the text; each must stand in the output once.
  std::vector<std::string> kept;
  // Placeholders outside the kept text, in the order of the text: each
  // kept piece that holds one keeps its place among them.
  std::vector<std::string> placeholders;
  // The accelerator mark of the line ('&' or '_'), or 0.
  char mark = 0;
  std::string kind;  // "code", "hyphen", "acronym"
};

struct Pair {
  const char* open;
  const char* close;
};

// Every kind of pair a user wraps a name in: none, ASCII's, quotes either
// way round, the bidirectional brackets of both widths and of CJK, the
// vertical and small presentation forms, the ornate parentheses (written
// in the order of their categories and in the order of their names) and
// the angle brackets of U+2329/U+232A, which must keep their own bytes.
inline const std::vector<Pair>& AllPairs() {
  static const std::vector<Pair>* const pairs = new std::vector<Pair>{
      {"", ""},
      {"(", ")"},
      {"[", "]"},
      {"\"", "\""},
      {"'", "'"},
      {"\xE2\x80\x9C", "\xE2\x80\x9D"},  // “ ”
      {"\xE2\x80\x9E", "\xE2\x80\x9C"},  // „ “
      {"\xC2\xAB", "\xC2\xBB"},          // « »
      {"\xC2\xBB", "\xC2\xAB"},          // » «
      {"\xE2\x80\xB9", "\xE2\x80\xBA"},  // ‹ ›
      {"\xEF\xBC\x88", "\xEF\xBC\x89"},  // （ ）
      {"\xE3\x80\x8C", "\xE3\x80\x8D"},  // 「 」
      {"\xE3\x80\x8A", "\xE3\x80\x8B"},  // 《 》
      {"\xE3\x80\x90", "\xE3\x80\x91"},  // 【 】
      {"\xE2\x9F\xA8", "\xE2\x9F\xA9"},  // ⟨ ⟩
      {"\xE2\x8C\xA9", "\xE2\x8C\xAA"},  // 〈 〉 U+2329 U+232A
      {"\xEF\xB8\xB5", "\xEF\xB8\xB6"},  // ︵ ︶ vertical parentheses
      {"\xEF\xB8\xB7", "\xEF\xB8\xB8"},  // ︷ ︸ vertical braces
      {"\xEF\xB8\xB9", "\xEF\xB8\xBA"},  // ︹ ︺ vertical tortoise shells
      {"\xEF\xB8\xBB", "\xEF\xB8\xBC"},  // ︻ ︼ vertical lenticular brackets
      {"\xEF\xB9\x81", "\xEF\xB9\x82"},  // ﹁ ﹂ vertical corner brackets
      {"\xEF\xB9\x87", "\xEF\xB9\x88"},  // ﹇ ﹈ vertical square brackets
      {"\xEF\xB9\x99", "\xEF\xB9\x9A"},  // ﹙ ﹚ small parentheses
      {"\xEF\xB9\x9D", "\xEF\xB9\x9E"},  // ﹝ ﹞ small tortoise shells
      {"\xEF\xB4\xBE", "\xEF\xB4\xBF"},  // ﴾ ﴿ ornate, by their names
      {"\xEF\xB4\xBF", "\xEF\xB4\xBE"},  // ﴿ ﴾ ornate, by their categories
  };
  return *pairs;
}

// Words of the dictionaries in small letters, for the parts of names
// joined by hyphens: no two of them make an entry whole.
inline const std::vector<std::string>& EnglishParts() {
  static const std::vector<std::string>* const parts = new std::vector<std::string>{
      "river", "lamp",  "stone",  "cloud", "panel",  "basket", "kettle", "glass",
      "ladder", "paper", "bridge", "tower", "candle", "pepper", "button", "winter"};
  return *parts;
}
inline const std::vector<std::string>& GermanParts() {
  static const std::vector<std::string>* const parts = new std::vector<std::string>{
      "fluss", "lampe", "stein", "wolke", "brett", "garten", "glas", "pferd",
      "turm",  "kerze", "wald",  "winter", "blatt", "kiste", "feder", "nebel"};
  return *parts;
}

// Acronyms of our own: letters no catalogue translates, and words of the
// dictionaries written in capitals (a noun in small letters), none of them
// a closed-class word, a state or a number.
inline const std::vector<std::string>& MadeUpAcronyms() {
  static const std::vector<std::string>* const acronyms = new std::vector<std::string>{
      "QZX", "BRL", "XKW", "VTQ", "ZPD", "KWX", "QRT", "JXV", "PZK", "TQW2", "XQ", "ZVBK"};
  return *acronyms;
}
inline const std::vector<std::string>& WordAcronyms() {
  static const std::vector<std::string>* const acronyms = new std::vector<std::string>{
      "MIST", "CAT", "OWL", "FERN", "MOTH", "PIKE", "LARK", "TOAD"};
  return *acronyms;
}

// A word list of each source language.
struct InBothLanguages {
  std::vector<std::string> en, de;
  const std::vector<std::string>& Of(bool english) const { return english ? en : de; }
};

// The words of names and code the property tests set in their frames.
struct NameWords {
  // Names made of ordinary words, each capitalised ("Copper Meadow"), and
  // such names closing with "Pro" or "Plus": words of the dictionaries
  // that make no entry together.
  InBothLanguages ordinary_names;
  InBothLanguages pro_or_plus_names;
  // Acronyms that are nouns of the language written in capitals (and a
  // verb or adjective alike): the package holds them in small letters.
  InBothLanguages word_acronyms;
  // Nouns that name what follows them, with their article (German ones
  // neuter, so that the article is one wherever the frames put them); what
  // follows is a name: words of small letters, joined by hyphens or
  // closing with a unit's suffix.
  InBothLanguages naming_nouns;
  // Command lines of ordinary words, to be written in quotes or backticks.
  InBothLanguages code_lines;
};

inline const NameWords& WordsOfNames() {
  static const auto* const words = new NameWords{
      {{"Copper Meadow", "Maple Harbor", "Stone Orchard", "Amber Falcon"},
       {"Blaue Eule", "Kupfer Kessel", "Stiller Hafen", "Leise Feder"}},
      {{"Copper Meadow Pro", "Stone Orchard Plus", "Amber Falcon Pro", "Kettle Tower Plus"},
       {"Blaue Eule Pro", "Kupfer Kessel Plus", "Leise Feder Pro", "Nebel Garten Plus"}},
      {{"OWL", "FERN", "MOTH", "PIKE", "LARK", "DIM"},
       {"TURM", "KORB", "ZAUN", "MAUS", "HEFT", "RABE"}},
      {{"the tool", "the package", "the module", "the program"},
       {"das Paket", "das Modul", "das Programm", "das Werkzeug"}},
      {{"git stash list", "make clean install", "sort -r notes.txt", "find . -name draft",
        "tar -cf backup.tar pages", "sudo apt install paper"},
       {"git stash list", "make clean install", "sort -r notizen.txt", "find . -name entwurf",
        "tar -cf sicherung.tar seiten", "grep -r wolke ."}},
  };
  return *words;
}

// Quotes a command line is written in: ASCII's, the typographic pairs.
inline const std::vector<Pair>& CodeQuotes() {
  static const std::vector<Pair>* const quotes = new std::vector<Pair>{
      {"\"", "\""}, {"'", "'"}, {"\xE2\x80\x9C", "\xE2\x80\x9D"}, {"\xE2\x80\x98", "\xE2\x80\x99"}};
  return *quotes;
}

// A command's options, long and short, joined by "/".
inline const std::vector<std::string>& OptionsBySlash() {
  static const std::vector<std::string>* const options = new std::vector<std::string>{
      "--verbose/-v", "-q/--quiet", "--force/-f", "-o/--output", "--dry-run/-n", "--all/-a"};
  return *options;
}

// Code in backticks holding a placeholder, "<P>" standing for it.
inline const std::vector<std::string>& CodeShapes() {
  static const std::vector<std::string>* const shapes = new std::vector<std::string>{
      "git add <P>", "rm <P>", "make <P> install", "cp <P> backup", "ls -l <P>",
      "echo <P>",    "tar xf <P>", "grep -r <P> ."};
  return *shapes;
}
inline const std::vector<std::string>& Placeholders() {
  static const std::vector<std::string>* const placeholders =
      new std::vector<std::string>{"%s", "%d", "{path}", "{0}", "%1", "%(name)s"};
  return *placeholders;
}

// The carriers of one kind of kept piece in one language: "<K>" is the
// piece; "<M>" the mark before a word; "<Q>" a placeholder outside it.
struct Frame {
  const char* text;
  bool alone = false;  // the piece is the whole line
};

inline std::vector<Frame> CodeFrames(absl::string_view language) {
  if (language == "de") {
    return {{"<K> jetzt <M>l\xC3\xB6schen"}, {"<M>F\xC3\xBChre <K> aus"},
            {"<K> f\xC3\xBCr <Q> <M>ausf\xC3\xBChren"}, {"<Q> mit <K> <M>kopieren"}};
  }
  return {{"<M>Delete <K> now"}, {"<M>Run <K> first"}, {"<M>Copy <K> to <Q>"},
          {"Run <Q> and <K> <M>later"}};
}

inline std::vector<Frame> NameFrames(absl::string_view language) {
  if (language == "de") {
    return {{"<K> <M>\xC3\xB6" "ffnen"}, {"<M>Starte <K> jetzt"}, {"<K>: <M>Ein"},
            {"<M>Neustart von <K>"}, {"<K> <M>installieren"}};
  }
  return {{"<M>Open <K>"}, {"<M>Start <K> now"}, {"<K>: <M>On"}, {"The <K> <M>service"},
          {"<M>Install <K>"}};
}

inline std::vector<Frame> AcronymFrames(absl::string_view language) {
  if (language == "de") {
    return {{"<K>", true},           {"Der <K> <M>Sensor"},  {"Stromquelle (<K>)"},
            {"<M>Zeige <K>"},        {"<K>: <M>Aus"},        {"<K>/<K2> <M>Einstellungen"},
            {"<K> ist <M>an"},       {"Die <K>-Datei <M>laden"}};
  }
  return {{"<K>", true},         {"The <K> <M>sensor"}, {"Power source (<K>)"},
          {"<M>Show <K>"},       {"<K>: <M>Off"},       {"<K>/<K2> <M>settings"},
          {"<K> is <M>on"},      {"<M>Open all <K>s"}};
}

namespace internal {

template <typename T>
const T& Pick(std::mt19937& random, const std::vector<T>& from) {
  return from[random() % from.size()];
}

inline std::string Wrapped(std::mt19937& random, const std::string& piece) {
  const Pair& pair = Pick(random, AllPairs());
  return absl::StrCat(pair.open, piece, pair.close);
}

// The frame with its piece, second piece, placeholder and mark set.
inline NamedLine Fill(absl::string_view frame, const std::string& piece,
                      const std::string& second, const std::string& placeholder, char mark,
                      const std::string& kind) {
  NamedLine line;
  line.kind = kind;
  line.mark = frame.find("<M>") == absl::string_view::npos ? 0 : mark;
  line.text = absl::StrReplaceAll(
      frame, {{"<K2>", second},
              {"<K>", piece},
              {"<Q>", placeholder},
              {"<M>", line.mark == 0 ? std::string() : std::string(1, mark)}});
  // The pieces in the order of the text.
  const size_t first = frame.find("<K>");
  const size_t other = frame.find("<K2>");
  line.kept.push_back(piece);
  if (other != absl::string_view::npos) {
    if (other < first) {
      line.kept.insert(line.kept.begin(), second);
    } else {
      line.kept.push_back(second);
    }
  }
  if (frame.find("<Q>") != absl::string_view::npos) line.placeholders.push_back(placeholder);
  return line;
}

}  // namespace internal

// `count` lines of each kind for a source language ("en" or "de").
inline std::vector<NamedLine> GeneratedLines(absl::string_view language, uint32_t seed,
                                             int count) {
  std::mt19937 random(seed);
  const bool german = language == "de";
  std::vector<NamedLine> lines;
  const auto mark = [&random]() { return random() % 2 == 0 ? '&' : '_'; };
  for (int i = 0; i < count; ++i) {
    // A code span holding a placeholder, in backticks: no other wrapper.
    std::string code = absl::StrReplaceAll(internal::Pick(random, CodeShapes()),
                                           {{"<P>", internal::Pick(random, Placeholders())}});
    const std::vector<Frame> code_frames = CodeFrames(language);
    lines.push_back(internal::Fill(code_frames[i % code_frames.size()].text,
                                   absl::StrCat("`", code, "`"), "",
                                   internal::Pick(random, Placeholders()) == "%d" ? "%d" : "%s",
                                   mark(), "code"));

    // A name of small letters joined by hyphens, two or three parts.
    const std::vector<std::string>& parts = german ? GermanParts() : EnglishParts();
    std::string name = internal::Pick(random, parts);
    const int more = 1 + static_cast<int>(random() % 2);
    for (int k = 0; k < more; ++k) {
      std::string part = internal::Pick(random, parts);
      while (name.find(part) != std::string::npos) part = internal::Pick(random, parts);
      absl::StrAppend(&name, "-", part);
    }
    const std::vector<Frame> name_frames = NameFrames(language);
    lines.push_back(internal::Fill(name_frames[i % name_frames.size()].text,
                                   internal::Wrapped(random, name), "", "", mark(), "hyphen"));

    // An acronym, made up or a word in capitals; alone only where its small
    // letters spell no word.
    const std::vector<Frame> acronym_frames = AcronymFrames(language);
    const Frame& frame = acronym_frames[i % acronym_frames.size()];
    const bool word = !frame.alone && random() % 3 == 0;
    const std::string acronym = internal::Pick(random, word ? WordAcronyms() : MadeUpAcronyms());
    std::string second = internal::Pick(random, MadeUpAcronyms());
    while (second == acronym) second = internal::Pick(random, MadeUpAcronyms());
    // The plural's "s" and a joined noun belong to the frame; the acronym
    // itself is the kept piece there.
    const bool bare = frame.alone || absl::string_view(frame.text).find("<K>s") !=
                                         absl::string_view::npos ||
                      absl::string_view(frame.text).find("<K>-") != absl::string_view::npos ||
                      absl::string_view(frame.text).find("<K2>") != absl::string_view::npos ||
                      absl::string_view(frame.text).find("(<K>)") != absl::string_view::npos;
    lines.push_back(internal::Fill(frame.text, bare ? acronym : internal::Wrapped(random, acronym),
                                   second, "", mark(), "acronym"));
  }
  return lines;
}

}  // namespace lingoweave::localize::names_and_code

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_NAMES_AND_CODE_LINES_H_
