// What the tests of the answer check share: the notes of the findings,
// a text's kept spans, cases of source, answer and notes, and a small
// package of both directions with the senses the checks look up.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_TESTING_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/answercheck.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

inline std::vector<std::string> NotesOf(const std::vector<AnswerFinding>& findings) {
  std::vector<std::string> notes;
  for (const AnswerFinding& finding : findings) notes.push_back(finding.note);
  return notes;
}

// The byte span of `token` in `text`, kept for `why`.
inline std::vector<KeptSpan> SpansOf(absl::string_view text, const std::vector<std::string>& tokens,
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

struct AnswerCase {
  const char* source;
  const char* answer;
  std::vector<std::string> notes;
  std::vector<std::string> placeholders = {};
};

inline void ExpectNotes(const MergedDictState* state, absl::string_view from, absl::string_view to,
                        const std::vector<AnswerCase>& cases) {
  for (const AnswerCase& c : cases) {
    const TextReading reading =
        ReadText(state, c.source, from, SpansOf(c.source, c.placeholders, KeptAs::kPlaceholder));
    const AnswerExpectations expected = AnswerExpectations::Of(reading, state, to);
    EXPECT_THAT(NotesOf(CheckAnswer(reading, expected, c.answer)),
                ::testing::UnorderedElementsAreArray(c.notes))
        << c.source << " -> " << c.answer;
  }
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
        {"carat", {"noun", "Karat"}, {}},
        {"progress", {"noun", "Fortschritt"}, {}},
        {"download", {"verb", "herunterladen"}, {{"noun", "Download"}}},
        {"dialog", {"noun", "Dialog"}, {}},
        {"laptop", {"noun", "Laptop"}, {}},
        {"save", {"verb", "speichern"}, {{"verb", "retten"}}},
        {"location", {"noun", "Lage"}, {{"noun", "Ort"}}},
        {"hotel", {"noun", "Hotel"}, {}},
        {"left", {"adjective", "links"}, {}},
        {"aligned", {"adjective", "ausgerichtet"}, {}},
        {"text", {"noun", "Text"}, {}},
        {"sign out", {"verb", "austragen"}, {{"verb", "abmelden"}}},
        {"every week", {"adverb", "alle acht Tage"}, {}},
        {"door", {"noun", "T\u00fcr"}, {}},
        {"open", {"adjective", "offen"}, {{"verb", "\u00f6ffnen"}}},
        {"key", {"noun", "Schl\u00fcssel"}, {}},
        {"find", {"verb", "finden"}, {}},
        {"turn", {"verb", "drehen"}, {{"verb", "werden"}}},
        {"turn off", {"verb", "ausschalten"}, {}},
        {"turn on", {"verb", "einschalten"}, {}},
        {"heating", {"noun", "Heizung"}, {}},
        {"radio", {"noun", "Radio"}, {}},
        {"is", {"verb", "ist"}, {}},
    };
    words["de"] = {
        {"öffnen", {"verb", "open"}, {}},      {"menü", {"noun", "menu"}, {}},
        {"datei", {"noun", "file"}, {}},       {"ordner", {"noun", "folder"}, {}},
        {"kopieren", {"verb", "copy"}, {}},    {"speichern", {"verb", "save"}, {}},
        {"sie", {"pronoun", "you"}, {}},       {"stellen", {"verb", "put"}, {}},
        {"sicher", {"adjective", "sure"}, {}}, {"protokoll", {"noun", "log"}, {}},
        {"prozent", {"noun", "percent"}, {}},  {"ein", {"adverb", "on"}, {}},
        {"aus", {"adverb", "off"}, {}},        {"abonnieren", {"verb", "subscribe"}, {}},
        {"licht", {"noun", "light"}, {}},
        {"kaputt", {"adjective", "broken"}, {}}, {"war", {"verb", "was"}, {}},
        {"privat", {"adjective", "private"}, {}}, {"gehen", {"verb", "go"}, {}},
        {"ausf\u00fchren", {"verb", "execute"}, {}}, {"befehl", {"noun", "command"}, {}},
        {"schlie\u00dfen", {"verb", "close"}, {}}, {"fenster", {"noun", "window"}, {}},
        {"laufen", {"verb", "run"}, {}},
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

  inline static MergedDictState* en_de_ = nullptr;
  inline static MergedDictState* de_en_ = nullptr;
  inline static bool loaded_ = false;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_TESTING_H_
