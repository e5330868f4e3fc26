#include "nlp/preproc/internal/malayalam_normalization.h"

#include <string>

#include "gtest/gtest.h"
#include "util/utf8/internal/offsetmap.h"

namespace nlp {
namespace {

// Consonant + virama + zero-width joiner, and the atomic letters.
const std::string kOldNNA = "\xE0\xB4\xA3\xE0\xB5\x8D\xE2\x80\x8D";
const std::string kOldNA = "\xE0\xB4\xA8\xE0\xB5\x8D\xE2\x80\x8D";
const std::string kOldRA = "\xE0\xB4\xB0\xE0\xB5\x8D\xE2\x80\x8D";
const std::string kOldLA = "\xE0\xB4\xB2\xE0\xB5\x8D\xE2\x80\x8D";
const std::string kOldLLA = "\xE0\xB4\xB3\xE0\xB5\x8D\xE2\x80\x8D";
const std::string kChilluNN = "\xE0\xB5\xBA";
const std::string kChilluN = "\xE0\xB5\xBB";
const std::string kChilluRR = "\xE0\xB5\xBC";
const std::string kChilluL = "\xE0\xB5\xBD";
const std::string kChilluLL = "\xE0\xB5\xBE";
const std::string kVirama = "\xE0\xB5\x8D";

TEST(MalayalamChilluTest, OldSequencesBecomeAtomicLetters) {
  std::string text = kOldNNA + kOldNA;
  ASSERT_EQ(text.size(), 18u);
  OffsetMap map;
  map.Copy(18);
  NormalizeMalayalamChilluEncoding(&text, &map);
  EXPECT_EQ(text, kChilluNN + kChilluN);
  // Each rewrite is an insertion of 3 bytes and a deletion of 9; composing
  // adjacent changes lists the insertions first.
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: +3 +3 -9 -9}");
  text = kOldNNA + "-" + kOldNA;
  map = OffsetMap();
  map.Copy(19);
  NormalizeMalayalamChilluEncoding(&text, &map);
  EXPECT_EQ(text, kChilluNN + "-" + kChilluN);
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: +3 -9 =1 +3 -9}");

  text = "a" + kOldRA + kOldLA + "b" + kOldLLA;
  NormalizeMalayalamChilluEncoding(&text, nullptr);
  EXPECT_EQ(text, "a" + kChilluRR + kChilluL + "b" + kChilluLL);
}

TEST(MalayalamChilluTest, OffsetsMapBackToTheOriginal) {
  std::string text = "ab" + kOldNA + "cd";
  OffsetMap map;  // nothing recorded yet: the text as it is
  NormalizeMalayalamChilluEncoding(&text, &map);
  EXPECT_EQ(text, "ab" + kChilluN + "cd");
  EXPECT_EQ(map.MapBack(0), 0);
  EXPECT_EQ(map.MapBack(5), 11);  // "c"
  EXPECT_EQ(map.MapForward(11), 5);
  EXPECT_EQ(map.MapBack(7), 13);
}

TEST(MalayalamChilluTest, OtherTextStays) {
  const std::string cases[] = {
      "",
      "plain words",
      "\xE0\xB4\xA3" + kVirama + " x",  // no joiner
      kChilluNN + kChilluLL,            // already atomic
      "\xE0\xB4\x95" + kVirama + "\xE2\x80\x8D",  // KA is no chillu
  };
  for (const std::string& original : cases) {
    std::string text = original;
    OffsetMap map;
    map.Copy(static_cast<int>(text.size()));
    const std::string before = map.DebugString();
    NormalizeMalayalamChilluEncoding(&text, &map);
    EXPECT_EQ(text, original);
    EXPECT_EQ(map.DebugString(), before) << original;
  }
}

TEST(GlobalReplaceWithOffsetMapTest, NonOverlappingLeftToRight) {
  std::string text = "aaaa-aaa";
  OffsetMap map;
  map.Copy(8);
  GlobalReplaceWithOffsetMap("aa", "b", &text, &map);
  EXPECT_EQ(text, "bb-ba");
  EXPECT_EQ(map.DebugString(),
            "{Offsetmap icu::Edits: +1 -2 +1 -2 =1 +1 -2 =1}");
}

TEST(MalayalamChilluDeathTest, MalformedUtf8Stops) {
  std::string text = kOldNA + "\xFF";
  EXPECT_DEATH(NormalizeMalayalamChilluEncoding(&text, nullptr),
               "UniLib::IsStructurallyValid\\(\\*s\\).*Invalid UTF-8");
  EXPECT_DEATH(GlobalReplaceWithOffsetMap("a", "b", nullptr, nullptr),
               "s != nullptr");
  std::string short_text = "ab" + kOldNA;
  OffsetMap wrong;
  wrong.Copy(3);
  EXPECT_DEATH(NormalizeMalayalamChilluEncoding(&short_text, &wrong),
               "ComposeOffsetMap");
}

}  // namespace
}  // namespace nlp
