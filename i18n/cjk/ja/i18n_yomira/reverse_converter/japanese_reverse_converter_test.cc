#include "i18n/cjk/ja/i18n_yomira/reverse_converter/japanese_reverse_converter.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_testing.h"

namespace i18n_yomira {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tokenizer::kTestNounId;
using tokenizer::SegmentationConstraint;

std::vector<size_t> NoBoundaryPositions(absl::string_view text) {
  std::vector<size_t> positions;
  for (const SegmentationConstraint& constraint :
       CreateConstraintForConsecutiveAlphanumeric(text)) {
    EXPECT_EQ(constraint.type, SegmentationConstraint::CONSTRAINT_NO_BOUNDARY);
    positions.push_back(constraint.begin);
  }
  return positions;
}

TEST(AlphanumericConstraintsTest, RunsOfDigitsAndLetters) {
  EXPECT_THAT(NoBoundaryPositions("１２３"), ElementsAre(3, 6));
  EXPECT_THAT(NoBoundaryPositions("a1"), IsEmpty());
  EXPECT_THAT(NoBoundaryPositions("ab東cd"), ElementsAre(1, 6));
  EXPECT_THAT(NoBoundaryPositions(""), IsEmpty());
}

class JapaneseReverseConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    absl::StatusOr<std::string> blob =
        writer::WriteTokenizerModel(tokenizer::SmallTokenizerModel(
            {{"東京", "とうきょう", 100, kTestNounId, kTestNounId},
             {"東", "ひがし", 300, kTestNounId, kTestNounId},
             {"京", "きょう", 300, kTestNounId, kTestNounId},
             {"橋", "はし", 300, kTestNounId, kTestNounId, /*accent=*/1}}));
    ASSERT_TRUE(blob.ok()) << blob.status();
    bytes_ = std::make_unique<tokenizer::AlignedModelBytes>(*blob);
    auto converter =
        JapaneseReverseConverterImpl::Create(bytes_->data(), bytes_->size());
    ASSERT_TRUE(converter.ok()) << converter.status();
    converter_ = *std::move(converter);
  }

  std::unique_ptr<tokenizer::AlignedModelBytes> bytes_;
  std::unique_ptr<JapaneseReverseConverterImpl> converter_;
};

TEST_F(JapaneseReverseConverterTest, ReverseConvert) {
  std::vector<std::string> results;
  EXPECT_TRUE(converter_->ReverseConvert("東京", &results));
  // Digits stay one piece; accent marks stay in the reading.
  EXPECT_TRUE(converter_->ReverseConvert("橋12東", &results));
  EXPECT_THAT(results, ElementsAre("とうきょう", "はし_112ひがし"));
  EXPECT_FALSE(converter_->ReverseConvert("", &results));
  EXPECT_FALSE(converter_->ReverseConvert(std::string(2049, 'a'), &results));
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(JapaneseReverseConverterTest, ReverseConvertToSegments) {
  std::vector<std::vector<ResultSegment>> results;
  ASSERT_TRUE(converter_->ReverseConvertToSegments("東京", 3, &results));
  ASSERT_EQ(results.size(), 2u);
  ASSERT_EQ(results[0].size(), 1u);
  EXPECT_EQ(results[0][0].surface, "東京");
  EXPECT_EQ(results[0][0].reading, "とうきょう");
  EXPECT_EQ(results[0][0].left_pos, "pos11");
  ASSERT_EQ(results[1].size(), 2u);
  EXPECT_EQ(results[1][1].reading, "きょう");

  results.clear();
  EXPECT_TRUE(converter_->ReverseConvertToSegments("東京", -1, &results));
  EXPECT_THAT(results, IsEmpty());
  EXPECT_TRUE(converter_->ReverseConvertToSegments("東京", &results));
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(
      converter_->ReverseConvertToSegments(std::string(2049, 'a'), &results));
  EXPECT_FALSE(converter_->ReverseConvertToSegments("", &results));
}

TEST(JapaneseReverseConverterCreateTest, BrokenModelGivesStatus) {
  tokenizer::AlignedModelBytes bytes("broken");
  auto converter = JapaneseReverseConverterImpl::Create(bytes.data(), 6);
  EXPECT_EQ(converter.status().message(),
            "Serialized binary image is broken: size = 6");
}

}  // namespace
}  // namespace i18n_yomira
