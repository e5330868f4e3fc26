#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "nlp/corvin/mt/ff_spec.pb.h"
#include "util/coding/wire_format_testing.h"

namespace corvin_mt {
namespace {

using wire_format_testing::LengthDelimited;
using wire_format_testing::Tag;
using wire_format_testing::VarintField;

const std::string kOneAsDouble("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8);

TEST(FFSpecTest, WeightsAreWrittenUnpacked) {
  FF ff;
  ff.set_name("OFFLINE_DISTORTION");
  ff.add_weights(1.0);
  const std::string unpacked =
      "\x0A\x12"
      "OFFLINE_DISTORTION"
      "\x11" +
      kOneAsDouble;
  EXPECT_EQ(ff.SerializeAsString(), unpacked);

  FF packed;
  ASSERT_TRUE(packed.ParseFromString(std::string("\x0A\x12") +
                                     "OFFLINE_DISTORTION" + "\x12\x08" +
                                     kOneAsDouble));
  ASSERT_EQ(packed.weights_size(), 1);
  EXPECT_EQ(packed.weights(0), 1.0);
  EXPECT_EQ(packed.SerializeAsString(), unpacked);
  EXPECT_EQ(ff.GetTypeName(), "corvin_mt.FF");
}

TEST(FFSpecTest, OfflineLanguageModelPayload) {
  FFSpec_FF_Config config;
  config.MutableExtension(ff_offline_lm_spec)->set_ngram_order(3);
  const std::string bytes = config.SerializeAsString();
  EXPECT_EQ(bytes, "\xE2\x12\x02\x18\x03");

  FFSpec_FF_Config back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  ASSERT_TRUE(back.HasExtension(ff_offline_lm_spec));
  EXPECT_EQ(back.GetExtension(ff_offline_lm_spec).ngram_order(), 3u);
  EXPECT_TRUE(back.unknown_fields().empty());

  const FFOfflineLmSpec& absent =
      FFSpec_FF_Config().GetExtension(ff_offline_lm_spec);
  EXPECT_FALSE(absent.has_lm_file());
  EXPECT_FALSE(absent.has_lm_pointer());
  EXPECT_EQ(absent.ngram_order(), 0u);

  // The address bytes travel as they are.
  const FFOfflineLmSpec* address = &absent;
  std::string pointer(sizeof address, '\0');
  std::memcpy(&pointer[0], &address, sizeof address);
  config.MutableExtension(ff_offline_lm_spec)->set_lm_pointer(pointer);
  ASSERT_TRUE(back.ParseFromString(config.SerializeAsString()));
  EXPECT_EQ(back.GetExtension(ff_offline_lm_spec).lm_pointer(), pointer);
}

TEST(FFSpecTest, CarriedPayloadDefaults) {
  const FFLexReordSpec lex;
  EXPECT_EQ(lex.option_b(), -1);
  EXPECT_EQ(lex.option_c(), 20971520);
  EXPECT_EQ(lex.option_d(), 500);
  EXPECT_EQ(lex.option_e(), 2.0);
  EXPECT_EQ(lex.option_f(), 4);
  EXPECT_EQ(lex.option_g(), 52428800);
  EXPECT_EQ(lex.option_h(), 0.1f);
  EXPECT_EQ(lex.SerializeAsString(), "");

  FFLMConfigSpec lm;
  lm.set_option_e(7);
  lm.add_components()->set_option_b(1.5f);
  lm.Clear();
  EXPECT_EQ(lm.option_e(), -2);
  EXPECT_EQ(lm.components_size(), 0);
  EXPECT_EQ(FFForcedSpec().option_a(), 6);
  EXPECT_EQ(FFLMConfigSpec_Backoff().GetTypeName(),
            "corvin_mt.FFLMConfigSpec.Backoff");
}

TEST(FFSpecTest, ModeNames) {
  EXPECT_EQ(FFSpec_Mode_Name(static_cast<FFSpec_Mode>(0)), "");
  EXPECT_EQ(FFSpec_Mode_Name(static_cast<FFSpec_Mode>(4)), "");
  EXPECT_EQ(FFSpec_Mode_Name(FFSpec::BATCH), "BATCH");
  EXPECT_TRUE(FFSpec_Mode_IsValid(1));
  EXPECT_FALSE(FFSpec_Mode_IsValid(4));
  FFSpec_Mode mode = FFSpec::QUEUE;
  EXPECT_FALSE(FFSpec_Mode_Parse("normal", &mode));
  EXPECT_EQ(mode, FFSpec::QUEUE);
  EXPECT_TRUE(FFSpec_Mode_Parse("NORMAL", &mode));
  EXPECT_EQ(mode, FFSpec::NORMAL);
}

TEST(FFSpecTest, MergeAppendsEntriesAndMergesPayloads) {
  FFSpec a;
  FFSpec_FF* lm = a.add_ffs();
  lm->set_name("OFFLINE_LM");
  lm->add_configs()->MutableExtension(ff_offline_lm_spec)->set_ngram_order(3);
  FFSpec b = a;
  a.MergeFrom(b);
  ASSERT_EQ(a.ffs_size(), 2);
  EXPECT_EQ(a.ffs(1).name(), "OFFLINE_LM");
  EXPECT_EQ(a.ffs(1).configs(0).GetExtension(ff_offline_lm_spec).ngram_order(),
            3u);

  FFSpec_FF_Config x;
  x.MutableExtension(ff_offline_lm_spec)->set_lm_file("f");
  FFSpec_FF_Config y;
  y.MutableExtension(ff_offline_lm_spec)->set_ngram_order(2);
  x.MergeFrom(y);
  EXPECT_EQ(x.GetExtension(ff_offline_lm_spec).lm_file(), "f");
  EXPECT_EQ(x.GetExtension(ff_offline_lm_spec).ngram_order(), 2u);
  EXPECT_TRUE(a.IsInitialized());
}

TEST(FFSpecTest, UnregisteredExtensionNumbersAreKept) {
  // 400 on FFSpec.FF: in the range, declared by nothing.
  const std::string bytes =
      LengthDelimited(1, "OFFLINE_LM") + LengthDelimited(400, "\x08\x01");
  FFSpec_FF ff;
  ASSERT_TRUE(ff.ParseFromString(bytes));
  EXPECT_EQ(ff.name(), "OFFLINE_LM");
  EXPECT_EQ(ff.SerializeAsString(), bytes);
  EXPECT_EQ(bytes.substr(12, 2), "\x82\x19");
}

}  // namespace
}  // namespace corvin_mt
