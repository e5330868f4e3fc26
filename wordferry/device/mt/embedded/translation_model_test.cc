#include <cstdint>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/coding/wire_format_testing.h"
#include "wordferry/device/mt/embedded/translation_model.pb.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

using ::testing::ElementsAre;

using ::wire_format_testing::LengthDelimited;
using ::wire_format_testing::Varint;
using ::wire_format_testing::VarintField;

TEST(TranslationModelSpecTest, TypeNames) {
  EXPECT_EQ(TranslationModelSpec().GetTypeName(),
            "wordferry.device.mt.embedded.TranslationModelSpec");
  EXPECT_EQ(TranslationModelParams().GetTypeName(),
            "wordferry.device.mt.embedded.TranslationModelParams");
  EXPECT_EQ(TranslationEncoderParams().GetTypeName(),
            "wordferry.device.mt.embedded.TranslationEncoderParams");
  EXPECT_EQ(TranslationDecoderParams().GetTypeName(),
            "wordferry.device.mt.embedded.TranslationDecoderParams");
  EXPECT_EQ(Metadata().GetTypeName(), "wordferry.device.mt.embedded.Metadata");
  EXPECT_EQ(inference::PipelineRef().GetTypeName(),
            "wordferry.device.inference.PipelineRef");
  EXPECT_EQ(quillon::type::Date().GetTypeName(), "quillon.type.Date");
}

TEST(TranslationModelSpecTest, EmptyInputHasNoModel) {
  TranslationModelSpec spec;
  ASSERT_TRUE(spec.ParseFromArray("", 0));
  EXPECT_EQ(spec.model_oneof_case(), TranslationModelSpec::MODEL_ONEOF_NOT_SET);
  EXPECT_FALSE(spec.has_metadata());
}

TEST(TranslationModelSpecTest, LaterOneofMemberWins) {
  const std::string model_params =
      LengthDelimited(4, VarintField(5, 30));  // max_sequence_length 30
  const std::string hybrid = LengthDelimited(
      6, LengthDelimited(4, VarintField(1, 4)));  // num_threads 4
  TranslationModelSpec spec;
  ASSERT_TRUE(spec.ParseFromString(model_params + hybrid));
  EXPECT_EQ(spec.model_oneof_case(), TranslationModelSpec::kHybridModelParams);
  EXPECT_EQ(spec.hybrid_model_params().inference_params().num_threads(), 4);
  EXPECT_EQ(spec.SerializeAsString(), hybrid);

  ASSERT_TRUE(spec.ParseFromString(hybrid + model_params));
  EXPECT_EQ(spec.model_oneof_case(), TranslationModelSpec::kModelParams);
  EXPECT_EQ(spec.model_params().max_sequence_length(), 30);
}

TEST(TranslationModelSpecTest, RepeatedAndSingularFieldsMergeOnTheWire) {
  quillon::type::Date date;
  date.set_year(2021);
  const std::string wire =
      LengthDelimited(1, "en") + LengthDelimited(1, "de") +
      LengthDelimited(2, "fr") +
      LengthDelimited(4, VarintField(5, 30) + VarintField(5, 50)) +
      LengthDelimited(5, LengthDelimited(1, "decoder_step_0") +
                             LengthDelimited(2, "dec.wfp")) +
      LengthDelimited(7, LengthDelimited(3, "m1")) +
      LengthDelimited(7, LengthDelimited(2, date.SerializeAsString()));
  TranslationModelSpec spec;
  ASSERT_TRUE(spec.ParseFromString(wire));
  EXPECT_THAT(spec.source_languages(), ElementsAre("en", "de"));
  EXPECT_THAT(spec.target_languages(), ElementsAre("fr"));
  EXPECT_EQ(spec.model_params().max_sequence_length(), 50);
  ASSERT_EQ(spec.pipeline_refs_size(), 1);
  EXPECT_EQ(spec.pipeline_refs(0).name(), "decoder_step_0");
  EXPECT_EQ(spec.pipeline_refs(0).file(), "dec.wfp");
  EXPECT_EQ(spec.metadata().model_name(), "m1");
  EXPECT_EQ(spec.metadata().build_date().year(), 2021);
  EXPECT_FALSE(spec.metadata().build_date().has_month());
}

TEST(TranslationModelSpecTest, UnknownFieldsAndEnumValuesAreWrittenBack) {
  // Field 3 is unused: kept and written after the known fields.
  const std::string field3 = LengthDelimited(3, "xyz");
  const std::string languages = LengthDelimited(1, "en");
  TranslationModelSpec spec;
  ASSERT_TRUE(spec.ParseFromString(field3 + languages));
  EXPECT_EQ(spec.SerializeAsString(), languages + field3);

  // A model_type outside the enum stays an unknown varint of field 1.
  const std::string bad_type = VarintField(1, 7);
  const std::string name = LengthDelimited(3, "m");
  Metadata metadata;
  ASSERT_TRUE(metadata.ParseFromString(bad_type + name));
  EXPECT_FALSE(metadata.has_model_type());
  EXPECT_EQ(metadata.model_type(), Metadata::MODEL_TYPE_UNSPECIFIED);
  EXPECT_EQ(metadata.SerializeAsString(), name + bad_type);

  // A known field with another wire type is kept as unknown too.
  const std::string wrong_wire = LengthDelimited(5, "ab");
  TranslationModelParams params;
  ASSERT_TRUE(params.ParseFromString(wrong_wire));
  EXPECT_FALSE(params.has_max_sequence_length());
  EXPECT_EQ(params.SerializeAsString(), wrong_wire);
}

TEST(TranslationModelParamsTest, DefaultsAndClear) {
  TranslationModelParams params;
  ASSERT_TRUE(params.ParseFromString(""));
  EXPECT_EQ(params.max_batch_size(), 1);
  EXPECT_FALSE(params.keep_source_order());
  EXPECT_EQ(params.max_sequence_length(), 0);
  EXPECT_EQ(params.beam_search_params().coverage_penalty_weight(), 0.2f);
  EXPECT_EQ(params.decoder_params().max_length_multiplier(), 0);

  params.set_max_batch_size(8);
  params.set_keep_source_order(true);
  params.set_max_sequence_length(40);
  params.mutable_encoder_params()->set_num_layers(3);
  params.Clear();
  EXPECT_EQ(params.max_batch_size(), 1);
  EXPECT_FALSE(params.keep_source_order());
  EXPECT_EQ(params.max_sequence_length(), 0);
  EXPECT_FALSE(params.has_encoder_params());
  EXPECT_EQ(params.SerializeAsString(), "");
}

TEST(MetadataTest, ModelTypeNames) {
  Metadata_ModelType type;
  ASSERT_TRUE(Metadata_ModelType_Parse("PREMIUM", &type));
  EXPECT_EQ(type, 2);
  EXPECT_FALSE(Metadata_ModelType_Parse("DELUXE", &type));
  EXPECT_EQ(Metadata_ModelType_Name(Metadata::STANDARD), "STANDARD");
  EXPECT_EQ(Metadata_ModelType_Name(0), "MODEL_TYPE_UNSPECIFIED");
  EXPECT_EQ(Metadata_ModelType_Name(3), "");
  EXPECT_TRUE(Metadata_ModelType_IsValid(2));
  EXPECT_FALSE(Metadata_ModelType_IsValid(-1));
}

}  // namespace
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
