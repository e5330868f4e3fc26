#include "translating/native_app/dictionary/wordshapes.h"

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

// The participle of a label cut at a placeholder is told by its shape
// from an infinitive that is written alike; one no dictionary lists, by
// the regular rule alone.
TEST(WordShapesTest, ParticipleShapes) {
  const struct {
    const char* word;
    const char* language;
    bool shape;
    bool regular;
  } kCases[] = {
      {"painted", "en", true, true},         {"sown", "en", true, false},
      {"written", "en", true, false},        {"wooden", "en", true, false},
      {"set", "en", false, false},           {"read", "en", false, false},
      {"Painted", "en", false, false},       {"gestrichen", "de", true, false},
      {"angemalt", "de", true, true},        {"lackiert", "de", true, true},
      {"zur\u00fcckgeschoben", "de", true, false},
      {"abgeschlossen", "de", true, false},  {"verlassen", "de", false, false},
      {"streichen", "de", false, false},     {"leicht", "de", true, false},
      {"rotget\u00fcncht", "de", true, true}, {"Angemalt", "de", false, false},
      {"gestrichen", "fr", false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HasParticipleShape(c.word, c.language), c.shape)
        << c.word << " (" << c.language << ")";
    EXPECT_EQ(IsRegularParticiple(c.word, c.language), c.regular)
        << c.word << " (" << c.language << ")";
  }
}

// One acronym shape for every reader of acronyms: the kept words take
// digits after the first capital, the kept names and the labels capitals
// only.
TEST(WordShapesTest, AcronymShapes) {
  const struct {
    const char* word;
    bool with_digits;
    bool capitals_only;
  } kCases[] = {
      {"USB", true, true},   {"QA", true, true},     {"MP3", true, false},
      {"N6PC", true, false}, {"3D", false, false},   {"A", false, false},
      {"Usb", false, false}, {"USB-C", false, false}, {"\u00c4\u00d6", false, false},
      {"", false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsAcronymShaped(c.word), c.with_digits) << c.word;
    EXPECT_EQ(IsAcronymShaped(c.word, /*digits=*/false), c.capitals_only) << c.word;
  }
}

TEST(LabelEntryMarkerTest, TheShapeOfThePackagesInternalWords) {
  for (absl::string_view word :
       {"_noun_", "_verb_", "_style_", "_pl_", "_m_", "_0_", "_pos_noun_",
        "_pos_verb__"}) {
    EXPECT_TRUE(IsLabelEntryMarker(word)) << word;
  }
  for (absl::string_view word :
       {"noun", "_noun", "noun_", "__", "___", "_Noun_", "_nöun_", "_no un_",
        "__init__x", ""}) {
    EXPECT_FALSE(IsLabelEntryMarker(word)) << word;
  }
}

// A word cut short by a hyphen takes its partner's end after a head of two
// letters at least, the longest end `known` knows first; no hyphen, or no
// end known, gives none.
TEST(WordShapesTest, AWordCutShortTakesItsPartnersEnd) {
  const auto known = [](absl::string_view lower) {
    return lower == "einblenden" || lower == "einschalten" || lower == "gro\u00dfschreibung" ||
           lower == "ein";
  };
  EXPECT_EQ(WholeOfCutShortWord("ein-", "ausblenden", known), "einblenden");
  EXPECT_EQ(WholeOfCutShortWord("ein-", "Ausschalten", known), "einschalten");
  EXPECT_EQ(WholeOfCutShortWord("Gro\u00df-", "Kleinschreibung", known),
            "Gro\u00dfschreibung");
  EXPECT_EQ(WholeOfCutShortWord("ein", "ausblenden", known), "");
  EXPECT_EQ(WholeOfCutShortWord("-", "ausblenden", known), "");
  EXPECT_EQ(WholeOfCutShortWord("um-", "ausblenden", known), "");
  // A head cuts between letters: the partner's "ä" is not split.
  EXPECT_EQ(WholeOfCutShortWord("ein-", "\u00e4\u00e4\u00e4", [](absl::string_view lower) {
              return lower.size() < 5;
            }),
            "");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
