#include "translating/native_app/dictionary/states/state_check.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck_testing.h"

namespace translating::native_app::mergeddict {
namespace {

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
  // Both sides of a pair, joined by a mark or a word.
  ExpectNotes(en_de_, "en", "de",
              {
                  {"Sound: on/off", "Ton: an/aus", {}},
                  {"Sound: on/off", "Ton: ein- oder aus", {}},
                  // A side the check knows the words of is named.
                  {"Sound: on/off", "Ton: an", {"the state \"off\" came out as no state"}},
                  {"Enable or disable the sound", "Den Ton aktivieren",
                   {"the states \"Enable or disable\" came out as one"}},
                  {"Enable or disable the sound", "Den Ton aktivieren oder deaktivieren", {}},
              });
  ExpectNotes(en_de_, "en", "de",
              {
                  {"QZX on: copy the file", "QZX an: Datei kopieren", {}},
                  {"QZX on: copy the file",
                   "QZX auf: Datei kopieren",
                   {"the state \"on\" came out as no state"}},
                  // Before a full stop or an article, "on" is no state.
                  {"Press OK on the dialog", "OK im Dialog drücken", {}},
                  // A side the package lacks, copied inside a code the
                  // answer's reading keeps whole.
                  {"SUBSCRIBE/UNSUBSCRIBE",
                   "ABONNIEREN/UNSUBSCRIBE",
                   {"the state \"UNSUBSCRIBE\" copied untranslated"}},
              });
  // A side the package lacks beside its partner, opening with a prefix of
  // opposites.
  ExpectNotes(de_en_, "de", "en",
              {
                  {"Kanal abonnieren/abbestellen",
                   "Channel subscribe/abbestellen",
                   {"the state \"abbestellen\" copied untranslated"}},
                  {"Kanal abonnieren/abbestellen", "Channel subscribe/unsubscribe", {}},
              });
}

}  // namespace
}  // namespace translating::native_app::mergeddict
