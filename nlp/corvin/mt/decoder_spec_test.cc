#include <cstdint>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"
#include "util/coding/wire_format_testing.h"

namespace corvin_mt {
namespace {

using wire_format_testing::LengthDelimited;
using wire_format_testing::Tag;
using wire_format_testing::Varint;
using wire_format_testing::VarintField;

void ExpectDefaults(const DecoderSpec_Config& config) {
  EXPECT_EQ(config.label(), "");
  EXPECT_EQ(config.max_phrase_bigrams(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(config.max_jump_width(), 4);
  EXPECT_EQ(config.beamsize_cardinality(), 100);
  EXPECT_EQ(config.beamsize_coverage(), 10);
  EXPECT_EQ(config.expansion_beam_factor(), 2);
  EXPECT_EQ(config.max_coverage_blocks(), 2);
  EXPECT_EQ(config.max_graph_alternatives(), 100);
  EXPECT_EQ(config.pruning_level(), 0);
  EXPECT_EQ(config.beam_threshold(), 1e20f);
  EXPECT_FALSE(config.single_best_decoding_only());
  EXPECT_TRUE(config.use_rest_cost());
  EXPECT_FALSE(config.release_finished_stacks());
  EXPECT_EQ(config.ffs_size(), 0);

  EXPECT_FALSE(config.has_label());
  EXPECT_FALSE(config.has_max_phrase_bigrams());
  EXPECT_FALSE(config.has_max_jump_width());
  EXPECT_FALSE(config.has_beamsize_cardinality());
  EXPECT_FALSE(config.has_beamsize_coverage());
  EXPECT_FALSE(config.has_expansion_beam_factor());
  EXPECT_FALSE(config.has_max_coverage_blocks());
  EXPECT_FALSE(config.has_max_graph_alternatives());
  EXPECT_FALSE(config.has_pruning_level());
  EXPECT_FALSE(config.has_beam_threshold());
  EXPECT_FALSE(config.has_single_best_decoding_only());
  EXPECT_FALSE(config.has_use_rest_cost());
  EXPECT_FALSE(config.has_release_finished_stacks());
  EXPECT_EQ(config.SerializeAsString(), "");
}

TEST(DecoderSpecTest, EmptyConfigReadsDefaults) {
  DecoderSpec_Config config;
  ASSERT_TRUE(config.ParseFromString(""));
  ExpectDefaults(config);
  EXPECT_EQ(config.GetTypeName(), "corvin_mt.DecoderSpec.Config");
  EXPECT_EQ(DecoderSpec().GetTypeName(), "corvin_mt.DecoderSpec");
  EXPECT_EQ(ChartSpec_Config().GetTypeName(), "corvin_mt.ChartSpec.Config");
}

TEST(DecoderSpecTest, FieldsSetToTheirDefaultsAreWritten) {
  DecoderSpec_Config config;
  config.set_max_jump_width(4);
  EXPECT_EQ(config.SerializeAsString(), "\x18\x04");

  config.Clear();
  config.set_use_rest_cost(false);
  EXPECT_EQ(config.SerializeAsString(), std::string("\x60\x00", 2));

  config.Clear();
  config.set_beam_threshold(0.5);
  config.set_label("ab");
  EXPECT_EQ(config.SerializeAsString(), std::string("\x0A\x02"
                                                    "ab"
                                                    "\x55\x00\x00\x00\x3F",
                                                    9));
}

TEST(DecoderSpecTest, WideVarints) {
  DecoderSpec_Config config;
  config.set_max_phrase_bigrams(std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(config.SerializeAsString(),
            "\x10" + std::string(9, '\xFF') + "\x01");

  config.Clear();
  config.set_max_jump_width(-1);
  const std::string bytes = config.SerializeAsString();
  EXPECT_EQ(bytes, "\x18" + std::string(9, '\xFF') + "\x01");
  DecoderSpec_Config back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.max_jump_width(), -1);
}

TEST(DecoderSpecTest, ClearRestoresDefaults) {
  DecoderSpec_Config config;
  config.set_label("l");
  config.set_max_phrase_bigrams(1);
  config.set_max_jump_width(9);
  config.set_beamsize_cardinality(1);
  config.set_beamsize_coverage(1);
  config.set_expansion_beam_factor(1);
  config.set_max_coverage_blocks(1);
  config.set_max_graph_alternatives(1);
  config.set_pruning_level(3);
  config.set_beam_threshold(1);
  config.set_single_best_decoding_only(true);
  config.set_use_rest_cost(false);
  config.set_release_finished_stacks(true);
  config.add_ffs()->set_name("OFFLINE_LM");
  ASSERT_TRUE(
      config.ParseFromString(config.SerializeAsString() + VarintField(20, 1)));
  config.Clear();
  ExpectDefaults(config);
}

TEST(DecoderSpecTest, UnknownFieldsAreKeptAfterTheKnownOnes) {
  // Field 20, then a known field, then field 3 with the wrong wire type.
  const std::string unknown = VarintField(20, 7);
  const std::string wrong_type = LengthDelimited(3, "x");
  DecoderSpec_Config config;
  ASSERT_TRUE(
      config.ParseFromString(unknown + VarintField(4, 50) + wrong_type));
  EXPECT_EQ(config.beamsize_cardinality(), 50);
  EXPECT_FALSE(config.has_max_jump_width());
  EXPECT_EQ(config.max_jump_width(), 4);
  EXPECT_EQ(config.SerializeAsString(),
            VarintField(4, 50) + unknown + wrong_type);
}

TEST(DecoderSpecTest, LastSingularValueWinsAndSubMessagesMerge) {
  FFSpec first;
  first.add_ffs()->set_name("OFFLINE_LM");
  FFSpec second;
  second.add_ffs()->set_name("OFFLINE_PHRASE");
  const std::string bytes =
      VarintField(3, 0) + LengthDelimited(1, first.SerializeAsString()) +
      VarintField(3, 1) + LengthDelimited(1, second.SerializeAsString());
  DecoderSpec spec;
  ASSERT_TRUE(spec.ParseFromString(bytes));
  EXPECT_TRUE(spec.option_c());
  ASSERT_EQ(spec.ff_spec().ffs_size(), 2);
  EXPECT_EQ(spec.ff_spec().ffs(1).name(), "OFFLINE_PHRASE");
}

TEST(DecoderSpecTest, MergeAppendsConfigurations) {
  DecoderSpec a;
  a.add_configs()->set_label("mttrain_srclang=en,mttrain_trglang=de");
  a.mutable_ff_spec()->add_ffs()->set_name("OFFLINE_LM");
  DecoderSpec b = a;
  b.mutable_configs(0)->set_max_jump_width(2);
  a.MergeFrom(b);
  ASSERT_EQ(a.configs_size(), 2);
  EXPECT_EQ(a.configs(0).label(), a.configs(1).label());
  EXPECT_EQ(a.configs(1).max_jump_width(), 2);
  ASSERT_EQ(a.ff_spec().ffs_size(), 2);
  EXPECT_EQ(a.ff_spec().ffs(1).name(), "OFFLINE_LM");

  a.clear_ff_spec();
  EXPECT_FALSE(a.has_ff_spec());
  a.mutable_configs(0)->clear_ffs();
  a.CopyFrom(a);
  EXPECT_EQ(a.configs_size(), 2);
}

TEST(DecoderSpecTest, ChartSpecKeepsUnregisteredExtensions) {
  ChartSpec_Config config;
  config.set_label("l");
  config.add_entries("a");
  config.add_extra_entries("a");
  const std::string extension = LengthDelimited(100, "xyz");
  const std::string bytes = config.SerializeAsString() + extension;
  ChartSpec_Config back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.SerializeAsString(), bytes);
  EXPECT_TRUE(back.IsInitialized());

  ChartSpec spec;
  ASSERT_TRUE(spec.ParseFromString(LengthDelimited(1, bytes) + extension));
  EXPECT_EQ(spec.configs(0).extra_entries(0), "a");
  EXPECT_EQ(spec.SerializeAsString(), LengthDelimited(1, bytes) + extension);
}

TEST(DecoderSpecTest, BrokenBytesFailToParse) {
  DecoderSpec spec;
  // A length running past the end, and a varint cut short.
  EXPECT_FALSE(spec.ParseFromString(Tag(2, 2) + Varint(10) + "\x18\x04"));
  EXPECT_FALSE(spec.ParseFromString(Tag(3, 0) + "\x80"));
  EXPECT_FALSE(spec.ParseFromString(Tag(2, 2) + Varint(1) + "\x18"));
}

}  // namespace
}  // namespace corvin_mt
