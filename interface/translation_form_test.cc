#include "interface/translation_form.h"

#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "gtest/gtest.h"
#include "translate/vnr_translator.h"

namespace {

TEST(TranslationFormTest, TakesTheSourcesEdgePunctuationAndFirstLetterCase) {
  struct Case {
    std::string source;
    std::string translation;
    bool keepCapital;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // Punctuation the translation added goes; what it lost comes back.
      {"good morning", "Guten Morgen!", false, "guten Morgen"},
      {"good morning", "Guten Morgen!", true, "Guten Morgen"},
      {"search", "„Suche“", true, "Suche"},
      {"Save…", "Speichern", false, "Speichern…"},
      {"Save…", "speichern...", false, "Speichern…"},
      {"Done!", "Erledigt", false, "Erledigt!"},
      {"Done!", "erledigt!", false, "Erledigt!"},
      {"OK?", "Gut", false, "Gut?"},
      {"(optional)", "optional", false, "(optional)"},
      {"Next »", "Weiter", false, "Weiter »"},
      {"  padded ", "Gepolstert.", false, "  gepolstert "},
      // The first letter both ways, also beyond ASCII.
      {"no", "Nein", false, "nein"},
      {"house", "Haus", true, "Haus"},
      {"Yes", "ja", false, "Ja"},
      {"about", "Über", false, "über"},
      {"Over", "über", false, "Über"},
      {"Été", "summer", false, "Summer"},
      // A first word with capitals of its own, and first characters of no
      // case, keep the translation's letter.
      {"usb stick", "USB-Stick", false, "USB-Stick"},
      {"E-book", "eBook", false, "eBook"},
      {"2 files", "2 Dateien", false, "2 Dateien"},
      {"dog", "狗", false, "狗"},
      {"\xFFhouse", "Haus", false, "Haus"},
      {"house", std::string("\xFF") + "Haus", false, std::string("\xFF") + "Haus"},
      // Placeholders, tags and accelerator marks at the edges are words:
      // the source's "%" or "{" never lands on the translation's first word.
      {"%s deleted", "Gelöscht: %s", false, "Gelöscht: %s"},
      {"{name} joined", "Beigetreten: {name}", false, "Beigetreten: {name}"},
      {"Used: %d%%", "Belegt: %d %%", false, "Belegt: %d %%"},
      {"Name: %s.", "Name: %s", false, "Name: %s."},
      {"&Open", "Ö&ffnen", false, "Ö&ffnen"},
      {"_Save…", "_Speichern", false, "_Speichern…"},
      // Several sentences: only the edges and the very first letter.
      {"Saved. Try again!", "gespeichert. Versuchen Sie es erneut", false,
       "Gespeichert. Versuchen Sie es erneut!"},
      {"file saved. close it?", "Datei gespeichert. Schließen!", true,
       "Datei gespeichert. Schließen?"},
      // A quote or bracket pairing with one among the words moves with
      // what it holds; a kept token (address, file name, identifier) that
      // opens either text keeps its letters as written.
      {"Could not find \u201C%s\u201D.", "\u201C%s\u201D konnte nicht gefunden werden.", false,
       "\u201C%s\u201D konnte nicht gefunden werden."},
      {"Unable to read (%s)", "(%s) kann nicht gelesen werden", false,
       "(%s) kann nicht gelesen werden"},
      {"Cannot open \u00AB%s\u00BB", "\u00AB%s\u00BB kann nicht ge\u00F6ffnet werden", false,
       "\u00AB%s\u00BB kann nicht ge\u00F6ffnet werden"},
      {"Could not open notes.txt", "notes.txt konnte nicht ge\u00F6ffnet werden", false,
       "notes.txt konnte nicht ge\u00F6ffnet werden"},
      {"Could not copy 'bob@example.org'.", "'bob@example.org' konnte nicht kopiert werden", false,
       "'bob@example.org' konnte nicht kopiert werden."},
      {"report_final.json kann nicht gel\u00F6scht werden", "Cannot delete report_final.json",
       false, "Cannot delete report_final.json"},
      {"\u201CQuoted\u201D", "Zitiert", false, "\u201CZitiert\u201D"},
      // Nothing to fit: a source without words is its own translation, a
      // translation without words stays.
      {"", "", false, ""},
      {"", "Haus", false, ""},
      {"…", "...", false, "…"},
      {"?!", "", false, "?!"},
      {"house", "", false, ""},
      {"house", "!", false, "!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationInSourceForm(c.source, c.translation, c.keepCapital), c.expected)
        << "\"" << c.source << "\" -> \"" << c.translation << "\"";
  }
}

// A text of several lines (a catalogue entry, a multi-line label): the
// first letter and the edges are the whole text's; each later line opening
// with a capital in the source opens with one in the translation; tabs
// stay where they stand.
TEST(TranslationFormTest, EachLineOfAMultiLineTextKeepsItsCapital) {
  struct Case {
    std::string source;
    std::string translation;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Open barn\nSow all", "Scheune öffnen\nalles säen", "Scheune öffnen\nAlles säen"},
      {"open\nClose", "Öffnen\nSchließen", "öffnen\nSchließen"},
      {"Could not save.\nTry again?", "konnte nicht speichern.\nversuchen?",
       "Konnte nicht speichern.\nVersuchen?"},
      // A later line's capital may be a noun's: never taken away.
      {"First line.\nsecond line", "Erste Zeile.\nZweite Zeile", "Erste Zeile.\nZweite Zeile"},
      {"Name:\tvalue\nSize:\t%d", "Name:\tWert\ngröße:\t%d", "Name:\tWert\nGröße:\t%d"},
      {"\tIndented\n\tNext", "eingerückt\n\tnächste", "\tEingerückt\n\tNächste"},
      {"Done\n", "erledigt", "Erledigt\n"},
      {"\nOpen\n", "\nöffnen\n", "\nÖffnen\n"},
      {"Page\n\nNext", "seite\n\nweiter", "Seite\n\nWeiter"},
      {"One\r\nTwo", "eins\r\nzwei", "Eins\r\nZwei"},
      // Lines the translation joined or split: the whole text's rules only.
      {"One\nTwo", "eins zwei", "Eins zwei"},
      {"One two", "eins\nzwei", "Eins\nzwei"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationInSourceForm(c.source, c.translation, false), c.expected)
        << "\"" << c.source << "\" -> \"" << c.translation << "\"";
  }
}

TEST(TranslationFormTest, NamesTheCapitalALowerCaseSourceWouldUndo) {
  struct Case {
    std::string source;
    std::string translation;
    absl::optional<std::string> word;
  };
  const std::vector<Case> cases = {
      {"no", "Nein", "Nein"},           {"good morning", "Guten Morgen!", "Guten"},
      {"...about", "Über!", "Über"},    {"Yes", "Ja", absl::nullopt},
      {"house", "haus", absl::nullopt}, {"usb stick", "USB-Stick", absl::nullopt},
      {"…", "Nein", absl::nullopt},     {"no", "", absl::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapitalTheSourceLowerCases(c.source, c.translation), c.word) << c.source;
  }

  const std::vector<std::pair<std::string, std::string>> firstWords = {
      {"  „Guten Morgen!“", "Guten"},
      {"Morgen!", "Morgen"},
      {"E-Mail abrufen", "E-Mail"},
      {"...", ""},
      {"", ""},
      // A placeholder of punctuation alone is the word.
      {"{} Open", "{}"},
      {"%@ files", "%@"},
      {"%% done", "%%"},
      {"%s: saved", "%s"},
      {"{}", "{}"},
  };
  for (const auto& [text, word] : firstWords) EXPECT_EQ(FirstWord(text), word) << text;
}

TEST(TranslationFormTest, GermanKeepsTheCapitalOfNounsAndOfWordsThePackageLacks) {
  using Senses = std::vector<VNRWordSense>;
  struct Case {
    std::string word;
    Senses sourceWordSenses;  // of the source's first word, into German
    Senses wordSenses;        // of the word, out of German
    bool keepsCapital;
  };
  const std::vector<Case> cases = {
      // The source word also means the lower-case word, beside the noun.
      {"Nein", {{"noun", {"Nein"}}, {"", {"keine", "nein"}}}, {{"noun", {"no"}}}, false},
      {"Guten", {{"adjective", {"gute", "guten"}}, {"", {"gut"}}}, {{"", {"well"}}}, false},
      {"Bitte", {{"adverb", {"bitte schön"}}}, {{"noun", {"request"}}}, false},
      {"Öffnen", {{"verb", {"öffnen"}}}, {{"noun", {"opening"}}}, false},
      // It means the word as written: an inflected noun without a part of
      // speech, and a noun whose lower case is a word of its own ("essen").
      {"Freunde", {{"noun", {"Freundeskreis"}}, {"unknown", {"Freunde", "bekannten"}}},
       {{"unknown", {"friends"}}}, true},
      {"Essen", {{"noun", {"Essen", "Lebensmittel"}}}, {{"noun", {"meal", "food"}}}, true},
      // The source word does not tell: the word's own senses do.
      {"Haus", {{"verb", {"unterbringen"}}}, {{"noun", {"house"}}}, true},
      {"Berlin", {}, {{"", {"Berlin"}}}, true},
      {"Montag", {}, {{"", {"monday", "Monday"}}}, true},
      {"Wir", {{"verb", {"sehen"}}}, {{"pronoun", {"we"}}}, false},
      {"Zurück", {}, {{"adverb", {"back"}}}, false},
      {"Keine", {}, {{"pronoun", {"not any", "neither"}}, {"", {"no"}}}, false},
      // Nothing tells: the capital may be a noun's.
      {"Guten", {}, {{"", {"well"}}}, true},
      {"Fundstellen", {}, {{"unknown", {"search results"}}}, true},
      {"Suchergebnisse", {}, {}, true},
      {"Suchergebnisse", {}, {{"adverb", {}}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepsNounCapital(c.word, c.sourceWordSenses, c.wordSenses), c.keepsCapital) << c.word;
  }
  EXPECT_TRUE(CapitalizesNouns("de"));
  EXPECT_FALSE(CapitalizesNouns("en"));
  EXPECT_FALSE(CapitalizesNouns("fr"));
}

}  // namespace
