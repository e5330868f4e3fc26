#include "base/build_data.h"

#include "gtest/gtest.h"

namespace {

namespace internal = base::build_data_internal;

TEST(BuildDataTest, Stamps) {
  EXPECT_EQ(VANTRx_BuildData::Changelist(), "");
  EXPECT_EQ(VANTRx_BuildData::ChangelistAsInt(), -1);
  EXPECT_EQ(VANTRx_BuildData::BaselineChangelistAsInt(), -1);
  EXPECT_EQ(VANTRx_BuildData::ClientStatus(), 2);
  EXPECT_EQ(VANTRx_BuildData::ClientStatusAsString(), "unknown");
  EXPECT_TRUE(VANTRx_BuildData::IsCoverageEnabled());
  EXPECT_FALSE(VANTRx_BuildData::IsVerifiable());
  EXPECT_FALSE(VANTRx_BuildData::BuildDebugMode());
  EXPECT_EQ(VANTRx_BuildData::TimestampAsInt(), 0);
  EXPECT_EQ(VANTRx_BuildData::SourceSnapshot(), "");
  EXPECT_EQ(VANTRx_BuildData::SourceSnapshotAsInt(), -1);
  EXPECT_EQ(VANTRx_BuildData::BuildInfo(),
            "<fake build info>@<fake build info>:<fake build info>");
  for (absl::string_view stamp :
       {VANTRx_BuildData::BuildTool(), VANTRx_BuildData::BuildId(),
        VANTRx_BuildData::BuildDir(), VANTRx_BuildData::SourceUri(),
        VANTRx_BuildData::BuildHost(), VANTRx_BuildData::BuildTarget(),
        VANTRx_BuildData::Timestamp(), VANTRx_BuildData::BuildDepotPath(),
        VANTRx_BuildData::TargetName(), VANTRx_BuildData::QPlatform(),
        VANTRx_BuildData::FdoType(), VANTRx_BuildData::LtoType(),
        VANTRx_BuildData::PropellerType(), VANTRx_BuildData::BuildLabel(),
        VANTRx_BuildData::BuildClient(), VANTRx_BuildData::ClientInfo(),
        VANTRx_BuildData::SourceWorkspaceId()}) {
    EXPECT_EQ(stamp, "<fake build info>");
  }
}

TEST(BuildDataTest, RulesOverOtherStampValues) {
  EXPECT_EQ(internal::RevisionText(-1, "123"), "");
  EXPECT_EQ(internal::RevisionText(123, "123"), "123");
  EXPECT_EQ(internal::RevisionText(0, "123"), "<unknown>");
  EXPECT_EQ(internal::PositiveOrMinusOne(0), -1);
  EXPECT_EQ(internal::PositiveOrMinusOne(5), 5);
  EXPECT_EQ(internal::ClientStatusFromStamp(1), 0);
  EXPECT_EQ(internal::ClientStatusName(1), "mint");
  EXPECT_EQ(internal::ClientStatusFromStamp(0), 1);
  EXPECT_EQ(internal::ClientStatusName(0), "modified");
  EXPECT_EQ(internal::ClientStatusFromStamp(7), 2);
}

}  // namespace
