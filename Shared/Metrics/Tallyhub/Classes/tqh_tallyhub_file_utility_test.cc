#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"
#include "platform/toolbox_log/toolbox_log_capture_testing.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace {

using FileUtility = VANTRx_TQHTallyhubFileUtility;

class TallyhubFileUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = absl::StrCat(::testing::TempDir(), "/tallyhub_files_", getpid(), "_",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    platform::FileManager::RemoveItem(root_, nullptr);
    ASSERT_TRUE(platform::FileManager::CreateDirectory(root_, true, nullptr));
    platform::ToolboxLogger::SetSharedLogger(std::make_shared<platform::ToolboxLogger>());
    capture_ = std::make_unique<platform::ScopedToolboxLogCapture>();
  }
  void TearDown() override {
    capture_.reset();
    platform::ToolboxLogger::SetSharedLogger(nullptr);
    platform::FileManager::RemoveItem(root_, nullptr);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::string path = root_ + "/" + relative;
    ASSERT_TRUE(platform::FileManager::CreateDirectory(path.substr(0, path.rfind('/')), true,
                                                       nullptr));
    ASSERT_TRUE(platform::FileManager::WriteFileAtomically(path, bytes, nullptr));
  }

  std::string root_;
  std::unique_ptr<platform::ScopedToolboxLogCapture> capture_;
};

TEST_F(TallyhubFileUtilityTest, DefaultLogDirectory) {
  FileUtility::setDefaultDirectory(root_);
  EXPECT_EQ(FileUtility::defaultLogDirectory(), root_ + "/TQHTallyhubLogger");
  // No app group is granted to a test program.
  FileUtility::setDefaultDirectory(absl::nullopt);
  EXPECT_EQ(FileUtility::defaultLogDirectory(), absl::nullopt);
  EXPECT_TRUE(capture_->Logged("Tallyhub could not access Shared App Group: "));
}

TEST_F(TallyhubFileUtilityTest, EnsureLogDirectory) {
  std::string directory = root_ + "/a/b/TQHTallyhubLogger";
  ASSERT_TRUE(FileUtility::ensureLogDirectory(directory));
  bool excluded = false;
  ASSERT_TRUE(platform::FileManager::IsExcludedFromBackup(directory, &excluded, nullptr));
  EXPECT_TRUE(excluded);
  EXPECT_TRUE(FileUtility::ensureLogDirectory(directory));

  EXPECT_FALSE(FileUtility::ensureLogDirectory("relative/path"));
  EXPECT_FALSE(FileUtility::ensureLogDirectory(""));
  Write("plain", "x");
  EXPECT_FALSE(FileUtility::ensureLogDirectory(root_ + "/plain/logs"));
  EXPECT_TRUE(capture_->Logged("Failed to create Tallyhub log directory: "));
}

TEST_F(TallyhubFileUtilityTest, TierDirectoryNames) {
  struct Case {
    const char* name;
    bool tier;
  } cases[] = {{"0", true},      {"-1", true},   {"5", true},     {"+3", true},
               {"12abc", true},  {"state", false}, {"uploader.lock", false},
               {"-0", false},    {"00", false},  {"", false},     {"-", false},
               {"abc1", false},  {" 1", false},  {"99999999999999999999999", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(FileUtility::isQosTierDirectory(absl::StrCat(root_, "/", c.name)), c.tier)
        << c.name;
  }
  EXPECT_TRUE(FileUtility::isQosTierDirectory("/x/-1/"));
}

TEST_F(TallyhubFileUtilityTest, ContextDirectoriesFollowTheContext) {
  tallyhub::ios::LogContext base;
  base.set_log_source(static_cast<tallyhub::logsource::LogSource>(715));
  base.set_qos_tier(-1);
  base.set_is_anonymous(true);
  std::string directory = FileUtility::computeUrlForLogContextDir(root_, base, "com.example");
  std::string hash = VANTRx_TQHLogContextHashForFilePath(base);
  EXPECT_EQ(hash.size(), 32u);
  EXPECT_EQ(directory, root_ + "/-1/715-com.example-" + hash);
  EXPECT_TRUE(FileUtility::isQosTierDirectory(directory.substr(0, directory.rfind('/'))));
  tallyhub::ios::LogContext same = base;
  EXPECT_EQ(FileUtility::computeUrlForLogContextDir(root_, same, "com.example"), directory);

  std::vector<std::function<void(tallyhub::ios::LogContext*)>> changes = {
      [](tallyhub::ios::LogContext* c) { c->set_obfuscated_vessa_id("id"); },
      [](tallyhub::ios::LogContext* c) { c->set_pseudonymous_id("p"); },
      [](tallyhub::ios::LogContext* c) { c->mutable_client_info()->set_client_type(
                                             tallyhub::wire::ClientInfo::CLIENT_TYPE_3); },
      [](tallyhub::ios::LogContext* c) { c->set_qos_tier(2); },
      [](tallyhub::ios::LogContext* c) { c->set_is_anonymous(false); },
      [](tallyhub::ios::LogContext* c) { c->set_app_appmark_id_code(9); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    tallyhub::ios::LogContext changed = base;
    changes[i](&changed);
    EXPECT_NE(VANTRx_TQHLogContextHashForFilePath(changed), hash) << i;
  }
}

TEST_F(TallyhubFileUtilityTest, PerLogSourceSizeCountsClosedLogFilesOnly) {
  Write("state", "s");
  Write("uploader.lock", "");
  Write("0/7-app-h1/context", std::string(100, 'c'));
  Write("0/7-app-h1/1-a", "abc");
  Write("0/7-app-h1/2-b.tmp", std::string(50, 't'));
  Write("-1/7-app-h2/3-c", "de");
  Write("0/8-app-h3/4-d", "12345");
  Write("0/0-app-h4/5-e", "zero");        // log source 0
  Write("0/9-my-app-h5/6-f", "dashed");   // four parts
  Write("notatier/10-app-h6/7-g", "skip");
  std::map<int64_t, int64_t> sizes = FileUtility::fastFindPerLogSourceStorageSizeUnderRootDir(root_);
  EXPECT_EQ(sizes, (std::map<int64_t, int64_t>{{7, 5}, {8, 5}}));

  std::vector<std::string> contexts = FileUtility::findLogContextDirsUnderRootDir(root_);
  EXPECT_EQ(contexts.size(), 5u);
  EXPECT_EQ(FileUtility::directoryContents(root_ + "/missing"), absl::nullopt);
  EXPECT_TRUE(capture_->Logged("Could not read contents of directory "));
}

TEST_F(TallyhubFileUtilityTest, UploaderStateAndQosTierOverrides) {
  EXPECT_EQ(FileUtility::uploaderStateInLogDirectory(root_)->ByteSizeLong(), 0u);
  EXPECT_EQ(FileUtility::uploaderStateFileInLogDirectory(root_), root_ + "/state");
  EXPECT_EQ(FileUtility::uploaderLockFileInLogDirectory(root_), root_ + "/uploader.lock");

  tallyhub::ios::UploaderState state;
  state.set_last_upload_time_milliseconds(5);
  auto add = [&](int log_source, int tier) {
    auto* configuration = state.mutable_qos_tier()->add_qos_tier_configuration();
    configuration->set_log_source(static_cast<tallyhub::logsource::LogSource>(log_source));
    configuration->set_qos_tier(
        static_cast<tallyhub::wire::QosTierConfiguration::QosTier>(tier));
  };
  add(715, 1);
  add(69, 2);
  add(715, 3);
  Write("state", state.SerializeAsString());
  auto overrides = VANTRx_TQHQosTierOverrides::initWithLogDirectory(root_);
  EXPECT_EQ(overrides->overrideForLogSource(715), 3) << "the later entry wins";
  EXPECT_EQ(overrides->overrideForLogSource(69), 2);
  EXPECT_EQ(overrides->overrideForLogSource(1), absl::nullopt);

  Write("state", "\xff\xff\xff\xff garbage");
  EXPECT_EQ(FileUtility::uploaderStateInLogDirectory(root_)->ByteSizeLong(), 0u);
  EXPECT_TRUE(capture_->Logged("Could not read Tallyhub state file: "));
  overrides->loadFromFile();
  EXPECT_TRUE(overrides->overrides().empty());
}

TEST_F(TallyhubFileUtilityTest, LogFiles) {
  auto context = std::make_shared<tallyhub::ios::LogContext>();
  EXPECT_EQ(VANTRx_TQHLogFile::initWithContext(context, root_ + "/0/vanished"), nullptr);

  const std::string uuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  std::string name = TQHLogFileName(1700000000123, uuid);
  EXPECT_EQ(name, "1700000000123-" + uuid);
  Write(name, "12345");
  Write(name + ".tmp", "1");
  Write("other", "");
  auto named = VANTRx_TQHLogFile::initWithContext(context, root_ + "/" + name);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->creationTimeMilliseconds(), 1700000000123);
  EXPECT_EQ(named->fileSize(), 5);
  EXPECT_EQ(named->context(), context);
  auto temporary = VANTRx_TQHLogFile::initWithContext(context, root_ + "/" + name + ".tmp");
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->creationTimeMilliseconds(), 1700000000123);

  // Other names fall back to the file's own times.
  auto other = VANTRx_TQHLogFile::initWithContext(context, root_ + "/other");
  ASSERT_NE(other, nullptr);
  EXPECT_NEAR(static_cast<double>(other->creationTimeMilliseconds()),
              static_cast<double>(absl::ToUnixMillis(absl::Now())), 60000.0);
}

TEST(LogFileNameTest, OnlyTheWritersRuleGivesATime) {
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  EXPECT_EQ(TQHLogFileCreationTimeFromName("0-" + uuid), 0);
  EXPECT_EQ(TQHLogFileCreationTimeFromName("42-" + uuid + ".tmp"), 42);
  for (std::string name :
       {std::string("-") + uuid, "x1-" + uuid, "1-" + uuid.substr(1), "1-" + uuid + "x",
        "99999999999999999999-" + uuid, "1_" + uuid, std::string("context"), std::string(""),
        "-5-" + uuid, "1-" + uuid + ".tmp.tmp"}) {
    EXPECT_EQ(TQHLogFileCreationTimeFromName(name), absl::nullopt) << name;
  }
}

TEST_F(TallyhubFileUtilityTest, UploaderLockExcludesEveryOtherHolder) {
  std::string file = FileUtility::uploaderLockFileInLogDirectory(root_);
  VANTRx_TQHFileLock first(file);
  EXPECT_EQ(first.fd(), -1);
  ASSERT_TRUE(first.lock(nullptr));
  int fd = first.fd();
  EXPECT_NE(fd, -1);
  EXPECT_TRUE(first.lock(nullptr));
  EXPECT_EQ(first.fd(), fd) << "a held lock does not open the file again";

  VANTRx_TQHFileLock second(file);
  platform::ErrorPtr error;
  EXPECT_FALSE(second.lock(&error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), "com.quillon.tallyhub");
  EXPECT_EQ(error->code(), -2);
  EXPECT_EQ(second.fd(), -1);

  // Another process is refused too, and gets the lock once it is free.
  auto child_locks = [&file] {
    pid_t child = fork();
    if (child == 0) {
      VANTRx_TQHFileLock other(file);
      _exit(other.lock(nullptr) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(child_locks());
  first.unlock();
  EXPECT_EQ(first.fd(), -1);
  EXPECT_TRUE(child_locks());
  EXPECT_TRUE(second.lock(nullptr));

  VANTRx_TQHNoOpLockProvider no_op;
  std::unique_ptr<TQHUploaderLock> free_lock = no_op.makeUploaderLockForFile(file);
  EXPECT_TRUE(free_lock->lock(nullptr));
  VANTRx_TQHFileLockProvider provider;
  EXPECT_FALSE(provider.makeUploaderLockForFile(file)->lock(nullptr));
}

}  // namespace
