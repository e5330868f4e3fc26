#include "translating/offline/stashbox/file_handle.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace stashbox {
namespace {

using ::util::testing::StatusIs;
using BaseHandle = ::wordferry::device::mt::embedded::FileHandle;

absl::string_view View(const BaseHandle& handle) {
  return absl::string_view(static_cast<const char*>(handle.data()),
                           handle.length());
}

// The mappings of the process that show `path`.
int CountMappings(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (absl::StrContains(line, path)) ++count;
  }
  return count;
}

class FileHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "file_handle_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    // Mappings show the resolved path.
    dir_ = std::filesystem::canonical(pattern).string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteFile(absl::string_view name, absl::string_view data) const {
    const std::string path = absl::StrCat(dir_, "/", name);
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

  std::string dir_;
};

TEST_F(FileHandleTest, OutlivesItsFile) {
  const std::string path = WriteFile("model.bin", "weights");
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<const FileHandle> handle,
                       FileHandle::Create(path));
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(View(*handle), "weights");
}

TEST_F(FileHandleTest, OwnersShareOneMapping) {
  const std::string path = WriteFile("model.bin", "weights");
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<const FileHandle> first,
                       FileHandle::Create(path));
  std::shared_ptr<const BaseHandle> second = first->shared_from_this();
  EXPECT_EQ(second.use_count(), 2);
  EXPECT_EQ(second->data(), first->data());
  EXPECT_EQ(CountMappings(path), 1);

  first.reset();
  EXPECT_EQ(View(*second), "weights");
  EXPECT_EQ(CountMappings(path), 1);
  // The last owner unmaps the file.
  second.reset();
  EXPECT_EQ(CountMappings(path), 0);
}

TEST_F(FileHandleTest, Create) {
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<const FileHandle> empty,
                       FileHandle::Create(WriteFile("empty", "")));
  EXPECT_EQ(empty->length(), 0u);
  ASSERT_OK_AND_ASSIGN(
      std::shared_ptr<const FileHandle> by_uri,
      FileHandle::Create("file:" + WriteFile("model.bin", "weights")));
  EXPECT_EQ(View(*by_uri), "weights");

  EXPECT_THAT(FileHandle::Create(dir_ + "/missing"),
              StatusIs(absl::StatusCode::kNotFound,
                       "file:" + dir_ + "/missing: No such file or directory"));
  EXPECT_THAT(
      FileHandle::Create("model.bin"),
      StatusIs(absl::StatusCode::kInvalidArgument, "Absolute path required."));
}

}  // namespace
}  // namespace stashbox
}  // namespace offline
}  // namespace translating
