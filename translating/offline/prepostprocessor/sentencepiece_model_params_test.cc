#include "translating/offline/prepostprocessor/sentencepiece_model_params.pb.h"

#include <string>

#include "gtest/gtest.h"

namespace translating::offline::prepostprocessor {
namespace {

TEST(SentencePieceModelParamsTest, FieldsAndUnknownFieldsRoundTrip) {
  SentencePieceModelParams params;
  params.set_model_file("spm.model");
  params.set_spare_text("kept");
  // An unknown varint field 9 after the known fields.
  const std::string bytes = params.SerializeAsString() + std::string("\x48\x05", 2);
  SentencePieceModelParams parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.model_file(), "spm.model");
  EXPECT_EQ(parsed.spare_text(), "kept");
  EXPECT_EQ(parsed.SerializeAsString(), bytes);
  EXPECT_EQ(parsed.GetTypeName(),
            "translating.offline.prepostprocessor.SentencePieceModelParams");
}

TEST(SentencePieceModelParamsTest, MergeOverwritesOnlySetFields) {
  SentencePieceModelParams into;
  into.set_model_file("a.model");
  into.set_spare_text("x");
  SentencePieceModelParams from;
  from.set_model_file("b.model");
  into.MergeFrom(from);
  EXPECT_EQ(into.model_file(), "b.model");
  EXPECT_EQ(into.spare_text(), "x");
}

}  // namespace
}  // namespace translating::offline::prepostprocessor
