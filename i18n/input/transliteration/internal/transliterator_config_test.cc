#include <memory>
#include <string>
#include <vector>

#include "google/protobuf/message_lite.h"
#include "gtest/gtest.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace transliteration {
namespace proto {
namespace {

using ::wire_hex_testing::Field;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

std::vector<ScalarField> TransliteratorOptionsScalars(
    const TransliteratorOptions& m) {
  return {Field("type", 3, m.has_type(), m.type(), UNKNOWN)};
}

std::vector<ScalarField> TransliteratorConfigScalars(
    const TransliteratorConfig& m) {
  return {Field("type", 3, m.has_type(), m.type(), UNKNOWN)};
}

std::vector<ScalarField> HmmDecoderOptionsScalars(const HmmDecoderOptions& m) {
  return {Field("input_type", 6, m.has_input_type(), m.input_type(), 4)};
}

TEST(TransliteratorConfigTest, TypesFieldsAndEnumeration) {
  wire_hex_testing::ExpectScalarFieldTable(&TransliteratorOptionsScalars);
  wire_hex_testing::ExpectScalarFieldTable(&TransliteratorConfigScalars);
  wire_hex_testing::ExpectScalarFieldTable(&HmmDecoderOptionsScalars);
  wire_hex_testing::ExpectTypeNamesAndRecordHandling(
      {{TransliteratorOptions::default_instance(),
        "i18n_input.transliteration.proto.TransliteratorOptions"},
       {TransliteratorFactoryConfig::default_instance(),
        "i18n_input.transliteration.proto.TransliteratorFactoryConfig"},
       {TransliteratorConfig::default_instance(),
        "i18n_input.transliteration.proto.TransliteratorConfig"},
       {HmmDecoderOptions::default_instance(),
        "i18n_input.transliteration.proto.HmmDecoderOptions"},
       {DualDecoderOptions::default_instance(),
        "i18n_input.transliteration.proto.DualDecoderOptions"}});
  wire_hex_testing::ExpectEnumTable<TransliteratorType>(
      {{0, "UNKNOWN"},
       {1, "HMM_DECODER"},
       {2, "FST_DECODER"},
       {3, "DUAL_DECODER"}},
      &TransliteratorType_IsValid,
      &TransliteratorType_Name<TransliteratorType>, &TransliteratorType_Parse,
      -1, 8);
}

// Every field of every message, by number and wire type.
TEST(TransliteratorConfigTest, FullConfigurationWireForm) {
  TransliteratorFactoryConfig factory;
  TransliteratorConfig* config = factory.add_transliterator_config();
  config->set_source_language("ko");
  config->set_target_language("en");
  config->set_type(HMM_DECODER);
  HmmDecoderOptions* hmm = config->mutable_hmm_decoder_options();
  hmm->set_data_dir("d");
  hmm->set_data_scheme_file("ds");
  hmm->set_data_scheme_file_format("auto");
  hmm->set_setting_scheme_file("ss");
  hmm->set_setting_scheme_file_format("text");
  hmm->set_input_type(4);
  config->mutable_dual_decoder_options()->set_first_decoder("f");
  config->mutable_dual_decoder_options()->set_second_decoder("g");
  const std::string hex =
      "0A 2D 0A 02 6B 6F 12 02 65 6E 18 01 "
      "22 19 0A 01 64 12 02 64 73 1A 04 61 75 74 6F 22 02 73 73 "
      "2A 04 74 65 78 74 30 04 "
      "2A 06 0A 01 66 12 01 67";
  EXPECT_EQ(SerializedHex(factory), hex);
  TransliteratorFactoryConfig parsed;
  ASSERT_TRUE(ParseHex(hex, &parsed));
  EXPECT_EQ(parsed.SerializeAsString(), factory.SerializeAsString());

  TransliteratorOptions options;
  options.set_source_language("zh");
  options.set_target_language("en");
  options.set_type(DUAL_DECODER);
  EXPECT_EQ(SerializedHex(options), "0A 02 7A 68 12 02 65 6E 18 03");
}

// A type outside the enumeration stays out of the field and is written back
// as an unknown record, after the known fields.
TEST(TransliteratorConfigTest, UndefinedTypeIsKeptAsUnknownRecord) {
  TransliteratorConfig config;
  ASSERT_TRUE(ParseHex("18 07 0A 02 6B 6F", &config));
  EXPECT_FALSE(config.has_type());
  EXPECT_EQ(config.type(), UNKNOWN);
  EXPECT_EQ(config.source_language(), "ko");
  EXPECT_EQ(SerializedHex(config), "0A 02 6B 6F 18 07");

  TransliteratorOptions options;
  ASSERT_TRUE(ParseHex("18 07", &options));
  EXPECT_FALSE(options.has_type());
  EXPECT_EQ(SerializedHex(options), "18 07");
}

TEST(TransliteratorConfigTest, HmmDecoderOptionsDefaultsAndPresence) {
  HmmDecoderOptions options;
  EXPECT_EQ(options.data_scheme_file_format(), "binary");
  EXPECT_EQ(options.setting_scheme_file_format(), "binary");
  EXPECT_EQ(options.input_type(), 4);
  EXPECT_EQ(options.ByteSizeLong(), 0u);
  EXPECT_EQ(SerializedHex(options), "");

  // Set to its default, a field is still written.
  options.set_data_scheme_file_format("binary");
  EXPECT_EQ(SerializedHex(options), "1A 06 62 69 6E 61 72 79");

  options.set_setting_scheme_file_format("text");
  options.set_input_type(1);
  options.set_data_dir("dir");
  options.Clear();
  EXPECT_FALSE(options.has_data_scheme_file_format());
  EXPECT_EQ(options.data_scheme_file_format(), "binary");
  EXPECT_FALSE(options.has_setting_scheme_file_format());
  EXPECT_EQ(options.setting_scheme_file_format(), "binary");
  EXPECT_EQ(options.input_type(), 4);
  EXPECT_EQ(options.data_dir(), "");
  EXPECT_EQ(SerializedHex(options), "");
}

// Set fields of the source win, even at their defaults; repeated entries
// append; sub-messages merge field by field.
TEST(TransliteratorConfigTest, MergeKeepsPresence) {
  TransliteratorFactoryConfig target;
  TransliteratorConfig* kept = target.add_transliterator_config();
  kept->set_source_language("ko");
  kept->mutable_hmm_decoder_options()->set_data_dir("old");
  kept->mutable_hmm_decoder_options()->set_setting_scheme_file("s.jpg");
  kept->mutable_hmm_decoder_options()->set_data_scheme_file_format("text");

  TransliteratorConfig source;
  source.set_type(HMM_DECODER);
  source.mutable_hmm_decoder_options()->set_data_dir("new");
  source.mutable_hmm_decoder_options()->set_data_scheme_file_format("binary");
  kept->MergeFrom(source);
  EXPECT_EQ(kept->source_language(), "ko");
  EXPECT_EQ(kept->type(), HMM_DECODER);
  EXPECT_EQ(kept->hmm_decoder_options().data_dir(), "new");
  EXPECT_EQ(kept->hmm_decoder_options().setting_scheme_file(), "s.jpg");
  EXPECT_EQ(kept->hmm_decoder_options().data_scheme_file_format(), "binary");

  TransliteratorFactoryConfig more;
  more.add_transliterator_config()->set_source_language("zh");
  target.MergeFrom(more);
  ASSERT_EQ(target.transliterator_config_size(), 2);
  EXPECT_EQ(target.transliterator_config(0).source_language(), "ko");
  EXPECT_EQ(target.transliterator_config(1).source_language(), "zh");
}

// Strings are bytes: text that is not UTF-8 parses and comes back unchanged.
TEST(TransliteratorConfigTest, StringsAreNotCheckedForUtf8) {
  const std::string hex = "0A 02 FF FE 12 01 80";
  for (const google::protobuf::MessageLite* prototype :
       std::vector<const google::protobuf::MessageLite*>{
           &TransliteratorOptions::default_instance(),
           &TransliteratorConfig::default_instance(),
           &HmmDecoderOptions::default_instance(),
           &DualDecoderOptions::default_instance()}) {
    SCOPED_TRACE(prototype->GetTypeName());
    std::unique_ptr<google::protobuf::MessageLite> message(prototype->New());
    EXPECT_TRUE(ParseHex(hex, message.get()));
    EXPECT_EQ(SerializedHex(*message), hex);
  }
}

}  // namespace
}  // namespace proto
}  // namespace transliteration
}  // namespace i18n_input
