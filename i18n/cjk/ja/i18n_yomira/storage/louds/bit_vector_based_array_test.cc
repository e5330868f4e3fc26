#include "i18n/cjk/ja/i18n_yomira/storage/louds/bit_vector_based_array.h"

#include <random>
#include <string>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"
#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"

namespace i18n_yomira {
namespace storage {
namespace louds {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

std::string Header(int32_t index_length, int32_t base, int32_t step,
                   int32_t reserved) {
  std::string header(16, '\0');
  absl::little_endian::Store32(&header[0], index_length);
  absl::little_endian::Store32(&header[4], base);
  absl::little_endian::Store32(&header[8], step);
  absl::little_endian::Store32(&header[12], reserved);
  return header;
}

std::string Record(const BitVectorBasedArray& array, size_t i,
                   const char* data) {
  size_t length = 99;
  const char* record = array.Get(i, &length);
  if (record == nullptr) return "<none>";
  return std::to_string(record - data) + ":" + std::to_string(length);
}

TEST(BitVectorBasedArrayTest, RecordsFromTheBitString) {
  // Bits 0 1 1 0 0 1: records of 1 + 2, 1 + 0 and 1 + 1 bytes.
  const std::string image =
      Header(4, 1, 1, 0) + std::string("\x26\0\0\0", 4) + "abcdef";
  BitVectorBasedArray array;
  ASSERT_TRUE(array.Open(image.data(), image.size()));
  const char* data = image.data() + 20;
  EXPECT_EQ(Record(array, 0, data), "0:3");
  EXPECT_EQ(Record(array, 1, data), "3:1");
  EXPECT_EQ(Record(array, 2, data), "4:2");
  // The padding 0 bits read as records past the data.
  EXPECT_EQ(Record(array, 3, data), "<none>");
  EXPECT_EQ(Record(array, 1000, data), "<none>");

  auto written = writer::BuildBitVectorBasedArray({"abc", "d", "ef"}, 1, 1);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, image);

  array.Close();
  EXPECT_EQ(Record(array, 0, data), "<none>");
}

TEST(BitVectorBasedArrayTest, RoundTrip) {
  std::mt19937 random(9);
  for (const auto& [base, step] :
       std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {4, 0}, {0, 7}}) {
    std::vector<std::string> records;
    for (int i = 0; i < 3000; ++i) {
      const int steps = step == 0 ? 0 : random() % 6;
      records.push_back(std::string(base + steps * step, 'a' + i % 26));
    }
    auto image = writer::BuildBitVectorBasedArray(records, base, step);
    ASSERT_TRUE(image.ok());
    BitVectorBasedArray array;
    ASSERT_TRUE(array.Open(image->data(), image->size()));
    for (size_t i = 0; i < records.size(); ++i) {
      size_t length;
      const char* record = array.Get(i, &length);
      ASSERT_NE(record, nullptr) << i;
      ASSERT_EQ(std::string(record, length), records[i]) << i;
    }
  }
  EXPECT_FALSE(writer::BuildBitVectorBasedArray({"ab"}, 1, 0).ok());
  EXPECT_FALSE(writer::BuildBitVectorBasedArray({"ab"}, 3, 1).ok());
}

TEST(BitVectorBasedArrayTest, RejectsBadHeaders) {
  const std::string bits("\x26\0\0\0", 4);
  struct Case {
    std::string image;
    const char* message;
  };
  const std::vector<Case> cases = {
      {Header(4, 1, 1, 5) + bits, "ReadInt32(image + 12) == 0"},
      {Header(8, 1, 1, 0) + bits, "does not fit"},
      {Header(-4, 1, 1, 0) + bits, "does not fit"},
      {Header(3, 1, 1, 0) + bits, "chunk_length + 1 == index->size()"},
      {Header(4, 1, 1, 0).substr(0, 15), "shorter than its header"},
  };
  for (const Case& c : cases) {
    BitVectorBasedArray array;
    absl::CaptureLogSink capture;
    EXPECT_FALSE(array.Open(c.image.data(), c.image.size())) << c.message;
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr(c.message)));
  }
}

// Records whose offset or length would leave the image are not handed out.
TEST(BitVectorBasedArrayTest, RecordsOutsideTheImage) {
  const std::string bits("\x26\0\0\0", 4);
  for (const auto& [base, step] : std::vector<std::pair<int32_t, int32_t>>{
           {1, 1000}, {-1, 1}, {0x7FFFFFFF, 0x7FFFFFFF}, {1, -2}}) {
    const std::string image = Header(4, base, step, 0) + bits + "abcdef";
    BitVectorBasedArray array;
    ASSERT_TRUE(array.Open(image.data(), image.size()));
    for (size_t i = 0; i < 8; ++i) {
      size_t length;
      const char* record = array.Get(i, &length);
      if (record == nullptr) continue;
      EXPECT_GE(record, image.data() + 20);
      EXPECT_LE(record + length, image.data() + image.size());
    }
  }
}

TEST(BitVectorBasedArrayTest, DamagedImagesStayInside) {
  auto image = writer::BuildBitVectorBasedArray({"abc", "d", "", "efgh"}, 0, 1);
  ASSERT_TRUE(image.ok());
  writer::ForEachDamagedImage(*image, 400, 2, [](const char* data, size_t size) {
    BitVectorBasedArray array;
    if (!array.Open(data, size)) return;
    for (size_t i = 0; i < 40; ++i) {
      size_t length;
      const char* record = array.Get(i, &length);
      if (record == nullptr) continue;
      EXPECT_GE(record, data);
      EXPECT_LE(record + length, data + size);
      volatile char sink = 0;
      for (size_t j = 0; j < length; ++j) sink = sink + record[j];
    }
  });
}

}  // namespace
}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
