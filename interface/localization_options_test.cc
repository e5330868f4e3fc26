#include "interface/localization_options.h"

#include "gtest/gtest.h"
#include "interface/localization_types.h"

namespace {

using Options = LocalizationOptions;

TEST(LocalizationOptionsTest, MembersAndExcluding) {
  EXPECT_EQ(Options::all.rawValue(), 63);
  EXPECT_EQ(Options::all.excluding(Options::toolbars).rawValue(), 55);
  EXPECT_TRUE(Options::all.excluding(Options::all).isEmpty());
  EXPECT_EQ(Options::labels.excluding(Options::buttons), Options::labels);
  const Options all = Options::all;
  all.excluding(Options::labels);
  EXPECT_EQ(all, Options::all);  // the receiver is unchanged
  EXPECT_EQ((Options{Options::labels, Options::labels, Options::buttons}).rawValue(), 3);
  EXPECT_TRUE(Options({}).isEmpty());
}

TEST(LocalizationOptionsTest, UnknownBitsTravelButSelectNothing) {
  const Options unknown(64);
  EXPECT_FALSE(unknown.isEmpty());
  EXPECT_TRUE(unknown.isDisjoint(Options::all));
  EXPECT_EQ(unknown.unionWith(Options::labels).rawValue(), 65);
  EXPECT_EQ(Options(-1).excluding(Options::all).rawValue(), ~int64_t{63});
}

TEST(LocalizationOptionsTest, SetAlgebra) {
  Options options = Options::labels;
  EXPECT_TRUE(options.insert(Options::buttons));
  EXPECT_FALSE(options.insert(Options::buttons));
  EXPECT_EQ(options.rawValue(), 3);
  EXPECT_EQ(options.remove(Options::toolbars), absl::nullopt);
  EXPECT_EQ(options.remove(Options::buttons), Options::buttons);
  EXPECT_EQ(options.update(Options::labels), Options::labels);
  EXPECT_EQ(options.update(Options::searchBars), absl::nullopt);
  EXPECT_EQ(options.rawValue(), 33);
  EXPECT_TRUE(options.contains(Options::searchBars));
  EXPECT_FALSE(options.contains(Options{Options::searchBars, Options::toolbars}));
  EXPECT_TRUE(options.isSubset(Options::all));
  EXPECT_TRUE(Options::all.isSuperset(options));
  EXPECT_EQ(options.intersection(Options{Options::labels, Options::toolbars}), Options::labels);
  EXPECT_EQ(options.symmetricDifference(Options::all).rawValue(), 30);
  EXPECT_EQ(Options::all.subtracting(options).rawValue(), 30);
  options.subtract(Options::labels);
  options.formSymmetricDifference(Options::toolbars);
  options.formIntersection(Options{Options::toolbars, Options::labels});
  EXPECT_EQ(options, Options::toolbars);
  EXPECT_NE(options, Options::labels);
}

TEST(LocalizationTypesTest, RecordsAndStatus) {
  const DownloadError error{{"de", "fr"}};
  EXPECT_EQ(error.localizedDescription(), "Download Error: Languages not downloaded");
  ASSERT_EQ(error.absentLanguages.size(), 2u);
  EXPECT_EQ(error.absentLanguages[0], "de");
  const DetailedTranslator record(nullptr, "de", "en");
  EXPECT_EQ(record.translator(), nullptr);
  EXPECT_EQ(record.sourceLanguage(), "de");
  EXPECT_EQ(record.targetLanguage(), "en");
  EXPECT_NE(DownloadStatus::none, DownloadStatus::inProgress);
  EXPECT_LT(static_cast<int>(DownloadStatus::inProgress), static_cast<int>(DownloadStatus::downloaded));
}

}  // namespace
