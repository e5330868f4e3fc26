#include "platform/file_manager/file_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/synchronization/notification.h"
#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = absl::StrCat(::testing::TempDir(), "/fm_",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FileManager::RemoveItem(root_, nullptr);
    ASSERT_TRUE(FileManager::CreateDirectory(root_, true, nullptr));
    absl::SetFlag(&FLAGS_data_root, root_);
  }
  void TearDown() override {
    absl::SetFlag(&FLAGS_data_root, "");
    FileManager::RemoveItem(root_, nullptr);
  }
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  std::string root_;
};

TEST_F(FileManagerTest, RootsLieUnderTheDataRootAndTemporaryIsPrivate) {
  EXPECT_EQ(FileManager::ApplicationSupportDirectory(),
            root_ + "/Application Support");
  EXPECT_EQ(FileManager::CachesDirectory(), root_ + "/Caches");
  std::string tmp = FileManager::TemporaryDirectory();
  ASSERT_EQ(tmp, root_ + "/tmp");
  struct stat st;
  ASSERT_EQ(stat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FileManagerTest, DefaultRootFollowsXdg) {
  absl::SetFlag(&FLAGS_data_root, "");
  const char* old_home = getenv("HOME");
  std::string saved_home = old_home != nullptr ? old_home : "";
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(FileManager::DataRoot(), "/xdg/data/lingoweave");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(FileManager::DataRoot(), "/home/u/.local/share/lingoweave");
  setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(FileManagerTest, GroupContainersOnlyForGrantedGroups) {
  EXPECT_EQ(FileManager::ContainerForSecurityApplicationGroup("group.a"),
            absl::nullopt);
  absl::SetFlag(&FLAGS_app_group_identifiers,
                std::vector<std::string>{"group.a", "..", "x/y"});
  const auto container =
      FileManager::ContainerForSecurityApplicationGroup("group.a");
  absl::SetFlag(&FLAGS_app_group_identifiers, std::vector<std::string>{});
  ASSERT_TRUE(container.has_value());
  EXPECT_EQ(*container, root_ + "/AppGroups/group.a");
  bool is_directory = false;
  EXPECT_TRUE(FileManager::FileExists(*container, &is_directory));
  EXPECT_TRUE(is_directory);
  for (const char* bad : {"..", "x/y", "group.b", ""}) {
    EXPECT_EQ(FileManager::ContainerForSecurityApplicationGroup(bad),
              absl::nullopt)
        << bad;
  }
}

TEST_F(FileManagerTest, RemoveMissingGivesNoSuchFile) {
  ErrorPtr error;
  EXPECT_FALSE(FileManager::RemoveItem(root_ + "/missing", &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), kFileManagerErrorDomain);
  EXPECT_EQ(error->code(), kFileNoSuchFileError);
}

TEST_F(FileManagerTest, MoveRefusesAnExistingDestinationAndKeepsBoth) {
  Write(root_ + "/a", "A");
  Write(root_ + "/b", "B");
  ErrorPtr error;
  EXPECT_FALSE(FileManager::MoveItem(root_ + "/a", root_ + "/b", &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), kFileWriteFileExistsError);
  EXPECT_TRUE(FileManager::FileExists(root_ + "/a"));
  EXPECT_TRUE(FileManager::MoveItem(root_ + "/a", root_ + "/c", &error));
  EXPECT_EQ(error, nullptr);
  EXPECT_FALSE(FileManager::FileExists(root_ + "/a"));
}

TEST_F(FileManagerTest, ListingAndSizes) {
  Write(root_ + "/b", "12345");
  Write(root_ + "/a", "");
  std::vector<std::string> names;
  ASSERT_TRUE(FileManager::ContentsOfDirectory(root_, &names, nullptr));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  int64_t size = 0;
  ASSERT_TRUE(FileManager::FileSize(root_ + "/b", &size, nullptr));
  EXPECT_EQ(size, 5);
  ErrorPtr error;
  EXPECT_FALSE(FileManager::ContentsOfDirectory(root_ + "/none", &names, &error));
  EXPECT_EQ(error->code(), kFileNoSuchFileError);
}

TEST_F(FileManagerTest, FreeSpaceOverrideAndSystemErrorText) {
  uint64_t bytes = 0;
  ASSERT_TRUE(FileManager::FreeSpace(root_, &bytes, nullptr));
  FileManager::SetFreeSpaceForTesting(42);
  ASSERT_TRUE(FileManager::FreeSpace(root_, &bytes, nullptr));
  EXPECT_EQ(bytes, 42u);
  FileManager::SetFreeSpaceForTesting(absl::nullopt);
  ErrorPtr error;
  EXPECT_FALSE(FileManager::FreeSpace(root_ + "/none", &bytes, &error));
  EXPECT_EQ(error->localized_description(), "No such file or directory");
}

TEST_F(FileManagerTest, BackupMarkIsACacheDirectoryTag) {
  bool excluded = true;
  ASSERT_TRUE(FileManager::IsExcludedFromBackup(root_, &excluded, nullptr));
  EXPECT_FALSE(excluded);
  ASSERT_TRUE(FileManager::SetExcludedFromBackup(root_, true, nullptr));
  std::ifstream tag(root_ + "/CACHEDIR.TAG");
  std::string line;
  std::getline(tag, line);
  EXPECT_EQ(line, "Signature: 8a477f597d28d172789f06886806bc55");
  ASSERT_TRUE(FileManager::IsExcludedFromBackup(root_, &excluded, nullptr));
  EXPECT_TRUE(excluded);
  ASSERT_TRUE(FileManager::SetExcludedFromBackup(root_, false, nullptr));
  EXPECT_FALSE(FileManager::FileExists(root_ + "/CACHEDIR.TAG"));
  ErrorPtr error;
  EXPECT_FALSE(FileManager::SetExcludedFromBackup(root_ + "/none", true, &error));
  EXPECT_EQ(error->code(), kFileNoSuchFileError);
}

// Setters in other threads or processes, and whatever an interrupted one
// left behind, never share the temporary file the mark is written through.
TEST_F(FileManagerTest, BackupMarkSettersNeverShareATemporary) {
  const std::string tag = root_ + "/CACHEDIR.TAG";
  ASSERT_TRUE(FileManager::CreateDirectory(tag + ".tmp", false, nullptr));
  ErrorPtr error;
  EXPECT_TRUE(FileManager::SetExcludedFromBackup(root_, true, &error))
      << error->localized_description();

  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(FileManager::RemoveItem(tag, nullptr));
    absl::Notification start;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&] {
        start.WaitForNotification();
        if (!FileManager::SetExcludedFromBackup(root_, true, nullptr)) ++failures;
      });
    }
    start.Notify();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0) << "round " << round;
    bool excluded = false;
    ASSERT_TRUE(FileManager::IsExcludedFromBackup(root_, &excluded, nullptr));
    EXPECT_TRUE(excluded);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CACHEDIR.TAG", "CACHEDIR.TAG.tmp"}));
}

TEST_F(FileManagerTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string path = root_ + "/value.txt";
  ASSERT_TRUE(FileManager::WriteFileAtomically(path, "first", nullptr));
  ASSERT_TRUE(FileManager::WriteFileAtomically(path, std::string("a\0b", 3),
                                               nullptr));
  std::string read;
  ASSERT_TRUE(FileManager::ReadFile(path, &read, nullptr));
  EXPECT_EQ(read, std::string("a\0b", 3));
  std::vector<std::string> names;
  ASSERT_TRUE(FileManager::ContentsOfDirectory(root_, &names, nullptr));
  EXPECT_EQ(names, std::vector<std::string>{"value.txt"});

  ErrorPtr error;
  EXPECT_FALSE(FileManager::WriteFileAtomically(root_ + "/missing/x", "y",
                                                &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), kFileNoSuchFileError);
  EXPECT_FALSE(FileManager::ReadFile(root_ + "/missing", &read, &error));
  EXPECT_EQ(error->code(), kFileNoSuchFileError);
}

}  // namespace
}  // namespace platform
