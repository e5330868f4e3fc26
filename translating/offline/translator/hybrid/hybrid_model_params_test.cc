#include <cstdint>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/coding/wire_format_testing.h"
#include "translating/offline/translator/hybrid/hybrid_model_params.pb.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

using ::wire_format_testing::LengthDelimited;
using ::wire_format_testing::Varint;
using ::wire_format_testing::VarintField;

TEST(HybridModelParamsTest, TypeNames) {
  EXPECT_EQ(DecoderParams().GetTypeName(),
            "translating.offline.translator.hybrid.DecoderParams");
  EXPECT_EQ(QuellixParams().GetTypeName(),
            "translating.offline.translator.hybrid.QuellixParams");
  EXPECT_EQ(InferenceParams().GetTypeName(),
            "translating.offline.translator.hybrid.InferenceParams");
  EXPECT_EQ(HybridModelParams().GetTypeName(),
            "translating.offline.translator.hybrid.HybridModelParams");
}

TEST(InferenceParamsTest, EmptyInputReadsDefaultsAndWritesNothing) {
  InferenceParams params;
  ASSERT_TRUE(params.ParseFromArray("", 0));
  EXPECT_EQ(params.num_threads(), 1);
  EXPECT_EQ(params.max_batch_size(), 1);
  EXPECT_EQ(params.max_sequence_length(), 0);
  EXPECT_TRUE(params.dynamic_shapes());
  EXPECT_FALSE(params.batch_major());
  EXPECT_FALSE(params.release_dynamic_tensors());
  EXPECT_TRUE(params.batch_sizes().empty());
  EXPECT_TRUE(params.sequence_lengths().empty());
  EXPECT_EQ(params.delegate_case(), InferenceParams::DELEGATE_NOT_SET);
  EXPECT_EQ(params.SerializeAsString(), "");
}

TEST(InferenceParamsTest, PlainListElementsComeBackPacked) {
  InferenceParams params;
  ASSERT_TRUE(params.ParseFromString(VarintField(7, 4) + VarintField(7, 1) +
                                     VarintField(7, 4)));
  EXPECT_THAT(params.batch_sizes(), ElementsAre(4, 1, 4));
  EXPECT_EQ(params.SerializeAsString(), std::string("\x3A\x03\x04\x01\x04"));

  // Packed and plain forms parse into one list, in wire order.
  ASSERT_TRUE(params.ParseFromString(LengthDelimited(8, "\x05\x06") +
                                     VarintField(8, 7)));
  EXPECT_THAT(params.sequence_lengths(), ElementsAre(5, 6, 7));
}

TEST(InferenceParamsTest, ClearRestoresDefaults) {
  InferenceParams params;
  params.set_dynamic_shapes(false);
  params.set_num_threads(4);
  params.set_max_batch_size(8);
  params.set_max_sequence_length(64);
  params.set_batch_major(true);
  params.add_batch_sizes(2);
  params.mutable_quellix_params()->set_delegate_option_1(1);
  params.Clear();
  EXPECT_TRUE(params.dynamic_shapes());
  EXPECT_FALSE(params.has_dynamic_shapes());
  EXPECT_EQ(params.num_threads(), 1);
  EXPECT_EQ(params.max_batch_size(), 1);
  EXPECT_EQ(params.max_sequence_length(), 0);
  EXPECT_FALSE(params.batch_major());
  EXPECT_TRUE(params.batch_sizes().empty());
  EXPECT_FALSE(params.has_quellix_params());
}

TEST(DecoderParamsTest, LaterStepBoundWins) {
  DecoderParams params;
  ASSERT_TRUE(params.ParseFromString(VarintField(1, 3) + VarintField(3, 90)));
  EXPECT_EQ(params.target_seq_len_param_case(), DecoderParams::kMaxLength);
  EXPECT_EQ(params.max_length(), 90);
  EXPECT_FALSE(params.has_max_length_multiplier());

  ASSERT_TRUE(params.ParseFromString(VarintField(3, 90) + VarintField(1, 3)));
  EXPECT_EQ(params.target_seq_len_param_case(),
            DecoderParams::kMaxLengthMultiplier);
  EXPECT_EQ(params.max_length_multiplier(), 3);

  ASSERT_TRUE(params.ParseFromString(""));
  EXPECT_EQ(params.target_seq_len_param_case(),
            DecoderParams::TARGET_SEQ_LEN_PARAM_NOT_SET);
  EXPECT_EQ(params.beam_search_params().length_penalty_exponent(), 0.2f);
}

TEST(DecoderParamsTest, NegativeMaxLengthTakesTenBytes) {
  DecoderParams params;
  params.set_max_length(-1);
  const std::string wire = params.SerializeAsString();
  ASSERT_EQ(wire.size(), 11u);
  EXPECT_EQ(static_cast<uint8_t>(wire[0]), 24);
  EXPECT_EQ(wire.substr(1), std::string(9, '\xFF') + "\x01");
}

TEST(HybridModelParamsTest, LaterTokenizerWinsAndMapKeepsLaterValue) {
  const std::string wpm = LengthDelimited(1, LengthDelimited(1, "src.model"));
  const std::string spm = LengthDelimited(6, LengthDelimited(1, "src.spm"));
  HybridModelParams params;
  ASSERT_TRUE(params.ParseFromString(wpm + spm));
  EXPECT_EQ(params.source_tokenizer_params_case(),
            HybridModelParams::kSourceSpmParams);
  EXPECT_EQ(params.source_spm_params().model_file(), "src.spm");
  ASSERT_TRUE(params.ParseFromString(spm + wpm));
  EXPECT_EQ(params.source_tokenizer_params_case(),
            HybridModelParams::kSourceWpmParams);

  auto entry = [](const std::string& key, const std::string& value) {
    return LengthDelimited(
        5, LengthDelimited(1, key) + LengthDelimited(2, value));
  };
  ASSERT_TRUE(params.ParseFromString(entry("encoder_0", "a.tflite") +
                                     entry("decoder_step_0", "s.tflite") +
                                     entry("encoder_0", "b.tflite")));
  EXPECT_THAT(params.tflite_model_paths(),
              UnorderedElementsAre(Pair("encoder_0", "b.tflite"),
                                   Pair("decoder_step_0", "s.tflite")));
}

TEST(HybridModelParamsTest, FieldsAreWrittenInNumberOrder) {
  HybridModelParams params;
  params.mutable_target_spm_params()->set_model_file("t");   // 7
  params.mutable_inference_params()->set_num_threads(2);     // 4
  params.mutable_source_wpm_params()->set_vocab_file("v");   // 1
  params.mutable_decoder_params()->set_max_length(5);        // 3
  const std::string wire = params.SerializeAsString();
  EXPECT_EQ(wire, LengthDelimited(1, LengthDelimited(2, "v")) +
                      LengthDelimited(3, VarintField(3, 5)) +
                      LengthDelimited(4, VarintField(1, 2)) +
                      LengthDelimited(7, LengthDelimited(1, "t")));
  HybridModelParams copy;
  ASSERT_TRUE(copy.ParseFromString(wire));
  EXPECT_EQ(copy.SerializeAsString(), wire);
}

}  // namespace
}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
