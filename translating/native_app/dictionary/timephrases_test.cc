#include "translating/native_app/dictionary/timephrases.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The tokens of a sentence written with blanks between them, each time
// phrase's tokens replaced by their readings (an empty one dropped).
std::string WithTimeReadings(absl::string_view sentence, absl::string_view language,
                             const std::map<std::string, std::string>& participles = {}) {
  const std::vector<std::string> tokens = absl::StrSplit(sentence, ' ');
  std::map<size_t, std::string> read;
  for (const std::vector<TokenReading>& phrase :
       ReadTimePhrases(tokens, language, [&](absl::string_view word) {
         const auto found = participles.find(std::string(word));
         return found == participles.end() ? std::string() : found->second;
       })) {
    for (const TokenReading& reading : phrase) {
      EXPECT_TRUE(read.emplace(reading.token, reading.text).second) << sentence;
    }
  }
  std::vector<std::string> out;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const auto found = read.find(k);
    const std::string& text = found == read.end() ? tokens[k] : found->second;
    if (!text.empty()) out.push_back(text);
  }
  return absl::StrJoin(out, " ");
}

TEST(TimePhrasesTest, KeepTheirDirectionFromEnglish) {
  const std::map<std::string, std::string> participles = {{"updated", "aktualisiert"}};
  const struct {
    const char* english;
    const char* german;
  } kCases[] = {
      {"3 days ago", "vor 3 Tagen"},
      {"It happened two years ago .", "It happened vor zwei Jahren ."},
      {"A week ago", "Vor einer Woche"},
      {"1 month ago", "vor 1 Monat"},
      {"Updated 2 hours ago", "Vor 2 Stunden aktualisiert"},
      {"Updated 2 hours ago .", "Vor 2 Stunden aktualisiert ."},
      // A word of no participle sense keeps its place.
      {"Backup 2 hours ago", "Backup vor 2 Stunden"},
      {"in 3 days", "in 3 Tagen"},
      {"Restart in an hour", "Restart in einer Stunde"},
      {"In 6 months", "In 6 Monaten"},
      {"5 minutes left", "noch 5 Minuten"},
      {"Only 10 seconds remaining", "Only noch 10 Sekunden"},
      {"Wait 5 more minutes", "Wait noch 5 Minuten"},
      {"Blocked for 10 seconds", "Blocked 10 Sekunden lang"},
      {"for a day", "einen Tag lang"},
      {"Lock after 2 days", "Lock nach 2 Tagen"},
      {"Within 3 years", "Innerhalb von 3 Jahren"},
      // Symbols stay as written; the direction still holds.
      {"5 min ago", "vor 5 min"},
      {"for 3 h", "3 h lang"},
      // A symbol after a direction takes no reading; the phrase still ends there.
      {"in 5 s", "in 5 s"},
      {"Resumes after 4 s and 2 hours ago", "Resumes nach 4 s and vor 2 Stunden"},
      {"within 5 s", "innerhalb von 5 s"},
      // A count and a unit alone: the unit by the count.
      {"took 2 years", "took 2 Jahre"},
      {"took 1 year", "took 1 Jahr"},
      // No count, no phrase; an article counts only a unit in the singular.
      {"the second day ago", "the second day ago"},
      {"a days ago", "a days ago"},
      {"a day", "a day"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WithTimeReadings(c.english, "en", participles), c.german) << c.english;
  }
}

TEST(TimePhrasesTest, KeepTheirDirectionFromGerman) {
  const std::map<std::string, std::string> participles = {{"gelöscht", "deleted"}};
  const struct {
    const char* german;
    const char* english;
  } kCases[] = {
      {"vor 3 Tagen", "3 days ago"},
      {"Vor einem Jahr", "A year ago"},
      {"In einer Stunde", "In an hour"},
      {"Es geschah vor zwei Wochen .", "Es geschah two weeks ago ."},
      {"Vor 4 Tagen gelöscht", "Deleted 4 days ago"},
      {"Vor 4 Tagen gelöscht !", "Deleted 4 days ago !"},
      {"Vor 4 Tagen gespeichert", "4 days ago gespeichert"},
      {"in 3 Tagen", "in 3 days"},
      {"In 1 Minute", "In 1 minute"},
      // What is still to come: left where it opens the message.
      {"Noch 5 Minuten", "5 minutes left"},
      {"Es dauert noch 5 Minuten .", "Es dauert 5 more minutes ."},
      {"3 Tage lang", "for 3 days"},
      {"Gesperrt 3 Tage lang", "Gesperrt for 3 days"},
      {"seit 3 Jahren", "for 3 years"},
      {"für 8 Sekunden", "for 8 seconds"},
      {"Nach 2 Monaten", "After 2 months"},
      {"innerhalb von 3 Jahren", "within 3 years"},
      {"binnen 3 Jahren", "within 3 years"},
      {"vor 5 min", "5 min ago"},
      {"nach 4 s", "after 4 s"},
      {"In 5 s und seit 3 h", "In 5 s und for 3 h"},
      {"binnen 5 s", "within 5 s"},
      {"zwölf Monate", "twelve months"},
      {"1 Jahr", "1 year"},
      // No count, no phrase.
      {"vor dem Tag", "vor dem Tag"},
      {"um 8 Uhr", "um 8 Uhr"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WithTimeReadings(c.german, "de", participles), c.english) << c.german;
  }
  // Other languages hold no time phrases of these rules.
  EXPECT_THAT(ReadTimePhrases({"3", "days", "ago"}, "fr", nullptr), IsEmpty());
}

// Number words read as numbers do, first, inside and last; several counts
// and units in a row keep their order and the phrase's direction.
TEST(TimePhrasesTest, NumberWordsAndRowsOfUnitsBothWays) {
  const std::map<std::string, std::string> participles = {
      {"saved", "gespeichert"}, {"gespeichert", "saved"}, {"renamed", "umbenannt"}};
  const struct {
    const char* language;
    const char* source;
    const char* read;
  } kCases[] = {
      {"en", "Two seconds left", "Noch zwei Sekunden"},
      {"en", "Only one minute left", "Only noch eine Minute"},
      {"en", "Wait A FEW MINUTES", "Wait ein paar Minuten"},
      {"en", "A few days ago", "Vor ein paar Tagen"},
      {"en", "retry in eleven hours", "retry in elf Stunden"},
      {"en", "2 days 3 hours ago", "vor 2 Tagen 3 Stunden"},
      {"en", "In 2 hours and ten minutes", "In 2 Stunden und zehn Minuten"},
      {"en", "for one day , 5 hours", "einen Tag , 5 Stunden lang"},
      {"en", "two days , three hours left", "noch zwei Tage , drei Stunden"},
      {"en", "notes was saved two minutes ago .", "notes was vor zwei Minuten gespeichert ."},
      {"en", "It has renamed 3 days ago", "It has vor 3 Tagen umbenannt"},
      // A word of no participle sense keeps its place.
      {"en", "It was kept 3 days ago", "It was kept vor 3 Tagen"},
      {"de", "Vor zwei Tagen gespeichert", "Saved two days ago"},
      {"de", "Noch eine Minute", "One minute left"},
      {"de", "Es dauert noch eine Minute .", "Es dauert one more minute ."},
      {"de", "vor einem Tag", "a day ago"},
      {"de", "In einer Stunde", "In an hour"},
      {"de", "Speichern vor ein paar Tagen", "Speichern a few days ago"},
      {"de", "Ein paar Stunden lang", "For a few hours"},
      {"de", "vor 2 Tagen 3 Stunden", "2 days 3 hours ago"},
      {"de", "VOR ZWEI TAGEN UND DREI STUNDEN", "Two days and three hours ago"},
      {"de", "noch 2 Tage und 3 Stunden", "2 days and 3 hours left"},
      {"de", "Die Datei wurde vor zwei Stunden gespeichert .",
       "Die Datei wurde saved two hours ago ."},
      // A pair is no count; "ein" counts a unit in the singular only.
      {"de", "vor ein Paar Tagen", "vor ein Paar Tagen"},
      {"de", "vor ein Tagen", "vor ein Tagen"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WithTimeReadings(c.source, c.language, participles), c.read) << c.source;
  }
}

// Texts the sentence path reads by the rules of counts, not word by word:
// a number in words other than one wherever it stands.
// Clock times read from words and written back, both ways: the time of
// day each names on a clock of twelve hours, and no time where a noun
// follows the hour or (English) a range opens before it.
TEST(TimePhrasesTest, ClockTimesReadAndWritten) {
  const struct {
    const char* text;
    const char* language;
    uint64_t hour;
    uint64_t minutes;
    size_t tokens;
    const char* other;  // the other language's words
  } kCases[] = {
      {"ten to four", "en", 3, 50, 3, "zehn vor vier"},
      {"twenty-five past 6", "en", 6, 25, 3, "fünfundzwanzig nach 6"},
      {"a quarter to one", "en", 12, 45, 4, "Viertel vor eins"},
      {"Half past twelve", "en", 12, 30, 3, "halb eins"},
      {"one o'clock", "en", 1, 0, 2, "ein Uhr"},
      {"zehn vor vier", "de", 3, 50, 3, "ten to four"},
      {"Viertel nach drei", "de", 3, 15, 3, "quarter past three"},
      {"halb sieben", "de", 6, 30, 2, "half past six"},
      {"fünf vor halb acht", "de", 7, 25, 4, "twenty-five past seven"},
      {"zehn nach halb 8", "de", 7, 40, 4, "twenty to 8"},
      {"ein Uhr", "de", 1, 0, 2, "one o'clock"},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> tokens = absl::StrSplit(c.text, ' ');
    const absl::optional<ClockTime> time = ReadClockTime(tokens, 0, c.language);
    ASSERT_TRUE(time.has_value()) << c.text;
    EXPECT_EQ(time->hour, c.hour) << c.text;
    EXPECT_EQ(time->minutes, c.minutes) << c.text;
    EXPECT_EQ(time->tokens, c.tokens) << c.text;
    EXPECT_EQ(WriteClockTime(*time, std::string(c.language) == "en" ? "de" : "en"), c.other)
        << c.text;
  }
  for (const auto& [text, at, language] : std::vector<std::tuple<const char*, size_t, const char*>>{
           {"ten to four files", 0, "en"},
           {"from ten to four", 1, "en"},
           {"two to four", 0, "en"},
           {"zehn nach vier Tagen", 0, "de"},
           {"nach vier Tagen", 0, "de"},
           {"half of it", 0, "en"},
           {"10 Uhr", 0, "de"}}) {
    EXPECT_FALSE(ReadClockTime(absl::StrSplit(text, ' '), at, language).has_value()) << text;
  }
}

TEST(TimePhrasesTest, TextsHoldingTimesOrCountWords) {
  for (const auto& [text, language] : std::vector<std::pair<const char*, const char*>>{
           {"two seconds left", "en"},
           {"Seite zwei", "de"},
           {"drei Viertel", "de"},
           {"Vor einer Woche aktualisiert", "de"},
           {"noch eine Minute", "de"},
           {"zwei Benutzer ausgew\u00e4hlt", "de"},
           {"Twelve files,", "en"},
           {"a few files", "en"},
           {"Ein paar Dateien", "de"},
           {"Saved 3 HOURS AGO", "en"},
           {"seit 2 TAGEN", "de"},
           {"Um ein Uhr", "de"},
           {"Meeting at quarter past one", "en"},
           {"Treffen um Viertel nach eins", "de"}}) {
    EXPECT_TRUE(HoldsTimeOrCountWord(text, language)) << text;
  }
  for (const auto& [text, language] : std::vector<std::pair<const char*, const char*>>{
           {"Minutes and seconds", "en"},
           {"Open a folder", "en"},
           {"one file", "en"},
           {"Second lamp switch", "en"},
           {"ein Paar Schuhe", "de"},
           {"Elfen tanzen", "de"},
           {"2 files", "en"},
           {"two seconds left", "fr"}}) {
    EXPECT_FALSE(HoldsTimeOrCountWord(text, language)) << text;
  }
}

TEST(TimePhrasesTest, CountedNouns) {
  const auto counted = [](absl::string_view sentence) {
    static const std::set<std::string> kNouns = {"Fenster", "Ordner",    "Benutzer", "Zeichen",
                                                 "Seite",   "Abschnitt", "Absatz",   "Uhr",
                                                 "Tage",    "Wagen"};
    const std::vector<std::string> tokens = absl::StrSplit(sentence, ' ');
    return CountedNouns(
        tokens, "de", [&](size_t k) { return kNouns.count(tokens[k]) != 0; },
        [&](size_t k) { return absl::StartsWith(tokens[k], "schnelle") || tokens[k] == "neuen"; });
  };
  EXPECT_THAT(counted("Mindestens 12 Fenster offen"), ElementsAreArray({2u}));
  EXPECT_THAT(counted("zwei Ordner und 3 Benutzer"), ElementsAreArray({1u, 4u}));
  // A count of more than one is also two words, or "alle"; adjectives
  // stand between it and its noun.
  EXPECT_THAT(counted("Ein paar Fenster und alle Ordner"), ElementsAreArray({2u, 5u}));
  EXPECT_THAT(counted("3 schnelle Wagen"), ElementsAreArray({2u}));
  // Digits and a scale word are one count.
  EXPECT_THAT(counted("5 Milliarden Ordner"), ElementsAreArray({2u}));
  EXPECT_THAT(counted("1 Million Benutzer"), ElementsAreArray({2u}));
  EXPECT_THAT(counted("alle neuen schnellen Wagen"), ElementsAreArray({3u}));
  for (const char* none : {"1 Fenster", "ein Fenster", "um 8 Uhr", "Abschnitt 2 Absatz 3",
                           "Seite 2 Zeichen", "3 Tage", "3 schnelle", "ein Paar Fenster"}) {
    EXPECT_THAT(counted(none), IsEmpty()) << none;
  }
}

TEST(TimePhrasesTest, PluralsBySpelling) {
  const std::map<std::string, std::string> kEnglish = {{"sign", "signs"},
                                                       {"box", "boxes"},
                                                       {"city", "cities"},
                                                       {"day", "days"},
                                                       {"bus", "buses"},
                                                       {"match", "matches"},
                                                       {"files", ""},
                                                       {"Sign", ""},
                                                       {"e-mail", ""},
                                                       {"x", ""},
                                                       {"child", "children"},
                                                       {"knife", "knives"},
                                                       {"sheep", ""},
                                                       {"software", ""},
                                                       {"children", ""},
                                                       {"men", ""},
                                                       {"grandchild", "grandchildren"},
                                                       {"chairwoman", "chairwomen"},
                                                       {"human", "humans"},
                                                       {"grandchildren", ""}};
  for (const auto& [singular, plural] : kEnglish) {
    EXPECT_EQ(EnglishPluralOf(singular), plural) << singular;
    if (!plural.empty()) {
      EXPECT_THAT(EnglishSingularsOf(plural), ::testing::Contains(singular)) << plural;
    }
  }
  for (const char* none : {"speaker", "glass", "sheep", "Speakers", "s"}) {
    EXPECT_THAT(EnglishSingularsOf(none), IsEmpty()) << none;
  }
  for (const auto& [noun, plural] : std::map<std::string, bool>{{"files", true},
                                                                {"alarm clocks", true},
                                                                {"Photos", true},
                                                                {"children", true},
                                                                {"grandchildren", true},
                                                                {"file", false},
                                                                {"alarm clock", false},
                                                                {"status", false},
                                                                {"glass", false},
                                                                {"sheep", false},
                                                                {"Fenster", false}}) {
    EXPECT_EQ(IsEnglishPluralNoun(noun), plural) << noun;
  }
  for (const auto& [plural, singular] :
       std::map<std::string, std::string>{{"Schafe", "Schaf"},
                                          {"Katzen", "Katze"},
                                          {"Kinder", "Kind"},
                                          {"V\u00E4ter", "Vater"},
                                          {"H\u00E4user", "Haus"},
                                          {"B\u00E4ume", "Baum"},
                                          {"Autos", "Auto"},
                                          {"Lehrerinnen", "Lehrerin"}}) {
    EXPECT_TRUE(IsGermanPluralOf(plural, singular)) << plural;
  }
  for (const auto& [other, singular] : std::map<std::string, std::string>{{"Schaf", "Schaf"},
                                                                          {"Schafherde", "Schaf"},
                                                                          {"Vater", "Vater"},
                                                                          {"Kindes", "Kind"},
                                                                          {"Ha", "Haus"}}) {
    EXPECT_FALSE(IsGermanPluralOf(other, singular)) << other;
  }
}

// A German plural that the ending tells, never one it does not.
TEST(TimePhrasesTest, GermanPluralsThatTheEndingTells) {
  for (const auto& [singular, plural] : std::map<std::string, std::string>{
           {"Wiki", "Wikis"},
           {"Guru", "Gurus"},
           {"Men\u00fc", "Men\u00fcs"},
           {"Auto", "Autos"},
           {"Hobby", "Hobbys"},
           {"Ski", "Skier"},
           {"Datei", ""},
           {"Kopie", ""},
           {"Firma", ""},
           {"Bild", ""},
           {"Katze", ""},
           {"wiki", ""},
           {"E-Mail", ""}}) {
    EXPECT_EQ(GermanPluralBySpelling(singular), plural) << singular;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
