#include "nlp/preproc/upp2/universal_token_matcher.h"

#include <string>

#include "gtest/gtest.h"
#include "nlp/preproc/upp2/universal_token_list.h"
#include "util/utf8/internal/normalizeutf8.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::i18n::languages::ENGLISH;
using ::i18n::languages::GERMAN;

// The matcher normalises ASCII tokens one character at a time: that holds
// when no two ASCII characters normalise together into something else.
TEST(UniversalTokenMatcherTest, AsciiNormalisesCharacterByCharacter) {
  for (int a = 0; a < 0x80; ++a) {
    const std::string first(1, static_cast<char>(a));
    for (int b = 0; b < 0x80; ++b) {
      const std::string second(1, static_cast<char>(b));
      ASSERT_EQ(NormalizeUTF8::NormalizeForMatch(first + second),
                NormalizeUTF8::NormalizeForMatch(first) +
                    NormalizeUTF8::NormalizeForMatch(second))
          << a << " " << b;
    }
  }
}

TEST(UniversalTokenMatcherTest, StoredListCaseRules) {
  const UniversalTokenMatcher matcher(kUniversalTokenList);
  struct Case {
    const char* token;
    bool found;
  };
  const Case cases[] = {
      {"Dr.", true},      {"dr.", false},   {"DR.", false},
      {"etc.", true},     {"ETC.", true},   {"Etc.", true},
      {"Quillon+", true}, {"quillon+", false},
      {"Mär.", true},     {"Г.", true},     {"г.", true},
      {"Ы.", false},      {"<=>", true},    {"(^_^)", true},
      {"Z.", true},       {"z.", false},    {"Dr", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matcher.HasToken(c.token), c.found) << c.token;
  }
}

TEST(UniversalTokenMatcherTest, LanguageLookups) {
  const UniversalTokenMatcher matcher(kUniversalTokenList);
  EXPECT_TRUE(matcher.HasLanguageToken(GERMAN, "Mio."));
  EXPECT_FALSE(matcher.HasLanguageToken(GERMAN, "Inc."));
  EXPECT_TRUE(matcher.HasLanguageToken(ENGLISH, "Inc."));
  EXPECT_TRUE(matcher.HasToken("Mio."));
  EXPECT_TRUE(matcher.HasToken("Inc."));
}

TEST(UniversalTokenMatcherTest, FingerprintIgnoresOrderAndReloading) {
  UniversalTokenMatcher matcher(kUniversalTokenList);
  const uint64_t all = matcher.GetFingerprint();
  EXPECT_NE(all, 0u);
  EXPECT_NE(matcher.GetFingerprint(GERMAN), all);
  matcher.LoadFromString(kUniversalTokenList);
  EXPECT_EQ(matcher.GetFingerprint(), all);

  const UniversalTokenMatcher ab("en\tfoo.\nde\tbar.\tis_case_sensitive=true\n");
  const UniversalTokenMatcher ba("de\tbar.\tis_case_sensitive=true\nen\tfoo.\n");
  const UniversalTokenMatcher changed("de\tbar.\nen\tfoo.\n");
  EXPECT_EQ(ab.GetFingerprint(), ba.GetFingerprint());
  EXPECT_NE(ab.GetFingerprint(), changed.GetFingerprint());
}

TEST(UniversalTokenMatcherTest, CommentsOnlyListIsEmpty) {
  const UniversalTokenMatcher matcher("# a comment\n\n#ENGLISH\tDr.\n\n");
  EXPECT_FALSE(matcher.HasToken("Dr."));
  EXPECT_FALSE(matcher.HasToken("#ENGLISH"));
  EXPECT_EQ(matcher.GetFingerprint(), 0u);
}

TEST(UniversalTokenMatcherTest, LoadingReplacesEntries) {
  UniversalTokenMatcher matcher("en  foo.");  // spaces separate columns too
  EXPECT_TRUE(matcher.HasToken("FOO."));
  matcher.LoadFromString("en\tbar.");
  EXPECT_FALSE(matcher.HasToken("foo."));
  EXPECT_TRUE(matcher.HasToken("bar."));
}

TEST(UniversalTokenMatcherDeathTest, MalformedLinesStop) {
  UniversalTokenMatcher matcher;
  EXPECT_DEATH(matcher.LoadFromString("# ok\nENGLISH\n"),
               "Could not parse 'ENGLISH'");
  EXPECT_DEATH(matcher.LoadFromString("KLINGON\tfoo."),
               "Could not parse 'KLINGON'");
  EXPECT_DEATH(matcher.LoadFromString("ENGLISH\tfoo.\tcolor=red"),
               "Unknown option: color");
  EXPECT_DEATH(matcher.LoadFromString("ENGLISH\tfoo.\tis_case_sensitive=maybe"),
               "maybe");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
