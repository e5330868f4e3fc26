// Whole texts through the text entry on the German-English demo package.
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Pair;

class DemoTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict", "en",
                       "de", "25", &state_));
  }
  void TearDown() override { UnloadDictionary(&state_); }

  MergedDictState state_;
};

TEST_F(DemoTextTest, OneWordTranslatesWithItsLexicon) {
  std::string translation;
  offline::service::ExecutionInfo info;
  Lexicon lexicon;
  const absl::Status status =
      DoTranslate(state_, false, "en", "de", "house", true, nullptr,
                  &translation, nullptr, &info, &lexicon);
  EXPECT_TRUE(status.ok()) << status;
  EXPECT_EQ(translation, "Haus");
  EXPECT_EQ(info.source(), offline::service::SOURCE_STT);
  EXPECT_THAT(lexicon, Contains(Pair("noun", "Haus")));
  for (const auto& [part_of_speech, target] : lexicon) {
    EXPECT_FALSE(part_of_speech.empty()) << target;
  }

  EXPECT_TRUE(DoTranslate(state_, false, "en", "de", "good house", true,
                          nullptr, &translation, nullptr, &info, &lexicon)
                  .code() != absl::StatusCode::kInternal);
  EXPECT_THAT(lexicon, IsEmpty());
}

}  // namespace
}  // namespace translating::native_app::mergeddict
