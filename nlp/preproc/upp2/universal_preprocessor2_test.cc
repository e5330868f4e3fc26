#include "nlp/preproc/upp2/universal_preprocessor2.h"

#include <cstring>
#include <list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "util/utf8/internal/offsetmap.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "re2/re2.h"
#include "nlp/preproc/upp2/kelp_slim_segmenter.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"
#include "util/registration/registerer.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocessor2Peer {
 public:
  static size_t NormalizationMapSize(const UniversalPreprocessor2& upp) {
    return upp.normalization_map_.size();
  }
  static void GetSpaceAndScriptSeparatedTokens(const UniversalPreprocessor2& upp,
                                               std::list<Token>* tokens) {
    upp.GetSpaceAndScriptSeparatedTokens(tokens);
  }
  // Enters a test sub-component that carries its own specification.
  static void AddComponent(UniversalPreprocessor2& upp,
                           UniversalPreprocComponent* component) {
    upp.factory_->RegisterComponent(component->GetName() + "/" +
                                        component->GetShortName(),
                                    component);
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

TEST(NormalizeCharactersTest, CopyLongerThanItsText) {
  // An ill-formed byte becomes the three of U+FFFD: the copy outgrows its
  // text many times over.
  std::string text;
  std::string expected;
  for (int k = 0; k < 60; ++k) {
    text += "\xFF";
    expected += "\xEF\xBF\xBD";
  }
  text += "x";
  expected += "x";
  std::string normalized;
  std::vector<int> map;
  Upp().NormalizeCharacters(UNKNOWN_LANGUAGE, text, &normalized, &map);
  EXPECT_EQ(normalized, expected);
  std::vector<int> expected_map(4 * text.size() + 1, -1);
  for (int k = 0; k <= 60; ++k) expected_map[3 * k] = k;  // and the "x"
  expected_map[expected.size()] = text.size();
  EXPECT_EQ(map, expected_map);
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

// The one-pass cut of the tokeniser gives what the two public stages give,
// over random texts of mixed scripts, marks, digits and date suffixes.
TEST(SplitStagesTest, OnePassAsTheTwoStages) {
  const std::vector<std::string> alphabet = {
      "a", "Z", "1", "9", ".", ",", " ", " ", "\xE5\xB9\xB4" /* 年 */,
      "\xE4\xB8\xAD" /* 中 */, "\xE3\x80\x85" /* 々 */,
      "\xE3\x81\x82" /* あ */, "\xE0\xB8\x81" /* Thai */,
      "\xD0\x96" /* Cyrillic */, "\xD8\xA8" /* Arabic */,
      "\xEA\xB0\x80" /* Hangul */, "\xF0\x9F\x98\x80" /* emoji */,
      "\xE2\x80\x94" /* dash */};
  std::mt19937 random(149);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int trial = 0; trial < 20000; ++trial) {
    std::list<Token> input;
    int begin = 0;
    for (int n = 1 + trial % 3; n > 0; --n) {
      std::string text;
      for (int k = length(random); k > 0; --k) text += alphabet[pick(random)];
      const int end = begin + static_cast<int>(text.size());
      input.emplace_back(text, n == 2 && trial % 5 == 0, begin, end);
      begin = end + 1;
    }
    std::list<Token> two_stages = input;
    Upp().GetWhitespaceSeparatedTokens(&two_stages);
    Upp().GetScriptSeparatedTokens(&two_stages);
    std::list<Token> one_pass = input;
    UniversalPreprocessor2Peer::GetSpaceAndScriptSeparatedTokens(Upp(),
                                                                 &one_pass);
    ASSERT_EQ(one_pass.size(), two_stages.size()) << input;
    for (auto a = one_pass.begin(), b = two_stages.begin();
         a != one_pass.end(); ++a, ++b) {
      ASSERT_EQ(a->text, b->text) << input;
      ASSERT_EQ(a->is_fixed, b->is_fixed) << input;
      ASSERT_EQ(a->begin, b->begin) << input;
      ASSERT_EQ(a->end, b->end) << input;
    }
  }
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

// ASCII tokens are read as abbreviations by hand: the answers agree with
// the pattern over random ASCII texts.
TEST(FixedTokenTest, AsciiAbbreviationsAsThePattern) {
  const re2::RE2 pattern(
      "-?([[:alnum:]\\p{Latin}\\p{Cyrillic}\\p{Greek}]{1,4}\\.-?)+"
      "[[:alpha:]\\p{Latin}\\p{Cyrillic}\\p{Greek}]{1,2}\\.");
  ASSERT_TRUE(pattern.ok());
  const std::string alphabet = "aZq09..--_ ";
  std::mt19937 random(1492);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  int matched = 0;
  for (int trial = 0; trial < 200000; ++trial) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    if (trial % 2 == 0) text += '.';
    const bool expected = re2::RE2::FullMatch(text, pattern);
    ASSERT_EQ(Upp().IsGenericAbbreviation(text), expected) << text;
    matched += expected;
  }
  EXPECT_GT(matched, 300);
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


// ---- Construction and todos ----

using Span = std::pair<std::string, std::pair<int, int>>;  // text, offsets

const char kOfflineTodo[] =
    "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:units:"
    "num:symbolsep:symbolmisc:symbolcons:contractions_light:dates:"
    "kelp_segment:";

std::vector<Span> Spans(const std::vector<Token>& tokens) {
  std::vector<Span> spans;
  for (const Token& t : tokens) {
    spans.push_back({t.text, {t.GetBegin(), t.GetEnd()}});
  }
  return spans;
}

std::vector<Span> Tokenized(i18n::languages::Language language,
                            const std::string& todo, const std::string& text) {
  std::vector<Token> tokens;
  Upp().Tokenize(language, todo, text, &tokens);
  return Spans(tokens);
}

TEST(UniversalPreprocessor2Test, SingletonIsBuiltOnce) {
  std::vector<UniversalPreprocessor2*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(
        [&seen, i] { seen[i] = UniversalPreprocessor2::GetSingleton(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (UniversalPreprocessor2* upp : seen) {
    ASSERT_NE(upp, nullptr);
    EXPECT_EQ(upp, seen[0]);
  }
}

TEST(UniversalPreprocessor2Test, ComponentList) {
  EXPECT_EQ(std::strlen(kUniversalPreprocComponents), 862u);
  EXPECT_EQ(kUniversalPreprocComponents[861], ',');
  std::vector<std::string> short_names = {"kelp_segment", "segment",
                                          "char_segment"};
  for (const absl::string_view spec :
       absl::StrSplit(kUniversalPreprocComponents, ',', absl::SkipEmpty())) {
    const absl::string_view name = spec.substr(spec.find('/') + 1);
    short_names.emplace_back(name.substr(0, name.find(':')));
  }
  ASSERT_EQ(short_names.size(), 23u);
  std::set<const UniversalPreprocComponent*> distinct;
  for (const std::string& name : short_names) {
    const auto operations = Upp().GetOperations(name);
    ASSERT_EQ(operations.size(), 1u) << name;
    EXPECT_EQ(operations[0]->GetShortName(), name);
    distinct.insert(operations[0]);
  }
  EXPECT_EQ(distinct.size(), 23u);
  // The segmenters share their type; the word segmenter keeps its options.
  EXPECT_EQ(Upp().GetOperations("segment")[0]->GetName(),
            "UniversalPreprocSegment");
  EXPECT_EQ(Upp().GetOperations("char_segment")[0]->GetName(),
            "UniversalPreprocSegment");
  // An option-less specification names its sub-component too.
  EXPECT_EQ(Upp().GetOperations("UniversalPreprocAmpersand/ampersand"),
            Upp().GetOperations("ampersand"));
}

TEST(UniversalPreprocessor2Test, EmptyTodoItemsAreIgnored) {
  const auto operations = Upp().GetOperations("left:num");
  ASSERT_EQ(operations.size(), 2u);
  EXPECT_EQ(operations[0]->GetShortName(), "left");
  EXPECT_EQ(operations[1]->GetShortName(), "num");
  EXPECT_EQ(Upp().GetOperations("left::num"), operations);
  EXPECT_EQ(Upp().GetOperations("left:num:"), operations);
  EXPECT_EQ(Upp().GetOperations(":left:num"), operations);
  EXPECT_TRUE(Upp().GetOperations("").empty());
  EXPECT_TRUE(Upp().GetOperations(":::").empty());
  // Alternating todos keep their own entries.
  EXPECT_EQ(Upp().GetOperations("upp1_hyphen_splitter").size(), 1u);
  EXPECT_EQ(Upp().GetOperations("left:num"), operations);
}

TEST(UniversalPreprocessor2DeathTest, UnknownTodoItemStops) {
  EXPECT_DEATH(Upp().GetOperations("left:x"),
               "Unable to get "
               "N3nlp22universal_preprocessor25UniversalPreprocComponentE "
               "for spec: 'x'");
  std::vector<Token> tokens;
  EXPECT_DEATH(Upp().Tokenize(i18n::languages::ENGLISH, "left:nope", "a b",
                              &tokens),
               "for spec: 'nope'");
}

TEST(KELPSlimSegmenterTest, RegistryHoldsOneSharedInstance) {
  auto* registry = util_registration::internal::GetRegistry<
      SegmenterInterfaceRegisterer::Creator>();
  const std::vector<std::string> names = {
      "CHINESE_KELP_SLIM", "JAPANESE_KELP_SLIM", "KOREAN_KELP_SLIM",
      "THAI_KELP_SLIM"};
  EXPECT_EQ(registry->GetNames(), names);
  for (const std::string& name : names) {
    auto* creator = static_cast<SegmenterInterfaceRegisterer::Creator*>(
        registry->Lookup(name).object);
    EXPECT_TRUE(creator->IsRepeatable());
    EXPECT_EQ(creator->Run(), Singleton<KELPSlimSegmenter>::get()) << name;
    EXPECT_EQ(creator->Run(), Singleton<KELPSlimSegmenter>::get()) << name;
  }
}

TEST(KELPSlimSegmenterTest, WithoutWordSegmenterTokensStayWhole) {
  {
    absl::CaptureLogSink capture;
    const KELPSlimSegmenter segmenter(nullptr);
    EXPECT_FALSE(segmenter.has_segmenter());
    std::vector<std::string> words = {"old"};
    segmenter.Segment("中文", &words);
    EXPECT_TRUE(words.empty());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
    EXPECT_THAT(capture.Lines()[0].message,
                ::testing::HasSubstr("No word segmenter registered "
                                     "(SegmenterForTranslate)"));
  }
  // The character segmenter needs no word segmenter.
  EXPECT_THAT(Tokenized(UNKNOWN_LANGUAGE, "char_segment", "中文1234"),
              ElementsAre(Span{"中", {0, 3}}, Span{"文", {3, 6}},
                          Span{"1234", {6, 10}}));
}

TEST(KELPSlimSegmenterTest, WordModeUsesTheBuiltInSegmenter) {
  EXPECT_THAT(Tokenized(UNKNOWN_LANGUAGE, "kelp_segment:segment",
                        "我们学习 한국어 ภาษาไทย"),
              ElementsAre(Span{"我们", {0, 6}}, Span{"学习", {6, 12}},
                          Span{"한국어", {13, 22}}, Span{"ภาษา", {23, 35}},
                          Span{"ไทย", {35, 44}}));
}

// ---- The driver ----

// Every token is the input's bytes at its offsets, holds no space, and the
// tokens in order cover every byte but the spaces.
void ExpectExactCover(const std::string& input,
                      const std::vector<Token>& tokens) {
  std::string covered;
  int previous_end = 0;
  for (const Token& t : tokens) {
    ASSERT_LE(previous_end, t.GetBegin()) << t;
    ASSERT_LE(t.GetEnd(), static_cast<int>(input.size())) << t;
    EXPECT_EQ(t.text, input.substr(t.GetBegin(), t.GetEnd() - t.GetBegin()));
    EXPECT_EQ(t.text.find(' '), std::string::npos) << t;
    covered += t.text;
    previous_end = t.GetEnd();
  }
  EXPECT_EQ(covered, absl::StrReplaceAll(input, {{" ", ""}}));
}

TEST(UniversalPreprocessor2Test, TokensAreExactInputBytes) {
  const std::string input =
      "\u201CＨｅｌｌｏ\u201D said ｶﾞｷﾞｸﾞ: \u2018ｗｏｒｌｄ\u2019,  "
      "ＡＢＣ-123 (ok)!";
  std::vector<Token> tokens;
  Upp().Tokenize(i18n::languages::ENGLISH, kOfflineTodo, input, &tokens);
  ExpectExactCover(input, tokens);
  const std::vector<Span> expected = {
      {"\u201C", {0, 3}},       {"Ｈｅｌｌｏ", {3, 18}},
      {"\u201D", {18, 21}},     {"said", {22, 26}},
      {"ｶﾞｷﾞｸﾞ", {27, 45}},  // katakana: one word of the segmenter's
      {":", {45, 46}},           {"\u2018", {47, 50}},
      {"ｗｏｒｌｄ", {50, 65}},  {"\u2019", {65, 68}},
      {",", {68, 69}},           {"ＡＢＣ-123", {71, 84}},
      {"(", {85, 86}},           {"ok", {86, 88}},
      {")", {88, 89}},           {"!", {89, 90}},
  };
  EXPECT_THAT(Spans(tokens), ::testing::ElementsAreArray(expected));
}

TEST(UniversalPreprocessor2Test, EmptyInputsGiveNoTokens) {
  std::vector<Token> tokens = {Token("stale")};
  Upp().Tokenize(UNKNOWN_LANGUAGE, kOfflineTodo, std::list<Token>(), &tokens);
  EXPECT_TRUE(tokens.empty());
  tokens = {Token("stale")};
  Upp().Tokenize(UNKNOWN_LANGUAGE, kOfflineTodo,
                 std::list<Token>{Token(""), Token("", true, 5)}, &tokens);
  EXPECT_TRUE(tokens.empty());
  Upp().Tokenize(UNKNOWN_LANGUAGE, kOfflineTodo, "", &tokens);
  EXPECT_TRUE(tokens.empty());
  Upp().Tokenize(UNKNOWN_LANGUAGE, kOfflineTodo, "   ", &tokens);
  EXPECT_TRUE(tokens.empty());
}

TEST(UniversalPreprocessor2Test, InputTokensKeepTheirCoordinates) {
  const std::list<Token> input = {Token("Hello, world!", true, 10),
                                  Token("", false, 23),
                                  Token("ab, cd", false, 30)};
  std::vector<Token> tokens;
  Upp().Tokenize(i18n::languages::ENGLISH, kOfflineTodo, input, &tokens);
  EXPECT_THAT(Spans(tokens),
              ElementsAre(Span{"Hello, world!", {10, 23}},
                          Span{"ab", {30, 32}}, Span{",", {32, 33}},
                          Span{"cd", {34, 36}}));
  for (const Token& t : tokens) EXPECT_TRUE(t.is_fixed) << t;
}

TEST(UniversalPreprocessor2Test, IllFormedBytesDoNotStop) {
  EXPECT_THAT(Tokenized(UNKNOWN_LANGUAGE, kOfflineTodo, "ab\xFF cd"),
              ElementsAre(Span{"ab\xFF", {0, 3}}, Span{"cd", {4, 6}}));
  std::vector<Token> tokens;
  const std::string broken = "\xE3\x81 x\xF0\x9F\x98 \xC3(\xFF\xFE,";
  Upp().Tokenize(UNKNOWN_LANGUAGE, UniversalPreprocessor2::GetDefaultTodo(),
                 broken, &tokens);
  ExpectExactCover(broken, tokens);
  // A character cut short after Han text.
  EXPECT_THAT(Tokenized(i18n::languages::CHINESE, kOfflineTodo,
                        "中国\xE4\xBA 我们"),
              ElementsAre(Span{"中国", {0, 6}}, Span{"\xE4\xBA", {6, 8}},
                          Span{"我们", {9, 15}}));
}

TEST(UniversalPreprocessor2Test, Todos) {
  // The default todo resolves, "segment" included.
  std::vector<Token> tokens;
  UniversalPreprocessor2::GetSingleton()->Tokenize(
      "Hello, world! 我们学习。 Don't", &tokens);
  EXPECT_EQ(UniversalPreprocessor2::GetText(tokens),
            "Hello , world ! 我们 学习 。 Do n't");
  EXPECT_THAT(Tokenized(i18n::languages::ENGLISH, "", "Hello, world! <br>x"),
              ElementsAre(Span{"Hello,", {0, 6}}, Span{"world!", {7, 13}},
                          Span{"<br>", {14, 18}}, Span{"x", {18, 19}}));
}

TEST(UniversalPreprocessor2Test, GetTextAndGetTokenizedText) {
  EXPECT_EQ(UniversalPreprocessor2::GetText({Token("a"), Token("b")}), "a b");
  EXPECT_EQ(UniversalPreprocessor2::GetText({}), "");
  EXPECT_EQ(UniversalPreprocessor2::GetTokenizedText("Hello, world!"),
            "Hello , world !");
  // Ill-formed bytes become spaces before tokenising.
  EXPECT_EQ(UniversalPreprocessor2::GetTokenizedText("ab\xFF" "cd."),
            "ab cd .");
}

// The tokeniser as its public list stages compose it: a reference for the
// span-based driver.
std::vector<Token> TokenizeWithListStages(const UniversalPreprocessor2& upp,
                                          i18n::languages::Language language,
                                          absl::string_view todo,
                                          const std::string& text) {
  std::string normalized;
  std::vector<int> map;
  upp.NormalizeCharacters(language, text, &normalized, &map);
  std::list<Token> list = {
      Token(normalized, false, 0, static_cast<int>(normalized.size()))};
  upp.GetTagSeparatedTokens(&list);
  upp.GetWhitespaceSeparatedTokens(&list);
  upp.GetScriptSeparatedTokens(&list);
  std::vector<Token> new_tokens;
  for (auto position = list.begin(); position != list.end();) {
    upp.GetFixedTokenAnnotation(list, position);
    if (position->is_fixed) {
      ++position;
      continue;
    }
    bool replaced = false;
    for (const UniversalPreprocComponent* operation :
         upp.GetOperations(todo)) {
      new_tokens.clear();
      operation->Tokenize(language, list, position, &new_tokens);
      if (new_tokens.empty()) continue;
      position = upp.SplitToken(new_tokens, &list, position, false);
      if (new_tokens.size() == 1) ++position;
      replaced = true;
      break;
    }
    if (!replaced) ++position;
  }
  upp.UnNormalizeCharacters(text, map, 0, &list);
  return std::vector<Token>(list.begin(), list.end());
}

TEST(UniversalPreprocessor2Test, DriverEqualsTheListStagesOnRandomTexts) {
  // The driver offers a token only to the sub-components that may cut it.
  const std::vector<std::string> alphabet = {
      "a", "Z", "x", "1", "7", ".", ",", "-", "'", "\"", "(", ")", "[", "]",
      "<a>", "<br/>", "<b>", "@", "#", ":", ";", "/", "?", "!", "&", "{1}",
      "$", "%", "+", "http://", "www.", ".com", "U.S.", "Dr.", "e.g.",
      "can't", ":-)", "...", "--", " ", " ", " ", "\t", "`",
      "\xC2\xA1" /* ¡ */, "\xC2\xBF" /* ¿ */, "\xE2\x80\x9C" /* “ */,
      "\xE2\x80\x9D" /* ” */, "\xE2\x80\x94" /* — */, "\xE5\xB9\xB4" /* 年 */,
      "\xE4\xB8\x96" /* 世 */, "\xE3\x80\x85" /* 々 */,
      "\xEF\xBD\xB6" /* ｶ */, "\xEF\xBE\x9E" /* ﾞ */, "\xEF\xBC\x81" /* ！ */,
      "\xD0\x9F" /* П */, "\xE0\xB8\xAA" /* ส */, "\xD5\xA1" /* ա */,
      "\xF0\x9F\x98\x80" /* emoji */, "\xFF", "\xE4\xB8"};
  const std::string every_component =
      "contractions:contractions_light:ampersand:symboldquot:symbolbrack:"
      "symbolsep:symbolmisc:symbolcons:emoticons:finalpunct:identity:"
      "punctseq:placeholder:left:right:num:dates:units:tags:"
      "upp1_hyphen_splitter";
  const std::string no_segmenter = absl::StrReplaceAll(
      UniversalPreprocessor2::GetDefaultTodo(), {{"segment:", ""}});
  std::mt19937 random(1492);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 24);
  for (int trial = 0; trial < 4000; ++trial) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += alphabet[pick(random)];
    // A sub-component that may not cut the text leaves it alone.
    const upp_internal::ByteMask present(text);
    for (const UniversalPreprocComponent* component :
         Upp().GetOperations(every_component)) {
      if (component->MayCut(present)) continue;
      std::vector<Token> pieces;
      component->TokenizeText(i18n::languages::ENGLISH, text, &pieces);
      ASSERT_THAT(pieces, ::testing::IsEmpty())
          << component->GetShortName() << ": " << text;
    }
    for (const std::string& todo :
         {no_segmenter, every_component,
          UniversalPreprocessor2::GetDefaultTodo()}) {
      std::vector<Token> tokens;
      Upp().Tokenize(i18n::languages::ENGLISH, todo, text, &tokens);
      const std::vector<Token> expected = TokenizeWithListStages(
          Upp(), i18n::languages::ENGLISH, todo, text);
      ASSERT_EQ(tokens.size(), expected.size()) << text;
      for (size_t i = 0; i < tokens.size(); ++i) {
        ASSERT_EQ(tokens[i].text, expected[i].text) << text;
        ASSERT_EQ(tokens[i].is_fixed, expected[i].is_fixed) << text;
        ASSERT_EQ(tokens[i].begin, expected[i].begin) << text;
        ASSERT_EQ(tokens[i].end, expected[i].end) << text;
      }
    }
  }
}

// ---- The sub-component contract, with test sub-components ----

std::vector<std::string>* Calls() {
  static auto* const calls = new std::vector<std::string>;
  return calls;
}

class TestComponent : public UniversalPreprocComponent {
 public:
  explicit TestComponent(const std::string& spec) {
    spec_ = std::make_unique<ComponentWorkerSpec>(spec);
  }
};

// Records the language and text of every token offered.
class RecordingComponent : public TestComponent {
 public:
  RecordingComponent() : TestComponent("TestRecording/record") {}
  void TokenizeText(i18n::languages::Language language, absl::string_view text,
                    std::vector<Token>* new_tokens) const override {
    Calls()->push_back(absl::StrCat("record:", text, ":", language));
  }
};

// Cuts tokens of four or more bytes after their second byte.
class CuttingComponent : public TestComponent {
 public:
  CuttingComponent() : TestComponent("TestCutting/cut") {}
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override {
    Calls()->push_back(absl::StrCat("cut:", text));
    if (text.size() < 4) return;
    new_tokens->emplace_back(text.substr(0, 2));
    new_tokens->emplace_back(text.substr(2));
  }
};

// Breaks the contract: one piece that is not fixed.
class SinglePieceComponent : public TestComponent {
 public:
  SinglePieceComponent() : TestComponent("TestSinglePiece/single") {}
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override {
    new_tokens->emplace_back(text);
  }
};

// Breaks the contract: pieces that do not add up to the token.
class LosingComponent : public TestComponent {
 public:
  LosingComponent() : TestComponent("TestLosing/lose") {}
  void TokenizeText(i18n::languages::Language language,
                    absl::string_view text,
                    std::vector<Token>* new_tokens) const override {
    new_tokens->emplace_back("~");
    new_tokens->emplace_back("^");
  }
};

UniversalPreprocessor2& TestUpp() {
  static auto* const upp = [] {
    auto* upp = new UniversalPreprocessor2();
    UniversalPreprocessor2Peer::AddComponent(*upp, new RecordingComponent);
    UniversalPreprocessor2Peer::AddComponent(*upp, new CuttingComponent);
    UniversalPreprocessor2Peer::AddComponent(*upp, new SinglePieceComponent);
    UniversalPreprocessor2Peer::AddComponent(*upp, new LosingComponent);
    return upp;
  }();
  return *upp;
}

TEST(UniversalPreprocessor2ContractTest, FirstNewTokenIsOfferedAgainFirst) {
  Calls()->clear();
  std::vector<Token> tokens;
  TestUpp().Tokenize(i18n::languages::ENGLISH, "cut:record", "~^~^~^",
                     &tokens);
  EXPECT_THAT(*Calls(),
              ElementsAre("cut:~^~^~^", "cut:~^", "record:~^:0", "cut:~^~^",
                          "cut:~^", "record:~^:0", "cut:~^", "record:~^:0"));
  EXPECT_THAT(Spans(tokens),
              ElementsAre(Span{"~^", {0, 2}}, Span{"~^", {2, 4}},
                          Span{"~^", {4, 6}}));
}

TEST(UniversalPreprocessor2ContractTest, SubComponentsPastTheSixtyFourth) {
  // The first 64 of a todo are looked up by the bytes they need, the rest
  // asked one by one: both in todo order.
  std::string todo;
  for (int k = 0; k < 64; ++k) todo += "identity:";
  todo += "cut:record";
  Calls()->clear();
  std::vector<Token> tokens;
  TestUpp().Tokenize(i18n::languages::ENGLISH, todo, "~^~^", &tokens);
  EXPECT_THAT(*Calls(), ElementsAre("cut:~^~^", "cut:~^", "record:~^:0",
                                    "cut:~^", "record:~^:0"));
  EXPECT_THAT(Spans(tokens),
              ElementsAre(Span{"~^", {0, 2}}, Span{"~^", {2, 4}}));
}

TEST(UniversalPreprocessor2ContractTest, DetectedLanguageReachesComponents) {
  Calls()->clear();
  std::vector<Token> tokens;
  TestUpp().Tokenize(UNKNOWN_LANGUAGE, "record", "~~ 漢字ひら",
                     &tokens);
  ASSERT_FALSE(Calls()->empty());
  for (const std::string& call : *Calls()) {
    EXPECT_TRUE(absl::EndsWith(call, ":8")) << call;
  }
  Calls()->clear();
  TestUpp().Tokenize(UNKNOWN_LANGUAGE, "record",
                     std::list<Token>{Token("~~"), Token("ㄅ~~")}, &tokens);
  ASSERT_EQ(Calls()->size(), 2u);
  EXPECT_EQ(Calls()->front(), "record:~~:16");
}

TEST(UniversalPreprocessor2ContractDeathTest, BrokenContractsStop) {
  std::vector<Token> tokens;
  EXPECT_DEATH(TestUpp().Tokenize(i18n::languages::ENGLISH, "single",
                                  "a~b", &tokens),
               "single tokenized a~b into a single token with is_fixed == "
               "false. It must return empty new_tokens instead, which is "
               "equivalent and faster.");
  EXPECT_DEATH(TestUpp().Tokenize(i18n::languages::ENGLISH, "lose", "a~b",
                                  &tokens),
               "invalid token splice");
}

// ---- Whole-text normalisation ----

TEST(NormalizeTest, CoercesComposesAndRewritesChillu) {
  std::string text = "e\xCC\x81\xFFx";
  UniversalPreprocessor2::Normalize(&text);
  EXPECT_EQ(text, "\xC3\xA9 x");
  const std::string old_chillu = "\xE0\xB4\xA3\xE0\xB5\x8D\xE2\x80\x8D";
  const std::string atomic_chillu = "\xE0\xB5\xBA";
  text = old_chillu;
  UniversalPreprocessor2::Normalize(&text);
  EXPECT_EQ(text, old_chillu);
  text = old_chillu + "a";
  OffsetMap map;
  UniversalPreprocessor2::Normalize(i18n::languages::MALAYALAM, &text, &map,
                                    false);
  EXPECT_EQ(text, atomic_chillu + "a");
  EXPECT_EQ(map.MapBack(3), 9);
  text = old_chillu;
  UniversalPreprocessor2::Normalize(i18n::languages::ENGLISH, &text, nullptr,
                                    true);
  EXPECT_EQ(text, atomic_chillu);
}

TEST(NormalizeDeathTest, BurmeseAndHawaiianStop) {
  std::string text = "x";
  EXPECT_DEATH(UniversalPreprocessor2::Normalize(i18n::languages::BURMESE,
                                                 &text, nullptr, false),
               "language != i18n::languages::BURMESE.*Normalize not "
               "implemented for BURMESE on mobile");
  EXPECT_DEATH(UniversalPreprocessor2::Normalize(i18n::languages::HAWAIIAN,
                                                 &text, nullptr, false),
               "Normalize not implemented for HAWAIIAN on mobile");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
