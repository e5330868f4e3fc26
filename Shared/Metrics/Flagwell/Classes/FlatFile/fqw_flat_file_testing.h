// A fresh data root per test, with the store's default directory set to
// caches/FQWFlagwell as the SDK sets it.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_TESTING_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_TESTING_H_

#include <string>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"

class FQWFlatFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ::testing::TempDir() + "/flat_file_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::FileManager::RemoveItem(root_, nullptr);
    ASSERT_TRUE(platform::FileManager::CreateDirectory(root_, true, nullptr));
    absl::SetFlag(&FLAGS_data_root, root_);
    caches_ = platform::FileManager::CachesDirectory();
    VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(caches_ + "/FQWFlagwell");
    shared_ = caches_ + "/FQWFlagwell/FQWFlagwell/flat_file";
    local_ = caches_ + "/FQWFlagwell/flat_file_local";
  }
  void TearDown() override {
    VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(absl::nullopt);
    absl::SetFlag(&FLAGS_data_root, "");
    platform::FileManager::RemoveItem(root_, nullptr);
  }
  void WriteFlatFile(const std::string& path, const std::string& bytes) {
    std::string directory = path.substr(0, path.rfind('/'));
    ASSERT_TRUE(platform::FileManager::CreateDirectory(directory, true, nullptr));
    ASSERT_TRUE(platform::FileManager::WriteFileAtomically(path, bytes, nullptr));
  }

  std::string root_;
  std::string caches_;
  std::string shared_;
  std::string local_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_TESTING_H_
