#include "sdk_common/vnr_model_downloader.h"

#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/notifications/notification_center.h"
#include "platform/progress/progress.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_model_download_support.h"
#include "sdk_common/vnr_model_hasher.h"
#include "sdk_common/vnr_remote_model.h"

namespace {

using platform::testing::LoopbackServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return absl::BytesToHexString(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

using LogEntry = std::tuple<int32_t, int32_t, absl::optional<int64_t>>;

class RecordingDownloadLogger : public VNRModelDownloadLogger {
 public:
  explicit RecordingDownloadLogger(std::shared_ptr<VNRRemoteModel> model)
      : VNRModelDownloadLogger(std::move(model), std::shared_ptr<VNRAnalyticsLogger>()) {}
  using VNRModelDownloadLogger::logDownloadEventWithStatus;
  void logDownloadEventWithStatus(int32_t status, int32_t errorCode,
                                  absl::optional<int64_t> httpCode) override {
    absl::MutexLock lock(&mutex_);
    entries_.emplace_back(status, errorCode, httpCode);
  }
  std::vector<LogEntry> entries() {
    absl::MutexLock lock(&mutex_);
    return entries_;
  }
  bool Contains(const LogEntry& entry) {
    auto all = entries();
    return std::find(all.begin(), all.end(), entry) != all.end();
  }
  // Waits until `entry` has been logged `count` times.
  bool WaitFor(const LogEntry& entry, int count) {
    absl::MutexLock lock(&mutex_);
    auto logged = [&] {
      return std::count(entries_.begin(), entries_.end(), entry) >= count;
    };
    return mutex_.AwaitWithTimeout(absl::Condition(&logged), absl::Seconds(20));
  }

 private:
  absl::Mutex mutex_;
  std::vector<LogEntry> entries_;
};

class FakeRetriever : public VNRModelInfoRetrieverInterop {
 public:
  void retrieveModelInfoForRemoteModel(const std::shared_ptr<VNRRemoteModel>&,
                                       std::shared_ptr<platform::dispatch::Queue> callbackQueue,
                                       Completion completion) override {
    absl::MutexLock lock(&mutex_);
    callbackQueue->Async([info = info_, error = error_, completion] { completion(info, error); });
  }
  void Answer(std::shared_ptr<VNRRemoteModelInfo> info, platform::ErrorPtr error = nullptr) {
    absl::MutexLock lock(&mutex_);
    info_ = std::move(info);
    error_ = std::move(error);
  }

 private:
  absl::Mutex mutex_;
  std::shared_ptr<VNRRemoteModelInfo> info_;
  platform::ErrorPtr error_;
};

// Installs like a real delegate: reads the file, records the version and
// reports the outcome, at once or, after DeferCompletions(), when the test
// calls FinishDeferred().
class RecordingDelegate : public VNRModelDownloading {
 public:
  struct Call {
    absl::optional<std::string> path;
    std::string content;
    std::shared_ptr<VNRRemoteModelInfo> info;
    platform::ErrorPtr error;
  };
  void modelDownloaderDidCompleteDownloadWithModelPath(
      const std::shared_ptr<VNRModelDownloader>& downloader,
      const absl::optional<std::string>& modelPath,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
      std::function<void(platform::ErrorPtr)> completion) override {
    Call call{modelPath, "", modelInfo, error};
    if (modelPath.has_value()) {
      std::ifstream in(*modelPath, std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      call.content = content.str();
    }
    auto finish = [downloader, modelInfo, error, completion] {
      if (error == nullptr && modelInfo != nullptr) downloader->saveRemoteModelInfo(modelInfo);
      completion(error);
    };
    {
      absl::MutexLock lock(&mutex_);
      calls_.push_back(call);
      if (defer_) {
        deferred_.push_back(finish);
        return;
      }
    }
    finish();
  }
  std::vector<Call> calls() {
    absl::MutexLock lock(&mutex_);
    return calls_;
  }
  void DeferCompletions() {
    absl::MutexLock lock(&mutex_);
    defer_ = true;
  }
  void FinishDeferred() {
    std::vector<std::function<void()>> deferred;
    {
      absl::MutexLock lock(&mutex_);
      defer_ = false;
      deferred.swap(deferred_);
    }
    for (auto& finish : deferred) finish();
  }

 private:
  absl::Mutex mutex_;
  std::vector<Call> calls_;
  bool defer_ ABSL_GUARDED_BY(mutex_) = false;
  std::vector<std::function<void()>> deferred_ ABSL_GUARDED_BY(mutex_);
};

class ModelDownloaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    saved_bundle_identifier_ = new std::string(absl::GetFlag(FLAGS_main_bundle_identifier));
    absl::SetFlag(&FLAGS_main_bundle_identifier, "org.example.app");
  }
  static void TearDownTestSuite() {
    absl::SetFlag(&FLAGS_main_bundle_identifier, *saved_bundle_identifier_);
    delete saved_bundle_identifier_;
    saved_bundle_identifier_ = nullptr;
  }

  void SetUp() override {
    char pattern[] = "/tmp/lw_downloader_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_);
    platform::FileManager::SetFreeSpaceForTesting(uint64_t{1} << 40);
    defaults_ = std::make_unique<platform::UserDefaults>(root_ + "/defaults.json");
    server_ = LoopbackServer::Start();
    model_ = std::make_shared<VNRRemoteModel>("de_en", nullptr);
    model_->setIdentifier(absl::StrCat("model_", ++counter_));
    context_ = VNRContext::defaultContext();
    logger_ = std::make_shared<RecordingDownloadLogger>(model_);
    retriever_ = std::make_shared<FakeRetriever>();
    delegate_ = std::make_shared<RecordingDelegate>();
    service_ = platform::HTTPFetcherService::Create();
    service_->set_initial_retry_delay(absl::Milliseconds(10));
    downloader_ = VNRModelDownloader::initWithRemoteModel(
        model_, context_, logger_, retriever_, std::make_shared<VNRModelHasher>(),
        std::make_shared<VNRModelPreferencesManager>(defaults_.get()), service_, defaults_.get());
    downloader_->setDelegate(delegate_);
    for (const char* name : {VNRModelDownloadDidSucceedNotification,
                             VNRModelDownloadDidFailNotification}) {
      tokens_.push_back(platform::NotificationCenter::DefaultCenter().AddObserver(
          name, downloader_.get(), [this](const platform::Notification& notification) {
            absl::MutexLock lock(&mutex_);
            notifications_.push_back(notification);
          }));
    }
  }

  void TearDown() override {
    for (int64_t token : tokens_) platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
    // Queued work may still hold the downloader; it must be gone before the
    // store it writes to.
    Settle();
    downloader_->hasherCallbackSerialQueue()->Sync([] {});
    std::weak_ptr<VNRModelDownloader> weak = downloader_;
    {
      absl::MutexLock lock(&mutex_);
      notifications_.clear();  // they hold their sender
    }
    downloader_.reset();
    for (int i = 0; i < 5000 && !weak.expired(); ++i) usleep(1000);
    ASSERT_TRUE(weak.expired());
    server_.reset();
    platform::FileManager::SetFreeSpaceForTesting(absl::nullopt);
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, "");
  }

  std::shared_ptr<VNRRemoteModelInfo> Info(const std::string& path, const std::string& hash) {
    auto info = std::make_shared<VNRRemoteModelInfo>("de_en", server_->BaseURL() + path, hash);
    info->setRequestHeaders(VNRRemoteModelInfo::Headers{{"User-Agent", "test-agent"}});
    return info;
  }

  // Requests a download and waits for its notification.
  platform::Notification Download() {
    size_t before;
    {
      absl::MutexLock lock(&mutex_);
      before = notifications_.size();
    }
    progress_ = downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
    absl::MutexLock lock(&mutex_);
    auto arrived = [this, before] { return notifications_.size() > before; };
    EXPECT_TRUE(mutex_.AwaitWithTimeout(absl::Condition(&arrived), absl::Seconds(20)));
    return notifications_.size() > before ? notifications_[before] : platform::Notification();
  }

  // Lets queued digest writes finish.
  void Settle() {
    downloader_->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
    downloader_->downloaderDispatchQueue()->Sync([] {});
  }

  static platform::ErrorPtr ErrorOf(const platform::Notification& notification) {
    auto it = notification.user_info.find(VNRModelDownloadUserInfoKeyError);
    if (it == notification.user_info.end()) return nullptr;
    return absl::any_cast<platform::ErrorPtr>(it->second);
  }

  std::string Key(const std::string& name) {
    return absl::StrCat("com.quillon.emberly.ml.cloud.org.example.app.__VANTOR_DEFAULT.",
                        model_->identifier(), ".", name);
  }

  // The download files of the model that exist now.
  std::vector<std::string> DownloadFiles() {
    std::vector<std::string> files;
    const std::string prefix = downloader_->downloadedModelTempFileURL() + ".";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(
             platform::FileManager::TemporaryDirectory(), ec)) {
      if (absl::StartsWith(entry.path().string(), prefix)) files.push_back(entry.path());
    }
    return files;
  }

  static int counter_;
  static std::string* saved_bundle_identifier_;
  std::string root_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<VNRRemoteModel> model_;
  std::shared_ptr<VNRContext> context_;
  std::shared_ptr<RecordingDownloadLogger> logger_;
  std::shared_ptr<FakeRetriever> retriever_;
  std::shared_ptr<RecordingDelegate> delegate_;
  std::shared_ptr<platform::HTTPFetcherService> service_;
  std::shared_ptr<VNRModelDownloader> downloader_;
  std::shared_ptr<platform::Progress> progress_;
  std::vector<int64_t> tokens_;
  absl::Mutex mutex_;
  std::vector<platform::Notification> notifications_;
};
int ModelDownloaderTest::counter_ = 0;
std::string* ModelDownloaderTest::saved_bundle_identifier_ = nullptr;

TEST_F(ModelDownloaderTest, VerifiedDownloadIsHandedOverAndRecorded) {
  const std::string archive = "archive bytes";
  const std::string hash = Sha256Hex(archive);
  server_->Script("/m.zip", {{200, archive, {}}});
  retriever_->Answer(Info("/m.zip", hash));

  auto notification = Download();
  EXPECT_EQ(notification.name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(notification.object.get(), downloader_.get());
  auto model = absl::any_cast<std::shared_ptr<VNRRemoteModel>>(
      notification.user_info.at(VNRModelDownloadUserInfoKeyRemoteModel));
  EXPECT_EQ(model, model_);
  EXPECT_TRUE(progress_->is_finished());
  EXPECT_EQ(progress_->error(), nullptr);
  ASSERT_EQ(delegate_->calls().size(), 1u);
  ASSERT_TRUE(delegate_->calls()[0].path.has_value());
  EXPECT_THAT(*delegate_->calls()[0].path,
              StartsWith(downloader_->downloadedModelTempFileURL() + "."));
  EXPECT_EQ(delegate_->calls()[0].content, archive);
  // The delegate is done with it.
  EXPECT_THAT(DownloadFiles(), IsEmpty());
  EXPECT_EQ(delegate_->calls()[0].info->sha256Hash(), hash);
  EXPECT_EQ(server_->LastHeaders("/m.zip")["User-Agent"], "test-agent");
  Settle();
  EXPECT_EQ(defaults_->StringForKey(Key("downloaded_hash")), hash);
  EXPECT_FALSE(defaults_->HasKey(Key("pending_hash")));
  EXPECT_TRUE(downloader_->isRemoteModelDownloaded());
  EXPECT_TRUE(logger_->Contains({5, 0, absl::nullopt}));
  EXPECT_TRUE(logger_->Contains({7, 0, absl::nullopt}));

  // The installed version is not fetched again, and no leftover is handed on.
  auto again = Download();
  EXPECT_EQ(again.name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount("/m.zip"), 1);
  ASSERT_EQ(delegate_->calls().size(), 2u);
  EXPECT_FALSE(delegate_->calls()[1].path.has_value());
  EXPECT_THAT(DownloadFiles(), IsEmpty());
  Settle();
  EXPECT_TRUE(logger_->Contains({9, 0, absl::nullopt}));
}

TEST_F(ModelDownloaderTest, RequestDuringADownloadSharesItsProgress) {
  const std::string archive = "slow archive";
  server_->Script("/m.zip", {{200, archive, {}}});
  server_->Hold("/m.zip");
  retriever_->Answer(Info("/m.zip", Sha256Hex(archive)));
  auto first = downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  ASSERT_TRUE(server_->WaitForRequests("/m.zip", 1));
  auto second = downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  EXPECT_EQ(first, second);
  Settle();
  EXPECT_TRUE(logger_->Contains({6, 0, absl::nullopt}));
  server_->Release("/m.zip");
  absl::MutexLock lock(&mutex_);
  auto arrived = [this] { return !notifications_.empty(); };
  ASSERT_TRUE(mutex_.AwaitWithTimeout(absl::Condition(&arrived), absl::Seconds(20)));
  EXPECT_EQ(notifications_[0].name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount("/m.zip"), 1);
  EXPECT_TRUE(first->is_finished());
}

TEST_F(ModelDownloaderTest, DigestMismatchRejectsTheFile) {
  const std::string archive = "archive bytes";
  server_->Script("/m.zip", {{200, archive, {}}});
  defaults_->SetString(Key("downloaded_hash"), "installed");
  for (const std::string& wrong :
       {Sha256Hex("other bytes"), absl::AsciiStrToUpper(Sha256Hex(archive))}) {
    retriever_->Answer(Info("/m.zip", wrong));
    auto notification = Download();
    EXPECT_EQ(notification.name, VNRModelDownloadDidFailNotification);
    auto error = ErrorOf(notification);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), VNRDownloadErrorDomain);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localized_description(), "The SHA-256 of the downloaded model is invalid.");
    EXPECT_THAT(DownloadFiles(), IsEmpty());
    EXPECT_EQ(defaults_->StringForKey(Key("downloaded_hash")), "installed");
    EXPECT_FALSE(defaults_->HasKey(Key("pending_hash")));
  }
  EXPECT_TRUE(logger_->Contains({7, 116, absl::nullopt}));
}

TEST_F(ModelDownloaderTest, FallbackAddressAfterAnHttpStatusOnly) {
  const std::string archive = "fallback archive";
  server_->Script("/fb.zip", {{200, archive, {}}});
  auto info = Info("/main.zip", Sha256Hex(archive));
  info->setFallbackDownloadURL(server_->BaseURL() + "/fb.zip");
  retriever_->Answer(info);
  EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount("/main.zip"), 1);
  EXPECT_EQ(server_->RequestCount("/fb.zip"), 1);
  EXPECT_EQ(delegate_->calls().back().content, archive);
  EXPECT_TRUE(logger_->Contains({8, 104, int64_t{404}}));
}

TEST_F(ModelDownloaderTest, FailedFetchesEndWithServerErrors) {
  // 404 on both addresses.
  auto info = Info("/main.zip", Sha256Hex("x"));
  info->setFallbackDownloadURL(server_->BaseURL() + "/fb.zip");
  retriever_->Answer(info);
  auto error = ErrorOf(Download());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), VNRErrorDomain);
  EXPECT_EQ(error->code(), 5);
  EXPECT_EQ(error->localized_description(), "Failed to download the model from the server.");
  EXPECT_EQ(server_->RequestCount("/fb.zip"), 1);

  // A refused connection is not retried on the fall-back address.
  auto refused = std::make_shared<VNRRemoteModelInfo>(
      "de_en", absl::StrCat("http://127.0.0.1:", platform::testing::RefusingPort(), "/m.zip"),
      Sha256Hex("y"));
  refused->setFallbackDownloadURL(server_->BaseURL() + "/fb2.zip");
  retriever_->Answer(refused);
  error = ErrorOf(Download());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 2);
  EXPECT_EQ(server_->RequestCount("/fb2.zip"), 0);

  // A server whose certificate cannot be verified.
  auto https = LoopbackServer::Start(/*https=*/true);
  https->Script("/m.zip", {{200, "z", {}}});
  retriever_->Answer(std::make_shared<VNRRemoteModelInfo>("de_en", https->BaseURL() + "/m.zip",
                                                          Sha256Hex("z")));
  error = ErrorOf(Download());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 2);
  EXPECT_FALSE(defaults_->HasKey(Key("pending_hash")));
}

TEST_F(ModelDownloaderTest, ModelInfoErrorsAreLoggedByKind) {
  const std::vector<std::pair<platform::ErrorPtr, LogEntry>> cases = {
      {platform::Error::WithDescription(platform::kURLTransportErrorDomain, -1005, "lost"),
       {4, 102, int64_t{-1005}}},
      {platform::Error::WithDescription("any", 408, "timeout"), {4, 5, int64_t{408}}},
      {platform::Error::WithDescription("any", 503, "busy"), {4, 105, int64_t{503}}},
      {platform::Error::WithDescription("any", 42, "other"), {4, 9999, absl::nullopt}},
  };
  for (const auto& [error, entry] : cases) {
    retriever_->Answer(nullptr, error);
    auto notification = Download();
    EXPECT_EQ(ErrorOf(notification), error);
    // Each request after a finished one gets a fresh progress, which the
    // failure completes.
    EXPECT_TRUE(progress_->is_finished()) << error->code();
    EXPECT_EQ(progress_->error(), ErrorOf(notification)) << error->code();
    EXPECT_TRUE(logger_->Contains(entry)) << error->code();
  }
}

TEST_F(ModelDownloaderTest, DiskSpaceNeedsFiveTimesTheSize) {
  server_->Script("/m.zip", {{200, "0123456789", {}}});
  auto info = Info("/m.zip", Sha256Hex("0123456789"));
  info->setSize(100);
  retriever_->Answer(info);
  platform::FileManager::SetFreeSpaceForTesting(499);
  auto error = ErrorOf(Download());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 8);
  EXPECT_EQ(error->localized_description(),
            "Failed to download model because there wasn't enough disk space available on the "
            "device.");
  EXPECT_EQ(server_->RequestCount("/m.zip"), 0);

  platform::FileManager::SetFreeSpaceForTesting(500);
  EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount("/m.zip"), 1);

  // An unknown size never blocks: the downloaded 10 bytes need 50 free.
  downloader_->removeDownloadedModelHash();
  platform::FileManager::SetFreeSpaceForTesting(50);
  for (absl::optional<int64_t> size : {absl::optional<int64_t>(0), absl::optional<int64_t>()}) {
    info->setSize(size);
    EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
    downloader_->removeDownloadedModelHash();
  }
}

TEST_F(ModelDownloaderTest, DownloadNobodyTookIsCheckedBeforeHandover) {
  const std::string archive = "finished earlier";
  server_->Script("/m.zip", {{200, archive, {}}});
  retriever_->Answer(Info("/m.zip", Sha256Hex(archive)));
  // Fetched and verified while no delegate was set: kept for the next
  // request.
  auto fetchWithoutDelegate = [&](int times) {
    downloader_->setDelegate(nullptr);
    downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
    ASSERT_TRUE(logger_->WaitFor({7, 0, absl::nullopt}, times));
    downloader_->hasherCallbackSerialQueue()->Sync([] {});
    downloader_->setDelegate(delegate_);
    ASSERT_EQ(DownloadFiles().size(), 1u);
  };

  ASSERT_NO_FATAL_FAILURE(fetchWithoutDelegate(1));
  EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount("/m.zip"), 1);
  EXPECT_EQ(delegate_->calls().back().content, archive);
  Settle();
  EXPECT_TRUE(logger_->Contains({11, 0, absl::nullopt}));
  EXPECT_THAT(DownloadFiles(), IsEmpty());

  // Damaged meanwhile: removed and fetched again.
  downloader_->removeDownloadedModelHash();
  ASSERT_NO_FATAL_FAILURE(fetchWithoutDelegate(2));
  std::ofstream(DownloadFiles()[0], std::ios::binary) << "truncated";
  EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount("/m.zip"), 3);
  EXPECT_EQ(delegate_->calls().back().content, archive);
  EXPECT_THAT(DownloadFiles(), IsEmpty());
}

// A second request while the delegate still installs the first download's
// file shares that download; it never hands the same file over again.
TEST_F(ModelDownloaderTest, RequestDuringInstallationWaitsForIt) {
  const std::string archive = "installing";
  server_->Script("/m.zip", {{200, archive, {}}});
  retriever_->Answer(Info("/m.zip", Sha256Hex(archive)));
  delegate_->DeferCompletions();
  auto first = downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  ASSERT_TRUE(logger_->WaitFor({7, 0, absl::nullopt}, 1));
  downloader_->hasherCallbackSerialQueue()->Sync([] {});
  ASSERT_EQ(delegate_->calls().size(), 1u);

  auto second = downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  Settle();
  EXPECT_EQ(delegate_->calls().size(), 1u);
  EXPECT_TRUE(logger_->Contains({6, 0, absl::nullopt}));

  delegate_->FinishDeferred();
  Settle();
  for (const auto& progress : {first, second}) {
    EXPECT_TRUE(progress->is_finished());
    EXPECT_EQ(progress->error(), nullptr);
  }
  EXPECT_EQ(server_->RequestCount("/m.zip"), 1);
  EXPECT_THAT(DownloadFiles(), IsEmpty());
}

// Two downloaders of one model (two processes, or one after the table was
// cleared) fetch at the same time: each gets a file of its own.
TEST_F(ModelDownloaderTest, ConcurrentDownloadersOfOneModelUseTheirOwnFiles) {
  const std::string archive = "shared model";
  server_->Script("/m.zip", {{200, archive, {}}, {200, archive, {}}});
  server_->Hold("/m.zip");
  retriever_->Answer(Info("/m.zip", Sha256Hex(archive)));
  auto otherDefaults = std::make_unique<platform::UserDefaults>(root_ + "/other.json");
  auto otherDelegate = std::make_shared<RecordingDelegate>();
  auto otherLogger = std::make_shared<RecordingDownloadLogger>(model_);
  auto other = VNRModelDownloader::initWithRemoteModel(
      model_, context_, otherLogger, retriever_,
      std::make_shared<VNRModelHasher>(),
      std::make_shared<VNRModelPreferencesManager>(otherDefaults.get()),
      platform::HTTPFetcherService::Create(), otherDefaults.get());
  other->setDelegate(otherDelegate);
  delegate_->DeferCompletions();
  otherDelegate->DeferCompletions();

  auto mine = downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  auto theirs = other->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  ASSERT_TRUE(server_->WaitForRequests("/m.zip", 2));
  server_->Release("/m.zip");
  ASSERT_TRUE(logger_->WaitFor({7, 0, absl::nullopt}, 1));
  ASSERT_TRUE(otherLogger->WaitFor({7, 0, absl::nullopt}, 1));
  downloader_->hasherCallbackSerialQueue()->Sync([] {});
  other->hasherCallbackSerialQueue()->Sync([] {});

  ASSERT_EQ(delegate_->calls().size(), 1u);
  ASSERT_EQ(otherDelegate->calls().size(), 1u);
  EXPECT_NE(delegate_->calls()[0].path, otherDelegate->calls()[0].path);
  EXPECT_EQ(delegate_->calls()[0].content, archive);
  EXPECT_EQ(otherDelegate->calls()[0].content, archive);
  delegate_->FinishDeferred();
  otherDelegate->FinishDeferred();
  Settle();
  other->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
  other->downloaderDispatchQueue()->Sync([] {});
  EXPECT_TRUE(mine->is_finished());
  EXPECT_TRUE(theirs->is_finished());
  EXPECT_THAT(DownloadFiles(), IsEmpty());
}

TEST_F(ModelDownloaderTest, InfoWithoutDigestFailsAtOnce) {
  retriever_->Answer(Info("/m.zip", ""));
  auto error = ErrorOf(Download());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 13);
  EXPECT_EQ(error->localized_description(), "The model info has no SHA-256 digest.");
  EXPECT_TRUE(logger_->Contains({8, 106, absl::nullopt}));
  EXPECT_EQ(server_->RequestCount("/m.zip"), 0);
}

TEST_F(ModelDownloaderTest, InvalidatedVersionIsRefused) {
  server_->Script("/a.zip", {{200, "a", {}}});
  server_->Script("/b.zip", {{200, "b", {}}});
  retriever_->Answer(Info("/a.zip", Sha256Hex("a")));
  EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
  downloader_->invalidateDownloadedModelHash();
  Settle();
  EXPECT_FALSE(downloader_->isRemoteModelDownloaded());
  auto error = ErrorOf(Download());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 3);
  EXPECT_EQ(error->localized_description(), "The requested model is invalid.");
  retriever_->Answer(Info("/b.zip", Sha256Hex("b")));
  EXPECT_EQ(Download().name, VNRModelDownloadDidSucceedNotification);
  VNRModelDownloader::clearInvalidRemoteModels();
}

TEST_F(ModelDownloaderTest, DeletionDuringADownloadCancelsIt) {
  server_->Script("/m.zip", {{200, "late", {}}});
  server_->Hold("/m.zip");
  defaults_->SetString(Key("downloaded_hash"), "older");
  retriever_->Answer(Info("/m.zip", Sha256Hex("late")));
  downloader_->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  ASSERT_TRUE(server_->WaitForRequests("/m.zip", 1));
  downloader_->removeDownloadedModelHash();
  Settle();
  server_->Release("/m.zip");
  ASSERT_EQ(delegate_->calls().size(), 1u);
  auto error = delegate_->calls()[0].error;
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 1);
  EXPECT_EQ(error->localized_description(),
            "Failed to download model because the request was canceled.");
  EXPECT_FALSE(defaults_->HasKey(Key("pending_hash")));
  EXPECT_FALSE(defaults_->HasKey(Key("downloaded_hash")));
}

TEST_F(ModelDownloaderTest, TemporaryFileStaysInTheTemporaryDirectory) {
  model_->setIdentifier("../a/b%c");
  EXPECT_EQ(downloader_->downloadedModelTempFileURL(),
            platform::FileManager::TemporaryDirectory() +
                "/embr_model____VANTOR_DEFAULT__..%2Fa%2Fb%25c");
  EXPECT_EQ(downloader_->modelDownloadKeyStringWithName("pending_hash"),
            "com.quillon.emberly.ml.cloud.org.example.app.__VANTOR_DEFAULT.../a/b%c.pending_hash");
}

TEST(ModelDownloaderClassTest, OneDownloaderPerContextAndModel) {
  auto model = std::make_shared<VNRRemoteModel>("de_en", nullptr);
  model->setIdentifier("shared");
  auto context = VNRContext::defaultContext();
  auto first = std::make_shared<FakeRetriever>();
  auto a = VNRModelDownloader::downloaderForRemoteModel(model, context, first);
  auto b = VNRModelDownloader::downloaderForRemoteModel(model, context,
                                                        std::make_shared<FakeRetriever>());
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->modelInfoRetriever(), first);
  auto request = VNRModelDownloader::URLRequestWithURL("https://h/p", {{"A", "1"}});
  EXPECT_EQ(request.url, "https://h/p");
  EXPECT_EQ(request.headers.at("A"), "1");
  VNRModelDownloader::clearModelDownloaderInstances();
}

}  // namespace
