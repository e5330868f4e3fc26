// Times and counts through lingoweave-translate on the demo package: a
// count with a unit of time keeps its direction both ways ("%d minutes
// ago": "vor %d Minuten", "noch 5 Sekunden": "5 seconds left"), with a
// number or a placeholder, at the start or the end of a message; and a
// noun counted by a number other than one is plural.
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunOverLines;

// A unit of time: English singular and plural, German singular, plural
// and dative plural, and German "one" before it in the nominative,
// accusative and dative.
struct TimeUnit {
  const char* en;
  const char* en_plural;
  const char* de;
  const char* de_plural;
  const char* de_dative;
  const char* de_one[3];
};

constexpr TimeUnit kTimeUnits[] = {
    {"second", "seconds", "Sekunde", "Sekunden", "Sekunden", {"eine", "eine", "einer"}},
    {"minute", "minutes", "Minute", "Minuten", "Minuten", {"eine", "eine", "einer"}},
    {"hour", "hours", "Stunde", "Stunden", "Stunden", {"eine", "eine", "einer"}},
    {"day", "days", "Tag", "Tage", "Tagen", {"ein", "einen", "einem"}},
    {"week", "weeks", "Woche", "Wochen", "Wochen", {"eine", "eine", "einer"}},
    {"month", "months", "Monat", "Monate", "Monaten", {"ein", "einen", "einem"}},
    {"year", "years", "Jahr", "Jahre", "Jahren", {"ein", "ein", "einem"}},
};

enum GermanCase { kNominative, kAccusative, kDative };

// A count as each language writes it: digits and placeholders alike, a
// number word in its language ("two", "zwei"), and one as English writes it
// in a phrase ("a day ago", "one day left") and as German declines it.
struct CountWords {
  std::string en;          // as an English source writes it
  std::string en_article;  // "a" or "an" where English says one so
  std::string de[3];       // by German case
  bool one = false;
  bool word = false;
};

// A source line and what its translation must hold: the phrase's
// translation at the start or at the end of the output.
struct TimeCase {
  std::string source;
  std::string phrase;
  bool at_start;
};

// Whether `out` opens (or ends) with `phrase`, the case of a letter that
// opens the output aside.
bool HoldsPhrase(const std::string& out, const TimeCase& c) {
  if (!c.at_start) return absl::EndsWith(out, c.phrase);
  if (out.size() < c.phrase.size() || c.phrase.empty()) return false;
  return absl::ascii_tolower(static_cast<unsigned char>(out[0])) ==
             absl::ascii_tolower(static_cast<unsigned char>(c.phrase[0])) &&
         absl::StartsWith(absl::string_view(out).substr(1), absl::string_view(c.phrase).substr(1));
}

// A source line and a phrase its translation holds somewhere.
struct CountCase {
  const char* source;
  const char* phrase;
};

class TimesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("times");
  }

  std::vector<std::string> TranslateLines(const std::string& from, const std::string& to,
                                          const std::vector<std::string>& lines) {
    ProgramRun run;
    std::vector<std::string> out = RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    EXPECT_NE(run.exit_code, 2) << run.err;
    return out;
  }

  // Each case's translation holds its phrase where it must.
  void ExpectPhrases(const std::string& from, const std::string& to,
                     const std::vector<TimeCase>& cases) {
    std::vector<std::string> lines;
    for (const TimeCase& c : cases) lines.push_back(c.source);
    const std::vector<std::string> out = TranslateLines(from, to, lines);
    std::vector<std::string> wrong;
    for (size_t i = 0; i < cases.size(); ++i) {
      if (!HoldsPhrase(out[i], cases[i])) {
        wrong.push_back(absl::StrCat(cases[i].source, " -> ", out[i], " (",
                                     cases[i].at_start ? "opening " : "ending ", cases[i].phrase,
                                     ")"));
      }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << cases.size() << ":\n"
                               << absl::StrJoin(wrong, "\n");
  }

  // Each case's translation holds its phrase anywhere.
  void ExpectContains(const std::string& from, const std::string& to,
                      const std::vector<CountCase>& cases) {
    std::vector<std::string> lines;
    for (const CountCase& c : cases) lines.push_back(c.source);
    const std::vector<std::string> out = TranslateLines(from, to, lines);
    ASSERT_EQ(out.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      EXPECT_TRUE(absl::StrContains(out[i], cases[i].phrase))
          << cases[i].source << " -> " << out[i] << " (wants " << cases[i].phrase << ")";
    }
  }

  std::string dir_;
};

// Counts: one, other numbers, placeholders of printf, Qt and braces, and
// number words: one, two to twelve, a few.
std::vector<CountWords> Counts(size_t unit_index) {
  const TimeUnit& unit = kTimeUnits[unit_index];
  const auto alike = [](const std::string& n, bool one) {
    CountWords count;
    count.en = count.en_article = n;
    for (std::string& form : count.de) form = n;
    count.one = one;
    return count;
  };
  const char* kNumbers[] = {"2", "3", "5", "10", "12", "24", "90"};
  std::vector<CountWords> counts = {alike("1", true), alike(kNumbers[unit_index], false),
                                    alike("%d", false), alike("%1", false),
                                    alike("{count}", false)};
  CountWords one;
  one.en = "one";
  one.en_article = std::string(unit.en) == "hour" ? "an" : "a";
  for (int c = 0; c < 3; ++c) one.de[c] = unit.de_one[c];
  one.one = one.word = true;
  counts.push_back(one);
  const std::pair<const char*, const char*> kWords[] = {
      {"two", "zwei"}, {"three", "drei"}, {"five", "f\u00fcnf"}, {"ten", "zehn"},
      {"twelve", "zw\u00f6lf"}, {"eleven", "elf"}, {"four", "vier"}, {"a few", "ein paar"}};
  for (const auto& [en, de] : {kWords[unit_index], kWords[std::size(kWords) - 1]}) {
    CountWords many;
    many.en = many.en_article = en;
    for (std::string& form : many.de) form = de;
    many.word = true;
    counts.push_back(many);
  }
  return counts;
}

// Every unit of time with every count, in each direction, opening a message
// and ending one.
TEST_F(TimesProgramTest, GeneratedTimesKeepTheirDirection) {
  // {source, translation} of a count and its unit; at the end of a message
  // German "noch" is "more".
  using Writer = std::pair<std::string, std::string> (*)(const CountWords&, const TimeUnit&,
                                                         bool);
  const Writer kEnglishToGerman[] = {
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(absl::StrCat(n.en, " ", n.one ? u.en : u.en_plural, " ago"),
                              absl::StrCat("vor ", n.de[kDative], " ", n.one ? u.de : u.de_dative));
      },
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(absl::StrCat("in ", n.en, " ", n.one ? u.en : u.en_plural),
                              absl::StrCat("in ", n.de[kDative], " ", n.one ? u.de : u.de_dative));
      },
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(
            absl::StrCat(n.en, " ", n.one ? u.en : u.en_plural, " left"),
            absl::StrCat("noch ", n.de[kNominative], " ", n.one ? u.de : u.de_plural));
      },
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(
            absl::StrCat("for ", n.en, " ", n.one ? u.en : u.en_plural),
            absl::StrCat(n.de[kAccusative], " ", n.one ? u.de : u.de_plural, " lang"));
      },
  };
  const Writer kGermanToEnglish[] = {
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(absl::StrCat("vor ", n.de[kDative], " ", n.one ? u.de : u.de_dative),
                              absl::StrCat(n.en_article, " ", n.one ? u.en : u.en_plural, " ago"));
      },
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(absl::StrCat("in ", n.de[kDative], " ", n.one ? u.de : u.de_dative),
                              absl::StrCat("in ", n.en_article, " ", n.one ? u.en : u.en_plural));
      },
      [](const CountWords& n, const TimeUnit& u, bool at_start) {
        const char* english = n.one ? u.en : u.en_plural;
        return std::make_pair(absl::StrCat("noch ", n.de[kNominative], " ", n.one ? u.de : u.de_plural),
                              at_start ? absl::StrCat(n.en, " ", english, " left")
                                       : absl::StrCat(n.en, " more ", english));
      },
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(
            absl::StrCat(n.de[kAccusative], " ", n.one ? u.de : u.de_plural, " lang"),
            absl::StrCat("for ", n.en_article, " ", n.one ? u.en : u.en_plural));
      },
      [](const CountWords& n, const TimeUnit& u, bool) {
        return std::make_pair(absl::StrCat("seit ", n.de[kDative], " ", n.one ? u.de : u.de_dative),
                              absl::StrCat("for ", n.en_article, " ", n.one ? u.en : u.en_plural));
      },
  };
  const auto generate = [](const auto& writers, const std::string& message_word) {
    std::vector<TimeCase> cases;
    for (size_t k = 0; k < std::size(kTimeUnits); ++k) {
      for (const CountWords& count : Counts(k)) {
        for (const Writer write : writers) {
          for (const bool at_start : {true, false}) {
            const auto [phrase, translation] = write(count, kTimeUnits[k], at_start);
            cases.push_back({at_start ? absl::StrCat(phrase, ": ", message_word)
                                      : absl::StrCat(message_word, " ", phrase),
                             translation, at_start});
          }
        }
      }
    }
    return cases;
  };
  ExpectPhrases("en", "de", generate(kEnglishToGerman, "Backup"));
  ExpectPhrases("de", "en", generate(kGermanToEnglish, "Sicherung"));
}

// A placeholder before a unit in the singular is a catalogue's form for
// one ("%d day ago"): the translation keeps it singular.
TEST_F(TimesProgramTest, PlaceholderBeforeSingularUnitStaysSingular) {
  ExpectPhrases("en", "de",
                {{"%d week ago", "vor %d Woche", true}, {"in %1 year", "in %1 Jahr", true}});
  ExpectPhrases(
      "de", "en",
      {{"vor %d Woche", "%d week ago", true}, {"Noch {n} Stunde", "{n} hour left", true}});
}

// A message of a participle and a time before now takes the other
// language's order, with the participle's catalogue sense, or the
// dictionaries' where the catalogues give none ("synced").
TEST_F(TimesProgramTest, ParticipleAndTimeBeforeNowTakeTheOtherOrder) {
  ExpectPhrases("en", "de",
                {{"Deleted 3 days ago", "Vor 3 Tagen gel\u00f6scht", true},
                 {"Modified %d minutes ago", "Vor %d Minuten ge\u00e4ndert", true},
                 {"Synced {n} days ago", "Vor {n} Tagen synchronisiert", true},
                 {"SYNCED 2 HOURS AGO", "VOR 2 STUNDEN SYNCHRONISIERT", true}});
  ExpectPhrases("de", "en",
                {{"Vor 3 Tagen gel\u00f6scht", "Deleted 3 days ago", true},
                 {"Vor %d Minuten ge\u00e4ndert", "Changed %d minutes ago", true},
                 {"Vor %1 Stunden synchronisiert", "Synchronized %1 hours ago", true}});
}

// German nouns whose plural is their singular, counted: the English noun
// is plural after a number other than one or a placeholder, singular after
// one.
TEST_F(TimesProgramTest, CountedNounsArePlural) {
  const std::vector<std::string> kNouns = {"Fenster", "Ordner", "Benutzer", "Computer",
                                           "Drucker", "Fehler", "Zimmer"};
  std::vector<std::string> lines;
  for (const std::string& noun : kNouns) {
    for (const char* count : {"1", "4", "%d"}) {
      lines.push_back(absl::StrCat("Es gibt ", count, " ", noun, "."));
    }
  }
  const std::vector<std::string> out = TranslateLines("de", "en", lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The word after the count.
    const std::vector<std::string> words = absl::StrSplit(out[i], ' ');
    const auto count = std::find_if(words.begin(), words.end(), [](const std::string& word) {
      return word == "1" || word == "4" || word == "%d";
    });
    ASSERT_TRUE(count != words.end() && count + 1 != words.end()) << lines[i] << " -> " << out[i];
    const std::string noun(absl::StripSuffix(*(count + 1), "."));
    EXPECT_EQ(absl::EndsWith(noun, "s"), *count != "1") << lines[i] << " -> " << out[i];
  }
}

// The reproducers of the fault report: each phrase keeps its direction, the
// count its plural.
TEST_F(TimesProgramTest, FoundTimesKeepTheirDirection) {
  const auto read = [](const char* name) {
    std::vector<std::string> lines =
        absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                           ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                       '\n');
    return lines;
  };
  const std::vector<std::string> english = read("translate_en_de_relative_time_direction_lost.txt");
  ASSERT_EQ(english, (std::vector<std::string>{"%d minutes ago", "in 3 days"}));
  EXPECT_EQ(TranslateLines("en", "de", english),
            (std::vector<std::string>{"Vor %d Minuten", "in 3 Tagen"}));
  const std::vector<std::string> german = read("translate_de_en_relative_time_direction_lost.txt");
  ASSERT_EQ(german.size(), 3u);
  const std::vector<std::string> out = TranslateLines("de", "en", german);
  EXPECT_TRUE(absl::EndsWith(out[0], "2 hours ago")) << out[0];
  EXPECT_EQ(out[1], "5 minutes left");
  EXPECT_TRUE(absl::EndsWith(out[2], "s")) << out[2];
}

// A line and a phrase its translation must hold.
// A counting placeholder or a number before a noun reads as a count: the
// noun keeps a noun sense, in the number its count gives (one before a
// singular, as a catalogue's singular form writes it), wherever it stands.
TEST_F(TimesProgramTest, CountedNounsKeepTheirNumberAndANounSense) {
  ExpectContains("en", "de",
         {{"{count} contacts were removed.", "{count} Kontakte wurden entfernt."},
          {"%1 FILES HAVE NOT BEEN COPIED.", "%1 DATEIEN WURDEN NICHT KOPIERT."},
          {"Remove {n} messages", "{n} Botschaften"},
          {"%d contact selected", "%d Kontakt ausgew\u00e4hlt"},
          {"There are 7 contacts.", "7 Kontakte"},
          {"You have 5 alarms.", "5 Alarme"},
          {"Delete %d boxes?", "%d Schachteln"},
          {"There are 3 speakers.", "3 Lautsprecher."},
          {"{n} speakers connected", "{n} Lautsprecher "}});
  ExpectContains("de", "en",
         {{"{n} Ger\u00e4t verbunden", "{n} device "},
          {"%d DATEI AUSGEW\u00c4HLT", "%d FILE SELECTED"},
          {"Es wurde %1 Kontakt gel\u00f6scht.", "%1 contact "},
          {"%d Dateien ausgew\u00e4hlt", "%d files selected"},
          {"Es gibt %d Wecker.", "%d alarm clocks"},
          {"Zwei Fenster sind offen.", "Two windows"},
          {"Mindestens {n} Zeichen", "{n} characters"}});
}

// The reproducers of the second fault report: every line comes out, in
// filter mode too (a count with a unit symbol once never finished); a
// counted noun keeps its number and a noun's sense.
TEST_F(TimesProgramTest, FoundCountsComeOutWithTheirNumberAndSense) {
  const auto read = [](const char* name) {
    std::vector<std::string> lines =
        absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                           ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                       '\n');
    return lines;
  };
  for (const auto& [from, to, name] : {
           std::make_tuple("en", "de", "translate_en_de_count_and_unit_symbol_hang.txt"),
           std::make_tuple("de", "en", "translate_de_en_count_and_unit_symbol_hang.txt")}) {
    const std::vector<std::string> lines = read(name);
    ASSERT_EQ(lines.size(), from == std::string("en") ? 7u : 8u) << name;
    const std::vector<std::string> out = TranslateLines(from, to, lines);
    ASSERT_EQ(out.size(), lines.size()) << name;
    for (size_t i = 0; i < lines.size(); ++i) {
      // The count and its symbol, as written.
      const std::vector<std::string> words = absl::StrSplit(lines[i], ' ');
      const auto count = std::find_if(words.begin(), words.end(), [](const std::string& word) {
        return absl::ascii_isdigit(static_cast<unsigned char>(word[0])) || word == "%d" ||
               word == "{n}";
      });
      ASSERT_TRUE(count != words.end() && count + 1 != words.end()) << lines[i];
      EXPECT_TRUE(absl::StrContains(out[i], absl::StrCat(*count, " ", *(count + 1))))
          << lines[i] << " -> " << out[i];
    }
  }

  const std::vector<std::string> messages =
      read("translate_en_de_counted_messages_become_purchases.txt");
  ASSERT_EQ(messages.size(), 6u);
  const std::vector<std::string> archived = TranslateLines("en", "de", messages);
  for (size_t i = 0; i < messages.size(); ++i) {
    const std::string placeholder = messages[i].substr(0, messages[i].find(' '));
    EXPECT_TRUE(absl::StartsWith(archived[i], absl::StrCat(placeholder, " Botschaften")) ||
                absl::StartsWith(archived[i], absl::StrCat(placeholder, " Meldungen")))
        << messages[i] << " -> " << archived[i];
    EXPECT_EQ(absl::StrContains(archived[i], "nicht"), absl::StrContains(messages[i], "not"))
        << messages[i] << " -> " << archived[i];
  }

  const std::vector<std::string> singular = read("translate_de_en_singular_count_made_plural.txt");
  ASSERT_EQ(singular.size(), 4u);
  const std::vector<std::string> counted = TranslateLines("de", "en", singular);
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<std::string> words = absl::StrSplit(counted[i], ' ');
    ASSERT_GE(words.size(), 2u) << counted[i];
    EXPECT_EQ(words[0], "%d") << counted[i];
    EXPECT_FALSE(absl::EndsWith(words[1], "s")) << singular[i] << " -> " << counted[i];
  }
  EXPECT_EQ(counted[2], "2 windows");
  EXPECT_EQ(counted[3], "4 alarm clocks");

  EXPECT_EQ(TranslateLines("en", "de", read("translate_en_de_counted_plural_copied.txt")),
            (std::vector<std::string>{"2 Lautsprecher"}));

  const std::vector<std::string> verbs = read("translate_en_de_counted_noun_read_as_verb.txt");
  EXPECT_EQ(TranslateLines("en", "de", verbs),
            (std::vector<std::string>{"12 Kontakte", "3 Schachteln", "4 Alarme"}));
}

// Whether `out`, in small letters and without punctuation, holds `count`,
// then at most one other word (an adjective), then `noun`.
bool HoldsOneCountedNoun(const std::string& out, const std::string& count, const std::string& noun) {
  std::string plain;
  for (char c : absl::AsciiStrToLower(out)) {
    plain.push_back(c == '.' || c == ',' || c == ':' || c == '!' || c == '?' ? ' ' : c);
  }
  const std::vector<std::string> words = absl::StrSplit(plain, ' ', absl::SkipEmpty());
  const std::vector<std::string> count_words = absl::StrSplit(count, ' ');
  const std::string lower_noun = absl::AsciiStrToLower(noun);
  for (size_t i = 0; i + count_words.size() < words.size(); ++i) {
    if (!std::equal(count_words.begin(), count_words.end(), words.begin() + i)) continue;
    const size_t after = i + count_words.size();
    if (words[after] == lower_noun ||
        (after + 1 < words.size() && words[after + 1] == lower_noun)) {
      return true;
    }
  }
  return false;
}

// Whether `out` holds `count` and one of the nouns between "|" after it
// ("pictures|images"), as HoldsOneCountedNoun reads it.
bool HoldsCountedNoun(const std::string& out, const std::string& count, const std::string& nouns) {
  for (absl::string_view noun : absl::StrSplit(nouns, '|')) {
    if (HoldsOneCountedNoun(out, count, std::string(noun))) return true;
  }
  return false;
}

// Nouns counted by digits, a placeholder, a number word, "a few" or "all",
// with and without an adjective, stay nouns in the count's number both
// ways: the reader finds the count's translation and the noun's plural
// written here after it.
TEST_F(TimesProgramTest, GeneratedCountedNounsTakeTheCountsNumber) {
  // A plural in each language, and the other language's plurals of its
  // senses that the reader takes.
  struct Noun {
    const char* en_plural;
    const char* de_plurals;
    const char* de_plural;
    const char* en_plurals;
  };
  const Noun kNouns[] = {
      {"files", "Dateien", "Dateien", "files"},
      {"folders", "Ordner", "Ordner", "folders"},
      {"windows", "Fenster", "Fenster", "windows"},
      {"users", "Benutzer", "Benutzer", "users"},
      {"pictures", "Bilder", "Bilder", "pictures|images"},
      {"contacts", "Kontakte", "Kontakte", "contacts"},
      {"pages", "Seiten", "Seiten", "pages"},
      {"wikis", "Wikis", "Wikis", "wikis"},
      {"menus", "Men\u00fcs|Speisekarten", "Men\u00fcs", "menus"},
      {"printers", "Drucker", "Drucker", "printers"},
  };
  // {English count, German count}; the translation writes the other.
  const std::pair<const char*, const char*> kCounts[] = {
      {"3", "3"}, {"%d", "%d"}, {"three", "drei"}, {"a few", "ein paar"}, {"all", "alle"}};
  struct Line {
    std::string source;
    std::string count;
    std::string noun;
  };
  std::vector<Line> english, german;
  for (const Noun& noun : kNouns) {
    for (const auto& [en, de] : kCounts) {
      for (const bool adjective : {false, true}) {
        english.push_back({absl::StrCat(en, adjective ? " new " : " ", noun.en_plural), de,
                           noun.de_plurals});
        // German labels of "alle" and a noun are the label composer's.
        if (std::string(en) == "all") continue;
        german.push_back(
            {absl::StrCat(de, adjective ? " neue " : " ", noun.de_plural), en, noun.en_plurals});
      }
    }
  }
  for (const auto& [from, to, lines] :
       {std::make_tuple("en", "de", &english), std::make_tuple("de", "en", &german)}) {
    std::vector<std::string> sources;
    for (const Line& line : *lines) sources.push_back(line.source);
    const std::vector<std::string> out = TranslateLines(from, to, sources);
    ASSERT_EQ(out.size(), lines->size());
    std::vector<std::string> wrong;
    for (size_t i = 0; i < out.size(); ++i) {
      if (!HoldsCountedNoun(out[i], (*lines)[i].count, (*lines)[i].noun)) {
        wrong.push_back(absl::StrCat(sources[i], " -> ", out[i], " (wants ", (*lines)[i].noun, ")"));
      }
    }
    EXPECT_TRUE(wrong.empty()) << from << " " << wrong.size() << " of " << out.size() << ":\n"
                               << absl::StrJoin(wrong, "\n");
  }
}

// The reproducers of the number words' fault report: a number word keeps
// the time's direction and the count's number, wherever it stands; a
// counted noun stays a noun in the count's number, its plural made once.
TEST_F(TimesProgramTest, FoundNumberWordsAndCountedNounsKeepTheirReading) {
  const auto read = [](const char* name) {
    std::vector<std::string> lines =
        absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                           ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                       '\n');
    return lines;
  };
  const std::vector<std::string> left =
      TranslateLines("en", "de", read("translate_en_de_time_number_word_left_read_as_side.txt"));
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0], "noch zwei Sekunden");
  EXPECT_EQ(left[1], "noch zw\u00f6lf Sekunden");
  EXPECT_TRUE(absl::EndsWith(left[2], " vor %d Minuten gespeichert.")) << left[2];
  EXPECT_EQ(absl::AsciiStrToLower(left[3]), "vor %d tagen %d stunden");

  EXPECT_EQ(TranslateLines("de", "en", read("translate_de_en_time_number_word_and_one.txt")),
            (std::vector<std::string>{"two seconds left", "a day ago", "a week ago",
                                      "in a minute", "In an hour"}));
  const std::vector<std::string> at_start =
      TranslateLines("de", "en", read("translate_de_en_time_number_words_at_start.txt"));
  ASSERT_EQ(at_start.size(), 4u);
  EXPECT_EQ(at_start[0], "Saved two days ago");
  EXPECT_TRUE(absl::StrContains(absl::AsciiStrToLower(at_start[1]), "a year ago")) << at_start[1];
  EXPECT_EQ(at_start[2], "Updated an hour ago");
  EXPECT_EQ(at_start[3], "One minute left");

  const std::vector<std::string> counted =
      TranslateLines("en", "de", read("translate_en_de_count_plural_lost_or_verb.txt"));
  ASSERT_EQ(counted.size(), 4u);
  EXPECT_EQ(counted[0], "%d Wikis");
  EXPECT_EQ(counted[2], "%d Gurus");
  EXPECT_EQ(counted[3], "2 Bilder ausgew\u00e4hlt");
  EXPECT_EQ(TranslateLines("de", "en", read("translate_de_en_count_plural_made_up_or_lost.txt")),
            (std::vector<std::string>{"%d menus", "2 new users", "two users selected"}));
}

// The reproducers of number words read as other senses: each number in
// words is the same number in words of the other language, never a verb
// ("sieben", "to sieve"), a key with its neighbour ("Acht geben") or
// another sense ("second helping"); compounds, scale words, fractions and
// clock times keep their value, and a noun alike in both numbers counted
// by digits its plural.
TEST_F(TimesProgramTest, FoundNumberWordsAreNumbersInWords) {
  const auto read = [](const char* name) {
    std::vector<std::string> lines =
        absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                           ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                       '\n');
    return lines;
  };
  EXPECT_EQ(TranslateLines("de", "en",
                           read("translate_de_en_counted_noun_alike_in_both_numbers_singular.txt")),
            (std::vector<std::string>{"Delete 2 users."}));
  const std::vector<std::string> sieben =
      TranslateLines("de", "en", read("translate_de_en_number_word_sieben_read_as_verb.txt"));
  ASSERT_EQ(sieben.size(), 3u);
  EXPECT_EQ(sieben[0], "Delete seven files.");
  EXPECT_TRUE(absl::StartsWith(sieben[1], "Seven ")) << sieben[1];
  EXPECT_EQ(sieben[2], "seven files selected");
  const std::vector<std::string> senses =
      TranslateLines("de", "en", read("translate_de_en_number_word_other_sense.txt"));
  ASSERT_EQ(senses.size(), 5u);
  EXPECT_TRUE(absl::StrContains(senses[0], " eight files.")) << senses[0];
  EXPECT_EQ(senses[1], "Delete seven files.");
  EXPECT_TRUE(absl::StartsWith(senses[2], "Three quarters of ")) << senses[2];
  EXPECT_TRUE(absl::StrContains(senses[3], " in eleven days")) << senses[3];
  EXPECT_TRUE(absl::EndsWith(senses[4], " half past six")) << senses[4];
  const std::vector<std::string> compound =
      TranslateLines("en", "de", read("translate_en_de_compound_number_ordinal.txt"));
  ASSERT_EQ(compound.size(), 4u);
  EXPECT_EQ(compound[0], "Zweiundvierzig Dateien wurden kopiert.");
  EXPECT_TRUE(absl::StrContains(compound[1], " zweite")) << compound[1];
  EXPECT_TRUE(absl::StartsWith(compound[2], "Elf Ordner ")) << compound[2];
  EXPECT_TRUE(absl::StrContains(compound[3], " 3 Milliarden ")) << compound[3];
}

// The same rules where the found lines did not put them: inside and at
// the end of a sentence, in capitals, with a preposition, both ways.
TEST_F(TimesProgramTest, NumbersInWordsKeepTheirValueInOtherPlaces) {
  ExpectContains("en", "de",
                 {{"Open the file in the second window.", "im zweiten Fenster"},
                  {"It costs two trillion dollars.", "zwei Billionen"},
                  {"The meeting starts at quarter past three.", "Viertel nach drei"},
                  {"We leave at half past twelve.", "halb eins"},
                  {"Select one file.", "eine Datei"},
                  {"TWENTY-ONE FILES", "EINUNDZWANZIG DATEIEN"},
                  {"Copy eighty-six pictures?", "sechsundachtzig Bilder"},
                  {"The first of two hundred and one pages", "zweihundertein Seiten"}});
  ExpectContains("de", "en",
                 {{"Ich habe sieben Bilder gel\u00f6scht.", "seven images"},
                  {"Er kam um halb acht.", "half past seven"},
                  {"Sie schuldet 5 Billionen Euro.", "5 trillion"},
                  {"ZWEIUNDVIERZIG DATEIEN", "FORTY-TWO FILES"},
                  {"Das dritte Bild ist neu.", "third"},
                  {"Zwei Drittel des Speichers sind frei.", "Two thirds"},
                  {"Wir treffen uns Viertel vor neun.", "quarter to nine"},
                  {"Es sind dreitausendvierhundert Dateien.", "three thousand four hundred files"},
                  {"Er hat 2 Lehrer.", "2 teachers"}});
}

// A label that opens with a number word words its noun as the catalogues
// word the plural alone.
TEST_F(TimesProgramTest, CountedLabelsWordTheirNounAsTheCataloguesDo) {
  EXPECT_EQ(TranslateLines("en", "de", {"Nine spaces", "Six items", "Eleven entries"}),
            (std::vector<std::string>{"Neun Leerzeichen", "Sechs Elemente", "Elf Eintr\u00e4ge"}));
}

// Number words and counted nouns in other places: inside and at the end of
// a message, in capitals, both ways.
TEST_F(TimesProgramTest, NumberWordsReadAsNumbersWhereverTheyStand) {
  ExpectContains("en", "de",
         {{"Last backup: three days ago", "vor drei Tagen"},
          {"THREE MINUTES LEFT", "NOCH DREI MINUTEN"},
          {"Only a few seconds left", "noch ein paar Sekunden"},
          {"One week ago", "Vor einer Woche"},
          {"Retry in five minutes", "f\u00fcnf Minuten"},
          {"Twelve new messages", "Zw\u00f6lf neue"},
          {"Three pictures were deleted.", "Drei Bilder"}});
  ExpectContains("de", "en",
         {{"Letzte Sicherung: vor drei Tagen", "three days ago"},
          {"NOCH DREI MINUTEN", "THREE MINUTES LEFT"},
          {"Vor einer Woche", "week ago"},
          {"Die Datei wurde vor drei Stunden gespeichert.", "saved three hours ago."},
          {"Sie haben elf neue Kontakte.", "eleven new contacts"},
          {"%d neue Dateien", "%d new files"},
          {"Nur noch ein paar Sekunden", "a few more seconds"}});
}

// The reproducers of units, hours and counts: "second" after one is the
// unit, "ein Uhr" one o'clock, digits and a scale word count their noun,
// counts in capitals keep number and plural, a hyphen between blanks joins
// a ten to its unit; and the same rules in places the found lines do not
// use.
TEST_F(TimesProgramTest, FoundUnitsHoursAndCountsKeepTheirReading) {
  const auto read = [](const char* name) {
    std::vector<std::string> lines =
        absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                           ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                       '\n');
    return lines;
  };
  EXPECT_EQ(TranslateLines("en", "de", read("translate_en_de_second_unit_read_as_ordinal.txt")),
            (std::vector<std::string>{"Nur eine Sekunde, bitte.", "Warten eine Sekunde."}));
  EXPECT_EQ(TranslateLines("en", "de", read("translate_en_de_spaced_hyphen_number_split.txt")),
            (std::vector<std::string>{"Zweiundvierzig Dateien", "Warten eine Sekunde."}));
  EXPECT_EQ(TranslateLines("de", "en", read("translate_de_en_one_oclock_lost.txt")),
            (std::vector<std::string>{"It is one o'clock.", "At one o'clock"}));
  EXPECT_EQ(
      TranslateLines("de", "en", read("translate_de_en_noun_after_digits_and_scale_word_singular.txt")),
      (std::vector<std::string>{"5 billion folders", "2 million users",
                                "1 billion mistakes downloading?"}));
  const std::vector<std::string> capitals =
      TranslateLines("de", "en", read("translate_de_en_count_in_capitals_plural_or_number_lost.txt"));
  ASSERT_EQ(capitals.size(), 3u);
  EXPECT_EQ(capitals[0], "TWENTY-EIGHT ROOMS");
  EXPECT_EQ(capitals[1], "THERE ARE NINE HUNDRED SIXTY MISTAKES.");
  EXPECT_EQ(capitals[2], "THIRTY FILES");

  ExpectContains("en", "de",
                 {{"Stay here one second, then come back.", "eine Sekunde"},
                  {"Print a second copy.", "zweite"},
                  {"The meeting starts at one o'clock.", "ein Uhr"},
                  {"We found 7 million pictures.", "7 Millionen Bilder"},
                  {"one hundred and one million pictures", "einhunderteine Millionen"},
                  {"THIRTY-THREE PICTURES", "DREIUNDDREISSIG BILDER"},
                  {"Delete fifty - one pictures.", "einundf\u00fcnfzig Bilder"},
                  {"Only two pictures left.", "noch zwei Bilder \u00fcbrig"},
                  {"%s has %d pictures left.", "noch %d Bilder \u00fcbrig"}});
  ExpectContains("de", "en",
                 {{"Das Treffen beginnt um ein Uhr.", "one o'clock"},
                  {"Wir haben 9 Millionen Bilder.", "9 million images"},
                  {"DREIUNDDREISSIG BILDER", "THIRTY-THREE"},
                  {"ES SIND NEUNUNDNEUNZIG ORDNER.", "NINETY-NINE FOLDERS"},
                  {"Seite eins", "One"},
                  {"Du hast noch 4 Bilder \u00fcbrig.", "have 4 images left."}});
}

// The found lines of clock times, "a second" and counted plurals: "ten to
// four" is "zehn vor vier" and back, "a second" before a clause the unit,
// a noun after "of" and a count or after "all" plural where its senses
// show no plural; then in other slots: first, in a label, with the hour in
// digits, "fünf vor halb", a range and a count that are no time, the
// ordinal before a noun, and "keine" by its noun.
TEST_F(TimesProgramTest, FoundClockTimesUnitsAndCountsKeepTheirReading) {
  const auto read = [](const char* name) {
    std::vector<std::string> lines =
        absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                           ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                       '\n');
    return lines;
  };
  const std::vector<std::string> found =
      TranslateLines("en", "de", read("translate_en_de_clock_time_second_and_count_plural_lost.txt"));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_TRUE(absl::EndsWith(found[0], " um zehn vor vier.")) << found[0];
  EXPECT_TRUE(absl::StrContains(found[1], " eine Sekunde ")) << found[1];
  EXPECT_TRUE(absl::StartsWith(found[2], "Dreizehn von 14 Karten ")) << found[2];
  EXPECT_TRUE(absl::StartsWith(found[3], "Alle Karten ")) << found[3];
  EXPECT_EQ(TranslateLines("de", "en", read("translate_de_en_clock_time_with_minutes_lost.txt")),
            (std::vector<std::string>{"It is five to twelve."}));

  ExpectContains("en", "de",
                 {{"Ten to four is too late.", "Zehn vor vier "},
                  {"It's twenty past 6.", "zwanzig nach 6"},
                  {"Meeting at a quarter to one", "Viertel vor eins"},
                  {"We start at twenty-five past nine.", "fünfundzwanzig nach neun"},
                  {"A second later the file opened.", "Eine Sekunde später"},
                  {"Give me one second before you start.", "eine Sekunde"},
                  {"Make a second copy before you reconnect.", "zweite"},
                  {"All updates downloaded.", "Alle Aktualisierungen"},
                  {"Two of 14 links were saved.", "14 Verknüpfungen"}});
  ExpectContains("de", "en",
                 {{"Zehn nach vier ist zu spät.", "Ten past four "},
                  {"Treffen um fünf vor halb acht", "twenty-five past seven"},
                  {"Um zwanzig vor 9 beginnt es.", "At twenty to 9 "},
                  {"Nach vier Tagen war es fertig.", "four days"},
                  {"Es gibt keine Karten.", "There are no "},
                  {"Gibt es keine Datei?", "Is there no file?"},
                  {"Keine Ordner gefunden.", "No folders "}});
  // A range is no clock time.
  const std::vector<std::string> range = TranslateLines("en", "de", {"Count from ten to four."});
  ASSERT_EQ(range.size(), 1u);
  EXPECT_FALSE(absl::StrContains(range[0], " vor ")) << range[0];
}

// "es gibt" is "there is" or "there are" by what follows; asked or after a
// fronted word the verb keeps its place before "there"; an "es" that is an
// object stays one.
TEST_F(TimesProgramTest, WhatThereIsTakesTheNumberOfWhatFollows) {
  EXPECT_EQ(TranslateLines("de", "en",
                           {"Heute gibt es vier neue Bilder.", "Gibt es zwei Ordner?",
                            "Gibt es ein Bild?", "Es gab 12 Ordner.", "Es gibt ein paar Bilder.",
                            "Es gibt ein Bild."}),
            (std::vector<std::string>{"Today there are four new images.", "Are there two folders?",
                                      "Is there a picture?", "There were 12 folders.",
                                      "There are a few images.", "There is a picture."}));
  ExpectContains("de", "en",
                 {{"Sie gibt es ihrem Bruder.", "gives it"},
                  {"\u201eQZX\u201c: Es gibt vier Bilder.", "\u201eQZX\u201c: There are four images."},
                  {"Gibt es zwei Ordner in [QZX]?", "Are there two folders in [QZX]?"}});
}

}  // namespace
}  // namespace lingoweave::examples
