#include "util/utf8/proptables/script_enum.h"

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "unicode/uscript.h"

namespace {

TEST(ScriptEnumTest, Names) {
  EXPECT_STREQ(UnicodeScriptName(UScript_Common), "Common");
  EXPECT_STREQ(UnicodeScriptName(static_cast<UnicodeScript>(35)), "Han");
  EXPECT_STREQ(UnicodeScriptName(static_cast<UnicodeScript>(160)), "Vithkuqi");
  EXPECT_EQ(UScript_Inherited, 40);
  EXPECT_EQ(UScript_NUM_SCRIPTS, 161);
}

TEST(ScriptEnumTest, FromNameIgnoresAsciiCase) {
  EXPECT_EQ(UnicodeScriptFromName("LATIN"), 1);
  EXPECT_EQ(UnicodeScriptFromName("latin"), UScript_Latin);
  EXPECT_EQ(UnicodeScriptFromName("Latin"), UScript_Latin);
  EXPECT_EQ(UnicodeScriptFromName("old_turkic"), UScript_Old_Turkic);
  EXPECT_EQ(UnicodeScriptFromName("Klingon"), UScript_NUM_SCRIPTS);
  EXPECT_EQ(UnicodeScriptFromName(""), UScript_NUM_SCRIPTS);
  for (int s = 0; s < UScript_NUM_SCRIPTS; ++s) {
    EXPECT_EQ(UnicodeScriptFromName(UnicodeScriptNames[s]), s);
  }
}

TEST(ScriptEnumTest, FromIcuScriptCode) {
  EXPECT_EQ(UnicodeScriptFromIcuScriptCode(static_cast<UScriptCode>(88)), 90);
  EXPECT_EQ(UnicodeScriptFromIcuScriptCode(USCRIPT_KATAKANA_OR_HIRAGANA),
            UScript_Common);
  EXPECT_EQ(UnicodeScriptFromIcuScriptCode(USCRIPT_LANNA), UScript_Tai_Tham);
  EXPECT_EQ(UnicodeScriptFromIcuScriptCode(USCRIPT_SIGN_WRITING),
            UScript_SignWriting);
  // Codes ICU added after the table, and codes outside ICU's range.
  for (int code : {198, 199, 200, -1, static_cast<int>(USCRIPT_INVALID_CODE)}) {
    EXPECT_EQ(UnicodeScriptFromIcuScriptCode(static_cast<UScriptCode>(code)),
              UScript_Common)
        << code;
  }
}

// Every ICU code maps to the script of the same name, or to Common when the
// list has no such script; every script is reached.
TEST(ScriptEnumTest, FromIcuAgreesWithIcuNames) {
  const std::set<int> common = {
      0,   54,  64,  67,  68,  69,  70,  72,  73,  74,  77,  80,  81,
      85,  93,  94,  95,  96,  97,  98,  100, 102, 103, 105, 114, 119,
      124, 128, 129, 132, 138, 139, 147, 148, 155, 172, 173, 174};
  std::set<int> reached;
  for (int code = 0; code < 198; ++code) {
    UnicodeScript s =
        UnicodeScriptFromIcuScriptCode(static_cast<UScriptCode>(code));
    reached.insert(s);
    if (common.count(code)) {
      EXPECT_EQ(s, UScript_Common) << code;
      continue;
    }
    EXPECT_STREQ(UnicodeScriptName(s),
                 uscript_getName(static_cast<UScriptCode>(code)))
        << code;
  }
  EXPECT_EQ(reached.size(), 161u);
}

TEST(ScriptEnumDeathTest, BadArguments) {
  EXPECT_DEATH(UnicodeScriptName(UScript_NUM_SCRIPTS),
               "s >= 0 && s < UScript_NUM_SCRIPTS");
  EXPECT_DEATH(UnicodeScriptName(static_cast<UnicodeScript>(-1)),
               "s >= 0 && s < UScript_NUM_SCRIPTS");
  EXPECT_DEATH(UnicodeScriptFromName(nullptr), "script_name != nullptr");
}

}  // namespace
