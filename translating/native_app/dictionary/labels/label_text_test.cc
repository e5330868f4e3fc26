#include "translating/native_app/dictionary/labels/label_text.h"

#include <string>
#include <tuple>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(LabelTextTest, LabelsAreShortWordsRunningTextIsNot) {
  const std::vector<std::tuple<absl::string_view, absl::string_view, bool>>
      cases = {
          {"en", "Paint Barn", true},
          {"en", "paint the barn", true},
          {"en", "Read-Only Barns", true},
          {"en", "Barn", true},
          {"de", "Die Scheune streichen", true},
          {"de", "Neue Scheune", true},
          // A German compound's part cut short before "und" only.
          {"de", "Scheunen- und Gartenliste", true},
          {"de", "Scheunen- Gartenliste", false},
          {"en", "Barn- and Garden List", false},
          // Sentences: punctuation, pronouns, finite auxiliaries, an opening
          // article or question word, too many words.
          {"en", "Paint the barn.", false},
          {"en", "Paint the barn!", false},
          {"en", "I paint the barn", false},
          {"en", "The barn is red", false},
          {"en", "Where is the barn", false},
          {"en", "the barn", false},
          {"en", "one two three four five six seven", false},
          {"de", "Der Hund schnarcht.", false},
          {"de", "Die Scheune ist rot", false},
          {"de", "Wählen Sie eine Scheune", false},
          {"de", "Ich streiche die Scheune", false},
          // No words but words: digits, placeholders, punctuation.
          {"en", "Paint 2 Barns", false},
          {"en", "Paint %s", false},
          {"en", "Barn/Gate", false},
          {"en", "", false},
          // Languages the label rules do not know.
          {"fr", "Peindre la grange", false},
      };
  for (const auto& [language, text, label] : cases) {
    EXPECT_EQ(IsLabelText(text, language), label) << language << ": " << text;
  }
}

// The pieces of a text written back one after another give the text; the
// parts are what is translated alone.
TEST(PartsTranslatedAloneTest, LabelsJoinedByAPipeAndListsAProgramParses) {
  const struct {
    const char* text;
    std::vector<std::string> translated;  // empty: no parts
  } kCases[] = {
      {"File | Edit", {"File", "Edit"}},
      {"Print Page | Keep Copy | Help", {"Print Page", "Keep Copy", "Help"}},
      {"hour,hours,h", {"hour", "hours"}},
      {"furlong,furlongs,fur", {"furlong", "furlongs"}},
      {"Radiant,Radiant,rad", {"Radiant", "Radiant"}},
      {"red,green,blue", {"red", "green", "blue"}},
      {"File|Edit", {}},                    // one token
      {"The file is open. | Edit", {}},     // a sentence is no label
      {"%s | %s", {}},
      {"red, green, blue", {}},             // blanks: running text
      {"1,5", {}},
      {"Save", {}},
  };
  for (const auto& c : kCases) {
    const std::vector<TextPiece> pieces = PartsTranslatedAlone(c.text, "en");
    std::vector<std::string> translated;
    std::string written;
    for (const TextPiece& piece : pieces) {
      absl::StrAppend(&written, piece.text);
      if (piece.translated) translated.emplace_back(piece.text);
    }
    EXPECT_EQ(translated, c.translated) << c.text;
    if (!pieces.empty()) EXPECT_EQ(written, c.text);
  }
}

// A German list's later words come out with English's small letter; its
// first word, a copied name, a label and English sources keep theirs.
TEST(PartsTranslatedAloneTest, ListWordsAfterTheFirstInEnglishCase) {
  const std::vector<TextPiece> list = PartsTranslatedAlone("Stunde,Stunden,Celsius", "de");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(ListWordInCase(list[0], "Hour", true, "de"), "Hour");
  EXPECT_EQ(ListWordInCase(list[2], "Hours", false, "de"), "hours");
  EXPECT_EQ(ListWordInCase(list[4], "Celsius", false, "de"), "Celsius");
  EXPECT_EQ(ListWordInCase(list[2], "USB", false, "de"), "USB");
  EXPECT_EQ(ListWordInCase(list[2], "Stunden", false, "en"), "Stunden");
  const std::vector<TextPiece> labels = PartsTranslatedAlone("Datei | Bearbeiten", "de");
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(ListWordInCase(labels[2], "Edit", false, "de"), "Edit");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
