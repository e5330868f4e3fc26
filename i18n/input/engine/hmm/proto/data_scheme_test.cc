#include <string>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::ExpectEnumTable;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

TEST(DataSchemeTest, EnumerationTables) {
  ExpectEnumTable<DataType>(
      {{0, "UNKNOWN_DATA_TYPE"},
       {1, "STATIC_DICTIONARY_DATA"},
       {2, "USER_DICTIONARY_DATA"},
       {3, "OPTIONAL_DICTIONARY_DATA"},
       {4, "TOKEN_DICTIONARY_DATA"},
       {5, "TOKEN_EXPANDER_DICTIONARY_DATA"},
       {6, "DEPRECATED_BINARY_SEARCH_BIGRAM_MODEL_DATA"},
       {7, "FIXTABLE_TRIGRAM_MODEL_DATA"},
       {8, "FIXTABLE_NGRAM_MODEL_DATA"},
       {9, "COMPOSED_NGRAM_MODEL_DATA"},
       {10, "RAIL_ZEVOZARA_DATA"},
       {11, "LSA_MODEL_DATA"},
       {12, "LDA_MODEL_DATA"},
       {13, "TNG_MODEL_DATA"},
       {14, "CONTEXT_DATA"},
       {15, "CONTEXT_ID_DICTIONARY_DATA"},
       {16, "LETTER_NGRAM_MODEL_DATA"},
       {17, "PHONETIC_MAPPINGS_DATA"},
       {18, "DOUBLE_LEVEL_LANGUAGE_MODEL"},
       {19, "CONST_FST_NGRAM_MODEL"},
       {20, "CONST_FST_32_NGRAM_MODEL"},
       {21, "VECTOR_FST_NGRAM_MODEL"},
       {22, "SINGLE_TRIE_STATIC_DICTIONARY_DATA"},
       {23, "SINGLE_TRIE_USER_DICTIONARY_DATA"},
       {24, "SINGLE_TRIE_OPTIONAL_DICTIONARY_DATA"},
       {25, "ENCODED_SINGLE_TRIE_STATIC_DICTIONARY_DATA"},
       {26, "ARRAY_BIGRAM_MODEL_DATA"},
       {27, "CLASS_NGRAM_MODEL"},
       {28, "WORD_ID_TABLE_DATA"},
       {29, "SIMPLE_BINARY_SEARCH_BIGRAM_MODEL_DATA"},
       {30, "LOUDS_8_NGRAM_MODEL_DATA"},
       {31, "LOUDS_16_NGRAM_MODEL_DATA"},
       {32, "COMPACT_LOUDS_NGRAM_MODEL_DATA"},
       {33, "LSTM_MODEL_DATA"},
       {34, "AUTOMATIC_DATA_TYPE"},
       {35, "SPECIFIED_TYPE_NAME"},
       {36, "LSTM_LANGUAGE_MODEL_DATA"},
       {37, "LSTM_LANGUAGE_MODEL_DATA_PIE"},
       {38, "LOUDS_REVERSE_8_NGRAM_MODEL_DATA"},
       {39, "LOUDS_REVERSE_16_NGRAM_MODEL_DATA"},
       {40, "COMPACT_LOUDS_REVERSE_NGRAM_MODEL_DATA"},
       {41, "POLYPHONE_DICTIONARY_DATA"},
       {42, "LSTM_LANGUAGE_MODEL_DATA_TFLITE"},
       {43, "CHAR_ID_TABLE_DATA"}},
      &DataType_IsValid, &DataType_Name<DataType>, &DataType_Parse, 0, 63);
  ExpectEnumTable<DataLocationType>(
      {{0, "UNKNOWN_DATA_LOCATION_TYPE"},
       {1, "ABSOLUTE_PATH_LOCATION"},
       {2, "SYMBOL_NAME_LOCATION"},
       {3, "QUILLONDATA_HMM_ENGINE_RELATIVE_PATH_LOCATION"},
       {4, "MEMORY_FILE_LOCATION"},
       {5, "RELATIVE_PATH_LOCATION"},
       {6, "FILE_TOC_LOCATION"},
       {7, "RUNFILES_RELATIVE_PATH_LOCATION"}},
      &DataLocationType_IsValid, &DataLocationType_Name<DataLocationType>,
      &DataLocationType_Parse, 0, 15);

  DataType type = STATIC_DICTIONARY_DATA;
  EXPECT_TRUE(DataType_Parse("LSTM_MODEL_DATA", &type));
  EXPECT_EQ(type, 33);
  EXPECT_EQ(DataLocationType_Name(8), "");
}

TEST(DataSchemeTest, DataTypeOutsideTheEnumerationIsWrittenBackLast) {
  DataInfo info;
  ASSERT_TRUE(ParseHex("08 2C 12 01 61", &info));
  EXPECT_FALSE(info.has_data_type());
  EXPECT_EQ(info.data_type(), UNKNOWN_DATA_TYPE);
  EXPECT_EQ(info.data_id(), "a");
  EXPECT_EQ(SerializedHex(info), "12 01 61 08 2C");

  ASSERT_TRUE(ParseHex("18 08", &info));
  EXPECT_FALSE(info.has_location_type());
  EXPECT_EQ(SerializedHex(info), "18 08");
}

TEST(DataSchemeTest, CreatorTypeNameHasADefault) {
  DataInfo info;
  EXPECT_FALSE(info.has_creator_type_name());
  EXPECT_EQ(info.creator_type_name(), "GenericDataModelCreator");
  EXPECT_EQ(SerializedHex(info), "");

  info.set_creator_type_name("Other");
  info.set_spare_int(2);
  info.set_spare_flag(true);
  EXPECT_EQ(SerializedHex(info), "28 02 30 01 4A 05 4F 74 68 65 72");
  info.Clear();
  EXPECT_FALSE(info.has_creator_type_name());
  EXPECT_EQ(info.creator_type_name(), "GenericDataModelCreator");
}

TEST(DataSchemeTest, ItemFieldsInNumberOrder) {
  DataInfo info;
  info.mutable_load_option()->set_use_payload_encoder(true);
  info.set_type_name("T");
  info.set_data_path("p");
  info.set_location_type(RELATIVE_PATH_LOCATION);
  info.set_data_id("d");
  info.set_data_type(SPECIFIED_TYPE_NAME);
  EXPECT_EQ(SerializedHex(info),
            "08 23 12 01 64 18 05 22 01 70 3A 01 54 42 02 10 01");

  LoadOption option;
  option.set_token_category(-1);
  const std::string hex = std::string("08 ") + kMinusOneVarintHex;
  EXPECT_EQ(SerializedHex(option), hex);
  LoadOption parsed;
  ASSERT_TRUE(ParseHex(hex, &parsed));
  EXPECT_EQ(parsed.token_category(), -1);
}

TEST(DataSchemeTest, SchemeParsesMergesAndKeepsOrder) {
  DataScheme scheme;
  ASSERT_TRUE(scheme.ParseFromString(""));
  EXPECT_EQ(scheme.data_info_size(), 0);
  EXPECT_FALSE(scheme.has_format_version());

  ASSERT_TRUE(ParseHex("20 02 0A 03 12 01 61 1A 01 2F 12 01 6C", &scheme));
  EXPECT_EQ(scheme.format_version(), 2);
  EXPECT_EQ(scheme.base_directory(), "/");
  EXPECT_EQ(scheme.bundle_library_path(), "l");
  EXPECT_EQ(SerializedHex(scheme), "0A 03 12 01 61 12 01 6C 1A 01 2F 20 02");

  DataScheme target;
  for (const char* id : {"t1", "t2", "t3"}) target.add_data_info()->set_data_id(id);
  DataScheme source;
  for (const char* id : {"s1", "s2"}) source.add_data_info()->set_data_id(id);
  target.MergeFrom(source);
  ASSERT_EQ(target.data_info_size(), 5);
  const char* const kIds[] = {"t1", "t2", "t3", "s1", "s2"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(target.data_info(i).data_id(), kIds[i]);
}

TEST(DataSchemeTest, BadInput) {
  DataScheme scheme;
  // A data id whose length passes the end, an eleven-byte format version.
  EXPECT_FALSE(scheme.ParseFromString(Bytes("0A 04 12 05 61 62")));
  EXPECT_FALSE(scheme.ParseFromString(
      Bytes("20 FF FF FF FF FF FF FF FF FF FF 01")));
  // A known number with another wire type stays unknown.
  ASSERT_TRUE(ParseHex("08 01 25 02 00 00 00", &scheme));
  EXPECT_EQ(scheme.data_info_size(), 0);
  EXPECT_FALSE(scheme.has_format_version());
  EXPECT_EQ(SerializedHex(scheme), "08 01 25 02 00 00 00");
}

TEST(DataSchemeTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {LoadOption::default_instance(),
       "i18n_input.engine.hmm.proto.LoadOption"},
      {DataInfo::default_instance(), "i18n_input.engine.hmm.proto.DataInfo"},
      {DataScheme::default_instance(),
       "i18n_input.engine.hmm.proto.DataScheme"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
