#include <string>

#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"

namespace nlp {
namespace {

TEST(NMTDecoderOptionsTest, WireForm) {
  NMTDecoderOptions options;
  options.set_max_length_factor(2.5f);
  EXPECT_EQ(options.SerializeAsString(), std::string("\x45\x00\x00\x20\x40", 5));

  options.Clear();
  options.set_num_nodes(-1);
  EXPECT_EQ(options.SerializeAsString().size(), 11u);

  // Field 20 (varint 7) between known fields comes back after them.
  const std::string unknown("\x08\x05\xa0\x01\x07\x48\x03", 7);
  ASSERT_TRUE(options.ParseFromString(unknown));
  EXPECT_EQ(options.source_language(), 5);
  EXPECT_EQ(options.num_buckets(), 3);
  EXPECT_EQ(options.SerializeAsString(),
            std::string("\x08\x05\x48\x03\xa0\x01\x07", 7));
  EXPECT_EQ(options.GetTypeName(), "nlp.NMTDecoderOptions");

  NMTDecoderOptions empty;
  ASSERT_TRUE(empty.ParseFromString(""));
  EXPECT_FALSE(empty.has_max_length_factor());
  EXPECT_EQ(empty.max_length_factor(), 0.0f);
}

}  // namespace
}  // namespace nlp
