#include "i18n/cjk/ja/i18n_yomira/tokenizer/kanji_number_parser.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Entries = std::vector<std::pair<std::string, uint16_t>>;

Entries Sorted(Entries entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A writer-made data set holding the kanji-number tables, read back.
class DataSet {
 public:
  explicit DataSet(const writer::EmbeddedDataSetContents& contents) {
    absl::StatusOr<std::string> blob = writer::WriteEmbeddedDataSet(contents);
    EXPECT_TRUE(blob.ok()) << blob.status();
    blob_ = *std::move(blob);
    EXPECT_TRUE(DeserializeEmbeddedDataSet(blob_, &allocated_, &data_set_));
  }
  const EmbeddedDataSet& get() const { return data_set_; }

 private:
  std::string blob_;
  AllocatedDataSet allocated_;
  EmbeddedDataSet data_set_;
};

enum Id : uint16_t {
  kIchi, kNi, kSan, kRoku, kJuu, kHyaku, kByaku, kSen, kMan, kOku, kNin,
  kRop, kPyaku, kJip, kGatsu, kNichi,
};

writer::EmbeddedDataSetContents Tables() {
  writer::EmbeddedDataSetContents contents;
  contents.kanji_number_readings = {
      "いち", "に", "さん", "ろく", "じゅう", "ひゃく", "びゃく", "せん",
      "まん", "おく", "にん", "ろっ", "ぴゃく", "じっ", "がつ", "にち"};
  contents.kanji_number_digits = Sorted(
      {{"一", kIchi}, {"二", kNi}, {"三", kSan}, {"六", kRoku}});
  contents.kanji_number_small_units = {{"千", kSen}, {"百", kHyaku},
                                       {"十", kJuu}, {"拾", kJuu}};
  contents.kanji_number_large_units = {{"億", kOku}, {"万", kMan}};
  contents.kanji_number_euphonic_rules = {
      {(kSan << 16) | kHyaku, (kSan << 16) | kByaku},
      {(kRoku << 16) | kHyaku, (kRop << 16) | kPyaku},
      {(kByaku << 16) | kJuu, (kByaku << 16) | kJip},
  };
  std::sort(contents.kanji_number_euphonic_rules.begin(),
            contents.kanji_number_euphonic_rules.end());
  contents.kanji_number_counter_suffixes =
      Sorted({{"人", kNin}, {"月", kGatsu}, {"日", kNichi}});
  return contents;
}

class KanjiNumberParserTest : public ::testing::Test {
 protected:
  KanjiNumberParserTest() : data_set_(Tables()), parser_(data_set_.get()) {}

  DataSet data_set_;
  KanjiNumberParser parser_;
};

TEST_F(KanjiNumberParserTest, ParsesNumbersWithUnitsAndSuffixes) {
  std::vector<KanjiNumberParser::Part> parts;
  bool suffix = true;
  ASSERT_TRUE(parser_.Parse("二億六百万人です", &parts, &suffix));
  EXPECT_TRUE(suffix);
  EXPECT_THAT(parts, ElementsAre(Pair("二", "に"), Pair("億", "おく"),
                                 Pair("六", "ろっ"), Pair("百", "ぴゃく"),
                                 Pair("万", "まん"), Pair("人", "にん")));

  // The alternative spelling 拾 is skipped with 十.
  std::vector<KanjiNumberParser::NumberToken> tokens;
  EXPECT_EQ(parser_.PrefixMatchKanjiNumberLessThan10000("十拾", &tokens), 3u);
  EXPECT_THAT(tokens, ElementsAre(Pair(3, kJuu)));
}

TEST_F(KanjiNumberParserTest, UnitsAloneAndOutOfOrder) {
  std::vector<KanjiNumberParser::Part> parts = {{"kept", "kept"}};
  bool suffix = true;
  EXPECT_FALSE(parser_.Parse("万", &parts, &suffix));
  EXPECT_FALSE(parser_.Parse("です", &parts, &suffix));
  EXPECT_THAT(parts, ElementsAre(Pair("kept", "kept")));
  EXPECT_TRUE(suffix);

  ASSERT_TRUE(parser_.Parse("百", &parts, &suffix));
  EXPECT_FALSE(suffix);
  EXPECT_THAT(parts, ElementsAre(Pair("百", "ひゃく")));

  // 千 comes before 百 in the table: "百千" stops after 百.
  std::vector<KanjiNumberParser::NumberToken> tokens;
  EXPECT_EQ(parser_.PrefixMatchKanjiNumber("百千", &tokens), 3u);
  // A myriad unit needs a group before it, and comes once.
  tokens.clear();
  EXPECT_EQ(parser_.PrefixMatchKanjiNumber("一万万", &tokens), 6u);
  EXPECT_THAT(tokens, ElementsAre(Pair(3, kIchi), Pair(3, kMan)));
}

TEST_F(KanjiNumberParserTest, WeekdaysTakeNoCounterSuffix) {
  std::vector<KanjiNumberParser::Part> parts;
  bool suffix = true;
  for (const char* text : {"三月曜日", "三日曜日"}) {
    ASSERT_TRUE(parser_.Parse(text, &parts, &suffix)) << text;
    EXPECT_FALSE(suffix);
    EXPECT_THAT(parts, ElementsAre(Pair("三", "さん")));
  }
  ASSERT_TRUE(parser_.Parse("三月", &parts, &suffix));
  EXPECT_TRUE(suffix);
  EXPECT_THAT(parts, ElementsAre(Pair("三", "さん"), Pair("月", "がつ")));
}

TEST_F(KanjiNumberParserTest, RewritesAreSeenByTheNextRule) {
  std::vector<KanjiNumberParser::Part> parts;
  bool suffix = false;
  ASSERT_TRUE(parser_.Parse("三百十", &parts, &suffix));
  EXPECT_THAT(parts, ElementsAre(Pair("三", "さん"), Pair("百", "びゃく"),
                                 Pair("十", "じっ")));
}

TEST(KanjiNumberTablesTest, LongestPrefixNeedsAWholeKey) {
  writer::EmbeddedDataSetContents contents;
  contents.kanji_number_readings = {"a", "b"};
  contents.kanji_number_digits = Sorted({{"一", 0}, {"一二三", 1}});
  contents.kanji_number_small_units = {{"十", 0}};
  const DataSet data_set(contents);
  const KanjiNumberParser parser(data_set.get());
  std::vector<KanjiNumberParser::NumberToken> tokens;
  EXPECT_EQ(parser.PrefixMatchKanjiNumberLessThan10000("一二四", &tokens), 0u);
  EXPECT_EQ(parser.PrefixMatchKanjiNumberLessThan10000("一二三", &tokens), 9u);
  EXPECT_EQ(parser.PrefixMatchKanjiNumberLessThan10000("一", &tokens), 3u);
  EXPECT_THAT(tokens, ElementsAre(Pair(9, 1), Pair(3, 0)));
}

TEST(KanjiNumberTablesTest, IdsBeyondTheReadingsReadEmpty) {
  writer::EmbeddedDataSetContents contents;
  contents.kanji_number_readings = {"いち"};
  contents.kanji_number_digits = {{"一", 0}, {"九", 40}};
  std::sort(contents.kanji_number_digits.begin(),
            contents.kanji_number_digits.end());
  const DataSet data_set(contents);
  const KanjiNumberParser parser(data_set.get());
  std::vector<KanjiNumberParser::Part> parts;
  bool suffix = true;
  ASSERT_TRUE(parser.Parse("九", &parts, &suffix));
  EXPECT_THAT(parts, ElementsAre(Pair("九", "")));
  contents.kanji_number_small_units = {{"十", 41}};
  const DataSet with_units(contents);
  const KanjiNumberParser unit_parser(with_units.get());
  ASSERT_TRUE(unit_parser.Parse("九十", &parts, &suffix));
  EXPECT_THAT(parts, ElementsAre(Pair("九", ""), Pair("十", "")));
}

TEST(EmbeddedMapTest, FindAndEmptyMaps) {
  const Uint32AndUint32 entries[] = {{1, 10}, {5, 50}, {9, 90}};
  const EmbeddedMap<uint32_t, uint32_t> map(entries, entries + 3);
  EXPECT_EQ(map.find(5)->value, 50u);
  EXPECT_EQ(map.find(4), map.end());
  EXPECT_EQ(map.find(10), map.end());
  const EmbeddedMap<absl::string_view, uint16_t> empty;
  EXPECT_EQ(empty.LongestPrefixMatch("x"), empty.end());
}

}  // namespace
}  // namespace tokenizer
}  // namespace i18n_yomira
