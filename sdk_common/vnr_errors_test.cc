#include "sdk_common/vnr_errors.h"

#include "gtest/gtest.h"
#include "sdk_common/vnr_progress.h"

namespace {

TEST(VNRErrorsTest, HttpStatusMapping) {
  const std::pair<int, int> cases[] = {
      {400, 3}, {401, 16}, {403, 7},  {404, 5},  {409, 10}, {429, 8},
      {499, 1}, {501, 12}, {503, 14}, {504, 4},  {408, 2},  {500, 2},
      {599, 2}, {200, 2},  {402, 2},  {502, 2},
  };
  for (const auto& [status, code] : cases) {
    platform::ErrorPtr error = vnr_mlErrorWithHttpStatusCode(status, "failed");
    EXPECT_EQ(error->domain(), VNRErrorDomain);
    EXPECT_EQ(error->code(), code) << status;
    EXPECT_EQ(error->IntegerForKey(VNRErrorUserInfoKeyHttpStatusCode), status);
    EXPECT_EQ(error->localized_description(), "failed");
  }
}

TEST(VNRErrorsTest, FactoriesAndUnderlyingErrors) {
  platform::ErrorPtr inner = vnr_unknownMLErrorWithDescription("inner");
  EXPECT_EQ(inner->code(), 2);
  EXPECT_FALSE(vnr_mlErrorWithCode(5, "x", nullptr)
                   ->HasKey(platform::kUnderlyingErrorKey));
  EXPECT_FALSE(vnr_mlErrorWithCode(5, "x")->HasKey(VNRErrorUserInfoKeyHttpStatusCode));
  platform::ErrorPtr outer = vnr_internalMLErrorWithDescription("outer", inner);
  EXPECT_EQ(outer->code(), 13);
  EXPECT_EQ(outer->underlying_error(), inner);
  EXPECT_EQ(vnr_invalidArgumentMLErrorWithDescription("a")->code(), 3);
}

TEST(VNRErrorsTest, SavingStoresOnlyWithAnOutParameter) {
  vnr_saveUnknownMLErrorWithDescription("nowhere", nullptr);
  vnr_saveDownloadErrorWithCode(1, "nowhere", nullptr);
  platform::ErrorPtr error;
  vnr_saveDownloadErrorWithCode(1, "hash mismatch", &error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), VNRDownloadErrorDomain);
  EXPECT_EQ(error->code(), 1);
  platform::ErrorPtr inner = vnr_unknownMLErrorWithDescription("inner");
  vnr_saveInternalMLErrorWithDescription("outer", inner, &error);
  EXPECT_EQ(error->code(), 13);
  EXPECT_EQ(error->underlying_error(), inner);
  vnr_saveMLError(8, "full", &error);
  EXPECT_EQ(error->code(), 8);
  EXPECT_EQ(error->localized_description(), "full");
}

TEST(VNRProgressTest, CompletionRules) {
  platform::Progress empty;
  EXPECT_FALSE(vnr_isCompleted(empty));
  vnr_complete(empty);
  EXPECT_EQ(empty.total_unit_count(), 1);
  EXPECT_EQ(empty.completed_unit_count(), 1);
  EXPECT_TRUE(vnr_isCompleted(empty));

  platform::Progress over(10);
  over.set_completed_unit_count(12);
  vnr_complete(over);
  EXPECT_EQ(over.total_unit_count(), 10);
  EXPECT_EQ(over.completed_unit_count(), 12);

  platform::Progress partial(4);
  partial.set_completed_unit_count(1);
  EXPECT_FALSE(vnr_isCompleted(partial));
  vnr_complete(partial);
  EXPECT_EQ(partial.completed_unit_count(), 4);
}

}  // namespace
