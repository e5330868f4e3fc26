#include "nlp/preproc/upp2/universal_token_matcher.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"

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

// ASCII tokens are turned away by the length and the end bytes of their
// matching form: the answers agree with comparing forms against every entry.
TEST(UniversalTokenMatcherTest, ShapeFilterAgreesWithComparingForms) {
  struct Listed {
    std::string form;
    std::string token;
    bool is_case_sensitive;
  };
  std::vector<Listed> listed;
  std::string alphabet;
  for (absl::string_view line :
       absl::StrSplit(kUniversalTokenList, '\n', absl::SkipEmpty())) {
    if (line[0] == '#') continue;
    const std::vector<absl::string_view> columns =
        absl::StrSplit(line, absl::ByAnyChar(" \t"), absl::SkipEmpty());
    ASSERT_GE(columns.size(), 2u) << line;
    const std::string token(columns[1]);
    listed.push_back({NormalizeUTF8::NormalizeForMatch(token), token,
                      absl::StrContains(line, "is_case_sensitive=true")});
    for (const char c : token) {
      if (static_cast<unsigned char>(c) < 0x80 &&
          alphabet.find(c) == std::string::npos) {
        alphabet += c;
        alphabet += absl::ascii_toupper(c);
        alphabet += absl::ascii_tolower(c);
      }
    }
  }
  alphabet += "0 \t\x01";
  const UniversalTokenMatcher matcher(kUniversalTokenList);
  const auto expected = [&listed](const std::string& token) {
    const std::string form = NormalizeUTF8::NormalizeForMatch(token);
    return std::any_of(listed.begin(), listed.end(), [&](const Listed& l) {
      return l.form == form && (!l.is_case_sensitive || l.token == token);
    });
  };
  // Every listed token, its case variants and one-byte edits, and random
  // strings over the listed bytes.
  std::vector<std::string> probes;
  for (const Listed& l : listed) {
    probes.push_back(l.token);
    probes.push_back(absl::AsciiStrToUpper(l.token));
    probes.push_back(absl::AsciiStrToLower(l.token));
    for (const char c : alphabet) {
      probes.push_back(l.token + c);
      probes.push_back(c + l.token);
      probes.push_back(l.token.substr(0, l.token.size() - 1) + c);
    }
  }
  std::mt19937 random(149);
  for (int i = 0; i < 200000; ++i) {
    std::string probe(1 + random() % 9, ' ');
    for (char& c : probe) c = alphabet[random() % alphabet.size()];
    probes.push_back(probe);
  }
  // Non-ASCII characters that stay, fold, decompose, compose with what
  // precedes them or vanish, around and inside listed tokens.
  const std::vector<std::string> others = {
      "\xC3\xA4" /* ä */, "a\xCC\x88" /* a + diaeresis */,
      "\xCC\x88" /* diaeresis */, "\xD0\x93" /* Г */, "\xD0\xB3" /* г */,
      "\xEF\xBD\x85" /* ｅ */, "\xEF\xBC\x8E" /* ． */,
      "\xE2\x80\xA6" /* … */, "\xEF\xAC\x81" /* ﬁ */,
      "\xE2\x80\x8B" /* zero-width space */, "\xC2\xAD" /* soft hyphen */,
      "\xEF\xB8\x8F" /* variation selector */, "\xE4\xB8\x96" /* 世 */,
      "\xE0\xB8\xAA" /* ส */, "\xE1\x84\x80" /* jamo ᄀ */,
      "\xE1\x85\xA1" /* jamo ᅡ */, "\xE2\x84\xAA" /* Kelvin sign */,
      "\xCE\x90" /* ΐ */, "\xFF", "\xE4\xB8"};
  for (const Listed& l : listed) {
    for (const std::string& other : others) {
      probes.push_back(l.token + other);
      probes.push_back(other + l.token);
    }
  }
  for (int i = 0; i < 50000; ++i) {
    std::string probe;
    for (int n = 1 + random() % 5; n > 0; --n) {
      if (random() % 2 == 0) {
        probe += others[random() % others.size()];
      } else {
        probe += alphabet[random() % alphabet.size()];
      }
    }
    probes.push_back(probe);
  }
  int found = 0;
  for (const std::string& probe : probes) {
    const bool want = expected(probe);
    ASSERT_EQ(matcher.HasToken(probe), want) << absl::CEscape(probe);
    found += want;
  }
  EXPECT_GT(found, 100);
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
