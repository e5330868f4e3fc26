#include "translating/native_app/dictionary/answercheck.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> NotesOf(const std::vector<AnswerFinding>& findings) {
  std::vector<std::string> notes;
  for (const AnswerFinding& finding : findings) notes.push_back(finding.note);
  return notes;
}

// The byte span of `token` in `text`, kept for `why`.
std::vector<KeptSpan> SpansOf(absl::string_view text, const std::vector<std::string>& tokens,
                              KeptAs why) {
  std::vector<KeptSpan> spans;
  for (const std::string& token : tokens) {
    for (size_t at = 0; (at = text.find(token, at)) != absl::string_view::npos;
         at += token.size()) {
      spans.push_back({at, at + token.size(), why});
    }
  }
  return spans;
}

struct Case {
  const char* source;
  const char* answer;
  std::vector<std::string> notes;
  std::vector<std::string> placeholders = {};
};

void ExpectNotes(const MergedDictState* state, absl::string_view from, absl::string_view to,
                 const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const TextReading reading =
        ReadText(state, c.source, from, SpansOf(c.source, c.placeholders, KeptAs::kPlaceholder));
    const AnswerExpectations expected = AnswerExpectations::Of(reading, state, to);
    EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, c.answer)),
                UnorderedElementsAreArray(c.notes))
        << c.source << " -> " << c.answer;
  }
}

// Records read by shape alone: kept tokens, numbers and question marks.
TEST(CheckAnswerTest, KeptTokensByteForByte) {
  ExpectNotes(
      nullptr, "en", "de",
      {
          {"Open %s on the USB stick", "Öffnen Sie %s auf dem USB-Stick", {}, {"%s"}},
          {"Open %s on the USB stick", "Öffnen Sie auf dem USB-Stick", {"\"%s\" lost"}, {"%s"}},
          {"Open %s on the USB stick",
           "Öffnen Sie %S auf dem Usb-Stick",
           {"\"%s\" lost", "\"USB\" lost"},
           {"%s"}},
          {"Copy %s to %s", "%s kopieren", {"\"%s\" kept 1 of 2 times"}, {"%s"}},
          {"Copy %s to %s", "%s nach %s kopieren", {}, {"%s"}},
          // More than the source holds keeps each.
          {"Copy %s", "%s kopieren (%s)", {}, {"%s"}},
          // Not inside a longer word; as the source glues it, so may the
          // answer.
          {"Open the USB menu", "USBMENÜ öffnen", {"\"USB\" lost"}},
          {"Copy %1the folder", "%1the Ordner kopieren", {}, {"%1"}},
      });
}

TEST(CheckAnswerTest, NumbersByValueInDigitsOrWords) {
  ExpectNotes(nullptr, "en", "de",
              {
                  {"Copy 3 pictures", "3 Bilder kopieren", {}},
                  {"Copy 3 pictures", "Drei Bilder kopieren", {}},
                  {"Copy 3 pictures", "4 Bilder kopieren", {"\"3\" lost"}},
                  {"Copy two pictures", "2 Bilder kopieren", {}},
                  {"Copy two pictures", "Zwei Bilder kopieren", {}},
                  {"Copy two pictures", "Bilder kopieren", {"\"two\" (2) lost"}},
                  {"Copy one picture", "Ein Bild kopieren", {}},
                  {"Swap the two pictures", "Die beiden Bilder tauschen", {}},
                  {"1,000 rows", "1.000 Zeilen", {}},
                  {"1,000 rows", "100 Zeilen", {"\"1,000\" lost"}},
                  {"Print 3 times", "3-mal drucken", {}},
                  {"Print three times", "Dreimal drucken", {}},
                  {"Page 2 of 5", "Seite 2 von 5", {}},
                  {"Page 2 of 5", "Seite 2 von 2", {"\"5\" lost"}},
                  {"The third page", "Die dritte Seite", {}},
                  {"Hundreds of files", "Hunderte von Dateien", {}},
                  {"3 million rows", "3 Millionen Zeilen", {}},
                  {"Three million rows", "Drei Millionen Zeilen", {}},
                  {"Twenty-four hours", "24 Stunden", {}},
                  {"Twenty-four hours", "Vierundzwanzig Stunden", {}},
                  {"2.5 seconds", "2,5 Sekunden", {}},
                  {"The third page", "Die zweite Seite", {"\"third\" (3) lost"}},
                  // Each number of the answer stands for one of the source,
                  // in digits or in words, in any order.
                  {"Copy 2 files and 2 folders", "2 Dateien und zwei Ordner kopieren", {}},
                  {"Copy 2 files and 2 folders", "2 Dateien und 3 Ordner kopieren",
                   {"\"2\" lost"}},
                  {"Two files, 3 folders", "3 Ordner, 2 Dateien", {}},
                  {"Two files, two folders", "2 Dateien, 2 Ordner", {}},
                  {"Two files, two folders", "2 Dateien, 3 Ordner", {"\"two\" (2) lost"}},
                  // Words as much as numbers: the first, a unit of time.
                  {"First name", "Vorname", {}},
                  {"Wait a second.", "Warten Sie einen Moment.", {}},
              });
  ExpectNotes(nullptr, "de", "en",
              {
                  {"Zwei Drittel der Dateien", "Two thirds of the files", {}},
                  {"Zwei Drittel der Dateien", "2/3 of the files", {}},
                  {"Zwei Drittel der Dateien", "Two of the files", {"\"Drittel\" (3) lost"}},
                  {"Am 3. Tag", "On the 3rd day", {}},
                  {"Der Wert ist ungleich null.", "The value is non-zero.", {}},
                  {"Vor 5 Minuten", "Five minutes ago", {}},
              });
}

TEST(CheckAnswerTest, QuestionMarksKeptAndNotAdded) {
  ExpectNotes(
      nullptr, "en", "de",
      {
          {"Where is the file?", "Wo ist die Datei?", {}},
          {"Where is the file?", "Wo ist die Datei.", {"the question lost its question mark"}},
          {"The file is too large.",
           "Ist die Datei zu groß?",
           {"the statement came out as a question"}},
          // A mark a kept token holds is the kept token's.
          {"See example.org/a?b=1 for more.",
           "Siehe example.org/a?b=1 für mehr.",
           {},
           {"example.org/a?b=1"}},
      });
}

TEST(CheckAnswerTest, InversionAfterAFrontedPhraseAsksWhereTheSourceTells) {
  ExpectNotes(
      nullptr, "de", "en",
      {
          {"Mit Alt+F7 öffnen Sie das Protokoll.", "With Alt+F7 you open the log.", {}, {"Alt+F7"}},
          {"Mit Alt+F7 öffnen Sie das Protokoll.",
           "With Alt+F7 do you open the log.",
           {"the statement came out as a question"},
           {"Alt+F7"}},
          {"Im Menü sehen Sie alle Dateien.",
           "In the menu do you see all files",
           {"the statement came out as a question"}},
          // "do" after its subject, and an inversion English asks for.
          {"Im Menü sehen Sie alle Dateien.", "In the menu you do see all files.", {}},
          {"Sehen Sie im Menü alle Dateien?", "In the menu, do you see all files?", {}},
      });
}

TEST(CheckAnswerTest, ARecordOfPlainWordsNeedsNoReadingOfTheAnswer) {
  const TextReading reading = ReadText(nullptr, "The file is too large.", "en", {});
  const AnswerExpectations expected = AnswerExpectations::Of(reading, nullptr, "de");
  EXPECT_TRUE(expected.empty());
  EXPECT_THAT(CheckAnswer(reading, expected, "Die Datei ist zu groß."), IsEmpty());
  const TextReading counted = ReadText(nullptr, "Copy 2 files.", "en", {});
  EXPECT_FALSE(AnswerExpectations::Of(counted, nullptr, "de").empty());
  // Nothing read, nothing to check.
  const TextReading none = ReadText(nullptr, "", "en", {});
  EXPECT_THAT(CheckAnswer(none, AnswerExpectations::Of(none, nullptr, "de"), "?"), IsEmpty());
}

// A small package of both directions: the senses the check looks up.
class CheckAnswerWithPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo::WordList words;
    words["en"] = {
        {"copy", {"verb", "kopieren"}, {{"noun", "Kopie"}}},
        {"list", {"verb", "auflisten"}, {{"noun", "Liste"}}},
        {"could", {"verb", "konnte"}, {}},
        {"file", {"noun", "Datei"}, {}},
        {"files", {"noun", "Dateien"}, {}},
        {"picture", {"noun", "Bild"}, {}},
        {"folder", {"noun", "Ordner"}, {}},
        {"update", {"verb", "aktualisieren"}, {{"noun", "Aktualisierung"}}},
        {"interval", {"noun", "Abstand"}, {}},
        {"enable", {"verb", "aktivieren"}, {}},
        {"disable", {"verb", "deaktivieren"}, {}},
        {"online", {"adjective", "online"}, {}},
        {"offline", {"adjective", "offline"}, {}},
        {"sign", {"verb", "anmelden"}, {{"noun", "Zeichen"}}},
        {"back", {"adverb", "zurück"}, {{"verb", "unterstützen"}, {"noun", "Rücken"}}},
        {"make", {"verb", "machen"}, {}},
        {"sure", {"adjective", "sicher"}, {}},
        {"percent", {"noun", "Prozent"}, {}},
        {"progress", {"noun", "Fortschritt"}, {}},
        {"download", {"verb", "herunterladen"}, {{"noun", "Download"}}},
        {"is", {"verb", "ist"}, {}},
    };
    words["de"] = {
        {"öffnen", {"verb", "open"}, {}},      {"menü", {"noun", "menu"}, {}},
        {"datei", {"noun", "file"}, {}},       {"ordner", {"noun", "folder"}, {}},
        {"kopieren", {"verb", "copy"}, {}},    {"speichern", {"verb", "save"}, {}},
        {"sie", {"pronoun", "you"}, {}},       {"stellen", {"verb", "put"}, {}},
        {"sicher", {"adjective", "sure"}, {}}, {"protokoll", {"noun", "log"}, {}},
        {"prozent", {"noun", "percent"}, {}},  {"ein", {"adverb", "on"}, {}},
        {"aus", {"adverb", "off"}, {}},
    };
    const std::string root = testing::MakeTestDirectory("answercheck");
    const std::string prefix = testing::WriteTestPackage(root, words, "de", "en") + "/merged_dict";
    en_de_ = new MergedDictState;
    de_en_ = new MergedDictState;
    loaded_ = LoadDictionary(prefix, "en", "de", "25", en_de_) &&
              LoadDictionary(prefix, "de", "en", "25", de_en_);
  }
  static void TearDownTestSuite() {
    UnloadDictionary(en_de_);
    UnloadDictionary(de_en_);
    delete en_de_;
    delete de_en_;
  }
  void SetUp() override { ASSERT_TRUE(loaded_); }

  static MergedDictState* en_de_;
  static MergedDictState* de_en_;
  static bool loaded_;
};

MergedDictState* CheckAnswerWithPackageTest::en_de_ = nullptr;
MergedDictState* CheckAnswerWithPackageTest::de_en_ = nullptr;
bool CheckAnswerWithPackageTest::loaded_ = false;

TEST_F(CheckAnswerWithPackageTest, CountedNounInTheCountsNumber) {
  ExpectNotes(
      en_de_, "en", "de",
      {
          {"Copy 2 files.", "Kopieren Sie 2 Dateien.", {}},
          {"Copy 2 files.", "Kopieren Sie 2 Datei.", {"\"Datei\" after 2 in the singular"}},
          {"Copy two files.", "Kopieren Sie zwei Datei.", {"\"Datei\" after 2 in the singular"}},
          // A plural the package does not list, told by the ending.
          {"Copy 3 pictures.", "Kopieren Sie 3 Bild.", {"\"Bild\" after 3 in the singular"}},
          {"Copy 3 pictures.", "Kopieren Sie 3 Bilder.", {}},
          // Spelt alike in both numbers; a measure; a count of one.
          {"Copy 2 folders.", "Kopieren Sie 2 Ordner.", {}},
          {"Copy 1 file.", "Kopieren Sie 1 Datei.", {}},
      });
  ExpectNotes(
      de_en_, "de", "en",
      {
          {"Kopieren Sie 2 Dateien.", "Copy 2 files.", {}},
          {"Kopieren Sie 2 Dateien.", "Copy 2 file.", {"\"file\" after 2 in the singular"}},
          // A noun alike in both numbers is a plural after a count in
          // words, with a scale word or in capitals; after digits alone in
          // a sentence it is not checked (the digits may be no count).
          {"Kopieren Sie 2 Ordner.", "Copy 2 folder.", {}},
          {"Kopieren Sie neun Ordner.", "Copy nine folder.", {"\"folder\" after 9 in the singular"}},
          {"Kopieren Sie 4 Millionen Ordner.",
           "Copy 4 million folder.",
           {"\"folder\" after 4000000 in the singular"}},
          {"KOPIEREN SIE 7 ORDNER.", "COPY 7 FOLDER.", {"\"FOLDER\" after 7 in the singular"}},
          {"Kopieren Sie neun Ordner.", "Copy nine folders.", {}},
          {"Um 5 Prozent", "By 5 percent", {}},
      });
}

TEST_F(CheckAnswerWithPackageTest, StateSidesTranslatedWhereThePackageKnowsThem) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"Enable / Disable", "Aktivieren / Deaktivieren", {}},
                  {"Enable / Disable",
                   "Aktivieren / Disable",
                   {"the state \"Disable\" copied untranslated"}},
                  {"Online / Offline", "Online / Offline", {}},
              });
  ExpectNotes(de_en_, "de", "en",
              {
                  {"Ein / Aus", "On / Off", {}},
                  {"Ein / Aus", "Ein / Off", {"the state \"Ein\" copied untranslated"}},
                  // A state alone after a name says its state.
                  {"Datei (QZX aus)", "File (QZX off)", {}},
                  {"Datei (QZX aus)", "File (QZX from)", {"the state \"aus\" came out as no state"}},
              });
  ExpectNotes(en_de_, "en", "de",
              {
                  {"QZX on: copy the file", "QZX an: Datei kopieren", {}},
                  {"QZX on: copy the file",
                   "QZX auf: Datei kopieren",
                   {"the state \"on\" came out as no state"}},
                  // Before a full stop or an article, "on" is no state.
                  {"Press OK on the dialog", "OK im Dialog drücken", {}},
              });
}

// A label of a verb-like opener as the record reads it by the catalogues
// (here a reading of two labels): a noun label comes out with no verb
// last, a command label with no verb first.
TEST_F(CheckAnswerWithPackageTest, NounAndCommandLabelsFollowTheRecord) {
  const ReadsLabelTest reads_label = [](absl::string_view opener, absl::string_view head,
                                        absl::string_view, absl::string_view) {
    if (opener != "copy") return LabelReading::kUnknown;
    if (head == "folder") return LabelReading::kCommandUnsure;
    return head == "progress" ? LabelReading::kNounLabel : LabelReading::kCommand;
  };
  const Case kCases[] = {
      {"Copy Progress", "Kopierfortschritt", {}},
      {"Copy Progress", "Fortschritt kopieren", {"the noun label came out with its verb last"}},
      {"Copy Progress for QRT",
       "Fortschritt f\u00fcr QRT kopieren",
       {"the noun label came out with its verb last"}},
      {"Copy Progress", "kopieren Fortschritt", {"the label came out with a verb first"}},
      {"Copy File", "Datei kopieren", {}},
      {"Copy File", "Kopieren Sie die Datei", {}},
      {"Copy File", "Kopieren Datei", {"the label came out with a verb first"}},
      // A label the counts do not decide: a command is reported, in
      // capitals too; a noun label passes.
      {"Copy Folder for QRT",
       "Ordner f\u00fcr QRT kopieren",
       {"the label may be a noun label; it came out as a command"}},
      {"Copy Folder", "Kopierordner", {}},
  };
  for (const Case& c : kCases) {
    const TextReading reading = ReadText(en_de_, c.source, "en", {}, nullptr, reads_label);
    const AnswerExpectations expected = AnswerExpectations::Of(reading, en_de_, "de");
    EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, c.answer)),
                UnorderedElementsAreArray(c.notes))
        << c.source << " -> " << c.answer;
  }
}

TEST_F(CheckAnswerWithPackageTest, KindKeptBothWays) {
  ExpectNotes(
      en_de_, "en", "de",
      {
          {"Update interval is too short.", "Aktualisierungsabstand ist zu kurz.", {}},
          {"Update interval is too short.",
           "Aktualisieren Abstand ist zu kurz.",
           {"the statement came out as a command"}},
          {"Download is complete.", "Herunterladen ist abgeschlossen.", {}},
          {"Copy 2 files.", "Kopieren Sie 2 Dateien.", {}},
          {"Copy 2 files.", "2 Dateien kopieren.", {}},
          {"Copy 2 files.", "Kopiere 2 Dateien.", {}},
          {"Copy 2 files.", "Kopie 2 Dateien.", {"the command came out as a noun phrase"}},
          {"List 2 files.", "Liste 2 Dateien.", {"the command came out as a noun phrase"}},
          // A catalogue's nominal wording of a command.
          {"List all files.", "Liste aller Dateien.", {}},
          // A modal opens no command.
          {"Could not copy the file.", "Konnte die Datei nicht kopieren.", {}},
          {"Sign in to the folder.", "Melden Sie sich im Ordner an.", {}},
          // Idioms: worded as a command, though with another verb.
          {"Make sure the file is copied.", "Stellen Sie sicher, dass die Datei kopiert ist.", {}},
          // A label: German puts its verb last, never first before a noun.
          {"Copy File", "Datei kopieren", {}},
          {"Copy File", "kopieren Datei", {"the label came out with a verb first"}},
          // A word alone is a label as much as a command.
          {"Copy", "Kopie", {}},
          {"Back", "Zurück", {}},
          // German puts a command's verb first or last, never inside
          // without "Sie"; an infinitive first is the command's verb.
          {"Finally copy the file.", "Abschließend kopieren Sie die Datei.", {}},
          {"Finally copy the file.",
           "Abschließend kopieren die Datei.",
           {"the command came out with its verb inside"}},
          {"Copy the file.", "Rücken die Datei.", {"the command came out without its verb"}},
          // A verb of two words opens the command with both.
          {"Hibernate the laptop.", "Winterschlaf halten den Laptop.", {}},
          {"Hibernate the laptop.", "Den Laptop Winterschlaf halten.", {}},
      });
  ExpectNotes(de_en_, "de", "en",
              {
                  {"Öffnen Sie das Menü.", "Open the menu.", {}},
                  {"Öffnen Sie das Menü.", "Please open the menu.", {}},
                  {"Öffnen Sie das Menü.", "Menu open.", {"the command came out with its verb last"}},
                  {"Datei kopieren", "Copy file", {}},
                  {"Datei kopieren", "File copy", {"the command came out with its verb last"}},
                  // After a count, a parenthesis, or in a second clause.
                  {"2 Dateien jetzt kopieren?", "2 files now copy?",
                   {"the command came out with its verb last"}},
                  {"Die Datei (2 Ordner) jetzt kopieren?", "The file (2 folders) now copy?",
                   {"the command came out with its verb last"}},
                  {"Die Datei (2 Ordner) jetzt kopieren?", "Copy the file (2 folders) now?", {}},
                  {"Die Datei jetzt kopieren, auch den Ordner?",
                   "The file now copy, also the folder?",
                   {"the command came out with its verb last"}},
                  // A statement whose subject is the reader says "you"; one
                  // that does not ask asks no question.
                  {"Im Ordner kopieren Sie die Datei.", "In the folder you copy the file.", {}},
                  {"Im Ordner kopieren Sie die Datei.",
                   "In the folder copy her the file.",
                   {"the statement lost its subject \"you\""}},
                  {"Zuerst kopieren Sie die Datei.", "First copy the file.", {}},
                  {"Zuletzt kopieren Sie die Datei.",
                   "Last do you copy the file.",
                   {"the command came out as a question", "the command came out with its verb last"}},
                  {"Stellen Sie sicher, dass die Datei gespeichert ist.",
                   "Make sure that the file is saved.",
                   {}},
                  {"Speichern der Datei ist fehlgeschlagen.", "Saving the file failed.", {}},
                  {"Speichern der Datei ist fehlgeschlagen.",
                   "Save the file failed.",
                   {"the statement came out as a command"}},
              });
}

}  // namespace
}  // namespace translating::native_app::mergeddict
