#include "translating/native_app/dictionary/mergeddictnums.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict {
namespace {

// A hand-made word segment (no checks run on it) in an aligned buffer.
class RawSegment {
 public:
  RawSegment(uint32_t firstnum, uint32_t nextnum,
             const std::vector<SideTableEntry>& runs, const SideTableEntry& end,
             const std::string& records) {
    auto writer = writer::SegmentWriter::WithRecords(
        {kSegSharedWordsLangA, 1, 0, firstnum, nextnum});
    writer.AppendWordSideTable(runs, end);
    writer.AppendRecordBytes(records);
    auto segment = writer.Finish();
    EXPECT_TRUE(segment.ok());
    files_.Add(segment->bytes());
  }
  const GenericSegment* get() const {
    return reinterpret_cast<const GenericSegment*>(files_.areas()[0].data);
  }
  const uint8_t* data() const {
    return reinterpret_cast<const uint8_t*>(get()) + get()->data_offset;
  }

 private:
  writer::DictionaryFiles files_;
};

TEST(WordNumbersTest, SpecialNumbersAndRuns) {
  // Runs: 1-byte words 20-29, 2-byte words 30-39, an empty 3-byte run and
  // 4-byte words 40-41 sharing num 40.
  std::string records;
  for (int i = 0; i < 10; ++i) records += static_cast<char>('a' + i);
  for (int i = 0; i < 10; ++i) records += std::string(2, static_cast<char>('a' + i));
  records += "wxyzWXYZ";
  RawSegment segment(10, 42,
                     {{20, 0, 8, 0}, {30, 80, 16, 0}, {40, 240, 24, 0},
                      {40, 240, 32, 0}},
                     {42, 304, 40, 0}, records);
  const SegmentList list = {segment.get()};
  const SideTable* table = reinterpret_cast<const SideTable*>(
      reinterpret_cast<const uint8_t*>(segment.get()) +
      segment.get()->sidetable_offset);
  EXPECT_EQ(BinarySearchSideTableNum(table, 40), 3);
  EXPECT_EQ(BinarySearchSideTable(table, 35), 1);
  EXPECT_EQ(BinarySearchSideTableNum(table, 15), -1);
  EXPECT_EQ(WordNumToInternal(list, 1), "-IDENTITY-");
  EXPECT_EQ(WordNumToInternal(list, 0), "");
  EXPECT_EQ(WordNumToInternal(list, 42), "-bogus-");
  EXPECT_EQ(WordNumToInternal(list, 15), "");  // below the first run
  EXPECT_EQ(WordNumToInternal(list, 20), "a");
  EXPECT_EQ(WordNumToInternal(list, 31), "bb");
  EXPECT_EQ(WordNumToInternal(list, 40), "wxyz");
  EXPECT_EQ(WordNumToInternal(list, 41), "WXYZ");
  EXPECT_EQ(WordNumToPointer(list, 1), nullptr);
  EXPECT_EQ(FindContainingSegment(list, 9), nullptr);
  EXPECT_EQ(FindContainingSegment(list, 10), segment.get());
}

TEST(WordNumbersTest, RecordOffsetAndRecordsPastTheSegment) {
  RawSegment segment(1000, 2000, {{1000, 4096, 24, 0}}, {1010, 4336, 24, 0},
                     std::string(512 + 30, 'q'));
  const SegmentList list = {segment.get()};
  EXPECT_EQ(WordNumToPointer(list, 1002) - segment.data(), 518);
  EXPECT_EQ(WordNumToInternal(list, 1009), "qqq");
  // The run claims records far beyond the segment's bytes.
  EXPECT_EQ(WordNumToInternal(list, 1500), "");
  EXPECT_EQ(WordNumToPointer(list, 1500), nullptr);
}

TEST(WordNumbersTest, RecordsEndWithTheirRun) {
  // Run 0 numbers 20-34 but holds ten 1-byte records; run 1 (35-44) ends
  // where the uncounted last entry says, before the segment does.
  std::string records;
  for (int i = 0; i < 10; ++i) records += static_cast<char>('a' + i);
  for (int i = 0; i < 10; ++i) records += std::string(2, static_cast<char>('k' + i));
  RawSegment segment(10, 60, {{20, 0, 8, 0}, {35, 80, 16, 0}},
                     {45, 240, 16, 0}, records + std::string(40, 'z'));
  const SegmentList list = {segment.get()};
  EXPECT_EQ(WordNumToInternal(list, 29), "j");
  EXPECT_EQ(WordNumToInternal(list, 30), "");  // would read run 1's bytes
  EXPECT_EQ(WordNumToPointer(list, 34), nullptr);
  EXPECT_EQ(WordNumToInternal(list, 44), "tt");
  EXPECT_EQ(WordNumToInternal(list, 45), "");  // past the last run's end
}

TEST(WordNumbersTest, StateConversions) {
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  TestDictionary dict;
  dict.Add(*writer::EncodingBody(latin));
  auto src = writer::WordBody(kSegSharedWordsLangA, 2, latin, {"hund"});
  auto trg = writer::WordBody(kSegSharedWordsLangB, 2, latin, {"dog", "\xE9t\xE9"});
  ASSERT_TRUE(src.ok() && trg.ok());
  dict.Add(src->segment);
  dict.Add(trg->segment);
  MergedDictState state;
  dict.Build(&state);
  const uint32_t dog = trg->numbers.at("dog");
  const uint32_t ete = trg->numbers.at("\xE9t\xE9");
  EXPECT_EQ(SrcNumToUTF8(state, src->numbers.at("hund")), "hund");
  EXPECT_EQ(SrcNumToUTF8(state, 1), "-IDENTITY-");
  EXPECT_EQ(SrcNumToUTF8(state, 0), "");
  EXPECT_EQ(TargNumToUTF8(state, dog, 1), "Dog");
  EXPECT_EQ(TargNumToUTF8(state, dog, 2), "DOG");
  EXPECT_EQ(TargNumToUTF8(state, dog, 3), "dog");
  EXPECT_EQ(TargNumToUTF8(state, ete, 1), "\xC3\x89t\xC3\xA9");
  EXPECT_EQ(TargNumToUTF8(state, dog), "dog");
  EXPECT_EQ(ABNumToUTF8(latin, GetTargDefVecAB(state, 1), ete), "\xC3\xA9t\xC3\xA9");
}

TEST(WordNumbersTest, NmtDictTimestamp) {
  MergedDictState state;
  EXPECT_EQ(GetNmtDictTimestamp(state), "20171219-0730_N");
  state.nmt_decoder_options.set_dict_timestamp("20240101");
  EXPECT_EQ(GetNmtDictTimestamp(state), "20240101_N");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
