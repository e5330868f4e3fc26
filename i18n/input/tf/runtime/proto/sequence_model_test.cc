#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/tf/runtime/proto/sequence_model.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace tf {
namespace runtime {
namespace proto {
namespace {

using ::testing::ElementsAre;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

TEST(SequenceModelTest, PathFloatsAreWrittenUnpacked) {
  SequencePath path;
  path.add_floats_3(1.0f);
  path.add_floats_3(2.0f);
  EXPECT_EQ(SerializedHex(path), "1D 00 00 80 3F 1D 00 00 00 40");

  SequencePath parsed;
  ASSERT_TRUE(ParseHex("1A 08 00 00 80 3F 00 00 00 40", &parsed));
  EXPECT_THAT(parsed.floats_3(), ElementsAre(1.0f, 2.0f));
  EXPECT_EQ(SerializedHex(parsed), SerializedHex(path));

  // A packed record of a length that is no multiple of four is refused.
  EXPECT_FALSE(ParseHex("1A 03 00 00 80", &parsed));
}

TEST(SequenceModelTest, PathFieldsInNumberOrder) {
  SequencePath path;
  ASSERT_TRUE(ParseHex("1D 00 00 80 3F 15 00 00 00 40 0A 05 0A 01 61 10 02",
                       &path));
  ASSERT_EQ(path.labels_size(), 1);
  EXPECT_EQ(path.labels(0).text_1(), "a");
  EXPECT_EQ(path.labels(0).int_2(), 2);
  EXPECT_EQ(path.float_2(), 2.0f);
  EXPECT_EQ(SerializedHex(path),
            "0A 05 0A 01 61 10 02 15 00 00 00 40 1D 00 00 80 3F");
}

TEST(SequenceModelTest, ResultKeepsUndefinedFieldOneAfterItsLists) {
  SequenceModelResult result;
  ASSERT_TRUE(ParseHex("08 05 12 02 0A 00 12 00", &result));
  EXPECT_EQ(result.path_lists_size(), 2);
  EXPECT_EQ(result.path_lists(0).paths_size(), 1);
  EXPECT_EQ(SerializedHex(result), "12 02 0A 00 12 00 08 05");
}

TEST(SequenceModelTest, ByteForms) {
  SequenceModelOptions options;
  options.set_flag_2(true);
  EXPECT_EQ(SerializedHex(options), "10 01");
  options.Clear();
  options.set_int_3(-1);
  EXPECT_EQ(SerializedHex(options), std::string("18 ") + kMinusOneVarintHex);
  options.Clear();
  options.set_flag_1(false);
  EXPECT_EQ(SerializedHex(options), "08 00");

  SequencePathList list;
  EXPECT_EQ(SerializedHex(list), "");
  list.add_paths();
  list.add_paths();
  EXPECT_EQ(SerializedHex(list), "0A 00 0A 00");

  Label label;
  label.set_int_2(-1);
  EXPECT_EQ(SerializedHex(label), std::string("10 ") + kMinusOneVarintHex);
}

TEST(SequenceModelTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {SequenceModelOptions::default_instance(),
       "i18n_input.tf.runtime.proto.SequenceModelOptions"},
      {Label::default_instance(), "i18n_input.tf.runtime.proto.Label"},
      {SequencePath::default_instance(),
       "i18n_input.tf.runtime.proto.SequencePath"},
      {SequencePathList::default_instance(),
       "i18n_input.tf.runtime.proto.SequencePathList"},
      {SequenceModelResult::default_instance(),
       "i18n_input.tf.runtime.proto.SequenceModelResult"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace runtime
}  // namespace tf
}  // namespace i18n_input
