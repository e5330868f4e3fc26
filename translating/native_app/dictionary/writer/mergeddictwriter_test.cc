#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

#include <cstdint>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "util/task/status_matchers.h"

namespace translating::native_app::mergeddict::writer {
namespace {

using ::util::testing::StatusIs;

TEST(SegmentWriterTest, LaysOutRecordSegments) {
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kSegNgramsLangA, 1, 1, 7, 9}, /*bit_widths=*/0x1234, /*aux_word=*/5);
  writer.Append("xy");  // unaligned on purpose
  const SideTableEntry run = {7, 0, 20, 0};
  const uint32_t table = writer.AppendSideTable({&run, 1});
  BitString bits;
  bits.append(3, 20);
  const uint32_t data = writer.AppendDataBlock(bits);
  absl::StatusOr<Segment> segment = writer.Finish();
  ASSERT_TRUE(segment.ok()) << segment.status();
  const std::string& bytes = segment->bytes();

  EXPECT_EQ(table, 52u);  // 48 + "xy", aligned to 4
  EXPECT_EQ(data, table + 8 + 16);
  EXPECT_EQ(LoadU32(bytes.data(), 32), table);
  EXPECT_EQ(LoadU32(bytes.data(), 36), data);
  EXPECT_EQ(LoadU32(bytes.data(), 40), 0x1234u);
  EXPECT_EQ(LoadU32(bytes.data(), 44), 5u);
  EXPECT_EQ(LoadU32(bytes.data(), 24), 7u);
  EXPECT_EQ(LoadU32(bytes.data(), 28), 9u);
  EXPECT_EQ(LoadU32(bytes.data(), data), 20u);
  EXPECT_EQ(LoadU32(bytes.data(), data + 4), 3u);
  EXPECT_EQ(segment->length(), bytes.size());
  EXPECT_EQ(segment->length() % 4, 0u);
  EXPECT_EQ(LoadU32(bytes.data(), 8), segment->length());
  EXPECT_EQ(CalcChecksum(bytes.data(), segment->length()), 0xFFFFFFFFu);
  EXPECT_TRUE(SanityCheckSegment(bytes.data(), segment->length()));

  // Resealing after a change makes the checksum good again.
  Segment changed = *segment;
  (*changed.mutable_bytes())[20] = 1;
  EXPECT_FALSE(SanityCheckSegment(changed.bytes().data(), changed.length()));
  changed.Reseal();
  EXPECT_TRUE(SanityCheckSegment(changed.bytes().data(), changed.length()));
  EXPECT_NE(changed.checksum(), segment->checksum());
}

TEST(SegmentWriterTest, RefusesMisuse) {
  SegmentWriter end = SegmentWriter::Short(kSegEnd);
  end.SetDataOffset(4);  // a short header has no record words
  EXPECT_THAT(end.Finish(), StatusIs(absl::StatusCode::kFailedPrecondition));

  SegmentWriter dependent = SegmentWriter::Short(kSegEncoding);
  dependent.SetDependSource(kSegSharedWordsLangA, 1);
  EXPECT_THAT(dependent.Finish(), StatusIs(absl::StatusCode::kFailedPrecondition));

  EXPECT_THAT(SegmentWriter::Long({kSegSrcWPMModelLangA}).Finish(6),
              StatusIs(absl::StatusCode::kInvalidArgument));

  // Padding to 8 for a following 8-aligned segment.
  SegmentWriter odd = SegmentWriter::Long({kSegSrcWPMModelLangA});
  odd.AppendU32(1);
  absl::StatusOr<Segment> padded = odd.Finish(8);
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded->length(), 40u);
}

TEST(FileWriterTest, AlignsModelSegmentsAndCountsSegments) {
  SegmentWriter short_one = SegmentWriter::Long({kSegSrcWPMModelLangA});
  short_one.AppendU32(1);  // 36 bytes
  absl::StatusOr<Segment> first = short_one.Finish();
  ASSERT_TRUE(first.ok());
  absl::StatusOr<Segment> model = SegmentWriter::Long({kSegTargetLangModelLangA}).Finish();
  ASSERT_TRUE(model.ok());

  FileWriter file("de", "en");
  ASSERT_TRUE(file.Add(*first).ok());
  EXPECT_THAT(file.Add(*model), StatusIs(absl::StatusCode::kFailedPrecondition));
  ASSERT_TRUE(file.Add(*first).ok());  // 48 + 72: aligned again
  EXPECT_TRUE(file.Add(*model).ok());
  absl::StatusOr<std::string> bytes = file.Finish();
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->size(), 48u + 36 + 36 + 32 + 16);
  EXPECT_TRUE(SanityCheckFile(bytes->data(), bytes->size()));

  FileWriter full("en", "en");
  absl::StatusOr<Segment> filler = SegmentWriter::Long({kSegC2CLangA}).Finish();
  ASSERT_TRUE(filler.ok());
  for (int i = 0; i < kMaxSegments; ++i) ASSERT_TRUE(full.Add(*filler).ok());
  EXPECT_THAT(full.Finish(), StatusIs(absl::StatusCode::kInvalidArgument));

  FileWriter version_zero("de", "en", 0);
  EXPECT_THAT(version_zero.Finish(), StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST(DictionaryFilesTest, KeepsFilesEightAligned) {
  DictionaryFiles files;
  files.Add("abc");
  files.Add(std::string(100, 'x'));
  const std::vector<MemoryArea> areas = files.areas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].length, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(areas[0].data), 3), "abc");
  EXPECT_EQ(areas[1].length, 100u);
  for (const MemoryArea& area : areas) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(area.data) % 8, 0u);
  }
}

TEST(WriteFileBytesTest, WritesAndReportsErrors) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "mergeddictwriter_test_" +
                           std::to_string(::getpid()) + ".bin";
  ASSERT_TRUE(WriteFileBytes(path, std::string("a\0b", 3)).ok());
  std::ifstream in(path, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), std::string("a\0b", 3));
  std::remove(path.c_str());

  EXPECT_THAT(WriteFileBytes(dir + "no/such/dir/file.bin", "x"),
              StatusIs(absl::StatusCode::kNotFound));
}

}  // namespace
}  // namespace translating::native_app::mergeddict::writer
