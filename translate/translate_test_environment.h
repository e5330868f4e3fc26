// The translate layer's test environment: a temporary data root, the
// loopback server as the model server, the recording usage-log client, and
// fresh loader and downloader caches. Everything runs on the pumped main
// queue of the test's thread.
#ifndef TRANSLATE_TRANSLATE_TEST_ENVIRONMENT_H_
#define TRANSLATE_TRANSLATE_TEST_ENVIRONMENT_H_

#include <minizip/zip.h>
#include <openssl/sha.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/flag.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/remote_config/vnr_exponential_backoff.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"
#include "sdk_common/vnr_model_downloader.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translate_model_loader.h"

namespace translate_testing {

struct ZipEntry {
  std::string name;
  std::string content;
};

// A fixture that sets the environment up for each test and undoes it after.
// A fixture with steps of its own between draining the queues and
// restoring the rest calls DrainQueues and RestoreEnvironment itself.
class TranslateTestEnvironment : public ::testing::Test {
 protected:
  // `name` tells the temporary roots of one fixture apart.
  explicit TranslateTestEnvironment(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    platform::dispatch::DrainMainQueue();  // this thread is the main thread
    std::string pattern = "/tmp/lw_" + name_ + "_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_ + "/data");
    absl::SetFlag(&FLAGS_main_bundle_identifier, "org.example.app");
    saved_resources_ = absl::GetFlag(FLAGS_framework_resource_dir);
    absl::SetFlag(&FLAGS_framework_resource_dir, root_ + "/res");
    platform::UserDefaults::SetStandardPathForTesting(root_ + "/defaults.json");
    platform::FileManager::SetFreeSpaceForTesting(uint64_t{1} << 40);
    server_ = platform::testing::LoopbackServer::Start();
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, server_->BaseURL());
    saved_throttling_disabled_ = VNRNLAnalyticsLogger::isThrottlingDisabled();
    VNRNLAnalyticsLogger::setThrottlingDisabled(true);
    RegisterTallyhubClient(client_);
    VNRTallyhubTransport::clearAllInstances();
    VNRNLAnalyticsLogger::clearLoggerInstances();
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRTranslateModelLoader::exponentialBackoff().reset();
  }

  void TearDown() override {
    DrainQueues();
    RestoreEnvironment();
  }

  // Lets the loaders' queue, then the main queue, finish what a test left,
  // so that nothing runs against the caches or flags being undone.
  static void DrainQueues() {
    VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
    platform::dispatch::DrainMainQueue();
  }

  // Undoes SetUp; the caches go before the server and the flags.
  void RestoreEnvironment() {
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRTranslateModelLoader::exponentialBackoff().reset();
    server_.reset();
    VNRNLAnalyticsLogger::setThrottlingDisabled(saved_throttling_disabled_);
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, "");
    absl::SetFlag(&FLAGS_framework_resource_dir, saved_resources_);
    platform::FileManager::SetFreeSpaceForTesting(absl::nullopt);
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, "");
  }

  // Runs the main queue until `condition` holds or 20 seconds pass (it may
  // turn true off the main queue, so the queue is polled).
  static void WaitFor(const std::function<bool()>& condition) {
    const absl::Time deadline = absl::Now() + absl::Seconds(20);
    while (!platform::dispatch::RunMainQueueUntil(condition, absl::Milliseconds(5)) &&
           absl::Now() < deadline) {
    }
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  static std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return absl::BytesToHexString(
        absl::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
  }

  // The bytes of a zip archive holding `entries`.
  std::string Zip(const std::vector<ZipEntry>& entries) {
    const std::string path = root_ + "/build.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    if (zip == nullptr) return "";
    for (const ZipEntry& entry : entries) {
      zip_fileinfo info = {};
      EXPECT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                ZIP_OK);
      zipWriteInFileInZip(zip, entry.content.data(), entry.content.size());
      EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    std::string bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
  }

  // Publishes `archive` as revision `revision` of de_en; `status` other than
  // 200 makes the download fail.
  void Serve(const std::string& archive, int revision = 3, int status = 200) {
    const std::string bundle = root_ + "/res/" + VNRTranslateModelProfileBundleName;
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle + "/" + VNRTranslateModelProfileFileName)
        << "{\"PKG_HIGH\": {\"de_en\": {\"RV\": " << revision << ", \"HASH\": \""
        << Sha256Hex(archive) << "\", \"SZ\": " << archive.size() << "}}}";
    server_->Script(ArchivePath(revision),
                    {{status, status == 200 ? archive : std::string("gone"), {}}});
  }
  static std::string ArchivePath(int revision) {
    return absl::StrCat("/edgedl/translate/offline/v5/high/r", revision, "/de_en.zip");
  }
  static constexpr char kArchivePath[] = "/edgedl/translate/offline/v5/high/r3/de_en.zip";

  // Publishes the de_en archive (holding its package directory) under
  // revision 3.
  void ServeGermanPackage(int status = 200) {
    Serve(Zip({{"dict.de_en_25/merged.bin", "v1"}}), 3, status);
  }

  // The process's recording client: the loggers write to it.
  static inline const std::shared_ptr<RecordingTallyhubClient> client_ =
      RecordingTallyhubClient::RegisterForProcess();
  std::string root_;
  std::unique_ptr<platform::testing::LoopbackServer> server_;

 private:
  const std::string name_;
  std::string saved_resources_;
  bool saved_throttling_disabled_ = false;
};

}  // namespace translate_testing

#endif  // TRANSLATE_TRANSLATE_TEST_ENVIRONMENT_H_
