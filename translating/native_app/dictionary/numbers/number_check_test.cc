#include "translating/native_app/dictionary/numbers/number_check.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(CheckAnswerTest, NumbersByValueInDigitsOrWords) {
  ExpectNotes(nullptr, "en", "de",
              {
                  {"Copy 3 pictures", "3 Bilder kopieren", {}},
                  {"Copy 3 pictures", "Drei Bilder kopieren", {}},
                  {"Copy 3 pictures", "4 Bilder kopieren", {"\"3\" lost", "\"4\" added"}},
                  {"Copy two pictures", "2 Bilder kopieren", {}},
                  {"Copy two pictures", "Zwei Bilder kopieren", {}},
                  {"Copy two pictures", "Bilder kopieren", {"\"two\" (2) lost"}},
                  {"Copy one picture", "Ein Bild kopieren", {}},
                  {"Swap the two pictures", "Die beiden Bilder tauschen", {}},
                  {"1,000 rows", "1.000 Zeilen", {}},
                  {"1,000 rows", "100 Zeilen", {"\"1,000\" lost", "\"100\" added"}},
                  {"Print 3 times", "3-mal drucken", {}},
                  {"Print three times", "Dreimal drucken", {}},
                  {"Page 2 of 5", "Seite 2 von 5", {}},
                  {"Page 2 of 5", "Seite 2 von 2", {"\"5\" lost", "\"2\" added"}},
                  {"The third page", "Die dritte Seite", {}},
                  {"Hundreds of files", "Hunderte von Dateien", {}},
                  {"3 million rows", "3 Millionen Zeilen", {}},
                  {"Three million rows", "Drei Millionen Zeilen", {}},
                  {"Twenty-four hours", "24 Stunden", {}},
                  {"Twenty-four hours", "Vierundzwanzig Stunden", {}},
                  {"2.5 seconds", "2,5 Sekunden", {}},
                  {"The third page", "Die zweite Seite", {"\"third\" (3) lost", "\"zweite\" (2) added"}},
                  // Each number of the answer stands for one of the source,
                  // in digits or in words, in any order.
                  {"Copy 2 files and 2 folders", "2 Dateien und zwei Ordner kopieren", {}},
                  {"Copy 2 files and 2 folders", "2 Dateien und 3 Ordner kopieren",
                   {"\"2\" lost", "\"3\" added"}},
                  {"Two files, 3 folders", "3 Ordner, 2 Dateien", {}},
                  {"Two files, two folders", "2 Dateien, 2 Ordner", {}},
                  {"Two files, two folders", "2 Dateien, 3 Ordner", {"\"two\" (2) lost", "\"3\" added"}},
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

// A number the answer holds that no number of the source stands for is
// added: in digits, in words above one, inside a token; a number word
// joined into a source word and the digits of a source token stand for
// theirs.
TEST(CheckAnswerTest, NumbersTheAnswerAdds) {
  ExpectNotes(nullptr, "en", "de",
              {
                  {"Copy the pictures", "Die 3 Bilder kopieren", {"\"3\" added"}},
                  {"Copy the pictures", "Die drei Bilder kopieren", {"\"drei\" (3) added"}},
                  {"Copy the pictures", "Bilder 3-mal kopieren", {"\"3\" added"}},
                  {"Copy a picture", "Ein Bild kopieren", {}},
                  {"Wait a second.", "Warten Sie eine Sekunde.", {}},
                  {"Play the MP3 file", "Die MP3-Datei abspielen", {}},
                  {"Open the third-party menu", "Das Menü der dritten Partei öffnen", {}},
                  {"Copy 2 pictures", "2 Bilder kopieren", {}},
              });
}

// German counts the half and quarter hours towards the next hour: a clock
// time is compared whole, in words or digits, wherever it stands.
TEST(CheckAnswerTest, ClockTimesComparedWhole) {
  ExpectNotes(nullptr, "de", "en",
              {
                  {"Um halb zehn schlie\u00dft der Laden.", "At half past nine the shop closes.", {}},
                  {"Halb acht ist zu fr\u00fch.", "Half past seven is too early.", {}},
                  {"Der Zug kommt um halb elf", "The train comes at 10:30", {}},
                  {"Wir essen um Viertel vor sieben.", "We eat at quarter to seven.", {}},
                  {"Wir essen um viertel sieben.", "We eat at quarter past six.", {}},
                  {"Wir essen um dreiviertel sieben.", "We eat at quarter to seven.", {}},
                  {"Wir essen um f\u00fcnf nach halb sieben.", "We eat at 6:35.", {}},
                  {"Um halb zehn schlie\u00dft der Laden.",
                   "At half past ten the shop closes.",
                   {"\"halb zehn\" (9:30) came out as 10:30"}},
              });
  ExpectNotes(nullptr, "en", "de",
              {
                  {"The shop opens at half past four.", "Der Laden \u00f6ffnet um halb f\u00fcnf.", {}},
                  {"Quarter past eight is fine.", "Viertel nach acht passt.", {}},
                  {"The shop opens at half past four.",
                   "Der Laden \u00f6ffnet um halb vier.",
                   {"\"half past four\" (4:30) came out as 3:30"}},
              });
}

TEST_F(CheckAnswerWithPackageTest, AnIdiomOfThePackageAddsNoNumber) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"Save the file every week.", "Speichern Sie die Datei alle acht Tage.", {}},
                  {"Save the file.", "Speichern Sie die Datei acht Tage.",
                   {"\"acht\" (8) added"}},
              });
}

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
          // A unit CLDR names alike after one and more.
          {"Buy 3 carats.", "Kaufen Sie 3 Karat.", {}},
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

}  // namespace
}  // namespace translating::native_app::mergeddict
