#include "sdk_common/vnr_custom_model_manager.h"

#include <openssl/sha.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/flag.h"
#include "absl/strings/escaping.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/notifications/notification_center.h"
#include "platform/progress/progress.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_exception.h"
#include "sdk_common/vnr_model_manager.h"
#include "sdk_common/vnr_model_manifest.h"

namespace {

namespace fs = std::filesystem;
namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using platform::testing::LoopbackServer;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

const std::shared_ptr<RecordingTallyhubClient> client =
    RecordingTallyhubClient::RegisterForProcess();

// The model-info source the system lacks: answers with the info set for a
// model's name. Offered only while `retriever_enabled` is set.
class FakeRetriever : public VNRModelInfoRetrieverInterop {
 public:
  void retrieveModelInfoForRemoteModel(const std::shared_ptr<VNRRemoteModel>& remoteModel,
                                       std::shared_ptr<platform::dispatch::Queue> callbackQueue,
                                       Completion completion) override {
    std::shared_ptr<VNRRemoteModelInfo> info;
    {
      absl::MutexLock lock(&mutex_);
      auto it = infos_.find(remoteModel->name());
      if (it != infos_.end()) info = it->second;
    }
    callbackQueue->Async([info, completion] { completion(info, nullptr); });
  }
  void Answer(const std::string& name, std::shared_ptr<VNRRemoteModelInfo> info) {
    absl::MutexLock lock(&mutex_);
    infos_[name] = std::move(info);
  }

 private:
  absl::Mutex mutex_;
  std::map<std::string, std::shared_ptr<VNRRemoteModelInfo>> infos_;
};

std::atomic<bool> retriever_enabled{true};
const std::shared_ptr<FakeRetriever> retriever = std::make_shared<FakeRetriever>();

std::vector<platform::Component> RetrieverRegistrant() {
  platform::Component component;
  component.protocol = &VNRModelInfoRetrieverInteropProtocol;
  component.creation_block = [](platform::ComponentContainer*, bool*) -> std::shared_ptr<void> {
    if (!retriever_enabled) return nullptr;
    return std::static_pointer_cast<void>(
        std::static_pointer_cast<VNRModelInfoRetrieverInterop>(retriever));
  };
  return {component};
}
platform::ComponentRegistration retriever_registration("CustomModelTestRetriever",
                                                       &RetrieverRegistrant);

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return absl::BytesToHexString(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Every path below `dir`, relative to it.
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> paths;
  if (!fs::exists(dir)) return paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    paths.push_back(fs::relative(entry.path(), dir).generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Runs the main queue until `condition` holds.
bool WaitFor(const std::function<bool()>& condition) {
  const absl::Time deadline = absl::Now() + absl::Seconds(20);
  while (!platform::dispatch::RunMainQueueUntil(condition, absl::Milliseconds(5))) {
    if (absl::Now() > deadline) return false;
  }
  return true;
}

struct LoadResult {
  bool called = false;
  absl::optional<std::string> path;
  std::shared_ptr<VNRModelManifest> manifest;
  platform::ErrorPtr error;
};

class CustomModelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lw_custom_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_ + "/data");
    absl::SetFlag(&FLAGS_main_bundle_identifier, "org.example.app");
    platform::UserDefaults::SetStandardPathForTesting(root_ + "/defaults.json");
    platform::FileManager::SetFreeSpaceForTesting(uint64_t{1} << 40);
    RegisterTallyhubClient(client);
    VNRAnalyticsLogger::clearLoggerInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRModelDownloader::clearInvalidRemoteModels();
    retriever_enabled = true;
    server_ = LoopbackServer::Start();
    context_ = VNRContext::defaultContext();
    manager_ = VNRCustomModelManager::initWithContext(context_);
    Settle();
    client->TakeRecords();
  }

  void TearDown() override {
    Settle();
    VNRModelDownloader::clearModelDownloaderInstances();
    server_.reset();
    retriever_enabled = true;
    platform::FileManager::SetFreeSpaceForTesting(absl::nullopt);
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, "");
  }

  // Lets queued file work and main-queue blocks finish.
  void Settle() {
    VNRCustomModelManager::fileIOQueue()->WaitUntilAllOperationsAreFinished();
    platform::dispatch::DrainMainQueue();
  }

  // Lets the model's downloader write its digests.
  void SettleDownloader(const std::shared_ptr<VNRRemoteModel>& model) {
    auto downloader = manager_->downloaderForRemoteModel(model);
    downloader->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
    downloader->downloaderDispatchQueue()->Sync([] {});
  }

  static std::shared_ptr<VNRCustomRemoteModel> Model(const std::string& name) {
    return VNRCustomRemoteModel::initWithRemoteModelSource(VNRRemoteModelSource(name));
  }

  std::string ModelDir(const std::string& name) {
    return VNRCustomModelManager::customRootDirectoryURL() + "/__VANTOR_DEFAULT/" + name;
  }

  // Serves `content` for `model` and downloads it through the manager;
  // returns the error the download ended with.
  platform::ErrorPtr Install(const std::shared_ptr<VNRRemoteModel>& model,
                             const std::string& content,
                             const std::vector<std::string>& labels = {}) {
    const std::string path = "/" + model->name() + "/" + Sha256Hex(content);
    server_->Script(path, {{200, content, {}}});
    auto info = std::make_shared<VNRRemoteModelInfo>(model->name(), server_->BaseURL() + path,
                                                     Sha256Hex(content));
    if (!labels.empty()) {
      info->setInferenceInfo(VNRRemoteModelInfo::InferenceInfo{{"labels", labels}});
    }
    retriever->Answer(model->name(), info);
    return Download(model);
  }

  platform::ErrorPtr Download(const std::shared_ptr<VNRRemoteModel>& model) {
    absl::Mutex mutex;
    bool done = false;
    platform::ErrorPtr error;
    int64_t token = 0;
    for (const char* name :
         {VNRModelDownloadDidSucceedNotification, VNRModelDownloadDidFailNotification}) {
      int64_t t = platform::NotificationCenter::DefaultCenter().AddObserver(
          name, nullptr, [&, model](const platform::Notification& notification) {
            auto sent = absl::any_cast<std::shared_ptr<VNRRemoteModel>>(
                notification.user_info.at(VNRModelDownloadUserInfoKeyRemoteModel));
            if (sent != model) return;
            absl::MutexLock lock(&mutex);
            auto it = notification.user_info.find(VNRModelDownloadUserInfoKeyError);
            if (it != notification.user_info.end()) {
              error = absl::any_cast<platform::ErrorPtr>(it->second);
            }
            done = true;
          });
      if (token == 0) token = t;
      tokens_.push_back(t);
    }
    auto progress = manager_->downloadModel(model, nullptr);
    EXPECT_NE(progress, nullptr);
    EXPECT_TRUE(WaitFor([&] {
      absl::MutexLock lock(&mutex);
      return done;
    }));
    for (int64_t t : tokens_) platform::NotificationCenter::DefaultCenter().RemoveObserver(t);
    tokens_.clear();
    // A download that fails at once may end before its progress is handed
    // out (the downloader swaps in a new progress after queueing the work).
    platform::ErrorPtr outcome;
    {
      absl::MutexLock lock(&mutex);
      outcome = error;
    }
    if (outcome == nullptr) {
      EXPECT_TRUE(progress->is_finished());
    }
    // The digest is written on the downloader's queue after the completion.
    SettleDownloader(model);
    Settle();
    return outcome;
  }

  LoadResult Load(const std::shared_ptr<VNRLocalModel>& local,
                  const std::shared_ptr<VNRRemoteModel>& remote) {
    auto result = std::make_shared<LoadResult>();
    manager_->loadLocalModel(local, remote,
                             [result](const absl::optional<std::string>& path,
                                      const std::shared_ptr<VNRModelManifest>& manifest,
                                      const platform::ErrorPtr& error) {
                               EXPECT_FALSE(result->called);
                               *result = {true, path, manifest, error};
                             });
    Settle();
    EXPECT_TRUE(result->called);
    return *result;
  }

  std::vector<ml_sdk::EmberlyMlSdkLogEvent> Events() {
    std::vector<ml_sdk::EmberlyMlSdkLogEvent> events;
    for (const auto& record : client->TakeRecords()) {
      events.emplace_back();
      events.back().ParseFromString(record.extensionBytes);
    }
    return events;
  }

  std::string root_;
  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<VNRContext> context_;
  std::shared_ptr<VNRCustomModelManager> manager_;
  std::vector<int64_t> tokens_;
};

TEST_F(CustomModelManagerTest, RegisteredAsTheCustomModelComponent) {
  EXPECT_THAT(platform::RegisteredComponentRegistrantNames(),
              IsSupersetOf({"VNRCustomModelManager", "CustomModelTestRetriever"}));
  auto context = VNRContext::init();
  auto component = context->container()->Instance<VNRCustomModelManagerInterop>(
      VNRCustomModelManagerInteropProtocol);
  ASSERT_NE(component, nullptr);
  auto* manager = dynamic_cast<VNRCustomModelManager*>(component.get());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->context(), context);
  EXPECT_EQ(component, context->container()->Instance<VNRCustomModelManagerInterop>(
                           VNRCustomModelManagerInteropProtocol));

  // The application-facing manager reaches it by the model's protocol.
  auto model = Model("forwarded");
  EXPECT_FALSE(VNRModelManager::modelManager()->isModelDownloaded(model));
  auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event_name(), ml_sdk::REMOTE_MODEL_IS_DOWNLOADED);
  EXPECT_EQ(events[0].is_model_downloaded_log_event().model_type(), 1);
  EXPECT_FALSE(events[0].is_model_downloaded_log_event().is_downloaded());

  EXPECT_TRUE(model->isEqual(Model("forwarded").get()));
  EXPECT_FALSE(model->isEqual(std::make_shared<VNRRemoteModel>(
                                  "forwarded", &VNRCustomModelManagerInteropProtocol)
                                  .get()));
}

TEST_F(CustomModelManagerTest, InstallsVersionsWithLabelsAndSwapsAtTheNextStart) {
  auto model = Model("flowers");
  EXPECT_EQ(Install(model, "first model", {"a", "b"}), nullptr);
  const std::string dir = ModelDir("flowers");
  EXPECT_THAT(Tree(dir), ElementsAre("modelV0", "modelV0/labels.txt", "modelV0/manifest.json",
                                     "modelV0/model.tflite"));
  EXPECT_EQ(ReadFile(dir + "/modelV0/model.tflite"), "first model");
  EXPECT_EQ(ReadFile(dir + "/modelV0/labels.txt"), "a\nb");
  platform::ErrorPtr error;
  auto manifest = VNRModelManifest::initWithModelType(0, dir + "/modelV0", "manifest.json", &error);
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->modelFilename(), "model.tflite");
  EXPECT_EQ(manifest->labelsFilename(), "labels.txt");
  EXPECT_TRUE(model->loggingProtoOptions()->model_info().is_manifest_model());
  EXPECT_TRUE(manager_->isModelDownloaded(model));
  bool excluded = false;
  ASSERT_TRUE(platform::FileManager::IsExcludedFromBackup(
      VNRCustomModelManager::customRootDirectoryURL(), &excluded, nullptr));
  EXPECT_TRUE(excluded);

  // A newer version waits in "modelV1"; the old one keeps being served.
  EXPECT_EQ(Install(model, "second model"), nullptr);
  EXPECT_EQ(ReadFile(dir + "/modelV1/model.tflite"), "second model");
  EXPECT_FALSE(model->loggingProtoOptions()->model_info().is_manifest_model());
  EXPECT_EQ(Load(nullptr, model).manifest->modelPath(), dir + "/modelV0/model.tflite");

  // A second manager of the same process does not clean up.
  VNRCustomModelManager::initWithContext(context_);
  Settle();
  EXPECT_TRUE(fs::exists(dir + "/modelV1"));

  VNRCustomModelManager::ResetCleanUpFlagForTesting();
  VNRCustomModelManager::initWithContext(context_);
  Settle();
  EXPECT_THAT(Tree(dir), ElementsAre("modelV0", "modelV0/model.tflite"));
  EXPECT_EQ(ReadFile(dir + "/modelV0/model.tflite"), "second model");
}

TEST_F(CustomModelManagerTest, ManifestFlagChangesWhileOtherThreadsReadTheMessage) {
  auto model = Model("raced");
  std::atomic<bool> stop{false};
  std::thread reader([&model, &stop] {
    while (!stop.load()) {
      // As the download logger does: the whole message is copied.
      ml_sdk::ModelOptions copy = *model->loggingProtoOptions();
      EXPECT_EQ(copy.model_info().name(), "raced");
    }
  });
  EXPECT_EQ(Install(model, "first model", {"a"}), nullptr);
  EXPECT_TRUE(model->loggingProtoOptions()->model_info().is_manifest_model());
  EXPECT_EQ(Install(model, "second model"), nullptr);
  stop.store(true);
  reader.join();
  EXPECT_FALSE(model->loggingProtoOptions()->model_info().is_manifest_model());
}

TEST_F(CustomModelManagerTest, LoadingOrder) {
  auto labelled = Model("labelled");
  ASSERT_EQ(Install(labelled, "labelled model", {"cat"}), nullptr);
  auto plain = Model("plain");
  ASSERT_EQ(Install(plain, "plain model"), nullptr);
  auto absent = Model("absent");
  auto local = VNRLocalModel::initWithPath("/bundle/model.tflite");
  auto localWithManifest = VNRLocalModel::initWithPath("", root_ + "/missing/manifest.json");

  LoadResult result = Load(local, labelled);
  ASSERT_NE(result.manifest, nullptr);
  EXPECT_FALSE(result.path.has_value());
  EXPECT_EQ(result.error, nullptr);
  EXPECT_EQ(result.manifest->labelsPath(), ModelDir("labelled") + "/modelV0/labels.txt");

  result = Load(local, plain);
  EXPECT_EQ(result.path, ModelDir("plain") + "/modelV0/model.tflite");
  EXPECT_EQ(result.manifest, nullptr);

  result = Load(local, absent);
  EXPECT_EQ(result.path, "/bundle/model.tflite");

  // A local manifest that cannot be read gives its reading error.
  result = Load(localWithManifest, absent);
  EXPECT_EQ(result.manifest, nullptr);
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.error->code(), 3);

  result = Load(nullptr, absent);
  EXPECT_FALSE(result.path.has_value());
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.error->code(), 2);
  EXPECT_EQ(result.error->localized_description(),
            "Failed to load the custom model as no valid models currently exist on the device "
            "for the given model: name: absent. Please make sure to download the custom remote "
            "model first or bundle a valid custom local model before running the inference.");
}

TEST_F(CustomModelManagerTest, VanishedModelFileClearsTheDigest) {
  auto model = Model("vanishing");
  ASSERT_EQ(Install(model, "model bytes"), nullptr);
  EXPECT_TRUE(manager_->isModelDownloaded(model));
  fs::remove(ModelDir("vanishing") + "/modelV0/model.tflite");
  EXPECT_EQ(Load(nullptr, model).error->code(), 2);
  SettleDownloader(model);
  EXPECT_FALSE(manager_->isModelDownloaded(model));
}

TEST_F(CustomModelManagerTest, DeletingAndInvalidating) {
  auto never = Model("never");
  platform::ErrorPtr deleteError = vnr_unknownMLErrorWithDescription("not called");
  manager_->deleteDownloadedModel(never, [&](platform::ErrorPtr error) {
    EXPECT_TRUE(platform::dispatch::IsMainThread());
    deleteError = error;
  });
  Settle();
  EXPECT_EQ(deleteError, nullptr);
  auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event_name(), 252);
  EXPECT_EQ(events[0].delete_model_log_event().model_type(), 1);
  EXPECT_TRUE(events[0].delete_model_log_event().is_successful());

  auto model = Model("invalid");
  ASSERT_EQ(Install(model, "bad model"), nullptr);
  deleteError = vnr_unknownMLErrorWithDescription("not called");
  manager_->deleteDownloadedModel(model, [&](platform::ErrorPtr error) { deleteError = error; });
  Settle();
  EXPECT_EQ(deleteError, nullptr);
  EXPECT_FALSE(fs::exists(ModelDir("invalid")));
  SettleDownloader(model);
  EXPECT_FALSE(manager_->isModelDownloaded(model));

  ASSERT_EQ(Install(model, "bad model"), nullptr);
  EXPECT_EQ(manager_->invalidateDownloadedRemoteModel(model), nullptr);
  Settle();
  EXPECT_FALSE(fs::exists(ModelDir("invalid") + "/modelV0"));
  SettleDownloader(model);
  platform::ErrorPtr error = Download(model);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 3);
  EXPECT_EQ(error->localized_description(), "The requested model is invalid.");
}

TEST_F(CustomModelManagerTest, WithoutAModelInfoSourceCallsThrowOnTheCallersThread) {
  retriever_enabled = false;
  auto model = Model("unsourced");
  auto expectThrow = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const VNRException& e) {
      EXPECT_EQ(e.name(), "VantorLinkEmberlyMissing");
      EXPECT_EQ(e.reason(),
                "Missing LinkEmberly SDK. To use Emberly-hosted custom remote models, please "
                "include Vantor LinkEmberly SDK.");
    }
  };
  expectThrow([&] { manager_->isModelDownloaded(model); });
  expectThrow([&] { manager_->downloadModel(model, nullptr); });
  bool called = false;
  expectThrow([&] { manager_->deleteDownloadedModel(model, [&](platform::ErrorPtr) {
    called = true;
  }); });
  expectThrow([&] { manager_->invalidateDownloadedRemoteModel(model); });
  expectThrow([&] { manager_->modelPathForRemoteModel(model); });
  LoadResult result = Load(VNRLocalModel::initWithPath("/bundle/m.tflite"), model);
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.error->code(), 2);
  EXPECT_EQ(result.error->localized_description(), VNRLinkEmberlyMissingReason);
  // A local model alone needs no source.
  EXPECT_EQ(Load(VNRLocalModel::initWithPath("/bundle/m.tflite"), nullptr).path,
            "/bundle/m.tflite");
  EXPECT_FALSE(called);
}

TEST_F(CustomModelManagerTest, NamesThatAreNotDirectoryNamesAreRefused) {
  ASSERT_TRUE(VNRCustomModelManager::createRemoteModelsRootDirectoryWithError(nullptr));
  const std::string support = root_ + "/data";
  const auto before = Tree(support);
  for (const std::string& name :
       std::vector<std::string>{"../x", "", ".", "..", "a/b", std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    auto model = Model(name);
    const std::string message = "Invalid custom model name: " + name + ".";
    EXPECT_FALSE(manager_->isModelDownloaded(model));
    EXPECT_EQ(manager_->downloadModel(model, nullptr), nullptr);
    platform::ErrorPtr deleteError;
    manager_->deleteDownloadedModel(model, [&](platform::ErrorPtr error) { deleteError = error; });
    Settle();
    ASSERT_NE(deleteError, nullptr);
    EXPECT_EQ(deleteError->code(), 3);
    EXPECT_EQ(deleteError->localized_description(), message);
    auto invalidateError = manager_->invalidateDownloadedRemoteModel(model);
    ASSERT_NE(invalidateError, nullptr);
    EXPECT_EQ(invalidateError->localized_description(), message);
    LoadResult result = Load(nullptr, model);
    ASSERT_NE(result.error, nullptr);
    EXPECT_EQ(result.error->localized_description(), message);
  }
  EXPECT_EQ(Tree(support), before);
}

TEST_F(CustomModelManagerTest, DelegateOutcomes) {
  auto model = Model("delegated");
  auto downloader = manager_->downloaderForRemoteModel(model);
  std::vector<platform::ErrorPtr> outcomes;
  auto record = [&](platform::ErrorPtr error) { outcomes.push_back(error); };

  manager_->modelDownloaderDidCompleteDownloadWithModelPath(downloader, root_ + "/file", nullptr,
                                                            nullptr, record);
  manager_->modelDownloaderDidCompleteDownloadWithModelPath(
      downloader, absl::nullopt, nullptr, vnr_unknownMLErrorWithDescription("failed"), record);
  manager_->modelDownloaderDidCompleteDownloadWithModelPath(downloader, absl::nullopt, nullptr,
                                                            nullptr, record);
  ASSERT_EQ(outcomes.size(), 3u);
  ASSERT_NE(outcomes[0], nullptr);
  EXPECT_EQ(outcomes[0]->code(), 2);
  EXPECT_EQ(outcomes[0]->localized_description(),
            "Custom model download completed with nil model info.");
  EXPECT_EQ(outcomes[1]->localized_description(), "failed");
  EXPECT_EQ(outcomes[2], nullptr);

  // A file that cannot be moved gives no version.
  auto info = std::make_shared<VNRRemoteModelInfo>("delegated", "http://unused", "00");
  manager_->modelDownloaderDidCompleteDownloadWithModelPath(downloader, root_ + "/missing", info,
                                                            nullptr, record);
  Settle();
  ASSERT_EQ(outcomes.size(), 4u);
  ASSERT_NE(outcomes[3], nullptr);
  EXPECT_EQ(outcomes[3]->localized_description(),
            "Failed to move custom remote model to the destined URL.");
  EXPECT_FALSE(fs::exists(ModelDir("delegated") + "/modelV0"));
}

}  // namespace
