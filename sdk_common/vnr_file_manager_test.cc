#include "sdk_common/vnr_file_manager.h"

#include <fstream>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/vnr_errors.h"

namespace {

using platform::ErrorPtr;
using platform::FileManager;

class VNRFileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = absl::StrCat(::testing::TempDir(), "/vnrfm_",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FileManager::RemoveItem(root_, nullptr);
    ASSERT_TRUE(FileManager::CreateDirectory(root_, true, nullptr));
    absl::SetFlag(&FLAGS_data_root, root_);
  }
  void TearDown() override {
    absl::SetFlag(&FLAGS_data_root, "");
    FileManager::RemoveItem(root_, nullptr);
  }
  std::string root_;
};

TEST_F(VNRFileManagerTest, ApplicationSupportUnderTheDataRoot) {
  EXPECT_EQ(VNRFileManager::applicationSupportDirectoryURL(),
            root_ + "/Application Support");
  EXPECT_TRUE(VNRFileManager::isFileReachableAtURL(root_));
  EXPECT_FALSE(VNRFileManager::isFileReachableAtURL(root_ + "/none"));
}

TEST_F(VNRFileManagerTest, RemoveMissingItemSucceedsWithNoError) {
  ErrorPtr error = vnr_unknownMLErrorWithDescription("stale");
  EXPECT_TRUE(VNRFileManager::removeItemIfExistsAtURL(root_ + "/missing", &error));
  EXPECT_EQ(error, nullptr);
  std::ofstream(root_ + "/f") << "x";
  EXPECT_TRUE(VNRFileManager::removeItemIfExistsAtURL(root_ + "/f", nullptr));
  EXPECT_FALSE(FileManager::FileExists(root_ + "/f"));
}

TEST_F(VNRFileManagerTest, RemoveEmptyDirectoryRefusesAFullOne) {
  std::string dir = root_ + "/d";
  ASSERT_TRUE(FileManager::CreateDirectory(dir, false, nullptr));
  std::ofstream(dir + "/f") << "x";
  ErrorPtr error;
  EXPECT_FALSE(VNRFileManager::removeEmptyDirectoryAtURL(dir, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 13);
  EXPECT_EQ(error->localized_description(),
            absl::StrCat("Directory ", dir, " is not empty"));
  EXPECT_TRUE(FileManager::FileExists(dir + "/f"));

  FileManager::RemoveItem(dir + "/f", nullptr);
  EXPECT_TRUE(VNRFileManager::removeEmptyDirectoryAtURL(dir, &error));
  EXPECT_FALSE(FileManager::FileExists(dir));
  EXPECT_FALSE(VNRFileManager::removeEmptyDirectoryAtURL(dir, &error));
  EXPECT_EQ(error->code(), platform::kFileNoSuchFileError);
}

TEST_F(VNRFileManagerTest, MoveCreatesTheDestinationTree) {
  std::ofstream(root_ + "/src") << "data";
  ErrorPtr error;
  std::string to = root_ + "/a/b/c/dst";
  EXPECT_TRUE(VNRFileManager::moveItemFromURL(root_ + "/src", to, &error));
  EXPECT_EQ(VNRFileManager::fileSizeAtURL(to), 4);
  EXPECT_FALSE(VNRFileManager::moveItemFromURL(root_ + "/src", to, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), platform::kFileNoSuchFileError);
}

TEST_F(VNRFileManagerTest, SkipBackupTwiceSucceedsTwice) {
  ErrorPtr error;
  EXPECT_TRUE(VNRFileManager::addSkipBackupAttributeToDirectoryAtURL(root_, &error));
  EXPECT_TRUE(VNRFileManager::addSkipBackupAttributeToDirectoryAtURL(root_, &error));
  bool excluded = false;
  ASSERT_TRUE(FileManager::IsExcludedFromBackup(root_, &excluded, nullptr));
  EXPECT_TRUE(excluded);
  EXPECT_FALSE(VNRFileManager::addSkipBackupAttributeToDirectoryAtURL(
      root_ + "/none", &error));
}

TEST_F(VNRFileManagerTest, FileSizeOfAMissingFileLogsWarning16000) {
  absl::CaptureLogSink capture;
  std::string missing = root_ + "/missing";
  EXPECT_EQ(VNRFileManager::fileSizeAtURL(missing), -1);
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_THAT(lines[0].message,
              ::testing::StartsWith(absl::StrCat(
                  "[Vantor][I-VNR016000] Failed to get file size at URL: ",
                  missing, ", error: ")));
}

TEST_F(VNRFileManagerTest, FreeSpace) {
  ErrorPtr error;
  FileManager::SetFreeSpaceForTesting(uint64_t{1} << 40);
  EXPECT_EQ(VNRFileManager::freeSpaceSizeForDirectoryAtPath(root_, &error),
            uint64_t{1} << 40);
  FileManager::SetFreeSpaceForTesting(absl::nullopt);
  EXPECT_EQ(VNRFileManager::freeSpaceSizeForDirectoryAtPath(root_ + "/none", &error),
            absl::nullopt);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), VNRErrorDomain);
  EXPECT_EQ(error->code(), 2);
  EXPECT_EQ(error->localized_description(), "No such file or directory");
}

}  // namespace
