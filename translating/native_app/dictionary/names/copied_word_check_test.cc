#include "translating/native_app/dictionary/names/copied_word_check.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"

namespace translating::native_app::mergeddict {
namespace {

// A word of the source that comes back as written, wherever it stands, is
// copied; a word both languages write alike, a name, a word another
// word's sense writes, a unit and a token of signs are not.
TEST_F(CheckAnswerWithPackageTest, WordsCopiedIntoTheOtherLanguage) {
  ExpectNotes(en_de_, "en", "de",
              {
                  {"Save location is unknown.", "Save Lage ist unbekannt.",
                   {"\"Save\" copied untranslated"}},
                  {"The location is unknown, save it.", "Die Lage ist unbekannt, save sie.",
                   {"\"save\" copied untranslated"}},
                  {"The save location is unknown.", "Die Speicherlage ist unbekannt.", {}},
                  {"Left-aligned text is shown.", "Left-aligned Text wird gezeigt.",
                   {"\"Left-aligned\" copied untranslated"}},
                  {"Show left-aligned text.", "Text left-aligned zeigen.",
                   {"\"left-aligned\" copied untranslated"}},
                  // Alike in both languages; names; kept by shape; units.
                  {"The hotel is open.", "Das Hotel ist offen.", {}},
                  {"Wi-Fi is open.", "Wi-Fi ist offen.", {}},
                  {"Copy the file to Sarah.", "Kopieren Sie die Datei zu Sarah.", {}},
                  {"Save the file to Peter Miller.", "Speichern Sie die Datei bei Peter Miller.",
                   {}},
                  {"Save the XQZRT file.", "Speichern Sie die XQZRT-Datei.", {}},
                  {"Wait 250 ms.", "Warten Sie 250 ms.", {}},
                  {"Open .gitignore now.", "Jetzt .gitignore öffnen.", {}},
              });
  ExpectNotes(de_en_, "de", "en",
              {
                  // "war" says "was": no copy of the German "was".
                  {"Was war im Fenster?", "What was in the window?", {}},
                  {"Private Fenster schließen", "Close private windows", {}},
                  {"Das Fenster schließen", "Close the Fenster", {"\"Fenster\" copied untranslated"}},
              });
}

}  // namespace
}  // namespace translating::native_app::mergeddict
