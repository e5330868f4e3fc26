#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/generation_model_setting.pb.h"
#include "i18n/input/engine/hmm/proto/mutable_dictionary_accessor_setting.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

// The scalar fields of each message with their defaults, in number order.

std::vector<ScalarField> DictionarySettingFields(
    const GenerationModelSetting::DictionarySetting& m) {
  return {
      Field("base_count", 2, m.has_base_count(), m.base_count(), 0),
      Field("min_prefix_match_input_count", 3,
            m.has_min_prefix_match_input_count(),
            m.min_prefix_match_input_count(), 1),
      Field("expected_prob_to_beat", 4, m.has_expected_prob_to_beat(),
            m.expected_prob_to_beat(), 0.0002f),
      Field("no_restart_on_continuation", 5,
            m.has_no_restart_on_continuation(),
            m.no_restart_on_continuation(), false),
      Field("entry_flag", 6, m.has_entry_flag(), m.entry_flag(), true),
      Field("search_option_value", 7, m.has_search_option_value(),
            m.search_option_value(), 0u),
  };
}

std::vector<ScalarField> GenerationModelFields(
    const GenerationModelSetting& m) {
  return {Field("user_dictionary_entry_count", 2,
                m.has_user_dictionary_entry_count(),
                m.user_dictionary_entry_count(), 0u)};
}

std::vector<ScalarField> AccessorFields(
    const MutableDictionaryAccessorSetting& m) {
  return {
      Field("token_string_reversed", 1, m.has_token_string_reversed(),
            m.token_string_reversed(), true),
      Field("index_by_target_token_key", 4, m.has_index_by_target_token_key(),
            m.index_by_target_token_key(), false),
      Field("max_value_length", 5, m.has_max_value_length(),
            m.max_value_length(), 0),
      Field("disable_key_expansion", 6, m.has_disable_key_expansion(),
            m.disable_key_expansion(), false),
  };
}

std::vector<ScalarField> IteratorOptionsFields(
    const DictionaryIteratorOptions& m) {
  return {
      Field("allow_epsilon", 1, m.has_allow_epsilon(), m.allow_epsilon(),
            false),
      Field("allow_duplicate", 2, m.has_allow_duplicate(),
            m.allow_duplicate(), false),
  };
}

std::vector<ScalarField> DictionaryItemFields(
    const DictionaryDataSetting::Item& m) {
  return {
      Field("dictionary_type", 1, m.has_dictionary_type(),
            m.dictionary_type(), DictionaryDataSetting::UNKNOWN_DICTIONARY),
      Field("data_source_type", 3, m.has_data_source_type(),
            m.data_source_type(), UNKNOWN_SOURCE),
  };
}

std::vector<ScalarField> VersionFields(const VersionSetting& m) {
  return {Field("flag_2", 2, m.has_flag_2(), m.flag_2(), false)};
}

std::vector<ScalarField> PredictionNgramFields(
    const PredictionNgramModelDataSetting& m) {
  return {Field("min_prediction_score", 2, m.has_min_prediction_score(),
                m.min_prediction_score(), 0.0f)};
}

std::vector<ScalarField> PredictionLstmFields(
    const PredictionLstmModelDataSetting& m) {
  return {
      Field("min_lstm_context_words", 3, m.has_min_lstm_context_words(),
            m.min_lstm_context_words(), 0),
      Field("min_prediction_score", 4, m.has_min_prediction_score(),
            m.min_prediction_score(), 0.0f),
      Field("flag_5", 5, m.has_flag_5(), m.flag_5(), false),
  };
}

std::vector<ScalarField> ContextModelFields(const ContextModelSetting& m) {
  return {
      Field("float_4", 4, m.has_float_4(), m.float_4(), 0.3f),
      Field("float_5", 5, m.has_float_5(), m.float_5(), 0.0f),
  };
}

TEST(DataSettingTest, EveryScalarFieldHasItsNumberAndDefault) {
  ExpectScalarFieldTable(&DictionarySettingFields);
  ExpectScalarFieldTable(&GenerationModelFields);
  ExpectScalarFieldTable(&AccessorFields);
  ExpectScalarFieldTable(&IteratorOptionsFields);
  ExpectScalarFieldTable(&DictionaryItemFields);
  ExpectScalarFieldTable(&VersionFields);
  ExpectScalarFieldTable(&PredictionNgramFields);
  ExpectScalarFieldTable(&PredictionLstmFields);
  ExpectScalarFieldTable(&ContextModelFields);
}

TEST(DataSettingTest, AccessorStringDefaults) {
  MutableDictionaryAccessorSetting setting;
  EXPECT_EQ(setting.negligible_target_chars(), " '");
  EXPECT_FALSE(setting.has_negligible_target_chars());
  EXPECT_EQ(setting.user_dictionary_class_name(), "DoubleTrieUserDictionary");
  EXPECT_FALSE(setting.has_user_dictionary_class_name());
  EXPECT_EQ(SerializedHex(setting), "");

  ASSERT_TRUE(ParseHex("12 00 1A 01 55", &setting));
  EXPECT_EQ(setting.negligible_target_chars(), "");
  EXPECT_EQ(setting.user_dictionary_class_name(), "U");
  setting.Clear();
  EXPECT_EQ(setting.negligible_target_chars(), " '");
  EXPECT_EQ(setting.user_dictionary_class_name(), "DoubleTrieUserDictionary");
}

TEST(DataSettingTest, GenerationModelByteForms) {
  GenerationModelSetting setting;
  setting.set_user_dictionary_entry_count(4294967295u);
  EXPECT_EQ(SerializedHex(setting), "10 FF FF FF FF 0F");
  GenerationModelSetting parsed;
  ASSERT_TRUE(ParseHex("10 FF FF FF FF 0F", &parsed));
  EXPECT_EQ(parsed.user_dictionary_entry_count(), 4294967295u);

  // Entries keep their wire order, duplicates included.
  ASSERT_TRUE(ParseHex("0A 03 0A 01 61 0A 05 0A 01 61 10 02", &parsed));
  ASSERT_EQ(parsed.dictionary_setting_size(), 2);
  EXPECT_FALSE(parsed.dictionary_setting(0).has_base_count());
  EXPECT_EQ(parsed.dictionary_setting(1).base_count(), 2);
}

TEST(DataSettingTest, DictionaryTypeOutsideTheEnumerationStaysUnknown) {
  DictionaryDataSetting::Item item;
  ASSERT_TRUE(ParseHex("08 04 12 01 64 18 05", &item));
  EXPECT_FALSE(item.has_dictionary_type());
  EXPECT_EQ(item.dictionary_type(), DictionaryDataSetting::UNKNOWN_DICTIONARY);
  EXPECT_FALSE(item.has_data_source_type());
  EXPECT_EQ(item.data_id(), "d");
  EXPECT_EQ(SerializedHex(item), "12 01 64 08 04 18 05");

  DictionaryDataSetting setting;
  setting.add_item()->set_data_source_type(CONTACT_DICTIONARY);
  setting.add_item()->set_dictionary_type(DictionaryDataSetting::USER_DICTIONARY);
  EXPECT_EQ(SerializedHex(setting), "0A 02 18 03 0A 02 08 02");
}

TEST(DataSettingTest, EnumerationTables) {
  wire_hex_testing::ExpectEnumTable<DictionaryDataSetting_DictionaryType>(
      {{0, "UNKNOWN_DICTIONARY"},
       {1, "SYSTEM_DICTIONARY"},
       {2, "USER_DICTIONARY"},
       {3, "OPTIONAL_DICTIONARY"}},
      &DictionaryDataSetting_DictionaryType_IsValid,
      &DictionaryDataSetting_DictionaryType_Name<
          DictionaryDataSetting_DictionaryType>,
      &DictionaryDataSetting_DictionaryType_Parse, 0, 3);
  wire_hex_testing::ExpectEnumTable<DataSourceType>(
      {{0, "UNKNOWN_SOURCE"},
       {1, "SYSTEM_DICTIONARY"},
       {2, "USER_DICTIONARY"},
       {3, "CONTACT_DICTIONARY"},
       {4, "PERSONAL_DICTIONARY"}},
      &DataSourceType_IsValid, &DataSourceType_Name<DataSourceType>,
      &DataSourceType_Parse, 0, 7);
}

TEST(DataSettingTest, ListsOfIdsAndStrings) {
  TokenDictionaryDataSetting tokens;
  tokens.add_token_dictionary_data_id("t");
  DictionaryIteratorOptions* options = tokens.add_dictionary_iterator_options();
  options->set_data_id("t");
  options->set_allow_duplicate(true);
  EXPECT_EQ(SerializedHex(tokens), "0A 01 74 12 05 10 01 1A 01 74");

  PredictionNgramModelDataSetting ngram;
  ngram.add_model_data_id("a");
  ngram.add_model_data_id("b");
  EXPECT_EQ(SerializedHex(ngram), "0A 01 61 0A 01 62");

  PredictionLstmModelDataSetting lstm;
  lstm.set_vocabulary_data_id("v");
  lstm.set_model_data_id("m");
  RerankLstmModelDataSetting rerank;
  rerank.set_vocabulary_data_id("v");
  rerank.set_model_data_id("m");
  EXPECT_EQ(SerializedHex(lstm), "0A 01 76 12 01 6D");
  EXPECT_EQ(SerializedHex(rerank), SerializedHex(lstm));

  VersionSetting version;
  version.set_accessor_version("2");
  ContextModelSetting context;
  context.set_text_3("c");
  EXPECT_EQ(SerializedHex(version), "0A 01 32");
  EXPECT_EQ(SerializedHex(context), "1A 01 63");
}

TEST(DataSettingTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {GenerationModelSetting::default_instance(),
       "i18n_input.engine.hmm.proto.GenerationModelSetting"},
      {GenerationModelSetting::DictionarySetting::default_instance(),
       "i18n_input.engine.hmm.proto.GenerationModelSetting.DictionarySetting"},
      {MutableDictionaryAccessorSetting::default_instance(),
       "i18n_input.engine.hmm.proto.MutableDictionaryAccessorSetting"},
      {TokenDictionaryDataSetting::default_instance(),
       "i18n_input.engine.hmm.proto.TokenDictionaryDataSetting"},
      {DictionaryIteratorOptions::default_instance(),
       "i18n_input.engine.hmm.proto.DictionaryIteratorOptions"},
      {DictionaryDataSetting::default_instance(),
       "i18n_input.engine.hmm.proto.DictionaryDataSetting"},
      {DictionaryDataSetting::Item::default_instance(),
       "i18n_input.engine.hmm.proto.DictionaryDataSetting.Item"},
      {VersionSetting::default_instance(),
       "i18n_input.engine.hmm.proto.VersionSetting"},
      {PredictionNgramModelDataSetting::default_instance(),
       "i18n_input.engine.hmm.proto.PredictionNgramModelDataSetting"},
      {PredictionLstmModelDataSetting::default_instance(),
       "i18n_input.engine.hmm.proto.PredictionLstmModelDataSetting"},
      {RerankLstmModelDataSetting::default_instance(),
       "i18n_input.engine.hmm.proto.RerankLstmModelDataSetting"},
      {ContextModelSetting::default_instance(),
       "i18n_input.engine.hmm.proto.ContextModelSetting"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
