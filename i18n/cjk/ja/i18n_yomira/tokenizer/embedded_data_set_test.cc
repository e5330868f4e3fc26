#include "i18n/cjk/ja/i18n_yomira/tokenizer/embedded_data_set.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using writer::EmbeddedDataSetContents;

// A blob at a 4-byte aligned address (plus `offset`), as the engine loads
// it.
class Blob {
 public:
  explicit Blob(const std::string& bytes, size_t offset = 0)
      : storage_(new uint32_t[(bytes.size() + offset + 3) / 4 + 1]),
        data_(reinterpret_cast<char*>(storage_.get()) + offset),
        size_(bytes.size()) {
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  absl::string_view view() const { return absl::string_view(data_, size_); }
  const char* data() const { return data_; }

 private:
  std::unique_ptr<uint32_t[]> storage_;
  char* data_;
  size_t size_;
};

std::string Write(const EmbeddedDataSetContents& contents) {
  auto blob = writer::WriteEmbeddedDataSet(contents);
  EXPECT_TRUE(blob.ok()) << blob.status();
  return blob.ok() ? *blob : std::string();
}

// Whether `expected` appear in `messages` in this order.
bool LoggedInOrder(const std::vector<std::string>& messages,
                   const std::vector<std::string>& expected) {
  auto next = messages.begin();
  for (const std::string& message : expected) {
    next = std::find(next, messages.end(), message);
    if (next == messages.end()) return false;
    ++next;
  }
  return true;
}

std::vector<std::string> Strings(const ArraySlice<const char*>& slice) {
  return std::vector<std::string>(slice.begin(), slice.end());
}

TEST(EmbeddedDataSetTest, WriteThenRead) {
  EmbeddedDataSetContents contents;
  contents.dictionary = "dict-image";
  contents.connection = "conn";
  contents.pos_strings = {"名詞", "動詞", ""};
  contents.rule_ids = {1, 2, 0xFFFE};
  contents.pos_ranges = {{{1, 3}, {7, 9}}, {{4, 4}}};
  contents.counter_suffix_pronunciation_types = {{"本", "ほん"}, {"匹", ""}};
  contents.kanji_number_readings = {"いち", "に"};
  contents.kanji_number_large_units = {{"万", 5}};
  contents.kanji_number_small_units = {{"千", 9}, {"百", 10}};
  contents.kanji_number_euphonic_rules = {{0x00010002, 0x00030004}};
  contents.kanji_number_digits = {{"一", 1}};
  contents.kanji_number_counter_suffixes = {{"個", 27}};
  const Blob blob(Write(contents));
  AllocatedDataSet allocated;
  EmbeddedDataSet data_set;
  ASSERT_TRUE(DeserializeEmbeddedDataSet(blob.view(), &allocated, &data_set));

  EXPECT_EQ(absl::string_view(data_set.dictionary_data.data(),
                              data_set.dictionary_data.size()),
            "dict-image");
  EXPECT_EQ(data_set.dictionary_data.data(), blob.data() + 4);  // in place
  EXPECT_EQ(absl::string_view(data_set.connection_data.data(),
                              data_set.connection_data.size()),
            "conn");
  EXPECT_THAT(Strings(data_set.pos_strings), ElementsAre("名詞", "動詞", ""));
  EXPECT_EQ(std::vector<uint16_t>(data_set.rule_ids, data_set.rule_ids + 4),
            (std::vector<uint16_t>{1, 2, 0xFFFE, 0xFFFF}));
  const POSMatcher::Range* const* lists = data_set.pos_ranges;
  EXPECT_EQ(lists[0][1].lower, 7);
  EXPECT_EQ(lists[0][2].lower, 0xFFFF);
  EXPECT_EQ(lists[1][0].upper, 4);
  EXPECT_EQ(lists[2], nullptr);
  ASSERT_EQ(data_set.counter_suffix_pronunciation_types.size(), 2);
  EXPECT_EQ(data_set.counter_suffix_pronunciation_types[0].value, "ほん");
  EXPECT_EQ(data_set.counter_suffix_pronunciation_types[1].value, "");
  EXPECT_THAT(Strings(data_set.kanji_number_readings),
              ElementsAre("いち", "に"));
  EXPECT_EQ(data_set.kanji_number_large_units[0].key, "万");
  ASSERT_EQ(data_set.kanji_number_small_units.size(), 2);
  EXPECT_EQ(data_set.kanji_number_small_units[1].value, 10);
  EXPECT_EQ(data_set.kanji_number_euphonic_rules[0].key, 0x00010002u);
  EXPECT_EQ(data_set.kanji_number_euphonic_rules[0].value, 0x00030004u);
  EXPECT_EQ(data_set.kanji_number_digits[0].key, "一");
  EXPECT_EQ(data_set.kanji_number_counter_suffixes[0].value, 27);
}

TEST(EmbeddedDataSetTest, DictionaryChunkIsPadded) {
  EmbeddedDataSetContents contents;
  contents.dictionary = "123456";
  contents.connection = "abcd";
  const std::string bytes = Write(contents);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\x06", 4));
  EXPECT_EQ(bytes.substr(12, 4), std::string("\0\0\0\x04", 4));
  const Blob blob(bytes);
  AllocatedDataSet allocated;
  EmbeddedDataSet data_set;
  ASSERT_TRUE(DeserializeEmbeddedDataSet(blob.view(), &allocated, &data_set));
  EXPECT_EQ(data_set.connection_data.data(), blob.data() + 16);
}

TEST(EmbeddedDataSetTest, EmptyTables) {
  const Blob blob(Write(EmbeddedDataSetContents()));
  AllocatedDataSet allocated;
  EmbeddedDataSet data_set;
  ASSERT_TRUE(DeserializeEmbeddedDataSet(blob.view(), &allocated, &data_set));
  EXPECT_EQ(data_set.pos_strings.data(), nullptr);
  EXPECT_EQ(data_set.pos_strings.size(), 0);
  EXPECT_EQ(data_set.rule_ids[0], 0xFFFF);
  EXPECT_EQ(data_set.pos_ranges[0], nullptr);
  EXPECT_EQ(data_set.kanji_number_readings.data(), nullptr);
  EXPECT_EQ(data_set.kanji_number_large_units.data(), nullptr);
  EXPECT_TRUE(data_set.kanji_number_digits.empty());
}

TEST(EmbeddedDataSetTest, RangeListsEndInMemory) {
  EmbeddedDataSetContents contents;
  contents.pos_ranges = {{{1, 3}}, {}};
  const Blob blob(Write(contents));
  AllocatedDataSet allocated;
  EmbeddedDataSet data_set;
  ASSERT_TRUE(DeserializeEmbeddedDataSet(blob.view(), &allocated, &data_set));
  std::vector<std::pair<int, int>> flat;
  for (const POSMatcher::Range& range : allocated.pos_ranges) {
    flat.emplace_back(range.lower, range.upper);
  }
  EXPECT_THAT(flat, ElementsAre(std::make_pair(1, 3),
                                std::make_pair(0xFFFF, 0xFFFF),
                                std::make_pair(0xFFFF, 0xFFFF)));
  const POSMatcher::Range* first = allocated.pos_ranges.data();
  EXPECT_THAT(std::vector<const POSMatcher::Range*>(data_set.pos_ranges,
                                                    data_set.pos_ranges + 3),
              ElementsAre(first, first + 2, nullptr));
}

TEST(EmbeddedDataSetTest, Failures) {
  EmbeddedDataSetContents contents;
  contents.rule_ids = {7, 8};
  const std::string good = Write(contents);
  // The rule ids start after the two byte chunks (8 bytes) and the POS
  // string count (4): count at 12, ids at 16 and 18.
  struct Case {
    std::string bytes;
    size_t offset;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {good, 1,
       {"Array is not aligned at 4 byte boundary",
        "Failed to read the dictionary chunk"}},
      {good + "x", 0, {"Unknown data chunk is present"}},
      {good.substr(0, 19), 0,
       {"2 bytes are expected for uint16. Actual = 1 bytes",
        "Failed to read rule ID (1/2)"}},
      {std::string("\0\0\0\x09", 4) + "123456789", 0,
       {"Failed to skip padding: padding size = 3"}},
      {std::string("\0\0\0\x09", 4) + "123", 0,
       {"Cannot read 9 bytes from source of length 3",
        "Failed to read an array of char of size 9",
        "Failed to read array of char", "Failed to read the dictionary chunk"}},
      {good.substr(0, 6), 0,
       {"4 bytes are expected for uint32. Actual = 2 bytes",
        "Failed to read the size of an array",
        "Failed to read the connection data chunk"}},
  };
  for (const Case& c : cases) {
    const Blob blob(c.bytes, c.offset);
    AllocatedDataSet allocated;
    EmbeddedDataSet data_set;
    absl::CaptureLogSink capture;
    EXPECT_FALSE(
        DeserializeEmbeddedDataSet(blob.view(), &allocated, &data_set));
    EXPECT_TRUE(LoggedInOrder(capture.Messages(), c.messages))
        << c.messages.back();
  }
}

// A string without its terminating 0 and an announced count larger than
// the input fail without reading or reserving past the input.
TEST(EmbeddedDataSetTest, ReadersStayInsideTheirInput) {
  absl::CaptureLogSink capture;
  const std::string unterminated("\0\0\0\x01" "abc", 7);
  absl::string_view input = unterminated;
  std::vector<const char*> strings;
  EXPECT_FALSE(ReadArrayOfCStrings(&input, &strings));
  EXPECT_THAT(capture.Messages(),
              Contains("Failed to read 0-th C-string of an array of C-strings"));

  const std::string huge_count("\xFF\xFF\xFF\xFF" "a\0", 6);
  input = huge_count;
  std::vector<StringAndString> map;
  EXPECT_FALSE(ReadMapFromStringPieceToStringPiece(&input, &map));
  EXPECT_LE(map.capacity(), 1);
  EXPECT_THAT(capture.Messages(), Contains("Failed to read the 0-th value"));

  input = absl::string_view();
  absl::string_view s;
  EXPECT_FALSE(ReadStringPiece(&input, &s));
  EXPECT_THAT(capture.Messages(),
              Contains("At least 1 byte is expected for absl::string_view. "
                       "Actual = empty"));

  const std::string pairs("\0\0\0\x01\0\0\0\x02\0\0\0\x03", 12);
  input = pairs;
  std::vector<Uint32AndUint32> numbers;
  ASSERT_TRUE(ReadMapFromUint32ToUint32(&input, &numbers));
  EXPECT_EQ(numbers[0].key, 2u);
  EXPECT_EQ(numbers[0].value, 3u);
  EXPECT_EQ(DeserializeUint16("\x12\x34"), 0x1234);
  EXPECT_EQ(DeserializeUint32("\x12\x34\x56\x78"), 0x12345678u);

  EmbeddedDataSetContents contents;
  contents.pos_ranges = {{{1, 0xFFFF}}};
  EXPECT_FALSE(writer::WriteEmbeddedDataSet(contents).ok());
}

// Every truncation and a few hundred changed bytes of a data set fail or
// give tables that lie inside the blob.
TEST(EmbeddedDataSetTest, DamagedBlobsStayInside) {
  EmbeddedDataSetContents contents;
  contents.dictionary = "dictionary";
  contents.connection = "connection!!";
  contents.pos_strings = {"a", "bc"};
  contents.rule_ids = {1, 2};
  contents.pos_ranges = {{{1, 2}}, {}};
  contents.counter_suffix_pronunciation_types = {{"k", "v"}};
  contents.kanji_number_readings = {"r"};
  contents.kanji_number_large_units = {{"l", 1}};
  contents.kanji_number_small_units = {{"s", 2}};
  contents.kanji_number_euphonic_rules = {{3, 4}};
  contents.kanji_number_digits = {{"d", 5}};
  contents.kanji_number_counter_suffixes = {{"c", 6}};
  writer::ForEachDamagedImage(
      Write(contents), 400, 4, [](const char* data, size_t size) {
        AllocatedDataSet allocated;
        EmbeddedDataSet data_set;
        if (!DeserializeEmbeddedDataSet(absl::string_view(data, size),
                                        &allocated, &data_set)) {
          return;
        }
        EXPECT_LE(data_set.connection_data.end(), data + size);
        for (const char* s : data_set.pos_strings) {
          EXPECT_LT(s + std::strlen(s), data + size);
        }
        for (const StringAndUint16& digit : data_set.kanji_number_digits) {
          EXPECT_LE(digit.key.end(), data + size);
        }
      });
}

}  // namespace
}  // namespace tokenizer
}  // namespace i18n_yomira
