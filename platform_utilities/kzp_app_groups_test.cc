#include "platform_utilities/kzp_app_groups.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"
#include "platform/user_defaults/user_defaults.h"

namespace {

constexpr char kEnterpriseGroup[] = "group.com.quillon.common.enterprise";

// Points the data root at a fresh directory for one test.
class AppGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = absl::StrCat(
        ::testing::TempDir(), "/appgroups_",
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, root_);
  }
  void TearDown() override {
    absl::SetFlag(&FLAGS_app_group_identifiers, std::vector<std::string>{});
    absl::SetFlag(&FLAGS_data_root, "");
    platform::FileManager::RemoveItem(root_, nullptr);
  }
  std::string root_;
};

TEST_F(AppGroupsTest, NoReachableContainerFallsBack) {
  auto list = std::make_shared<VANTRx_KZPAppGroupsSearchList>();
  VANTRx_KZPAppGroups groups(
      &platform::FileManager::ContainerForSecurityApplicationGroup, list);
  platform::ErrorPtr error;
  EXPECT_EQ(groups.sharedAppGroupNameWithError(&error), absl::nullopt);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), "com.quillon.shared.appgroups");
  EXPECT_EQ(error->code(), 1);
  EXPECT_EQ(groups.sharedAppGroupName(), "group.com.quillon.common");
  EXPECT_EQ(groups.sharedCorlaneAppGroupName(), "group.com.quillon.corlane");

  // The process-wide choice is made the same way, once.
  EXPECT_EQ(VANTRx_KZPAppGroups::SharedAppGroupName(),
            "group.com.quillon.common");
  EXPECT_EQ(VANTRx_kzp_quillonSharedAppGroupContainer(), absl::nullopt);
  EXPECT_EQ(VANTRx_kzp_quillonSharedCorlaneAppGroupContainer(), absl::nullopt);
  auto defaults = VANTRx_kzp_quillonCommonDefaults();
  ASSERT_NE(defaults, nullptr);
  EXPECT_NE(defaults->path().find("/group.com.quillon.common.json"),
            std::string::npos);
  ASSERT_NE(VANTRx_kzp_corlaneCommonDefaults(), nullptr);
}

TEST_F(AppGroupsTest, OnlyTheGrantedGroupIsUsed) {
  absl::SetFlag(&FLAGS_app_group_identifiers,
                std::vector<std::string>{kEnterpriseGroup});
  auto list = std::make_shared<VANTRx_KZPAppGroupsSearchList>();
  VANTRx_KZPAppGroups groups(
      &platform::FileManager::ContainerForSecurityApplicationGroup, list);
  platform::ErrorPtr error;
  EXPECT_EQ(groups.sharedAppGroupNameWithError(&error), kEnterpriseGroup);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(groups.sharedAppGroupName(), kEnterpriseGroup);
  EXPECT_EQ(groups.findUsableAppGroupInSearchList(
                {"group.other", kEnterpriseGroup}, nullptr),
            kEnterpriseGroup);
  EXPECT_EQ(platform::FileManager::ContainerForSecurityApplicationGroup(
                kEnterpriseGroup),
            absl::StrCat(root_, "/AppGroups/", kEnterpriseGroup));
  // The Corlane list has no granted group.
  EXPECT_EQ(groups.sharedCorlaneAppGroupNameWithError(nullptr), absl::nullopt);
}

TEST_F(AppGroupsTest, SearchListIsSetOnceBeforeAnyRead) {
  platform::ErrorPtr error;
  VANTRx_KZPAppGroupsSearchList list;
  list.sharedCorlaneAppGroupSearchList();  // does not block the common list
  EXPECT_TRUE(list.setSharedAppGroupSearchList({"group.x"}, &error));
  EXPECT_EQ(error, nullptr);
  EXPECT_FALSE(list.setSharedAppGroupSearchList({"group.y"}, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 3);
  EXPECT_EQ(list.sharedAppGroupFallbackName(), "group.x");
  EXPECT_FALSE(list.setSharedAppGroupSearchList({"group.z"}, &error));
  EXPECT_EQ(error->code(), 2);
  EXPECT_EQ(list.sharedAppGroupSearchList(), std::vector<std::string>{"group.x"});

  VANTRx_KZPAppGroupsSearchList read_first;
  auto groups = VANTRx_KZPAppGroups(
      [](const std::string&) { return absl::optional<std::string>(); },
      std::make_shared<VANTRx_KZPAppGroupsSearchList>());
  groups.sharedAppGroupName();
  EXPECT_FALSE(groups.searchList()->setSharedAppGroupSearchList({}, &error));
  EXPECT_EQ(error->code(), 2);
  read_first.sharedAppGroupSearchList();
  EXPECT_FALSE(read_first.setSharedAppGroupSearchList({}, nullptr));
}

TEST_F(AppGroupsTest, FallbackNames) {
  const std::vector<std::string> empty;
  const std::vector<std::string> two = {"a", "b"};
  EXPECT_EQ(VANTRx_KZPAppGroupsSearchList::
                calculateFallbackAppGroupNameWithSearchList(&empty, "def"),
            "def");
  EXPECT_EQ(VANTRx_KZPAppGroupsSearchList::
                calculateFallbackAppGroupNameWithSearchList(nullptr, "def"),
            "def");
  EXPECT_EQ(VANTRx_KZPAppGroupsSearchList::
                calculateFallbackAppGroupNameWithSearchList(&two, "def"),
            "a");
  VANTRx_KZPAppGroupsSearchList list;
  ASSERT_TRUE(list.setSharedAppGroupSearchList({}, nullptr));
  EXPECT_EQ(list.sharedAppGroupFallbackName(), "group.com.quillon.common");
  EXPECT_EQ(list.sharedCorlaneAppGroupFallbackName(),
            "group.com.quillon.corlane");
}

}  // namespace
