#include "i18n/cjk/ja/i18n_yomira/base/util.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/base/japanese_util_rule.h"

namespace i18n_yomira {
namespace {

using ::testing::ElementsAre;
using japanese_util_rule::DoubleArray;

// Every key of a compiled table with its output, by a walk over all
// children of every node.
void CollectEntries(const DoubleArray* da, const char* table, int32_t base,
                    const std::string& key,
                    std::map<std::string, std::string>* entries) {
  const DoubleArray& terminal = da[base];
  if (terminal.check == static_cast<uint32_t>(base) && terminal.base < 0) {
    const char* output = table + ~terminal.base;
    EXPECT_EQ(output[std::strlen(output) + 1], 0) << "give-back of " << key;
    (*entries)[key] = output;
  }
  for (int x = 0; x < 256; ++x) {
    const DoubleArray& child = da[base + x + 1];
    if (child.check == static_cast<uint32_t>(base)) {
      CollectEntries(da, table, child.base, key + static_cast<char>(x),
                     entries);
    }
  }
}

std::map<std::string, std::string> Entries(const DoubleArray* da,
                                           const char* table) {
  std::map<std::string, std::string> entries;
  CollectEntries(da, table, da[0].base, "", &entries);
  return entries;
}

TEST(JapaneseUtilRuleTest, TablesHoldTheirMappings) {
  namespace r = japanese_util_rule;
  const auto katakana = Entries(r::katakana_to_hiragana_da,
                                r::katakana_to_hiragana_table);
  EXPECT_EQ(katakana.size(), 84);
  EXPECT_EQ(katakana.at("ァ"), "ぁ");
  EXPECT_EQ(katakana.at("ヴ"), "ゔ");
  const auto hiragana = Entries(r::hiragana_to_katakana_da,
                                r::hiragana_to_katakana_table);
  EXPECT_EQ(hiragana.size(), 85);
  EXPECT_EQ(hiragana.at("う゛"), "ヴ");
  const auto half_ascii = Entries(r::halfwidthascii_to_fullwidthascii_da,
                                  r::halfwidthascii_to_fullwidthascii_table);
  EXPECT_EQ(half_ascii.size(), 95);
  const auto full_ascii = Entries(r::fullwidthascii_to_halfwidthascii_da,
                                  r::fullwidthascii_to_halfwidthascii_table);
  EXPECT_EQ(full_ascii.size(), 95);
  const auto full_katakana =
      Entries(r::fullwidthkatakana_to_halfwidthkatakana_da,
              r::fullwidthkatakana_to_halfwidthkatakana_table);
  EXPECT_EQ(full_katakana.size(), 91);
  const auto half_katakana =
      Entries(r::halfwidthkatakana_to_fullwidthkatakana_da,
              r::halfwidthkatakana_to_fullwidthkatakana_table);
  EXPECT_EQ(half_katakana.size(), 91);
  const auto voiced = Entries(r::normalize_voiced_sound_da,
                              r::normalize_voiced_sound_table);
  EXPECT_THAT(voiced, ElementsAre(std::make_pair("う゛", "ゔ")));

  // The inverse tables are exact inverses.
  for (const auto& [key, value] : half_ascii) {
    EXPECT_EQ(full_ascii.at(value), key);
  }
  for (const auto& [key, value] : full_katakana) {
    EXPECT_EQ(half_katakana.at(value), key);
  }
  EXPECT_EQ(half_ascii.at("~"), "〜");
  EXPECT_EQ(half_ascii.at(" "), "\u3000");
  EXPECT_EQ(full_katakana.at("ヴ"), "ｳﾞ");
  EXPECT_EQ(full_katakana.at("ヲ゛"), "ｦﾞ");
  EXPECT_EQ(full_katakana.at("゜"), "ﾟ");
  EXPECT_EQ(full_katakana.count("ヵ"), 0);
}

TEST(UtilTest, Utf8Decoding) {
  EXPECT_EQ(Util::OneCharLen("あ"), 3);
  EXPECT_EQ(Util::OneCharLen("\x81"), 1);
  EXPECT_EQ(Util::OneCharLen("\xF0\x9F\x98\x80"), 4);

  char32 c = 1;
  absl::string_view rest = "x";
  EXPECT_FALSE(Util::SplitFirstChar32("\xC0\x80", &c, &rest));  // overlong
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(rest.empty());
  EXPECT_TRUE(Util::SplitFirstChar32("\xED\xA0\x80z", &c, &rest));
  EXPECT_EQ(c, 0xD800);
  EXPECT_EQ(rest, "z");
  EXPECT_TRUE(Util::SplitFirstChar32("\xFD\xBF\xBF\xBF\xBF\xBF", &c, nullptr));
  EXPECT_EQ(c, 0x7FFFFFFF);
  for (absl::string_view bad :
       {absl::string_view(""), absl::string_view("\x80"),
        absl::string_view("\xE3\x81"), absl::string_view("\xE3\x41\x82"),
        absl::string_view("\xFE"), absl::string_view("\xF8\x87\xBF\xBF\xBF")}) {
    EXPECT_FALSE(Util::SplitFirstChar32(bad, nullptr, nullptr))
        << Util::Escape(bad);
  }

  EXPECT_TRUE(Util::SplitLastChar32("aあ", &rest, &c));
  EXPECT_EQ(c, 0x3042);
  EXPECT_EQ(rest, "a");
  EXPECT_FALSE(Util::SplitLastChar32("a\x81\x82", &rest, &c));
  EXPECT_FALSE(Util::SplitLastChar32("あ\x82", &rest, &c));
  EXPECT_FALSE(Util::SplitLastChar32("", &rest, &c));

  const std::string text = "aあ";
  size_t length = 9;
  EXPECT_EQ(Util::UTF8ToUCS4(text.data() + 1, text.data() + 4, &length),
            0x3042);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(Util::UTF8ToUCS4(text.data() + 1, text.data() + 3, &length), 0);
  EXPECT_EQ(length, 0);

  std::vector<char32> decoded;
  for (ConstChar32Iterator it("aあ\xFF" "b"); !it.Done(); it.Next()) {
    decoded.push_back(it.Get());
  }
  EXPECT_THAT(decoded, ElementsAre('a', 0x3042));
}

TEST(UtilTest, Utf8Encoding) {
  char buffer[7] = {'x', 'x'};
  EXPECT_EQ(Util::UCS4ToUTF8(0, buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
  // Each length round-trips through the decoder.
  for (char32 c : {0x41u, 0x7FFu, 0xFFFFu, 0x10FFFFu, 0x1FFFFFu, 0x3FFFFFFu,
                   0x7FFFFFFFu}) {
    std::string encoded;
    Util::UCS4ToUTF8(c, &encoded);
    char32 decoded = 0;
    absl::string_view rest;
    EXPECT_TRUE(Util::SplitFirstChar32(encoded, &decoded, &rest)) << c;
    EXPECT_EQ(decoded, c);
    EXPECT_TRUE(rest.empty());
  }
  std::string s = "a";
  Util::UCS4ToUTF8Append(0x3042, &s);
  EXPECT_EQ(s, "aあ");
  Util::UCS4ToUTF8(0x3044, &s);
  EXPECT_EQ(s, "い");

  EXPECT_EQ(Util::CharsLen("aあ\xE3", 5), 3);  // a short final character
  std::vector<std::string> chars = {"x"};
  Util::SplitStringToUtf8Chars("aあ\xE3\x81", &chars);
  EXPECT_THAT(chars, ElementsAre("x", "a", "あ", "\xE3\x81"));
}

TEST(UtilTest, ScriptTypes) {
  EXPECT_EQ(Util::GetScriptType(0x3005), Util::SCRIPT_KANJI);
  EXPECT_EQ(Util::GetScriptType(0xFF71), Util::SCRIPT_KATAKANA);
  EXPECT_EQ(Util::GetScriptType(0x1F600), Util::SCRIPT_EMOJI);
  EXPECT_EQ(Util::GetScriptType(0xFF41), Util::SCRIPT_ALPHABET);
  EXPECT_EQ(Util::GetScriptType(0x3000), Util::SCRIPT_UNKNOWN);

  const std::vector<std::pair<absl::string_view, Util::ScriptType>> cases = {
      {"ひらがな", Util::SCRIPT_HIRAGANA}, {"ラーメン", Util::SCRIPT_KATAKANA},
      {"ひー", Util::SCRIPT_HIRAGANA},     {"12.5", Util::SCRIPT_NUMBER},
      {"１２．５", Util::SCRIPT_NUMBER},   {".5", Util::SCRIPT_UNKNOWN},
      {"ーー", Util::SCRIPT_UNKNOWN},       {"漢字かな", Util::SCRIPT_UNKNOWN},
      {"ーカ", Util::SCRIPT_KATAKANA},     {"漢ー", Util::SCRIPT_UNKNOWN},
      {"", Util::SCRIPT_UNKNOWN},           {"\xFF" "a", Util::SCRIPT_UNKNOWN},
      {"abc", Util::SCRIPT_ALPHABET},
  };
  for (const auto& [text, type] : cases) {
    EXPECT_EQ(Util::GetScriptType(text), type) << text;
  }

  EXPECT_TRUE(Util::IsScriptType("らーめん", Util::SCRIPT_HIRAGANA));
  EXPECT_FALSE(Util::IsScriptType("らーメン", Util::SCRIPT_HIRAGANA));
  EXPECT_TRUE(Util::IsScriptType("", Util::SCRIPT_KANJI));
  EXPECT_TRUE(Util::ContainsScriptType("abc漢", Util::SCRIPT_KANJI));
  EXPECT_FALSE(Util::ContainsScriptType("abc", Util::SCRIPT_KANJI));
}

TEST(UtilTest, Conversions) {
  std::string out = "old";
  Util::KatakanaToHiragana("カタカナヴ", &out);
  EXPECT_EQ(out, "かたかなゔ");
  Util::KatakanaToHiragana("ヵx\xE3", &out);  // unmapped, ASCII, cut short
  EXPECT_EQ(out, "ヵx\xE3");
  Util::HiraganaToKatakana("う゛う", &out);
  EXPECT_EQ(out, "ヴウ");
  Util::HalfWidthToFullWidth("ｶﾞ-", &out);
  EXPECT_EQ(out, "ガ−");
  Util::FullWidthToHalfWidth("ガ−ＡＢ　ヮ", &out);
  EXPECT_EQ(out, "ｶﾞ-AB ヮ");
  Util::HalfWidthAsciiToFullWidthAscii("a\"~", &out);
  EXPECT_EQ(out, "ａ”〜");
  Util::FullWidthAsciiToHalfWidthAscii("－＂", &out);  // no inverse of these
  EXPECT_EQ(out, "－＂");
  Util::HalfWidthKatakanaToFullWidthKatakana("ﾊﾟﾜﾞｰ", &out);
  EXPECT_EQ(out, "パワ゛ー");
  Util::FullWidthKatakanaToHalfWidthKatakana("「ポ」", &out);
  EXPECT_EQ(out, "｢ﾎﾟ｣");
  Util::NormalizeVoicedSoundMark("う゛ゔ", &out);
  EXPECT_EQ(out, "ゔゔ");
}

TEST(UtilTest, CaseChanges) {
  std::string s = "AbＣｄ漢";
  Util::LowerString(&s);
  EXPECT_EQ(s, "abｃｄ漢");
  Util::UpperString(&s);
  EXPECT_EQ(s, "ABＣＤ漢");
  s = "aB\xFF" "C";  // stops at the byte that does not decode
  Util::LowerString(&s);
  EXPECT_EQ(s, "ab\xFF" "C");
  s = "ｈｅＬＬＯ";
  Util::CapitalizeString(&s);
  EXPECT_EQ(s, "Ｈｅｌｌｏ");
  s.clear();
  Util::CapitalizeString(&s);
  EXPECT_EQ(s, "");

  EXPECT_TRUE(Util::IsLowerAscii(""));
  EXPECT_TRUE(Util::IsLowerAscii("abc"));
  EXPECT_FALSE(Util::IsLowerAscii("aBc"));
  EXPECT_TRUE(Util::IsUpperAscii("ABC"));
  EXPECT_FALSE(Util::IsUpperAscii("AB1"));
}

TEST(UtilTest, StringHelpers) {
  std::vector<std::string> fields = {"stale"};
  Util::SplitCSV("a,\"b\"\"c\",,d,", &fields);
  EXPECT_THAT(fields, ElementsAre("a", "b\"c", "", "d", ""));
  Util::SplitCSV("  x y ,\t\"q\" junk,z", &fields);
  EXPECT_THAT(fields, ElementsAre("x y ", "q", "z"));
  Util::SplitCSV("", &fields);
  EXPECT_THAT(fields, ElementsAre());
  Util::SplitCSV("\"open", &fields);
  EXPECT_THAT(fields, ElementsAre("open"));

  std::string out;
  Util::StripWhiteSpaces(" \t\va b\r\n\f", &out);
  EXPECT_EQ(out, "a b");
  Util::StripWhiteSpaces(" \n", &out);
  EXPECT_EQ(out, "");

  EXPECT_EQ(Util::Escape("A\x81"), "\\x41\\x81");
  EXPECT_EQ(Util::Escape(""), "");

  std::string s = "abc\r\n\n";
  EXPECT_TRUE(Util::ChopReturns(&s));
  EXPECT_EQ(s, "abc");
  EXPECT_FALSE(Util::ChopReturns(&s));
}

TEST(UtilTest, RandomNumbersStayInRange) {
  Util::SetRandomSeed(7);
  bool saw_top = false;
  for (int i = 0; i < 20000; ++i) {
    const int value = Util::Random(255);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 255);
    saw_top |= value == 254;
  }
  EXPECT_TRUE(saw_top);

  // The same seed gives the same sequence.
  char first[64], second[64];
  Util::SetRandomSeed(3);
  Util::GetRandomSequence(first, sizeof(first));
  Util::SetRandomSeed(3);
  Util::GetRandomSequence(second, sizeof(second));
  EXPECT_EQ(std::string(first, 64), std::string(second, 64));
}

}  // namespace
}  // namespace i18n_yomira
