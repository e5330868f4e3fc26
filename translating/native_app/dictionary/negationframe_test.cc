#include "translating/native_app/dictionary/negationframe.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(IsNegatedTest, NegationWordsOfEachLanguage) {
  const struct {
    const char* text;
    const char* language;
    bool negated;
  } kCases[] = {
      {"Cannot open %s", "en", true},
      {"Don't ask again", "en", true},
      {"Don\u2019t ask again", "en", true},
      {"NO FILES", "en", true},
      {"Unable to read file", "en", true},
      {"Save without asking", "en", true},
      {"Nothing to do", "en", false},
      {"Notes and Knots", "en", false},
      {"Open \u201cnot\u201d", "en", true},
      {"Datei kann nicht gelesen werden", "de", true},
      {"Keine Dateien", "de", true},
      {"Speichern fehlgeschlagen", "de", true},
      {"Nein", "de", true},
      {"Keinerlei Nichtigkeit", "de", false},
      {"Datei \u00f6ffnen", "de", false},
      {"nicht", "fr", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsNegated(c.text, c.language), c.negated)
        << c.text << " (" << c.language << ")";
  }
}

TEST(NegatedFrameTest, ParsedFromWholeMessages) {
  const struct {
    const char* text;
    const char* language;
    const char* frame;  // none where null
    const char* verb;
    const char* object;
    const char* ending;
  } kCases[] = {
      {"Cannot open %s", "en", "cannot", "open", "%s", ""},
      {"Can't write", "en", "cannot", "write", "", ""},
      {"Could not paint the barn.", "en", "could not", "paint", "the barn",
       "."},
      {"Unable to sow \u201c%s\u201d\u2026", "en", "unable to", "sow",
       "\u201c%s\u201d", "\u2026"},
      {"Failed to milk cows:", "en", "failed to", "milk", "cows", ":"},
      {"Cannot change to folder", "en", nullptr, "", "", ""},
      {"Cannot open %s: %s", "en", nullptr, "", "", ""},
      {"Cannot Open", "en", nullptr, "", "", ""},
      {"Could not open file because it is not local", "en", nullptr, "", "",
       ""},
      {"Cannot open\nfile", "en", nullptr, "", "", ""},
      {"%s konnte nicht gestrichen werden", "de", "konnte", "gestrichen", "%s",
       ""},
      {"Scheunen k\u00f6nnen nicht gestrichen werden.", "de", "kann",
       "gestrichen", "Scheunen", "."},
      {"Kann nicht streichen", "de", "kann", "streichen", "", ""},
      {"Streichen von %s fehlgeschlagen", "de", "fehlgeschlagen", "streichen",
       "%s", ""},
      {"\u00d6ffnen ist fehlgeschlagen", "de", "fehlgeschlagen",
       "\u00f6ffnen", "", ""},
      {"Kann nicht", "de", nullptr, "", "", ""},
      {" konnte nicht gestrichen werden", "de", nullptr, "", "", ""},
      {"Datei konnte nicht gelesen werden, weil sie fehlt", "de", nullptr, "",
       "", ""},
  };
  for (const auto& c : kCases) {
    const absl::optional<NegatedFrame> frame =
        ParseNegatedFrame(c.text, c.language);
    if (c.frame == nullptr) {
      EXPECT_FALSE(frame.has_value()) << c.text << " -> " << frame->frame;
      continue;
    }
    ASSERT_TRUE(frame.has_value()) << c.text;
    EXPECT_EQ(frame->frame, c.frame) << c.text;
    EXPECT_EQ(frame->verb, c.verb) << c.text;
    EXPECT_EQ(frame->object, c.object) << c.text;
    EXPECT_EQ(frame->ending, c.ending) << c.text;
  }
}

TEST(NegatedFrameTest, ComposedAsTheEntriesWordTheFrame) {
  const struct {
    const char* text;
    const char* language;
    std::vector<std::string> frame_answer;
    std::vector<std::string> verb_answer;
    const char* object;
    const char* expected;  // none where null
  } kCases[] = {
      {"Cannot paint %s", "en", {"kann"}, {"gestrichen", "streichen"}, "%s",
       "%s kann nicht gestrichen werden"},
      {"Failed to paint the barn.", "en", {"konnte"},
       {"gestrichen", "streichen"}, "die Scheune",
       "Die Scheune konnte nicht gestrichen werden."},
      {"Cannot paint", "en", {"kann"}, {"gestrichen", "streichen"}, "",
       "Kann nicht streichen"},
      {"Unable to open %s", "en", {"fehlgeschlagen"}, {"ge\u00f6ffnet",
       "\u00f6ffnen"}, "%s", "\u00d6ffnen von %s fehlgeschlagen"},
      {"%s konnte nicht gestrichen werden", "de", {"could", "not"}, {"paint"},
       "%s", "Could not paint %s"},
      {"Streichen von Scheune fehlgeschlagen", "de", {"failed", "to"},
       {"paint"}, "Barn", "Failed to paint barn"},
      {"Kann nicht streichen:", "de", {"cannot"}, {"paint"}, "",
       "Cannot paint:"},
      // Entries of another shape than the generator writes are no answer.
      {"Cannot paint %s", "en", {"kann", "nicht"}, {"gestrichen", "streichen"},
       "%s", nullptr},
      {"Cannot paint %s", "en", {"darf"}, {"gestrichen", "streichen"}, "%s",
       nullptr},
      {"Cannot paint %s", "en", {"kann"}, {"gestrichen"}, "%s", nullptr},
      {"Cannot paint %s", "en", {"kann"}, {"_m_", "streichen"}, "%s", nullptr},
      {"Cannot paint %s", "en", {"kann"}, {"ge strichen", "streichen"}, "%s",
       nullptr},
      {"%s kann nicht gestrichen werden", "de", {"may", "not"}, {"paint"},
       "%s", nullptr},
      {"%s kann nicht gestrichen werden", "de", {"cannot"}, {"paint", "it"},
       "%s", nullptr},
  };
  for (const auto& c : kCases) {
    const absl::optional<NegatedFrame> frame =
        ParseNegatedFrame(c.text, c.language);
    ASSERT_TRUE(frame.has_value()) << c.text;
    const absl::optional<std::string> composed = ComposeNegatedFrame(
        *frame, c.language, c.frame_answer, c.verb_answer, c.object);
    if (c.expected == nullptr) {
      EXPECT_FALSE(composed.has_value()) << c.text << " -> " << *composed;
    } else {
      EXPECT_EQ(composed.value_or("(none)"), c.expected) << c.text;
    }
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
