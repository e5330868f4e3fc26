#include <string>

#include "gtest/gtest.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"

namespace {

// Fields 1, 2, 5 and 6: the required ones.
std::string Required(bool with_field_5 = true) {
  std::string bytes = {0x08, 0x03, 0x10, 0x04};  // maxorder 3, valuetype 4
  if (with_field_5) bytes += std::string("\x2D\x01\x00\x00\x00", 5);
  bytes += std::string("\x30\x07", 2);  // opaque_int64_6 = 7
  return bytes;
}

TEST(ProdLMMetaDataTest, RequiredFieldsDecideTheParse) {
  ProdLMMetaData metadata;
  ASSERT_TRUE(metadata.ParseFromString(Required()));
  EXPECT_EQ(metadata.maxorder(), 3);
  EXPECT_EQ(metadata.valuetype(), ProdLMMetaData::Quantized);
  EXPECT_EQ(metadata.opaque_fixed32_5(), 1u);
  EXPECT_EQ(metadata.opaque_int64_6(), 7);
  EXPECT_EQ(metadata.smoothing_name(), "StupidBackoffSmoothing");
  EXPECT_EQ(metadata.datatype(), ProdLMMetaData::prodlm);
  EXPECT_EQ(metadata.opaque_int32_8(), 2);
  EXPECT_EQ(metadata.GetTypeName(), "ProdLMMetaData");

  EXPECT_FALSE(ProdLMMetaData().ParseFromString(Required(false)));
  EXPECT_FALSE(ProdLMMetaData().IsInitialized());
}

TEST(ProdLMMetaDataTest, UnknownEnumValuesAreKeptAsUnknownFields) {
  // datatype 9 is no DataType: unset, and written back as it came.
  const std::string bytes = Required() + std::string("\x78\x09", 2);
  ProdLMMetaData metadata;
  ASSERT_TRUE(metadata.ParseFromString(bytes));
  EXPECT_FALSE(metadata.has_datatype());
  EXPECT_EQ(metadata.SerializeAsString(), bytes);

  // valuetype holds any number.
  std::string other = Required();
  other[3] = 0x09;
  ASSERT_TRUE(metadata.ParseFromString(other));
  EXPECT_EQ(metadata.valuetype(), 9);
}

TEST(ProdLMMetaDataTest, PackedAndUnpackedListsParseAlike) {
  ProdLMMetaData unpacked;
  ASSERT_TRUE(unpacked.ParseFromString(
      Required() + std::string("\x18\x08\x18\x10\x18\x20", 6)));
  ProdLMMetaData packed;
  ASSERT_TRUE(packed.ParseFromString(Required() +
                                     std::string("\x1A\x03\x08\x10\x20", 5)));
  ASSERT_EQ(packed.nbits_size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(packed.nbits(i), unpacked.nbits(i));
  EXPECT_EQ(packed.nbits(2), 32);
}

TEST(ProdLMMetaDataTest, EnumHelpers) {
  EXPECT_EQ(ProdLMMetaData_ValueType_Name(ProdLMMetaData::Quantized),
            "Quantized");
  EXPECT_EQ(ProdLMMetaData_ValueType_Name(static_cast<ProdLMMetaData_ValueType>(8)),
            "");
  EXPECT_TRUE(ProdLMMetaData_ValueType_IsValid(7));
  EXPECT_FALSE(ProdLMMetaData_ValueType_IsValid(8));
  EXPECT_TRUE(ProdLMMetaData_DataType_IsValid(4));
  EXPECT_FALSE(ProdLMMetaData_DataType_IsValid(0));
  EXPECT_FALSE(ProdLMMetaData_ShardingType_IsValid(2));
  ProdLMMetaData_DataType data_type;
  ASSERT_TRUE(ProdLMMetaData_DataType_Parse("prodlm_approx", &data_type));
  EXPECT_EQ(data_type, ProdLMMetaData::prodlm_approx);
  EXPECT_EQ(QuantizerCodebook().opaque_int32_1(), 1);
  EXPECT_EQ(ProdLMTagInfo().GetTypeName(), "ProdLMTagInfo");
}

TEST(FingerprintVocabInfoProtocolTest, Defaults) {
  nlp::FingerprintVocabInfoProtocol info;
  EXPECT_EQ(info.fingerprint_bits(), 31);
  EXPECT_TRUE(info.map_digits());
  EXPECT_EQ(info.fingerprinting_function(), "");
  EXPECT_EQ(info.GetTypeName(), "nlp.FingerprintVocabInfoProtocol");
  EXPECT_TRUE(info.IsInitialized());
}

}  // namespace
