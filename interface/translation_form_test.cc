#include "interface/translation_form.h"

#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "gtest/gtest.h"
#include "translate/vnr_translator.h"

namespace {

// The translation is the translator's: only its first letter takes the
// source's case, and closing punctuation it lacks comes from the source.
// No quote, bracket or sign moves, and a first word that is no word of
// letters (a token, a number with its sign) keeps every byte.
TEST(TranslationFormTest, ChangesOnlyTheFirstLetterAndAddsMissingClosingPunctuation) {
  struct Case {
    std::string source;
    std::string translation;
    bool keepCapital;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // The first letter both ways, also beyond ASCII.
      {"no", "Nein", false, "nein"},
      {"house", "Haus", true, "Haus"},
      {"Yes", "ja", false, "Ja"},
      {"about", "Über", false, "über"},
      {"Over", "über", false, "Über"},
      {"Été", "summer", false, "Summer"},
      {"\u201CQuoted\u201D", "zitiert", false, "Zitiert"},
      {"search", "\u201ESuche\u201C", false, "\u201Esuche\u201C"},
      // The translation's punctuation stays; closing punctuation it lacks
      // is the source's, before the blanks that end it and after its
      // closing quote.
      {"good morning", "Guten Morgen!", false, "guten Morgen!"},
      {"Save…", "speichern...", false, "Speichern..."},
      {"Done!", "Erledigt", false, "Erledigt!"},
      {"OK?", "Gut", false, "Gut?"},
      {"Size:", "größe", false, "Größe:"},
      {"Name: %s.", "Name: %s", false, "Name: %s."},
      {"Done.  ", "erledigt ", false, "Erledigt. "},
      {"Open \u201C%s\u201D.", "\u201E%s\u201C \u00F6ffnen", false, "\u201E%s\u201C \u00F6ffnen."},
      {"Could not copy 'bob@example.org'.", "'bob@example.org' konnte nicht kopiert werden", false,
       "'bob@example.org' konnte nicht kopiert werden."},
      // Quotes, brackets and signs at the source's edges are not the
      // translation's: none is added, taken away or swapped.
      {"(optional)", "optional", false, "optional"},
      {"Next »", "Weiter", false, "Weiter"},
      {"- item", "Element", false, "Element"},
      {"  padded ", "Gepolstert.", false, "gepolstert."},
      {"Unable to read (%s)", "(%s) kann nicht gelesen werden", false,
       "(%s) kann nicht gelesen werden"},
      // A first word that is no word of letters keeps its case and its
      // signs, wherever the token stands.
      {"Remove +49 30 1234?", "+49 30 1234 entfernen?", false, "+49 30 1234 entfernen?"},
      {"Could not load ~/.profile", "~/.profile konnte nicht geladen werden", false,
       "~/.profile konnte nicht geladen werden"},
      {".profile wurde gespeichert.", "The .profile was saved.", false,
       "The .profile was saved."},
      {"Keep x86_64 builds", "x86_64-Builds behalten", false, "x86_64-Builds behalten"},
      {"Upload to #random failed", "#random-Upload fehlgeschlagen", false,
       "#random-Upload fehlgeschlagen"},
      {"Delete *.tmp", "*.tmp l\u00F6schen", false, "*.tmp l\u00F6schen"},
      {"Level -3 dB.", "-3 dB Pegel", false, "-3 dB Pegel."},
      {"Convert to mp4", "mp4 konvertieren", false, "mp4 konvertieren"},
      {"usb stick", "USB-Stick", false, "USB-Stick"},
      {"E-book", "eBook", false, "eBook"},
      {"2 files", "2 Dateien", false, "2 Dateien"},
      {"dog", "狗", false, "狗"},
      {"\xFFhouse", "Haus", false, "Haus"},
      {"house", std::string("\xFF") + "Haus", false, std::string("\xFF") + "Haus"},
      // Braces and lone quotes or brackets stay as the translation has
      // them, at either end.
      {"Save to {path}", "In {path} speichern", false, "In {path} speichern"},
      {"{n, plural, one{# day} other{# days}} left",
       "Noch {n, plural, one{# day} other{# days}}", false,
       "Noch {n, plural, one{# day} other{# days}}"},
      {"Send to anna@example.org)", "An anna@example.org) senden", false,
       "An anna@example.org) senden"},
      {"Rename report.pdf\u201D", "report.pdf\u201D umbenennen", false,
       "report.pdf\u201D umbenennen"},
      {"\u201Ereport.pdf umbenennen", "Rename \u201Ereport.pdf", false,
       "Rename \u201Ereport.pdf"},
      // Placeholders and accelerator marks: a placeholder opens no word of
      // letters; a mark belongs to its word.
      {"%s deleted", "Gelöscht: %s", false, "Gelöscht: %s"},
      {"{name} joined", "Beigetreten: {name}", false, "Beigetreten: {name}"},
      {"save {Name}", "{Name} speichern", false, "{Name} speichern"},
      {"Open <b>%s</b>", "<b>%s</b> \u00F6ffnen", false, "<b>%s</b> \u00F6ffnen"},
      {"Used: %d%%", "Belegt: %d %%", false, "Belegt: %d %%"},
      {"&Open", "Ö&ffnen", false, "Ö&ffnen"},
      {"_Save…", "_speichern", false, "_Speichern…"},
      {"_save", "_Speichern", false, "_speichern"},
      // Several sentences: the first letter and the end.
      {"Saved. Try again!", "gespeichert. Versuchen Sie es erneut", false,
       "Gespeichert. Versuchen Sie es erneut!"},
      {"file saved. close it?", "Datei gespeichert. Schließen!", true,
       "Datei gespeichert. Schließen!"},
      // Nothing to fit.
      {"", "", false, ""},
      {"…", "...", false, "..."},
      {"?!", "", false, ""},
      {"house", "", false, ""},
      {"house", "!", false, "!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationInSourceForm(c.source, c.translation, c.keepCapital), c.expected)
        << "\"" << c.source << "\" -> \"" << c.translation << "\"";
  }
}

// A text of several lines (a catalogue entry, a multi-line label): the
// first line with text follows the source's first letter both ways; each
// later line opening with a capital in the source opens with one in the
// translation; blanks, tabs and line breaks stay as the translation has
// them.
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
      {"\tIndented\n\tNext", "eingerückt\n\tnächste", "Eingerückt\n\tNächste"},
      {"Done\n", "erledigt", "Erledigt"},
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
      {"“about”", "Über!", "Über"},     {"Yes", "Ja", absl::nullopt},
      {"house", "haus", absl::nullopt}, {"usb stick", "USB-Stick", absl::nullopt},
      {"…", "Nein", absl::nullopt},     {"no", "", absl::nullopt},
      {"ok", "OK", absl::nullopt},      {"no", "-1 Nein", absl::nullopt},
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

// A name the strings keep (a catalogue's project name) is a token to the
// form: its letters keep their case, first in the translation too.
TEST(TranslationFormTest, KeptNamesKeepTheirCase) {
  const std::vector<std::string> names = {"lantern"};
  EXPECT_EQ(TranslationInSourceForm("Open lantern", "lantern \u00F6ffnen", false, names),
            "lantern \u00F6ffnen");
  EXPECT_EQ(TranslationInSourceForm("Restart lantern now", "lantern jetzt neu starten", false,
                                    names),
            "lantern jetzt neu starten");
  EXPECT_EQ(TranslationInSourceForm("lantern could not start", "Lantern konnte nicht starten",
                                    false, names),
            "Lantern konnte nicht starten");
  // Without the name the first word takes the source's case, as before.
  EXPECT_EQ(TranslationInSourceForm("Open lantern", "lantern \u00F6ffnen", false),
            "Lantern \u00F6ffnen");
  EXPECT_EQ(CapitalTheSourceLowerCases("lantern could not start", "Lantern konnte nicht starten",
                                       names),
            absl::nullopt);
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
