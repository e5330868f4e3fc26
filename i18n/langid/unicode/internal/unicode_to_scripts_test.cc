#include "i18n/langid/unicode/internal/unicode_to_scripts.h"

#include "gtest/gtest.h"
#include "util/utf8/proptables/script_enum.h"

namespace {

struct BlockRow {
  int first;
  int last;
  int script;
};

TEST(UnicodeToScriptsTest, HoldsTheListedRows) {
  const BlockRow rows[] = {
      {0x0000, 0x024F, UScript_Latin},    {0x1E00, 0x1EFF, UScript_Latin},
      {0x2C60, 0x2C7F, UScript_Latin},    {0xA720, 0xA7FF, UScript_Latin},
      {0x0370, 0x038F, UScript_Greek},    {0x0400, 0x040F, UScript_Cyrillic},
      {0x0600, 0x060F, UScript_Arabic},   {0x0900, 0x090F, UScript_Devanagari},
      {0x0E00, 0x0E4F, UScript_Thai},     {0x2000, 0x200F, UScript_Common},
      {0x3000, 0x300F, UScript_Common},   {0xFF00, 0xFF1F, UScript_Common},
      {0x3040, 0x304F, UScript_Hiragana}, {0x30A0, 0x30AF, UScript_Katakana},
      {0xFF60, 0xFF6F, UScript_Katakana}, {0x4E00, 0x4E0F, UScript_Han},
      {0xAC00, 0xAC0F, UScript_Hangul},   {0xFFA0, 0xFFDF, UScript_Katakana},
  };
  for (const BlockRow& row : rows) {
    for (int cp = row.first; cp <= row.last; cp += 16) {
      EXPECT_EQ(LangId::kUnicodeToScripts[cp / 16], row.script)
          << std::hex << "U+" << cp;
    }
  }
}

TEST(UnicodeToScriptsTest, InheritedAndUnassignedCountAsCommon) {
  // U+0300-U+036F are combining marks (Inherited).
  EXPECT_EQ(LangId::kUnicodeToScripts[0x0300 / 16], UScript_Common);
  // U+FFF0-U+FFFF: specials and unassigned code points.
  EXPECT_EQ(LangId::kUnicodeToScripts[0xFFF0 / 16], UScript_Common);
  for (int block = 0; block < LangId::kUnicodeToScriptsSize; ++block) {
    EXPECT_NE(LangId::kUnicodeToScripts[block], UScript_Inherited) << block;
    EXPECT_LT(LangId::kUnicodeToScripts[block], UScript_NUM_SCRIPTS) << block;
  }
}

}  // namespace
