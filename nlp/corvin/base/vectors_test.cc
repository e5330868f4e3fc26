#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "nlp/corvin/base/vectors.pb.h"
#include "util/coding/wire_format_testing.h"

namespace corvin_base {
namespace {

using wire_format_testing::LengthDelimited;
using wire_format_testing::Tag;
using wire_format_testing::Varint;

std::string Fixed64(double value) {
  std::string bytes(8, '\0');
  static_assert(sizeof(value) == 8, "");
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
  return bytes;
}

TEST(VectorMessagesTest, HybridVectorWritesDenseUnpacked) {
  HybridVectorPB pb;
  pb.add_dense(1.0);
  pb.add_dense(2.0);
  EXPECT_EQ(pb.SerializeAsString(),
            std::string("\x11\0\0\0\0\0\0\xF0\x3F\x11\0\0\0\0\0\0\0\x40", 18));
  EXPECT_EQ(HybridVectorPB().SerializeAsString(), "");
  EXPECT_EQ(pb.GetTypeName(), "corvin_base.HybridVectorPB");
  EXPECT_EQ(HybridVectorPB::SparsePB().GetTypeName(),
            "corvin_base.HybridVectorPB.SparsePB");
}

TEST(VectorMessagesTest, FeatureVectorPackedAndUnpackedReadAlike) {
  FeatureVectorPB pb;
  EXPECT_EQ(pb.SerializeAsString(), "");
  for (double v : {1.5, -2.0, 0.25}) pb.add_value(v);
  const std::string packed = pb.SerializeAsString();
  EXPECT_EQ(packed,
            LengthDelimited(1, Fixed64(1.5) + Fixed64(-2.0) + Fixed64(0.25)));
  EXPECT_EQ(packed.substr(0, 2), "\x0A\x18");

  FeatureVectorPB unpacked;
  ASSERT_TRUE(unpacked.ParseFromString(Tag(1, 1) + Fixed64(1.5) + Tag(1, 1) +
                                       Fixed64(-2.0) + Tag(1, 1) +
                                       Fixed64(0.25)));
  EXPECT_EQ(unpacked.SerializeAsString(), packed);
}

TEST(VectorMessagesTest, SparseFeatureVectorPacksIds) {
  SparseFeatureVectorPB pb;
  pb.add_id(1);
  pb.add_id(300);
  pb.add_id(70000);
  pb.add_value(0.5);
  EXPECT_EQ(pb.SerializeAsString(),
            LengthDelimited(1, Varint(1) + Varint(300) + Varint(70000)) +
                LengthDelimited(2, Fixed64(0.5)));
  EXPECT_EQ(pb.SerializeAsString()[1], 1 + 2 + 3);
}

TEST(VectorMessagesTest, MatrixNegativeDimensionTakesTenBytes) {
  MatrixPB pb;
  pb.set_num_rows(-1);
  const std::string bytes = pb.SerializeAsString();
  EXPECT_EQ(bytes, Tag(1, 0) + std::string(9, '\xFF') + "\x01");
  MatrixPB back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.num_rows(), -1);
  EXPECT_FALSE(back.has_num_cols());
}

TEST(VectorMessagesTest, TruncatedBytesFailToParse) {
  HybridVectorPB hybrid;
  hybrid.add_sparse()->set_id(70000);
  hybrid.add_dense(1.0);
  const std::string bytes = hybrid.SerializeAsString();
  HybridVectorPB back;
  // Inside the sparse record, and inside the dense value.
  EXPECT_FALSE(back.ParseFromString(bytes.substr(0, 3)));
  EXPECT_FALSE(back.ParseFromString(bytes.substr(0, bytes.size() - 1)));
  EXPECT_TRUE(back.ParseFromString(bytes));
  MatrixPB matrix;
  EXPECT_FALSE(matrix.ParseFromString(Tag(1, 0) + "\xFF\xFF"));
}

TEST(VectorMessagesTest, UnknownFieldsAreKept) {
  const std::string bytes = Tag(2, 1) + Fixed64(3.0) + Tag(9, 0) + Varint(5);
  HybridVectorPB pb;
  ASSERT_TRUE(pb.ParseFromString(bytes));
  EXPECT_EQ(pb.dense_size(), 1);
  EXPECT_EQ(pb.SerializeAsString(), bytes);
}

}  // namespace
}  // namespace corvin_base
