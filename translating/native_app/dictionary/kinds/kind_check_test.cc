#include "translating/native_app/dictionary/kinds/kind_check.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::UnorderedElementsAreArray;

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
  const AnswerCase kCases[] = {
      {"Copy Progress", "Kopierfortschritt", {}},
      {"Copy Progress", "Fortschritt kopieren", {"the noun label came out with its verb last"}},
      {"Copy Progress for QRT",
       "Fortschritt f\u00fcr QRT kopieren",
       {"the noun label came out with its verb last"}},
      {"Copy Progress", "kopieren Fortschritt", {"the label came out with a verb first"}},
      {"Copy File", "Datei kopieren", {}},
      {"Copy File", "Kopieren Sie die Datei", {}},
      {"Copy File", "Kopieren Datei", {"the label came out with a verb first"}},
      // A label the counts do not decide is written as they lean, a
      // command, and not reported unless the check finds a fault; a noun
      // label passes too.
      {"Copy Folder for QRT", "Ordner f\u00fcr QRT kopieren", {}},
      {"Copy Folder", "Kopierordner", {}},
      {"Copy Folder", "kopieren Ordner", {"the label came out with a verb first"}},
  };
  for (const AnswerCase& c : kCases) {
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
                  // A question its word asks without "?" asks by inversion
                  // as English asks; a mark it adds is one the source lacks.
                  {"Wie kopieren Sie die Datei", "How do you copy the file", {}},
                  {"Wie kopieren Sie die Datei", "How do you copy the file?",
                   {"a question mark the source lacks"}},
                  // A label's pair of verbs stands in one place.
                  {"Datei kopieren/speichern", "Copy/Save File", {}},
                  {"Datei kopieren/speichern", "File copy/save",
                   {"the command came out with its verb last"}},
              });
}

// A phrasal verb is read as the package holds it, whatever follows it;
// the finite verb a German subordinate clause closes with commands
// nothing, but in English it follows its subject.
TEST_F(CheckAnswerWithPackageTest, PhrasalAndSubordinateVerbsAsThePackageReadsThem) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"Sign out now.", "Austragen jetzt.", {}},
                  {"Now sign out.", "Jetzt austragen.", {}},
                  {"Sign out of the folder.", "Aus dem Ordner abmelden.", {}},
                  // The particle after the object, each side of a pair of
                  // them; an auxiliary a sense gives the verb is none.
                  {"Turn the heating off.", "Ausschalten die Heizung.", {}},
                  {"Turn the heating off.", "Schalten Sie die Heizung aus.", {}},
                  {"Turn the radio on or off.", "Schalten Sie das Radio an oder aus.", {}},
                  {"Turn the heating off.", "Werden die Heizung.",
                   {"the command came out without its verb"}},
              });
  ExpectNotes(de_en_, "de", "en",
              {
                  {"Schlie\u00dfen Sie alle Fenster, bevor Sie gehen.",
                   "Close all windows before you go.",
                   {}},
                  {"Bevor Sie gehen, schlie\u00dfen Sie alle Fenster.",
                   "Before you go, close all windows.",
                   {}},
                  {"Schlie\u00dfen Sie das Fenster, bevor Sie den Befehl ausf\u00fchren.",
                   "Close the window before you execute the command.",
                   {}},
                  {"Schlie\u00dfen Sie das Fenster, bevor Sie den Befehl ausf\u00fchren.",
                   "Close the window before you the command execute.",
                   {"a clause came out with its verb last"}},
              });
}

// A statement keeps its finite verb: the verb that links a predicate
// where the answer says it, and in German a subject for the verb of an
// English statement that opens with its own.
TEST_F(CheckAnswerWithPackageTest, StatementsKeepAFiniteVerb) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"The door is open.", "Die T\u00fcr ist offen.", {}},
                  {"The door is open.", "Die T\u00fcr offen.",
                   {"the statement came out without a finite verb"}},
                  {"Now the door is open.", "Jetzt die T\u00fcr offen.",
                   {"the statement came out without a finite verb"}},
                  // Said with another word, the predicate asks no copula.
                  {"The door is open.", "Die T\u00fcr steht auf.", {}},
                  {"The key is missing.", "Der Schl\u00fcssel fehlt.", {}},
                  {"The key is missing.", "Den Schl\u00fcssel verpasst.",
                   {"the statement came out without a finite verb"}},
                  {"You can find the key.", "Den Schl\u00fcssel finden.",
                   {"the statement came out without a finite verb"}},
                  {"You can find the key.", "Den Schl\u00fcssel kannst du finden.", {}},
                  {"There is a key.", "Es gibt einen Schl\u00fcssel.", {}},
              });
  ExpectNotes(de_en_, "de", "en",
              {
                  {"Das Licht ist kaputt.", "The light is broken.", {}},
                  {"Das Licht ist kaputt.", "The light's broken.", {}},
                  {"Das Licht ist kaputt.", "The light broken.",
                   {"the statement came out without a finite verb"}},
                  {"Leider ist das Licht kaputt.", "Unfortunately the light broken.", {}},
              });
}

// A question keeps its order: asked by its verb first, it opens with no
// subject (in English with an auxiliary); asked by a question word, it
// keeps one, and in English one that asks for no subject keeps its
// auxiliary.
TEST_F(CheckAnswerWithPackageTest, QuestionsKeepTheirOrder) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"Is the door open?", "Ist die T\u00fcr offen?", {}},
                  {"Is the door open?", "Die T\u00fcr ist offen?",
                   {"the question came out in a statement's order"}},
                  {"Where was the key found?", "Wo wurde der Schl\u00fcssel gefunden?", {}},
                  {"Where was the key found?", "Wurde der Schl\u00fcssel gefunden?",
                   {"the question lost its question word"}},
              });
  ExpectNotes(de_en_, "de", "en",
              {
                  {"Ist das Licht kaputt?", "Is the light broken?", {}},
                  {"Haben Sie den Befehl?", "Do you have the command?", {}},
                  {"Laufen Sie jetzt?", "Run you now?",
                   {"the question came out in a statement's order"}},
                  {"Wann laufen die Fenster?", "When do the windows run?", {}},
                  {"Wann laufen die Fenster?", "When run the windows?",
                   {"the question came out in a statement's order"}},
                  {"Wer \u00f6ffnet das Fenster?", "Who opens the window?", {}},
                  {"Wie hei\u00dft das Fenster?", "What's the window's name?", {}},
                  {"Warum laufen die Fenster?", "The windows run?",
                   {"the question lost its question word"}},
                  // A modal before its subject and an object before the
                  // infinitive: English says the verb after the subject,
                  // after a label too; with no object between, either.
                  {"Kann ich die Datei kopieren?", "Can I copy the file?", {}},
                  {"Kann ich die Datei kopieren?", "Can I the file copy?",
                   {"the question came out with its verb last"}},
                  {"Ordner: Kann ich die Datei jetzt \u00f6ffnen?",
                   "Folder: can I the file now open?",
                   {"the question came out with its verb last"}},
                  {"M\u00f6chten Sie 2 Ordner speichern?", "Would you like 2 folders save?",
                   {"the question came out with its verb last"}},
                  {"Kann ich jetzt kopieren?", "Can I now copy?", {}},
                  // Two verbs joined, which the reading leaves in their
                  // order: reported where words stand before them.
                  {"Kann ich die Datei kopieren und speichern?", "Can I the file copy and save?",
                   {"the question came out with its verb last"}},
                  {"Kann ich kopieren und speichern?", "Can I copy and save?", {}},
                  // The order a placeholder before the verb leaves is asked
                  // too, in any of the verb's senses.
                  {"Kann ich %s kopieren?", "Can I %s copy?",
                   {"the question came out with its verb last"},
                   {"%s"}},
                  {"K\u00f6nnen Sie das Fenster schlie\u00dfen?", "Can you close the window?", {}},
              });
}

// A second answer, made without a refused reading, is held to the role of
// what it replaced: a command's answer with none of its verbs lost it.
TEST_F(CheckAnswerWithPackageTest, ASecondAnswerKeepsTheCommandsVerb) {
  const TextReading reading = ReadText(en_de_, "Copy the file.", "en", {});
  const AnswerExpectations expected = AnswerExpectations::Of(reading, en_de_, "de");
  EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, "Die Datei jetzt.")), ::testing::IsEmpty());
  EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, "Die Datei jetzt.", /*second_answer=*/true)),
              ::testing::ElementsAre("the command came out without its verb"));
  EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, "Die Datei kopieren.", true)),
              ::testing::IsEmpty());
}

// A status keeps its tense: its participle comes out as no command.
TEST_F(CheckAnswerWithPackageTest, StatusesKeepTheirTense) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"File saved", "Datei gespeichert", {}},
                  {"File saved", "Datei gerettet", {}},
                  {"File saved", "Datei speichern", {"the status came out as a command"}},
                  {"Saved.", "Speichern.", {"the status came out as a command"}},
              });
}

}  // namespace
}  // namespace translating::native_app::mergeddict
