#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/message_lite.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::google::protobuf::MessageLite;
using ::testing::ElementsAre;
using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::Hex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

// One setting field of the scheme: its number, the setting type it is
// stored under and the type of its message.
struct SchemeSetting {
  int number;
  const char* setting_type;
  const char* message_type;
  MessageLite* (*mutable_setting)(SettingScheme*);
};

const std::vector<SchemeSetting>& SchemeSettings() {
  static const auto* const kSettings = new std::vector<SchemeSetting>{
      {2, "TOKEN_DICTIONARY_DATA_SETTING",
       "i18n_input.engine.hmm.proto.TokenDictionaryDataSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_token_dictionary_data_setting();
       }},
      {3, "TOKEN_EXPANDER_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_token_expander_data_setting();
       }},
      {4, "DECODING_DICTIONARY_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DictionaryDataSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_decoding_dictionary_data_setting();
       }},
      {5, "PREDICTION_DICTIONARY_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DictionaryDataSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_prediction_dictionary_data_setting();
       }},
      {6, "LANGUAGE_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_language_model_data_setting();
       }},
      {7, "CONTEXT_MODEL_SETTING",
       "i18n_input.engine.hmm.proto.ContextModelSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_context_model_setting();
       }},
      {8, "ZEVOZARA_DATA_SETTING", "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_zevozara_data_setting();
       }},
      {9, "PHONETIC_MAPPINGS_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_phonetic_mappings_setting();
       }},
      {10, "DECODER_SETTING", "i18n_input.engine.hmm.proto.DecoderSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_decoder_setting();
       }},
      {11, "PREDICTION_LANGUAGE_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_prediction_language_model_data_setting();
       }},
      {12, "GENERATION_MODEL_SETTING",
       "i18n_input.engine.hmm.proto.GenerationModelSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_generation_model_setting();
       }},
      {13, "MUTABLE_DICTIONARY_ACCESSOR_SETTING",
       "i18n_input.engine.hmm.proto.MutableDictionaryAccessorSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_mutable_dictionary_accessor_setting();
       }},
      {14, "FORWARD_TOKEN_DICTIONARY_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_forward_token_dictionary_data_setting();
       }},
      {15, "GESTURE_DECODER_SETTING", "i18n_input.engine.gesture.proto.Config",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_gesture_decoder_setting();
       }},
      {16, "EMOJI_DICTIONARY_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_emoji_dictionary_data_setting();
       }},
      {17, "PREDICTION_LSTM_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.PredictionLstmModelDataSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_lstm_prediction_setting();
       }},
      {18, "GESTURE_LSTM_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.GestureLstmModelSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_gesture_lstm_setting();
       }},
      {19, "KEYBOARD_LAYOUT_SETTING",
       "i18n_input.engine.hmm.proto.KeyboardLayoutSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_keyboard_layout_setting();
       }},
      {20, "TOUCH_SPATIAL_DECODER_SETTING",
       "i18n_input.engine.hmm.proto.TouchSpatialDecoderSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_touch_spatial_decoder_setting();
       }},
      {21, "STRING_INPUT_LSTM_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.StringInputLstmModelSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_string_input_lstm_setting();
       }},
      {22, "SEQ2SEQ_INPUT_DECODER_SETTING",
       "i18n_input.engine.hmm.proto.Seq2SeqInputDecoderSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_seq2seq_input_decoder_setting();
       }},
      {23, "BLACKLIST_DATA_SETTING", "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_blacklist_data_setting();
       }},
      {24, "VERSION_SETTING", "i18n_input.engine.hmm.proto.VersionSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_version_setting();
       }},
      {25, "TOKEN_LANGUAGE_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_token_language_model_data_setting();
       }},
      {26, "RERANK_LSTM_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.RerankLstmModelDataSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_lstm_rerank_setting();
       }},
      {27, "ANNOTATION_DICTIONARY_DATA_SETTING",
       "i18n_input.engine.hmm.proto.DataIdList",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_annotation_dictionary_data_setting();
       }},
      {28, "PREDICTION_NGRAM_MODEL_DATA_SETTING",
       "i18n_input.engine.hmm.proto.PredictionNgramModelDataSetting",
       [](SettingScheme* s) -> MessageLite* {
         return s->mutable_prediction_ngram_model_data_setting();
       }},
  };
  return *kSettings;
}

// The tag of a length-delimited field below 32.
std::string LengthDelimitedTag(int number) {
  const int tag = number << 3 | 2;
  if (tag < 0x80) return std::string(1, static_cast<char>(tag));
  return {static_cast<char>(tag | 0x80), static_cast<char>(tag >> 7)};
}

TEST(SettingSchemeTest, SettingTypeIsFieldNumberPlusEighteen) {
  ASSERT_EQ(SchemeSettings().size(), 27u);
  for (const SchemeSetting& setting : SchemeSettings()) {
    SCOPED_TRACE(setting.setting_type);
    EXPECT_EQ(SettingType_Name(setting.number + 18), setting.setting_type);
    SettingScheme scheme;
    const MessageLite* message = setting.mutable_setting(&scheme);
    EXPECT_EQ(message->GetTypeName(), setting.message_type);
    EXPECT_EQ(SerializedHex(scheme),
              Hex(LengthDelimitedTag(setting.number) + std::string(1, '\0')));
  }
}

TEST(SettingSchemeTest, SettingTypeEnumeration) {
  std::vector<wire_hex_testing::EnumName> names = {{0, "UNKNOWN_SETTING_TYPE"}};
  for (const SchemeSetting& setting : SchemeSettings()) {
    names.push_back({setting.number + 18, setting.setting_type});
  }
  wire_hex_testing::ExpectEnumTable<SettingType>(
      names, &SettingType_IsValid, &SettingType_Name<SettingType>,
      &SettingType_Parse, 0, 63);
  EXPECT_FALSE(SettingType_IsValid(1));
  EXPECT_FALSE(SettingType_IsValid(19));
  EXPECT_FALSE(SettingType_IsValid(47));
  EXPECT_EQ(SettingType_Name(28), "DECODER_SETTING");
  EXPECT_EQ(SettingType_Name(5), "");
}

TEST(SettingSchemeTest, DecoderSettingTravelsAsItsOwnBytes) {
  SettingScheme scheme;
  DecoderSetting* decoder = scheme.mutable_decoder_setting();
  decoder->set_max_input_length(64);
  decoder->add_no_token_candidate_languages(9);
  decoder->mutable_token_decoder_setting()->set_token_decoder_name("T");
  scheme.set_engine_id("e");
  const std::string own = decoder->SerializeAsString();
  EXPECT_EQ(SerializedHex(scheme),
            "0A 01 65 52 " + Hex(std::string(1, static_cast<char>(own.size())) +
                                 own));

  SettingScheme parsed;
  ASSERT_TRUE(parsed.ParseFromString(scheme.SerializeAsString()));
  EXPECT_EQ(parsed.decoder_setting().SerializeAsString(), own);
}

TEST(SettingSchemeTest, MergeMergesSettingsAndKeepsEngineIdWithoutOne) {
  SettingScheme target;
  target.set_engine_id("target");
  target.mutable_decoder_setting()->set_max_input_length(10);
  target.mutable_decoder_setting()->set_ngram_beam_width(5);
  SettingScheme source;
  source.mutable_decoder_setting()->set_max_input_length(20);
  source.mutable_decoder_setting()->set_token_encoding("E");
  source.mutable_version_setting()->set_accessor_version("2");

  target.MergeFrom(source);
  EXPECT_EQ(target.engine_id(), "target");
  EXPECT_EQ(target.decoder_setting().max_input_length(), 20);
  EXPECT_EQ(target.decoder_setting().ngram_beam_width(), 5);
  EXPECT_EQ(target.decoder_setting().token_encoding(), "E");
  EXPECT_EQ(target.version_setting().accessor_version(), "2");

  source.set_engine_id("source");
  target.MergeFrom(source);
  EXPECT_EQ(target.engine_id(), "source");
}

TEST(SettingSchemeTest, DataIdListKeepsOrderAndDuplicates) {
  DataIdList list;
  list.add_data_id("a");
  list.add_data_id("b");
  list.add_data_id("a");
  EXPECT_EQ(SerializedHex(list), "0A 01 61 0A 01 62 0A 01 61");
  DataIdList parsed;
  ASSERT_TRUE(parsed.ParseFromString(list.SerializeAsString()));
  EXPECT_THAT(parsed.data_id(), ElementsAre("a", "b", "a"));
}

TEST(SettingSchemeTest, CutEmbeddedSettingFailsTheWholeScheme) {
  SettingScheme scheme;
  scheme.set_engine_id("e");
  scheme.mutable_decoder_setting()->set_token_encoding("abc");
  std::string bytes = scheme.SerializeAsString();
  ASSERT_EQ(Hex(bytes), "0A 01 65 52 06 CA 04 03 61 62 63");
  // The decoder setting's record claims more than the scheme holds.
  SettingScheme parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes.substr(0, bytes.size() - 1)));
  // The decoder setting's own string claims more than its record holds.
  bytes[4] = 5;
  EXPECT_FALSE(parsed.ParseFromString(bytes.substr(0, bytes.size() - 1)));

  // An undefined field of the scheme is written after the known ones.
  ASSERT_TRUE(ParseHex("EA 01 01 61 0A 01 65", &parsed));
  EXPECT_EQ(SerializedHex(parsed), "0A 01 65 EA 01 01 61");
}

TEST(SettingSchemeTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {SettingScheme::default_instance(),
       "i18n_input.engine.hmm.proto.SettingScheme"},
      {DataIdList::default_instance(),
       "i18n_input.engine.hmm.proto.DataIdList"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
