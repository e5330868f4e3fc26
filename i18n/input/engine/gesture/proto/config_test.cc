#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/gesture/proto/config.pb.h"
#include "i18n/input/engine/gesture/proto/dictionary_based_lexicon_config.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace gesture {
namespace proto {
namespace {

using ::i18n_input::engine::hmm::proto::DictionaryBasedLexiconConfig;
using ::wire_hex_testing::ExpectEnumTable;
using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

// The scalar fields of each message with their defaults, in number order.

std::vector<ScalarField> SubDecoderFields(const Config::SubDecoderConfig& m) {
  return {
      Field("int_3", 3, m.has_int_3(), m.int_3(), 18),
      Field("int_4", 4, m.has_int_4(), m.int_4(), 0),
      Field("int_5", 5, m.has_int_5(), m.int_5(), 26),
      Field("result_segmenter_type", 7, m.has_result_segmenter_type(),
            m.result_segmenter_type(), Config::DEFAULT_SEGMENTER),
  };
}

std::vector<ScalarField> DataInfoFields(const Config::DataInfo& m) {
  return {
      Field("data_type", 1, m.has_data_type(), m.data_type(), Config::LEXICON),
      Field("storage_type", 2, m.has_storage_type(), m.storage_type(),
            Config::HMM_TOKEN_DICT),
  };
}

std::vector<ScalarField> LexiconFields(const DictionaryBasedLexiconConfig& m) {
  return {
      Field("encodes_codepoints", 1, m.has_encodes_codepoints(),
            m.encodes_codepoints(), true),
      Field("skipped_label", 2, m.has_skipped_label(), m.skipped_label(), 0),
  };
}

TEST(GestureConfigTest, EveryScalarFieldHasItsNumberAndDefault) {
  ExpectScalarFieldTable(&SubDecoderFields);
  ExpectScalarFieldTable(&DataInfoFields);
  ExpectScalarFieldTable(&LexiconFields);

  Config::SubDecoderConfig sub_decoder;
  EXPECT_EQ(sub_decoder.int_3(), 18);
  EXPECT_EQ(sub_decoder.int_5(), 26);
  EXPECT_EQ(SerializedHex(sub_decoder), "");
  sub_decoder.set_int_3(0);
  sub_decoder.set_int_5(0);
  sub_decoder.Clear();
  EXPECT_EQ(sub_decoder.int_3(), 18);
  EXPECT_EQ(sub_decoder.int_5(), 26);
}

TEST(GestureConfigTest, StorageTypeOutsideTheEnumerationStaysUnknown) {
  Config::DataInfo info;
  ASSERT_TRUE(ParseHex("10 04 1A 01 61", &info));
  EXPECT_FALSE(info.has_storage_type());
  EXPECT_EQ(info.storage_type(), Config::HMM_TOKEN_DICT);
  EXPECT_EQ(SerializedHex(info), "1A 01 61 10 04");
}

TEST(GestureConfigTest, NestedMessagesHaveTheirNumbers) {
  Config config;
  Config::SubDecoderConfig* sub_decoder = config.add_subdecoder_config();
  sub_decoder->set_text_1("s");
  sub_decoder->mutable_decoder_params()->set_int_2(1);
  Config::DataInfo* info = sub_decoder->add_data_info();
  info->set_text_4("d");
  info->mutable_term_expander_config()->set_text_2("e");
  info->mutable_dictionary_based_lexicon_config();
  sub_decoder->set_result_segmenter_type(Config::KOREAN_SEGMENTER);
  EXPECT_EQ(SerializedHex(config),
            "0A 15 0A 01 73 12 02 10 01 32 0A 22 01 64 2A 03 12 01 65 32 00 "
            "38 01");

  // Clearing a field of another package's type keeps the held object.
  keyboard::decoder::DecoderParams* params =
      sub_decoder->mutable_decoder_params();
  sub_decoder->clear_decoder_params();
  EXPECT_FALSE(sub_decoder->has_decoder_params());
  EXPECT_EQ(sub_decoder->mutable_decoder_params(), params);
  EXPECT_FALSE(params->has_int_2());
  DictionaryBasedLexiconConfig* lexicon =
      info->mutable_dictionary_based_lexicon_config();
  lexicon->set_skipped_label(3);
  info->clear_dictionary_based_lexicon_config();
  EXPECT_FALSE(info->has_dictionary_based_lexicon_config());
  EXPECT_EQ(info->mutable_dictionary_based_lexicon_config(), lexicon);
  EXPECT_FALSE(lexicon->has_skipped_label());
}

TEST(GestureConfigTest, LexiconConfig) {
  DictionaryBasedLexiconConfig lexicon;
  ASSERT_TRUE(lexicon.ParseFromString(""));
  EXPECT_TRUE(lexicon.encodes_codepoints());
  EXPECT_FALSE(lexicon.has_skipped_label());
  ASSERT_TRUE(ParseHex("10 00", &lexicon));
  EXPECT_TRUE(lexicon.has_skipped_label());
  EXPECT_EQ(lexicon.skipped_label(), 0);
  EXPECT_EQ(SerializedHex(lexicon), "10 00");
}

TEST(GestureConfigTest, EnumerationTables) {
  ExpectEnumTable<Config_DataType>({{0, "LEXICON"}, {1, "NGRAM_MODEL"}},
                                   &Config_DataType_IsValid,
                                   &Config_DataType_Name<Config_DataType>,
                                   &Config_DataType_Parse, 0, 1);
  ExpectEnumTable<Config_StorageType>(
      {{0, "HMM_TOKEN_DICT"},
       {1, "HMM_NGRAM_MODEL"},
       {2, "HMM_STATIC_DICT"},
       {3, "HMM_MUTABLE_DICT"}},
      &Config_StorageType_IsValid, &Config_StorageType_Name<Config_StorageType>,
      &Config_StorageType_Parse, 0, 3);
  ExpectEnumTable<Config_ResultSegmenterType>(
      {{0, "DEFAULT_SEGMENTER"}, {1, "KOREAN_SEGMENTER"}},
      &Config_ResultSegmenterType_IsValid,
      &Config_ResultSegmenterType_Name<Config_ResultSegmenterType>,
      &Config_ResultSegmenterType_Parse, 0, 1);
}

TEST(GestureConfigTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {Config::default_instance(), "i18n_input.engine.gesture.proto.Config"},
      {Config::SubDecoderConfig::default_instance(),
       "i18n_input.engine.gesture.proto.Config.SubDecoderConfig"},
      {Config::DataInfo::default_instance(),
       "i18n_input.engine.gesture.proto.Config.DataInfo"},
      {Config::TermExpanderConfig::default_instance(),
       "i18n_input.engine.gesture.proto.Config.TermExpanderConfig"},
      {DictionaryBasedLexiconConfig::default_instance(),
       "i18n_input.engine.hmm.proto.DictionaryBasedLexiconConfig"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace gesture
}  // namespace engine
}  // namespace i18n_input
