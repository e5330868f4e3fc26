#include "strings/split.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TEST(SplitOneTokenTest, StringTokens) {
  const char* source = "a:b";
  EXPECT_EQ(SplitOneStringToken(&source, ":"), "a");
  EXPECT_STREQ(source, "b");
  EXPECT_EQ(SplitOneStringToken(&source, ":"), "b");
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(SplitOneStringToken(&source, ":"), "");

  source = "a,b;c";
  EXPECT_EQ(SplitOneStringToken(&source, ";,"), "a");
  EXPECT_EQ(SplitOneStringToken(&source, ";,"), "b");
  source = "a,b";
  EXPECT_EQ(SplitOneStringToken(&source, ""), "a,b");
  EXPECT_EQ(source, nullptr);
}

TEST(SplitOneTokenTest, IntTokensMoveTheCursorOnlyOnSuccess) {
  const char* source = "12,34";
  int value = 0;
  EXPECT_TRUE(SplitOneIntToken(&source, ",", &value));
  EXPECT_EQ(value, 12);
  EXPECT_STREQ(source, "34");
  EXPECT_TRUE(SplitOneIntToken(&source, ",", &value));
  EXPECT_EQ(value, 34);
  EXPECT_EQ(source, nullptr);
  EXPECT_FALSE(SplitOneIntToken(&source, ",", &value));

  const char* const bad = "12x";
  source = bad;
  EXPECT_FALSE(SplitOneIntToken(&source, ",", &value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(source, bad);
  source = ",1";
  EXPECT_FALSE(SplitOneIntToken(&source, ",", &value));

  source = "0x10";
  EXPECT_TRUE(SplitOneIntToken(&source, ",", &value));
  EXPECT_EQ(value, 16);
  source = "010";
  EXPECT_TRUE(SplitOneDecimalIntToken(&source, ",", &value));
  EXPECT_EQ(value, 10);
}

TEST(SplitOneTokenTest, TypedConversions) {
  const char* source = "99999999999 -1 ff 0x1F 1.5 2.5 18446744073709551615";
  int32_t i32;
  EXPECT_TRUE(SplitOneInt32Token(&source, " ", &i32));
  EXPECT_EQ(i32, 2147483647);
  uint32_t u32;
  EXPECT_TRUE(SplitOneUint32Token(&source, " ", &u32));
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_TRUE(SplitOneHexUint32Token(&source, " ", &u32));
  EXPECT_EQ(u32, 255u);
  uint64_t u64;
  EXPECT_TRUE(SplitOneHexUint64Token(&source, " ", &u64));
  EXPECT_EQ(u64, 31u);
  double d;
  EXPECT_TRUE(SplitOneDoubleToken(&source, " ", &d));
  EXPECT_EQ(d, 1.5);
  float f;
  EXPECT_TRUE(SplitOneFloatToken(&source, " ", &f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(SplitOneDecimalUint64Token(&source, " ", &u64));
  EXPECT_EQ(u64, 18446744073709551615u);
  EXPECT_EQ(source, nullptr);

  source = "010;-010";
  int64_t i64;
  EXPECT_TRUE(SplitOneInt64Token(&source, ";", &i64));
  EXPECT_EQ(i64, 8);
  EXPECT_TRUE(SplitOneDecimalInt64Token(&source, ";", &i64));
  EXPECT_EQ(i64, -10);
}

TEST(SplitRangeTest, Forms) {
  const struct {
    const char* text;
    bool ok;
    int from;
    int to;
  } kCases[] = {
      {"5-10", true, 5, 10}, {"-10", true, -1, 10},  {"5-", true, 5, -1},
      {"7", true, 7, -1},    {"5 - 10", true, 5, -1}, {" 5-10", true, -1, -1},
      {"a-3", false, -1, -1}, {"3-a", false, -1, -1}, {"", true, -1, -1},
      {"-", true, -1, -1},   {"99999999999", false, -1, -1},
  };
  for (const auto& c : kCases) {
    int from = -1;
    int to = -1;
    EXPECT_EQ(SplitRange(c.text, &from, &to), c.ok) << c.text;
    EXPECT_EQ(from, c.from) << c.text;
    EXPECT_EQ(to, c.to) << c.text;
  }
}

TEST(SplitLeadingValuesTest, ReadsWhitespaceSeparatedRuns) {
  const char* text = "1 2 -3,4";
  std::vector<int32_t> values = {0};
  EXPECT_EQ(SplitLeadingDec32Values(text, &values), text + 6);
  EXPECT_THAT(values, ElementsAre(0, 1, 2, -3));

  values.clear();
  SplitLeadingDec32Values("99999999999", &values);
  EXPECT_THAT(values, ElementsAre(2147483647));

  const char* trailing = "7 x";
  std::vector<int64_t> values64;
  EXPECT_EQ(SplitLeadingDec64Values(trailing, &values64), trailing + 1);
  EXPECT_THAT(values64, ElementsAre(7));
  values64.clear();
  SplitLeadingDec64Values("99999999999 8", &values64);
  EXPECT_THAT(values64, ElementsAre(99999999999, 8));
}

TEST(DictionaryParseTest, DeliversPairsUntilTheFirstBadPiece) {
  std::vector<std::pair<std::string, std::string>> items;
  EXPECT_TRUE(DictionaryParse("a:1,b:2", &items));
  EXPECT_THAT(items, ElementsAre(Pair("a", "1"), Pair("b", "2")));

  items.clear();
  EXPECT_FALSE(DictionaryParse("a:1,,b:2", &items));
  EXPECT_THAT(items, ElementsAre(Pair("a", "1")));
  EXPECT_FALSE(DictionaryParse("a:1:2", &items));
  EXPECT_FALSE(DictionaryParse("a", &items));
  EXPECT_FALSE(DictionaryParse("", &items));

  items.clear();
  EXPECT_TRUE(DictionaryParse(absl::string_view(), &items));
  EXPECT_TRUE(DictionaryParse(" a : b ", &items));
  EXPECT_THAT(items, ElementsAre(Pair(" a ", " b ")));
}

TEST(SplitStringIntoKeyValuesTest, KeyAndValues) {
  std::string key = "old";
  std::vector<std::string> values = {"old"};
  EXPECT_TRUE(SplitStringIntoKeyValues("k = v1, v2", "= ", ",", &key, &values));
  EXPECT_EQ(key, "k");
  EXPECT_THAT(values, ElementsAre("v1", " v2"));

  EXPECT_TRUE(SplitStringIntoKeyValues("k=a,b", "=", "", &key, &values));
  EXPECT_THAT(values, ElementsAre("a,b"));
  EXPECT_TRUE(SplitStringIntoKeyValues("=v", "=", "", &key, &values));
  EXPECT_EQ(key, "");

  absl::SetVLogLevel("split", 1);
  absl::CaptureLogSink capture;
  EXPECT_FALSE(SplitStringIntoKeyValues("k", "=", ",", &key, &values));
  EXPECT_EQ(key, "");
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(SplitStringIntoKeyValues("k=", "=", ",", &key, &values));
  EXPECT_EQ(key, "k");
  EXPECT_FALSE(SplitStringIntoKeyValues("k=,,", "=", ",", &key, &values));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("cannot parse key from line: k",
                          "cannot parse value from line: k=",
                          "cannot parse value from line: k=,,"));
  absl::SetVLogLevel("split", 0);
}

TEST(SplitStringIntoKeyValuePairsTest, EveryPieceYieldsAPair) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"old", "old"}};
  EXPECT_FALSE(SplitStringIntoKeyValuePairs("a=1;b=2;c", "=", ";", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1"), Pair("b", "2"), Pair("", "")));

  EXPECT_TRUE(SplitStringIntoKeyValuePairs(";a:=x;;b=y;", ":=", ";", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "x"), Pair("b", "y")));

  EXPECT_FALSE(SplitStringIntoKeyValuePairs("a=1,b=", "=", ",", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1"), Pair("b", "")));

  EXPECT_TRUE(SplitStringIntoKeyValuePairs("a=1;b=2", "=", "", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1;b=2")));
  EXPECT_TRUE(SplitStringIntoKeyValuePairs("", "=", ";", &pairs));
  EXPECT_TRUE(pairs.empty());
}

}  // namespace
}  // namespace VANTRx_strings
