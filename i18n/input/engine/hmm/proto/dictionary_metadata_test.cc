#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::wire_hex_testing::EnumName;
using ::wire_hex_testing::ExpectEnumTable;
using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

// The scalar fields of each message with their defaults, in number order.

std::vector<ScalarField> TokenDictionaryMetaDataFields(
    const TokenDictionaryMetaData& m) {
  return {
      Field("token_dictionary_type", 1, m.has_token_dictionary_type(),
            m.token_dictionary_type(), TokenDictionaryMetaData::GENERAL),
      Field("category", 3, m.has_category(), m.category(), 0),
      Field("language", 4, m.has_language(), m.language(), 26),
  };
}

std::vector<ScalarField> KoreanSMMetaDataFields(
    const KoreanSMTokenDictionaryMetaData& m) {
  return {Field("input_mode", 1, m.has_input_mode(), m.input_mode(),
                KoreanSMTokenDictionaryMetaData::GENERAL)};
}

std::vector<ScalarField> ForwardTokenDictionaryMetaDataFields(
    const ForwardTokenDictionaryMetaData& m) {
  return {
      Field("category", 1, m.has_category(), m.category(), 0),
      Field("language", 4, m.has_language(), m.language(), 0),
      Field("has_token_scores", 5, m.has_has_token_scores(),
            m.has_token_scores(), false),
      Field("encoding_type", 6, m.has_encoding_type(), m.encoding_type(),
            ForwardTokenDictionaryMetaData::VARINT),
      Field("case_sensitive", 7, m.has_case_sensitive(), m.case_sensitive(),
            true),
      Field("target_as_source", 8, m.has_target_as_source(),
            m.target_as_source(), false),
      Field("encoded_token_trie", 9, m.has_encoded_token_trie(),
            m.encoded_token_trie(), false),
      Field("has_prefix_scores", 11, m.has_has_prefix_scores(),
            m.has_prefix_scores(), false),
      Field("replaced_byte", 12, m.has_replaced_byte(), m.replaced_byte(), -1),
  };
}

std::vector<ScalarField> MutableDictionaryMetaDataFields(
    const MutableDictionaryMetaData& m) {
  return {
      Field("bytes_per_key_value_payload", 1,
            m.has_bytes_per_key_value_payload(),
            m.bytes_per_key_value_payload(), 0),
      Field("bytes_per_value_payload", 2, m.has_bytes_per_value_payload(),
            m.bytes_per_value_payload(), 0),
      Field("key_fingerprint_enabled", 3, m.has_key_fingerprint_enabled(),
            m.key_fingerprint_enabled(), false),
      Field("value_fingerprint_enabled", 4, m.has_value_fingerprint_enabled(),
            m.value_fingerprint_enabled(), false),
      Field("num_entries", 5, m.has_num_entries(), m.num_entries(), 0),
      Field("supported_token_category", 6, m.has_supported_token_category(),
            m.supported_token_category(), 0),
  };
}

TEST(DictionaryMetaDataTest, FieldNumbersAndDefaults) {
  ExpectScalarFieldTable(&TokenDictionaryMetaDataFields);
  ExpectScalarFieldTable(&KoreanSMMetaDataFields);
  ExpectScalarFieldTable(&ForwardTokenDictionaryMetaDataFields);
  ExpectScalarFieldTable(&MutableDictionaryMetaDataFields);
}

TEST(DictionaryMetaDataTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {TokenDictionaryMetaData::default_instance(),
       "i18n_input.engine.hmm.proto.TokenDictionaryMetaData"},
      {KoreanSMTokenDictionaryMetaData::default_instance(),
       "i18n_input.engine.hmm.proto.KoreanSMTokenDictionaryMetaData"},
      {ForwardTokenDictionaryMetaData::default_instance(),
       "i18n_input.engine.hmm.proto.ForwardTokenDictionaryMetaData"},
      {MutableDictionaryMetaData::default_instance(),
       "i18n_input.engine.hmm.proto.MutableDictionaryMetaData"},
  });
}

TEST(DictionaryMetaDataTest, Enumerations) {
  ExpectEnumTable<TokenDictionaryMetaData_TokenDictionaryType>(
      {{0, "GENERAL"}, {1, "KOREAN_SM_TOKEN_DICTIONARY"}},
      &TokenDictionaryMetaData_TokenDictionaryType_IsValid,
      &TokenDictionaryMetaData_TokenDictionaryType_Name<
          TokenDictionaryMetaData_TokenDictionaryType>,
      &TokenDictionaryMetaData_TokenDictionaryType_Parse, -2, 8);
  ExpectEnumTable<KoreanSMTokenDictionaryMetaData_KoreanInputMode>(
      {{0, "GENERAL"}, {1, "ROMAJA"}},
      &KoreanSMTokenDictionaryMetaData_KoreanInputMode_IsValid,
      &KoreanSMTokenDictionaryMetaData_KoreanInputMode_Name<
          KoreanSMTokenDictionaryMetaData_KoreanInputMode>,
      &KoreanSMTokenDictionaryMetaData_KoreanInputMode_Parse, -2, 8);
  ExpectEnumTable<ForwardTokenDictionaryMetaData_EncodingType>(
      {{0, "VARINT"}, {1, "UTF8"}, {2, "CUSTOM"}},
      &ForwardTokenDictionaryMetaData_EncodingType_IsValid,
      &ForwardTokenDictionaryMetaData_EncodingType_Name<
          ForwardTokenDictionaryMetaData_EncodingType>,
      &ForwardTokenDictionaryMetaData_EncodingType_Parse, -2, 8);

  // A name that does not parse leaves the output alone.
  ForwardTokenDictionaryMetaData_EncodingType type =
      ForwardTokenDictionaryMetaData::CUSTOM;
  EXPECT_FALSE(
      ForwardTokenDictionaryMetaData_EncodingType_Parse("ROMAJA", &type));
  EXPECT_EQ(type, ForwardTokenDictionaryMetaData::CUSTOM);
}

TEST(TokenDictionaryMetaDataTest, WireForm) {
  TokenDictionaryMetaData metadata;
  EXPECT_EQ(SerializedHex(metadata), "");
  EXPECT_EQ(metadata.language(), 26);
  metadata.set_language(35);
  EXPECT_EQ(SerializedHex(metadata), "20 23");

  // An absent sub-message reads as its defaults and is not written.
  EXPECT_FALSE(metadata.has_korean_sm_token_dict_metadata());
  EXPECT_EQ(metadata.korean_sm_token_dict_metadata().input_mode(),
            KoreanSMTokenDictionaryMetaData::GENERAL);
  metadata.mutable_korean_sm_token_dict_metadata()->set_input_mode(
      KoreanSMTokenDictionaryMetaData::ROMAJA);
  EXPECT_EQ(SerializedHex(metadata), "12 02 08 01 20 23");
}

TEST(TokenDictionaryMetaDataTest, UndefinedEnumValueIsKeptAsUnknownRecord) {
  TokenDictionaryMetaData metadata;
  ASSERT_TRUE(ParseHex("08 05 20 23", &metadata));
  EXPECT_FALSE(metadata.has_token_dictionary_type());
  EXPECT_EQ(metadata.token_dictionary_type(), TokenDictionaryMetaData::GENERAL);
  EXPECT_EQ(SerializedHex(metadata), "20 23 08 05");

  KoreanSMTokenDictionaryMetaData korean;
  ASSERT_TRUE(ParseHex("08 02", &korean));
  EXPECT_FALSE(korean.has_input_mode());
  EXPECT_EQ(SerializedHex(korean), "08 02");
}

TEST(ForwardTokenDictionaryMetaDataTest, WireForm) {
  ForwardTokenDictionaryMetaData metadata;
  metadata.set_replaced_byte(-1);
  EXPECT_EQ(SerializedHex(metadata), std::string("60 ") + kMinusOneVarintHex);

  EXPECT_TRUE(metadata.case_sensitive());
  ASSERT_TRUE(ParseHex("38 01", &metadata));
  EXPECT_TRUE(metadata.case_sensitive());
  ASSERT_TRUE(ParseHex("38 00", &metadata));
  EXPECT_FALSE(metadata.case_sensitive());

  // Strings come in field-number order, each expansion its own record.
  metadata.Clear();
  metadata.set_has_prefix_scores(true);
  metadata.set_empty_token("e");
  metadata.set_encoded_token_trie(true);
  metadata.add_wildcard_expansions("a");
  metadata.add_wildcard_expansions("b");
  metadata.set_wildcard_token("w");
  metadata.set_category(1);
  const std::string hex =
      "08 01 12 01 77 1A 01 61 1A 01 62 48 01 52 01 65 58 01";
  EXPECT_EQ(SerializedHex(metadata), hex);
  ForwardTokenDictionaryMetaData parsed;
  ASSERT_TRUE(ParseHex(hex, &parsed));
  EXPECT_EQ(parsed.wildcard_expansions_size(), 2);
  EXPECT_EQ(parsed.empty_token(), "e");
  EXPECT_EQ(SerializedHex(parsed), hex);
}

TEST(MutableDictionaryMetaDataTest, AllFieldsRoundTrip) {
  MutableDictionaryMetaData metadata;
  metadata.set_bytes_per_key_value_payload(2);
  metadata.set_bytes_per_value_payload(6);
  metadata.set_key_fingerprint_enabled(false);
  metadata.set_value_fingerprint_enabled(true);
  metadata.set_num_entries(300);
  metadata.set_supported_token_category(-1);
  const std::string hex =
      std::string("08 02 10 06 18 00 20 01 28 AC 02 30 ") + kMinusOneVarintHex;
  EXPECT_EQ(SerializedHex(metadata), hex);

  MutableDictionaryMetaData parsed;
  ASSERT_TRUE(ParseHex(hex, &parsed));
  EXPECT_TRUE(parsed.has_key_fingerprint_enabled());
  EXPECT_EQ(parsed.num_entries(), 300);
  EXPECT_EQ(parsed.supported_token_category(), -1);
  EXPECT_EQ(parsed.SerializeAsString(), metadata.SerializeAsString());
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
