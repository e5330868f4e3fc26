#include "nlp/preproc/upp2/upp2_utilities.h"

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/upp2/public_suffix_data.h"
#include "nlp/preproc/upp2/script_back_map.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::testing::ElementsAreArray;

// The installed Public Suffix List, as the build found it.
constexpr unsigned char kInstalledList[] = {
#include "nlp/preproc/upp2/public_suffix_list.inc"
};

// The rules of the list's ICANN section, read independently of the
// generator.
std::vector<std::string> InstalledIcannRules() {
  const absl::string_view list(reinterpret_cast<const char*>(kInstalledList),
                               sizeof(kInstalledList));
  std::vector<std::string> rules;
  bool inside = false;
  for (absl::string_view line : absl::StrSplit(list, '\n')) {
    if (absl::StrContains(line, "===BEGIN ICANN DOMAINS===")) {
      inside = true;
    } else if (absl::StrContains(line, "===END ICANN DOMAINS===")) {
      break;
    } else if (inside) {
      line = absl::StripAsciiWhitespace(line);
      if (line.empty() || absl::StartsWith(line, "//")) continue;
      rules.emplace_back(line.substr(0, line.find_first_of(" \t")));
    }
  }
  return rules;
}

struct Case {
  const char* text;
  bool expected;
};

TEST(IsValidUrlTest, Cases) {
  const Case kCases[] = {
      {"/", true},
      {"./a", true},
      {"../a", true},
      {"a.com", true},
      {"HTTP://A.COM", true},
      {"http://x.uk", true},
      {"http://1.2.3.4", true},
      {"http://999.999.999.999", true},
      {"http://[::1]/", true},
      {"http://[2001:db8::1]:8080/x", true},
      {"http://abc.", true},
      {"http://a_b.com", true},
      {"tarsier-app://com.x", true},
      {"ios-app://com.x.app/path", true},
      {"x.com?q", true},
      {"http://x.com:abc", true},
      {"http://a.nato", true},
      {"http://a.XN--MGBPL2FH", true},
      {"http:////a.com", true},
      {"http://x.com/a\tb", true},
      {" \thttps://x.com/ \n", true},
      {"ftp://ftp.x.org", true},
      {".", false},
      {"a", false},
      {"", false},
      {"a.nosuchtld", false},
      {"http://abc", false},
      {"http://a.b", false},
      {"http://a.bc", false},
      {"http://x.ss", false},
      {"http://1.2.3.4.5", false},
      {"http://123.123.123.1234", false},
      {"http://[1:2]", false},
      {"http://[]", false},
      {"http://[x:y:z]", false},
      {"http://a.", false},
      {"http://a..com", false},
      {"http://.a.com", false},
      {"http://x.com/a b", false},
      {"tarsier-app://p", false},
      {"ios-app:///xyz", false},
      {"x.y", false},
      {"http://x.1a", false},
      {"http://a.xn--p1ai", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(UPP2Utilities::IsValidUrl(c.text), c.expected)
        << "'" << c.text << "'";
  }
}

TEST(IsValidUrlTest, BytesOutsideAsciiAreRefusedInWebHosts) {
  EXPECT_FALSE(UPP2Utilities::IsValidUrl("http://a\xFF.com"));
  EXPECT_FALSE(UPP2Utilities::IsValidUrl("http://[::\xFF]"));
  EXPECT_FALSE(UPP2Utilities::IsValidUrl("\xC3\xA9.com"));
  // App hosts are anything non-empty.
  EXPECT_TRUE(UPP2Utilities::IsValidUrl("ios-app://\xFF\xFE\xFD\xFC"));
  // A NUL byte is an ordinary byte, not an end.
  EXPECT_FALSE(UPP2Utilities::IsValidUrl(absl::string_view("a.com\0x", 7)));
}

TEST(PublicSuffixDataTest, SuffixTextHoldsTheInstalledIcannSection) {
  const std::vector<std::string> rules = InstalledIcannRules();
  ASSERT_GT(rules.size(), 7000u);
  const absl::string_view text(icann_suffix_data);
  ASSERT_TRUE(absl::StartsWith(text, "\n"));
  ASSERT_TRUE(absl::EndsWith(text, "\n"));
  const std::vector<std::string> stored =
      absl::StrSplit(text.substr(1, text.size() - 2), '\n');
  EXPECT_THAT(stored, ElementsAreArray(rules));
  for (const std::string& entry : stored) {
    EXPECT_FALSE(absl::StartsWith(entry, "xn--")) << entry;
  }
}

TEST(PublicSuffixDataTest, EverySingleLabelRuleIsATopLevelDomain) {
  int tested = 0;
  for (const std::string& rule : InstalledIcannRules()) {
    // Two-letter labels go by the grid; labels outside ASCII are refused
    // as host bytes.
    if (absl::StrContains(rule, '.') || rule.size() == 2 ||
        rule.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
            std::string::npos) {
      continue;
    }
    EXPECT_TRUE(UPP2Utilities::IsValidUrl("http://a." + rule)) << rule;
    EXPECT_TRUE(UPP2Utilities::IsValidUrl("a." + absl::AsciiStrToUpper(rule)))
        << rule;
    ++tested;
  }
  EXPECT_GT(tested, 1000);
}

TEST(PublicSuffixDataTest, GridHoldsTheTwoLetterTopLevelLabels) {
  std::set<std::string> expected = {"an", "tp", "um", "yu"};
  for (const std::string& rule : InstalledIcannRules()) {
    const std::string label = rule.substr(rule.rfind('.') + 1);
    if (label.size() == 2 && absl::ascii_islower(label[0]) &&
        absl::ascii_islower(label[1])) {
      expected.insert(label);
    }
  }
  expected.erase("ss");
  EXPECT_EQ(expected.count("za"), 1u);
  EXPECT_EQ(expected.count("bd"), 1u);

  std::set<std::string> in_grid;
  for (int row = 0; row < 26; ++row) {
    EXPECT_EQ(valid_cctlds_[row][26], '\0');
    for (int column = 0; column < 26; ++column) {
      const char cell = valid_cctlds_[row][column];
      if (cell == ' ') continue;
      EXPECT_EQ(absl::ascii_tolower(cell), 'a' + column);
      in_grid.insert(std::string{static_cast<char>('a' + row),
                                 static_cast<char>('a' + column)});
    }
  }
  EXPECT_EQ(in_grid, expected);
  for (const std::string& code : in_grid) {
    EXPECT_TRUE(UPP2Utilities::IsValidUrl("http://x." + code)) << code;
  }
}

TEST(IsValidAddressTest, Cases) {
  const Case kCases[] = {
      {"a@b", true},
      {"a.b@c", true},
      {"a@[1.2.3.4]", true},
      {"a@[x y]", true},
      {"a@[]", true},
      {"\"a b\"@c", true},
      {"\"\"@c", true},
      {"\"a\\\"b\"@c", true},
      {"John <a@b>", true},
      {"<a@b>", true},
      {"John Doe <a@b>", true},
      {"\"John\" \"Doe\" <a@b>", true},
      {"g: a@b, d@e;", true},
      {"g:;", true},
      {"g: ;", true},
      {"John: a@b;", true},
      {" a@b", true},
      {"a@b ", true},
      {"a@b\t", true},
      {"a(c)@b", true},
      {"(c)a@b", true},
      {"a@(c)b", true},
      {"a@b(c(d(e(f))))", true},
      {"a@-b", true},
      {"a@b-", true},
      {"a@b\r\n ", true},
      {"a@b\n ", true},
      {"a@b\r ", true},
      {"\xC3\xA9l\xC3\xA8ve@b", true},
      {"a@\x7F", true},
      {"!#$%&'*+-/=?^_`{|}~.x@a-b.c_d", true},
      {"a..b@c", false},
      {".a@b", false},
      {"a.@b", false},
      {"a@b.", false},
      {"a b@c", false},
      {"a\"b@c", false},
      {"\"a\".b@c", false},
      {"a.\"b\"@c", false},
      {"John <a@b", false},
      {"J.D <a@b>", false},
      {"g:a@b", false},
      {"a@b,c@d", false},
      {"a@b@c", false},
      {"a@b x", false},
      {"a@b <c@d>", false},
      {"x@y:z;", false},
      {"a@b(c(d(e(f(g)))))", false},
      {"a@b(c", false},
      {"a@b\r\n", false},
      {"\x01@b", false},
      {"", false},
      // Neither "@" nor both ":" and ";".
      {"a.b.c", false},
      {"g:", false},
      {"g;", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(UPP2Utilities::IsValidAddress(c.text), c.expected)
        << "'" << absl::CEscape(c.text) << "'";
  }
}

TEST(IsValidAddressTest, NulAndHighBytesNeverStop) {
  EXPECT_FALSE(UPP2Utilities::IsValidAddress(absl::string_view("a@b\0", 4)));
  EXPECT_FALSE(UPP2Utilities::IsValidAddress(absl::string_view("\0", 1)));
  EXPECT_TRUE(UPP2Utilities::IsValidAddress("\xFF\xFE@\xFD"));
}

TEST(ScriptBackMapTest, StoredRows) {
  const auto m = UPP2Utilities::GetScriptEnumMap();
  EXPECT_EQ(m.size(), 235u);
  EXPECT_EQ(m.at(0x0250), UScript_Common);
  EXPECT_EQ(m.at(0x02B8), UScript_Common);
  EXPECT_EQ(m.count(0x02B9), 0u);
  EXPECT_EQ(m.at(0x0300), UScript_Common);
  EXPECT_EQ(m.at(0x0374), UScript_Greek);
  EXPECT_EQ(m.at(0x03E2), UScript_Greek);
  EXPECT_EQ(m.at(0xFFDF), UScript_Katakana);
  for (const auto& entry : m) {
    EXPECT_LE(entry.first, 0xFFFF);
    EXPECT_NE(entry.second, UScript_NUM_SCRIPTS) << entry.first;
  }
}

TEST(ScriptBackMapTest, ParsesRangesSinglesCommentsAndTabRuns) {
  const auto m = ParseScriptBackMap(
      "\n# comment\n\n0041..0043\t\t\tlatin\tCommon\n 0x10\tGreek\tX\n"
      "0050..004f\tGreek\tX\n");
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(m.at(0x41), UScript_Latin);
  EXPECT_EQ(m.at(0x43), UScript_Latin);
  EXPECT_EQ(m.at(0x10), UScript_Greek);
}

TEST(ScriptBackMapDeathTest, BrokenTablesStop) {
  EXPECT_DEATH(ParseScriptBackMap("\n0250\tCommon\n"),
               "3 == v.size\\(\\).*Could not parse '0250\tCommon'");
  EXPECT_DEATH(ParseScriptBackMap("0250..02zz\tCommon\tLatin\n"),
               "Could not parse range: 0250..02zz");
  EXPECT_DEATH(ParseScriptBackMap("0250..0252\tCommon\tLatin\n"
                                  "0252\t\tGreek\tCommon\n"),
               "InsertIfNotPresent.*duplicate key: 594");
}

TEST(EmptyOrSpaceOnlyTest, OnlySpacesCount) {
  EXPECT_TRUE(EmptyOrSpaceOnly("", 0));
  EXPECT_TRUE(EmptyOrSpaceOnly("   ", 3));
  EXPECT_FALSE(EmptyOrSpaceOnly("\t", 1));
  EXPECT_FALSE(EmptyOrSpaceOnly("  a", 3));
  EXPECT_TRUE(EmptyOrSpaceOnly("  a", 2));
}

// ctest runs each test in a process of its own, so these are the first
// calls that build the function-local tables.
TEST(UPP2UtilitiesThreadTest, FirstCallsFromEightThreadsAgree) {
  const char* const kTexts[] = {"a.com", "http://x.ss", "a@b", "g: a@b, d@e;",
                                "John <a@b", "http://[::1]/"};
  struct Answers {
    std::vector<bool> urls;
    std::vector<bool> addresses;
    size_t map_size = 0;
    int greek = -1;
  };
  std::vector<Answers> answers(8);
  std::vector<std::thread> threads;
  for (Answers& a : answers) {
    threads.emplace_back([&a, &kTexts] {
      for (const char* text : kTexts) {
        a.urls.push_back(UPP2Utilities::IsValidUrl(text));
        a.addresses.push_back(UPP2Utilities::IsValidAddress(text));
      }
      const auto m = UPP2Utilities::GetScriptEnumMap();
      a.map_size = m.size();
      a.greek = m.at(0x0374);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Answers& a : answers) {
    EXPECT_EQ(a.urls, std::vector<bool>({true, false, false, false, false,
                                         true}));
    EXPECT_EQ(a.addresses, std::vector<bool>({false, false, true, true, false,
                                              false}));
    EXPECT_EQ(a.map_size, 235u);
    EXPECT_EQ(a.greek, UScript_Greek);
  }
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
