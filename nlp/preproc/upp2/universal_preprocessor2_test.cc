#include "nlp/preproc/upp2/universal_preprocessor2.h"

#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocessor2Peer {
 public:
  static size_t NormalizationMapSize(const UniversalPreprocessor2& upp) {
    return upp.normalization_map_.size();
  }
};

namespace {

using ::i18n::languages::CHINESE;
using ::i18n::languages::JAPANESE;
using ::i18n::languages::UNKNOWN_LANGUAGE;
using ::testing::ElementsAre;
using ::testing::Pair;

const UniversalPreprocessor2& Upp() {
  static const auto* upp = new UniversalPreprocessor2();
  return *upp;
}

std::string Normalized(const std::string& text) {
  std::string normalized;
  std::vector<int> map;
  Upp().NormalizeCharacters(UNKNOWN_LANGUAGE, text, &normalized, &map);
  return normalized;
}

// Tokens over the given byte ranges of the normalised text, mapped back.
std::vector<std::pair<std::string, std::pair<int, int>>> MapBack(
    const std::string& text, const std::vector<std::pair<int, int>>& ranges,
    int offset = 0) {
  std::string normalized;
  std::vector<int> map;
  Upp().NormalizeCharacters(UNKNOWN_LANGUAGE, text, &normalized, &map);
  std::list<Token> tokens;
  for (const auto& [b, e] : ranges) {
    tokens.emplace_back(normalized.substr(b, e - b), false, b, e);
  }
  Upp().UnNormalizeCharacters(text, map, offset, &tokens);
  std::vector<std::pair<std::string, std::pair<int, int>>> result;
  for (const Token& t : tokens) {
    result.push_back({t.text, {t.GetBegin(), t.GetEnd()}});
  }
  return result;
}

// The three splitting stages over the normalised text, mapped back.
std::vector<std::pair<std::string, bool>> SplitStages(const std::string& text) {
  std::string normalized;
  std::vector<int> map;
  Upp().NormalizeCharacters(UNKNOWN_LANGUAGE, text, &normalized, &map);
  std::list<Token> tokens = {
      Token(normalized, false, 0, static_cast<int>(normalized.size()))};
  Upp().GetTagSeparatedTokens(&tokens);
  Upp().GetWhitespaceSeparatedTokens(&tokens);
  Upp().GetScriptSeparatedTokens(&tokens);
  Upp().UnNormalizeCharacters(text, map, 0, &tokens);
  std::vector<std::pair<std::string, bool>> result;
  for (const Token& t : tokens) result.push_back({t.text, t.is_fixed});
  return result;
}

// ---- Character normalisation ----

TEST(NormalizeCharactersTest, Characters) {
  const std::pair<const char*, const char*> cases[] = {
      {"１２３", "123"},
      {"٣٤ ໑ ၉ ႙ ៣", "34 1 9 9 3"},
      {"୧", "୧"},  // Oriya digits are not mapped
      {"ｶﾞ", "ガ"},
      {"ｱﾞ", "ア゛"},  // the mark does not combine with A
      {"ﾟ", "゜"},
      {"፡፡", "."},
      {"፡", "፡"},
      {"Ա`", "Ա,"},
      {"a`", "a`"},
      {"`", "`"},
      {"a\tb\xC2\xA0" "c\u3000d\u200Be\u200Ef\uFEFFg", "a b c d e f g"},
      {"x\x01y\xC2\x85z", "x y z"},
      {"\u201C\u201D\u00AB", "\"\"\""},
      {"―", "-"},
      {"。", "."},
      {"＼", "＼"},
      {"｀", "'"},
      {"＄ＡＺｚ～", "$AZz~"},
      {"￥￦", "¥₩"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Normalized(text), expected) << text;
  }
}

TEST(NormalizeCharactersTest, MapHas375Entries) {
  EXPECT_EQ(UniversalPreprocessor2Peer::NormalizationMapSize(Upp()), 375u);
}

TEST(NormalizeCharactersTest, PositionMap) {
  std::string normalized;
  std::vector<int> map = {7, 7};
  Upp().NormalizeCharacters(UNKNOWN_LANGUAGE, "", &normalized, &map);
  EXPECT_EQ(normalized, "");
  EXPECT_THAT(map, ElementsAre(0));

  Upp().NormalizeCharacters(UNKNOWN_LANGUAGE, "ｶﾞx", &normalized, &map);
  EXPECT_EQ(normalized, "ガx");
  ASSERT_EQ(map.size(), 4 * 7 + 1u);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], -1);
  EXPECT_EQ(map[3], 6);
  EXPECT_EQ(map[4], 7);
}

TEST(UnNormalizeCharactersTest, TokensComeBackAsInputBytes) {
  EXPECT_THAT(MapBack("１２３", {{0, 3}}),
              ElementsAre(Pair("１２３", Pair(0, 9))));
  EXPECT_THAT(MapBack("１２３", {{1, 3}}, 100),
              ElementsAre(Pair("２３", Pair(103, 109))));
  EXPECT_THAT(MapBack("ｶﾞ", {{0, 3}}), ElementsAre(Pair("ｶﾞ", Pair(0, 6))));
  EXPECT_THAT(MapBack("ｱﾞ", {{0, 3}, {3, 6}}),
              ElementsAre(Pair("ｱ", Pair(0, 3)), Pair("ﾞ", Pair(3, 6))));
  EXPECT_THAT(MapBack("a፡፡b", {{0, 1}, {1, 2}, {2, 3}}),
              ElementsAre(Pair("a", Pair(0, 1)), Pair("፡፡", Pair(1, 7)),
                          Pair("b", Pair(7, 8))));
}

TEST(UnNormalizeCharactersTest, IllFormedInputKeepsExactOffsets) {
  EXPECT_EQ(Normalized("a\xFF" "b"), "a\uFFFD" "b");
  EXPECT_THAT(MapBack("a\xFF" "b", {{0, 5}, {1, 4}, {4, 5}}),
              ElementsAre(Pair("a\xFF" "b", Pair(0, 3)),
                          Pair("\xFF", Pair(1, 2)), Pair("b", Pair(2, 3))));
  // A text cut inside a three-byte character.
  EXPECT_EQ(Normalized("x\xE3\x81"), "x\uFFFD\uFFFD");
  EXPECT_THAT(MapBack("x\xE3\x81", {{0, 7}, {4, 7}}),
              ElementsAre(Pair("x\xE3\x81", Pair(0, 3)),
                          Pair("\x81", Pair(2, 3))));
  EXPECT_THAT(SplitStages("a\xFF" "b c\xE3\x81"),
              ElementsAre(Pair("a\xFF" "b", false), Pair("c\xE3\x81", false)));
}

TEST(UnNormalizeCharactersDeathTest, BoundaryInsideCharacterStops) {
  EXPECT_DEATH(MapBack("ｶﾞ", {{0, 2}}), "Bad token: begin=0 end=-1");
  EXPECT_DEATH(MapBack("ab", {{0, 40}}), "Bad token:");
}

// ---- Scripts ----

TEST(GetUnicodeScriptTest, CodePoints) {
  const std::pair<int, int> cases[] = {
      {'a', UScript_Latin},   {'Z', UScript_Latin},
      {'1', UScript_Common},  {0, UScript_Common},
      {0x03B1, UScript_Greek},  // α
      {0x3067, UScript_Hiragana},  // で
      {0x65E5, UScript_Han},       // 日
      {0x3105, UScript_Bopomofo},  // ㄅ
      {0x00E9, UScript_Latin},     // é, a Latin-marked block
      {0x00D7, UScript_Common},    // ×, a Latin-marked block
      {0x0410, UScript_Cyrillic},  {0xAC00, UScript_Hangul},
      {0xFFA1, UScript_Katakana},  // half-width Hangul letter
      {0x3000, UScript_Common},
      {0x20000, UScript_Han},  // beyond the block table
      {0x110000, UScript_Common},
  };
  for (const auto& [code_point, script] : cases) {
    EXPECT_EQ(GetUnicodeScript(code_point), script) << std::hex << code_point;
  }
}

TEST(DetectTextLanguageTest, KanaOrBopomofoDecide) {
  EXPECT_EQ(Upp().DetectTextLanguage("日本"), UNKNOWN_LANGUAGE);
  EXPECT_EQ(Upp().DetectTextLanguage("日本語です"), JAPANESE);
  EXPECT_EQ(Upp().DetectTextLanguage("カタカナ"), JAPANESE);
  EXPECT_EQ(Upp().DetectTextLanguage("ㄅ"), CHINESE);
  EXPECT_EQ(Upp().DetectTextLanguage("ㄅで"), CHINESE);
  EXPECT_EQ(Upp().DetectTextLanguage("でㄅ"), JAPANESE);
  EXPECT_EQ(Upp().DetectTextLanguage(""), UNKNOWN_LANGUAGE);
}

// ---- Splitting stages ----

TEST(SplitStagesTest, TagsSpacesAndScripts) {
  using Tokens = std::vector<std::pair<std::string, bool>>;
  const std::pair<const char*, Tokens> cases[] = {
      {"see <br/>here", {{"see", false}, {"<br/>", true}, {"here", false}}},
      {"<b>bold</b>", {{"<b>bold</b>", false}}},
      {"x<A HREF=x>y</a>", {{"x", false}, {"<A HREF=x>", true}, {"y", false},
                            {"</a>", true}}},
      {"<a>start", {{"<a>", true}, {"start", false}}},
      {"  <br>  ", {{"<br>", true}}},
      {"a <br >b", {{"a", false}, {"<br >", true}, {"b", false}}},
      {"</a x>", {{"</a", false}, {"x>", false}}},
      {"  two   words ", {{"two", false}, {"words", false}}},
      {"   ", {}},
      {"abc中文,", {{"abc", false}, {"中文", false}, {",", false}}},
      {"한국어123", {{"한국어", false}, {"123", false}}},
      {"日本語です", {{"日本語です", false}}},
      {"Ωmega", {{"Ωmega", false}}},
      {"Москва2020", {{"Москва2020", false}}},
      {"2020年", {{"2020年", false}}},
      {"x年", {{"x", false}, {"年", false}}},
      {"ภาษาไทย.", {{"ภาษาไทย.", false}}},
      {"時々", {{"時々", false}}},
      // "." after kana is cut off and then joins the Latin word.
      {"ｶﾀｶﾅ。abc", {{"ｶﾀｶﾅ", false}, {"。abc", false}}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(SplitStages(text), expected) << text;
  }
}

TEST(SplitStagesTest, OffsetsPointIntoTheInput) {
  std::list<Token> tokens = {Token("ab <br/>cd", false, 10, 20)};
  Upp().GetTagSeparatedTokens(&tokens);
  Upp().GetWhitespaceSeparatedTokens(&tokens);
  std::vector<std::pair<std::string, std::pair<int, int>>> spans;
  for (const Token& t : tokens) spans.push_back({t.text, {t.begin, t.end}});
  EXPECT_THAT(spans, ElementsAre(Pair("ab", Pair(10, 12)),
                                 Pair("<br/>", Pair(13, 18)),
                                 Pair("cd", Pair(18, 20))));
}

TEST(SplitStagesTest, FixedTokensAreLeftAlone) {
  std::list<Token> tokens = {Token("a b<br>中", true, 0, 11),
                             Token("x y", false, 12, 15)};
  Upp().GetTagSeparatedTokens(&tokens);
  Upp().GetWhitespaceSeparatedTokens(&tokens);
  Upp().GetScriptSeparatedTokens(&tokens);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens.front().text, "a b<br>中");
  EXPECT_EQ(tokens.back().text, "y");
}

TEST(SplitStagesTest, RunningScriptCarriesAcrossTokens) {
  // The iteration mark opening the second token inherits Han from the first.
  std::list<Token> tokens = {Token("時", false, 0, 3),
                             Token("々a", false, 4, 8)};
  Upp().GetScriptSeparatedTokens(&tokens);
  std::vector<std::string> texts;
  for (const Token& t : tokens) texts.push_back(t.text);
  EXPECT_THAT(texts, ElementsAre("時", "々", "a"));
}

// ---- SplitToken ----

TEST(SplitTokenTest, ReplacesTheTokenAndTrims) {
  std::list<Token> tokens = {Token("x", false, 0, 1),
                             Token("abc", false, 2, 5),
                             Token("y", false, 6, 7)};
  auto position = std::next(tokens.begin());
  auto next = Upp().SplitToken({Token(" a", true), Token("bc\t", false)},
                               &tokens, position, false);
  EXPECT_EQ(next->text, "a");
  EXPECT_TRUE(next->is_fixed);
  EXPECT_EQ(next->begin, 2);
  EXPECT_EQ(std::next(next)->begin, 3);
  EXPECT_EQ(std::next(next)->end, 5);
  EXPECT_EQ(tokens.size(), 4u);

  next = Upp().SplitToken({Token("b"), Token("c")}, &tokens, std::next(next),
                          true);
  EXPECT_EQ(next->text, "y");
  EXPECT_EQ(tokens.size(), 5u);
}

TEST(SplitTokenDeathTest, BrokenSplicesStop) {
  std::list<Token> tokens = {Token("abc", false, 0, 3)};
  EXPECT_DEATH(Upp().SplitToken({Token("a"), Token("b")}, &tokens,
                                tokens.begin(), false),
               "invalid token splice:");
  EXPECT_DEATH(Upp().SplitToken({Token("abcd")}, &tokens, tokens.begin(),
                                false),
               "invalid token splice:");
  EXPECT_DEATH(Upp().SplitToken({}, &tokens, tokens.begin(), false),
               "!splice.empty\\(\\)");
  EXPECT_DEATH(Upp().SplitToken({Token("abc"), Token(" ")}, &tokens,
                                tokens.begin(), false),
               "!text.empty\\(\\)");
}

// ---- Fixed tokens ----

bool IsFixed(const std::string& text, bool last = true) {
  std::list<Token> tokens = {Token(text)};
  if (!last) tokens.emplace_back("next");
  Upp().GetFixedTokenAnnotation(tokens, tokens.begin());
  return tokens.front().is_fixed;
}

TEST(FixedTokenTest, Rules) {
  const std::pair<const char*, bool> cases[] = {
      {"123", true},         {"abc_1", true},       {"x", true},
      {"中", true},          {"-3.5", true},        {"1,000.25", true},
      {"10+", true},         {"1/2", true},         {"12:30:45", true},
      {"(555)123-4567", true}, {"+1(555)ABC-DEFG", true},
      {"1.", false},         {"Mr.", true},         {"mr.", false},
      {"ETC.", true},        {"U.S.", true},        {"e.g.", true},
      {"Dr.", true},         {"#ab_c", true},       {"@user", true},
      {"#tag1", false},      {"abc-def", false},    {"3-4", false},
      {"www.example.com", true},  {"https://example.com/a?b=c", true},
      {"user@example.com", true}, {"www.example.com.", false},
      {"(www.example.com)", false}, {"user@example.com)", false},
      {"Straße", false},  // \w is ASCII only
  };
  for (const auto& [text, fixed] : cases) {
    EXPECT_EQ(IsFixed(text), fixed) << text;
  }
  EXPECT_TRUE(IsFixed("1.", /*last=*/false));
  EXPECT_FALSE(IsFixed("a1.", /*last=*/false));
}

TEST(FixedTokenTest, AlreadyFixedStaysFixed) {
  std::list<Token> tokens = {Token("a b c", true)};
  Upp().GetFixedTokenAnnotation(tokens, tokens.begin());
  EXPECT_TRUE(tokens.front().is_fixed);
}

TEST(FixedTokenTest, Predicates) {
  EXPECT_TRUE(Upp().IsGenericAbbreviation("U.S."));
  EXPECT_TRUE(Upp().IsGenericAbbreviation("e.g."));
  EXPECT_TRUE(Upp().IsGenericAbbreviation("т.е."));
  EXPECT_FALSE(Upp().IsGenericAbbreviation("Dr."));
  EXPECT_FALSE(Upp().IsGenericAbbreviation("U.S"));
  EXPECT_FALSE(Upp().IsGenericAbbreviation(""));

  EXPECT_TRUE(Upp().IsTag("<br>"));
  EXPECT_TRUE(Upp().IsTag("<BR/>"));
  EXPECT_TRUE(Upp().IsTag("</A>"));
  EXPECT_TRUE(Upp().IsTag("<a href=\"x\">"));
  EXPECT_FALSE(Upp().IsTag("<b>"));
  EXPECT_FALSE(Upp().IsTag("<abbr>"));
  EXPECT_FALSE(Upp().IsTag("</a href=x>"));
  EXPECT_FALSE(Upp().IsTag("<"));
  EXPECT_FALSE(Upp().IsTag(""));

  EXPECT_TRUE(Upp().IsTwitterLink("#ab_c"));
  EXPECT_FALSE(Upp().IsTwitterLink("ab"));

  EXPECT_EQ(std::string(UniversalPreprocessor2::kSymbolsTrailingURL).size(),
            19u);
  for (const char* text : {"a,", "a.", "a)", "a}", "a`", "a\\", "a\""}) {
    EXPECT_TRUE(Upp().EndsWithTrailingSymbol(text)) << text;
  }
  EXPECT_FALSE(Upp().EndsWithTrailingSymbol("a-"));
  EXPECT_FALSE(Upp().EndsWithTrailingSymbol(""));
  EXPECT_TRUE(Upp().IsUrlOrEmail("example.com"));
  EXPECT_TRUE(Upp().IsUrlOrEmail("first.last@example.org"));
  EXPECT_FALSE(Upp().IsUrlOrEmail("example"));
  EXPECT_FALSE(Upp().IsUrlOrEmail("localhost:8080"));  // no "."
  EXPECT_FALSE(Upp().IsUrlOrEmail("www.example.com."));
  EXPECT_FALSE(Upp().IsUrlOrEmail("user@example.com)"));
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
