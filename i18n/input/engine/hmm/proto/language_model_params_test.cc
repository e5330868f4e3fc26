#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/hmm/proto/louds_ngram_model_metadata.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

std::vector<ScalarField> ClassNGramModelMetadataFields(
    const ClassNGramModelMetadata& m) {
  return {Field("flag_2", 2, m.has_flag_2(), m.flag_2(), false),
          Field("flag_3", 3, m.has_flag_3(), m.flag_3(), false)};
}

std::vector<ScalarField> CommonLanguageModelParamsFields(
    const CommonLanguageModelParams& m) {
  return {
      Field("value_1", 1, m.has_value_1(), m.value_1(), 0),
      Field("word_id_bits", 2, m.has_word_id_bits(), m.word_id_bits(), 0),
      Field("use_sentence_start_history", 3, m.has_use_sentence_start_history(),
            m.use_sentence_start_history(), false)};
}

std::vector<ScalarField> NGramModelParamsFields(const NGramModelParams& m) {
  return {Field("value_3", 3, m.has_value_3(), m.value_3(), 0),
          Field("value_4", 4, m.has_value_4(), m.value_4(), 0),
          Field("value_5", 5, m.has_value_5(), m.value_5(), 0)};
}

std::vector<ScalarField> DoubleLevelLanguageModelParamsFields(
    const DoubleLevelLanguageModelParams& m) {
  return {Field("high_level_history_bits", 4, m.has_high_level_history_bits(),
                m.high_level_history_bits(), 32),
          Field("low_level_history_bits", 5, m.has_low_level_history_bits(),
                m.low_level_history_bits(), 32)};
}

std::vector<ScalarField> LoudsNGramModelMetadataFields(
    const LoudsNGramModelMetadata& m) {
  return {Field("max_order", 1, m.has_max_order(), m.max_order(), 0),
          Field("last_history_node_id", 2, m.has_last_history_node_id(),
                m.last_history_node_id(), 0),
          Field("apply_unk_penalty", 3, m.has_apply_unk_penalty(),
                m.apply_unk_penalty(), false),
          Field("unk_penalty", 4, m.has_unk_penalty(), m.unk_penalty(),
                -14.0f)};
}

TEST(LanguageModelParamsTest, FieldNumbersAndDefaults) {
  ExpectScalarFieldTable(&ClassNGramModelMetadataFields);
  ExpectScalarFieldTable(&CommonLanguageModelParamsFields);
  ExpectScalarFieldTable(&NGramModelParamsFields);
  ExpectScalarFieldTable(&DoubleLevelLanguageModelParamsFields);
  ExpectScalarFieldTable(&LoudsNGramModelMetadataFields);
}

TEST(LanguageModelParamsTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {ClassNGramModelMetadata::default_instance(),
       "i18n_input.engine.hmm.proto.ClassNGramModelMetadata"},
      {CommonLanguageModelParams::default_instance(),
       "i18n_input.engine.hmm.proto.CommonLanguageModelParams"},
      {NGramModelParams::default_instance(),
       "i18n_input.engine.hmm.proto.NGramModelParams"},
      {DoubleLevelLanguageModelParams::default_instance(),
       "i18n_input.engine.hmm.proto.DoubleLevelLanguageModelParams"},
      {ComposedNGramModelParams::default_instance(),
       "i18n_input.engine.hmm.proto.ComposedNGramModelParams"},
      {TrigramModelParams::default_instance(),
       "i18n_input.engine.hmm.proto.TrigramModelParams"},
      {LoudsNGramModelMetadata::default_instance(),
       "i18n_input.engine.hmm.proto.LoudsNGramModelMetadata"},
  });
}

TEST(DoubleLevelLanguageModelParamsTest, HistoryBitsDefaultTo32) {
  DoubleLevelLanguageModelParams params;
  ASSERT_TRUE(params.ParseFromString(""));
  EXPECT_EQ(params.high_level_history_bits(), 32);
  EXPECT_EQ(params.low_level_history_bits(), 32);
  EXPECT_FALSE(params.has_high_level_history_bits());
  EXPECT_FALSE(params.has_low_level_history_bits());
  EXPECT_EQ(params.high_level_model_type(), "");
  EXPECT_EQ(params.low_level_model_type(), "");
  // An absent embedded message reads as its defaults.
  EXPECT_FALSE(params.has_common_params());
  EXPECT_FALSE(params.common_params().use_sentence_start_history());

  params.set_high_level_history_bits(40);
  params.set_low_level_history_bits(0);
  params.set_high_level_model_type("Louds16NgramModel");
  params.mutable_common_params()->set_use_sentence_start_history(true);
  EXPECT_EQ(SerializedHex(params),
            "0A 02 18 01 12 11 4C 6F 75 64 73 31 36 4E 67 72 61 6D 4D 6F 64 "
            "65 6C 20 28 28 00");
  params.Clear();
  EXPECT_EQ(params.high_level_history_bits(), 32);
  EXPECT_EQ(params.low_level_history_bits(), 32);
  EXPECT_FALSE(params.has_common_params());
  EXPECT_EQ(params.ByteSizeLong(), 0u);
}

TEST(CommonLanguageModelParamsTest, WireForm) {
  CommonLanguageModelParams params;
  params.set_word_id_bits(10);
  EXPECT_EQ(SerializedHex(params), "10 0A");

  CommonLanguageModelParams negative;
  negative.set_value_1(-1);
  EXPECT_EQ(SerializedHex(negative), std::string("08 ") + kMinusOneVarintHex);

  // An unknown record survives, written after the known fields.
  CommonLanguageModelParams parsed;
  ASSERT_TRUE(ParseHex("C2 3E 02 61 62 10 0A", &parsed));
  EXPECT_EQ(parsed.word_id_bits(), 10);
  EXPECT_EQ(SerializedHex(parsed), "10 0A C2 3E 02 61 62");
}

TEST(ComposedNGramModelParamsTest, MergeOverwritesNestsAndAppends) {
  ComposedNGramModelParams target;
  target.mutable_common_params()->set_word_id_bits(10);
  target.mutable_common_params()->set_value_1(7);
  target.add_ancillary_models()->set_text_1("a");
  ComposedNGramModelParams source;
  source.mutable_common_params()->set_word_id_bits(12);
  source.mutable_primary_model()->set_value_5(3);
  source.add_ancillary_models()->set_text_2("b");
  target.MergeFrom(source);
  EXPECT_EQ(target.common_params().word_id_bits(), 12);
  EXPECT_EQ(target.common_params().value_1(), 7);
  ASSERT_EQ(target.ancillary_models_size(), 2);
  EXPECT_EQ(SerializedHex(target),
            "0A 04 08 07 10 0C 12 02 28 03 1A 03 0A 01 61 1A 03 12 01 62");

  TrigramModelParams trigram;
  ASSERT_TRUE(ParseHex("0A 02 10 08", &trigram));
  EXPECT_EQ(trigram.common_params().word_id_bits(), 8);
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
