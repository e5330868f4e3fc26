#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/device_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/notifications/notification_center.h"
#include "sdk_common/remote_config/vnr_config_content.h"
#include "sdk_common/remote_config/vnr_config_fetch_http_client.h"
#include "sdk_common/remote_config/vnr_emberly_installations.h"
#include "sdk_common/remote_config/vnr_remote_config.h"
#include "sdk_common/remote_config/vnr_remote_config_files.h"
#include "sdk_common/remote_config/vnr_remote_config_logger.h"
#include "sdk_common/remote_config/vnr_remote_config_project.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_file_manager.h"

ABSL_DECLARE_FLAG(std::string, data_root);

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using platform::testing::LoopbackServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::shared_ptr<RecordingTallyhubClient> client =
    RecordingTallyhubClient::RegisterForProcess();

constexpr char kProjectNumber[] = "123456789012";
constexpr char kApiKey[] = "AIzaSyTestKeyForLoopbackOnly0123456789x";
constexpr char kBundle[] = "com.example.weaver";
constexpr char kInstallationsPath[] = "/v1/projects/123456789012/installations";
constexpr char kFetchPath[] = "/v1/projects/123456789012/namespaces/emberly/:fetch";
constexpr char kRefreshToken[] = "refresh-SECRET-1";
constexpr char kAuthToken[] = "auth-SECRET-2";

class FakeProcessInfo : public VNRProcessInfo {
 public:
  double systemUptime() const override { return now; }
  double now = 100.0;
};

struct LoggedEvent {
  int32_t name;
  ml_sdk::RemoteConfigLogEvent event;
};

std::vector<LoggedEvent> TakeEvents() {
  std::vector<LoggedEvent> events;
  for (const auto& record : client->TakeRecords()) {
    ml_sdk::EmberlyMlSdkLogEvent root;
    EXPECT_TRUE(root.ParseFromString(record.extensionBytes));
    if (root.has_remote_config_log_event()) {
      events.push_back({root.event_name(), root.remote_config_log_event()});
    }
  }
  return events;
}

std::vector<LoggedEvent> EventsNamed(const std::vector<LoggedEvent>& events, int32_t name) {
  std::vector<LoggedEvent> named;
  for (const auto& event : events) {
    if (event.name == name) named.push_back(event);
  }
  return named;
}

std::vector<int> Types(const google::protobuf::RepeatedField<int>& field) {
  return std::vector<int>(field.begin(), field.end());
}

std::string Gunzip(const std::string& data);

// The loopback server may already have decoded a gzip request body.
std::string GunzipIfCompressed(const std::string& data) {
  return data.rfind("\x1f\x8b", 0) == 0 ? Gunzip(data) : data;
}

std::string Gunzip(const std::string& data) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 31), Z_OK);
  std::string out;
  char buffer[4096];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof(buffer) - stream.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  inflateEnd(&stream);
  return out;
}

std::string CreateAnswer(const std::string& eid, const std::string& expiresIn = "604800s") {
  return nlohmann::json{{"eid", eid},
                        {"refreshToken", kRefreshToken},
                        {"authToken", {{"token", kAuthToken}, {"expiresIn", expiresIn}}}}
      .dump();
}

std::string FetchAnswer(const std::map<std::string, std::string>& entries,
                        const std::string& appName = kBundle) {
  nlohmann::json answer = nlohmann::json::object();
  answer["entries"] = nlohmann::json::object();
  for (const auto& [key, value] : entries) answer["entries"][key] = value;
  answer["appName"] = appName;
  answer["state"] = "UPDATE";
  return answer.dump();
}

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/remote_config_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_);
    server_ = LoopbackServer::Start();
    absl::SetFlag(&FLAGS_installations_server_url, server_->BaseURL() + "/v1");
    absl::SetFlag(&FLAGS_remote_config_server_url, server_->BaseURL() + "/v1");
    absl::SetFlag(&FLAGS_remote_config_project_number, kProjectNumber);
    absl::SetFlag(&FLAGS_remote_config_api_key, kApiKey);
    absl::SetFlag(&FLAGS_remote_config_app_id_suffix, "0123456789abcdef012345");
    absl::SetFlag(&FLAGS_main_bundle_identifier, kBundle);
    platform::DeviceInfo::SetRegionCodeForTesting(absl::optional<std::string>("de"));
    platform::DeviceInfo::SetPreferredLanguagesForTesting(std::vector<std::string>{"de-AT"});
    platform::DeviceInfo::SetTimeZoneNameForTesting("Europe/Vienna");
    platform::DeviceInfo::SetSystemVersionForTesting("6.1.0");

    // One attempt per request: the first retry would wait for hours.
    service_ = platform::HTTPFetcherService::Create();
    service_->set_initial_retry_delay(absl::Hours(5));
    process_info_ = std::make_shared<FakeProcessInfo>();
    logger_ = std::make_shared<VNRRemoteConfigLogger>(
        VNRAnalyticsLogger::statsLoggerForContext(VNRContext::defaultContext(), "4.2.0", 5),
        process_info_);
    installations_ = std::make_shared<VNREmberlyInstallationsRestClient>(service_, logger_);
    fetch_client_ = std::make_shared<VNRConfigFetchHTTPClient>(service_, logger_);
    config_ = std::make_shared<VNRRemoteConfig>(installations_, fetch_client_, logger_);

    auto& center = platform::NotificationCenter::DefaultCenter();
    for (const char* name :
         {VNRRemoteConfigLoadCacheDidSucceedNotification,
          VNRRemoteConfigLoadCacheDidFailNotification,
          VNRRemoteConfigFetchAndActivateDidSucceedNotification,
          VNRRemoteConfigFetchAndActivateDidFailNotification}) {
      tokens_.push_back(center.AddObserver(name, config_.get(),
                                           [this](const platform::Notification& note) {
                                             notes_.push_back(note);
                                             if (on_note_) on_note_(note);
                                           }));
    }
    TakeEvents();
  }

  void TearDown() override {
    for (int64_t token : tokens_) platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
    for (const std::string& message : capture_.Messages()) {
      for (const char* secret : {kApiKey, kRefreshToken, kAuthToken, "SECRET"}) {
        EXPECT_EQ(message.find(secret), std::string::npos) << message;
      }
    }
    config_.reset();
    server_.reset();
    absl::SetFlag(&FLAGS_data_root, "");
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  std::string Directory() { return VNRRemoteConfigDirectoryURL(); }

  void WriteFile(const std::string& path, const std::string& data) {
    platform::ErrorPtr error;
    ASSERT_TRUE(VNRCreateDirectory(Directory(), &error));
    std::ofstream(path, std::ios::binary) << data;
  }

  void WriteCache(const nlohmann::json& content, absl::Duration age) {
    VNRConfigContent::Content values = content.get<VNRConfigContent::Content>();
    WriteFile(VNRRemoteConfig::pathForConfig(),
              VNRConfigContent(values, absl::Now() - age).JSONData());
  }

  void WriteInstallation(absl::Time expires, const std::string& eid = "fAAAAAAAAAAAAAAAAAAAAA") {
    WriteFile(VNREmberlyInstallationsRestClient::pathForInstallationTokens(),
              VNREmberlyInstallationInfo(eid, kAuthToken, kRefreshToken, expires).JSONData());
  }

  // Runs the main queue until a fetch-and-activate notification arrived.
  const platform::Notification& FetchAndWait() {
    config_->fetchAndActivate();
    EXPECT_TRUE(platform::dispatch::RunMainQueueUntil([this] { return FinishedNote() != nullptr; },
                                                      absl::Seconds(20)));
    return *FinishedNote();
  }

  const platform::Notification* FinishedNote() {
    for (const auto& note : notes_) {
      if (note.name == VNRRemoteConfigFetchAndActivateDidSucceedNotification ||
          note.name == VNRRemoteConfigFetchAndActivateDidFailNotification) {
        return &note;
      }
    }
    return nullptr;
  }

  int Count(const std::string& name) {
    int count = 0;
    for (const auto& note : notes_) count += note.name == name;
    return count;
  }

  static platform::ErrorPtr ErrorOf(const platform::Notification& note, const char* key) {
    const auto it = note.user_info.find(key);
    if (it == note.user_info.end()) return nullptr;
    return absl::any_cast<platform::ErrorPtr>(it->second);
  }

  absl::CaptureLogSink capture_;
  std::string root_;
  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<platform::HTTPFetcherService> service_;
  std::shared_ptr<FakeProcessInfo> process_info_;
  std::shared_ptr<VNRRemoteConfigLogger> logger_;
  std::shared_ptr<VNREmberlyInstallationsRestClient> installations_;
  std::shared_ptr<VNRConfigFetchHTTPClient> fetch_client_;
  std::shared_ptr<VNRRemoteConfig> config_;
  std::vector<int64_t> tokens_;
  std::vector<platform::Notification> notes_;
  std::function<void(const platform::Notification&)> on_note_;
};

TEST_F(RemoteConfigTest, FreshCacheIsActivatedWithoutRequests) {
  WriteCache({{"rules", "\"QUJD\""}}, absl::Hours(11));
  config_->setDefaults({{"rules", "default"}, {"other", "fallback"}});
  EXPECT_EQ(config_->configValueForKey("rules"), "default");
  const auto& note = FetchAndWait();
  EXPECT_EQ(note.name, VNRRemoteConfigFetchAndActivateDidSucceedNotification);
  EXPECT_EQ(Count(VNRRemoteConfigLoadCacheDidSucceedNotification), 1);
  EXPECT_EQ(config_->configValueForKey("rules"), "QUJD");
  EXPECT_EQ(config_->configValueForKey("other"), "fallback");
  EXPECT_EQ(config_->configValueForKey("missing"), "");
  EXPECT_EQ(server_->RequestCount(kInstallationsPath) + server_->RequestCount(kFetchPath), 0);
  const auto events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, ml_sdk::REMOTE_CONFIG_FETCH);
  EXPECT_THAT(Types(events[0].event.unhandled_errors()), IsEmpty());
  EXPECT_THAT(Types(events[0].event.partially_handled_errors()), IsEmpty());
  EXPECT_FALSE(config_->isFetchInProgress());
}

TEST_F(RemoteConfigTest, StaleCacheIsActivatedThenRegistersAndFetches) {
  WriteCache({{"rules", "\"old\""}}, absl::Hours(13));
  std::string seenBeforeRequests;
  on_note_ = [&](const platform::Notification& note) {
    if (note.name == VNRRemoteConfigLoadCacheDidSucceedNotification) {
      seenBeforeRequests = absl::StrCat(config_->configValueForKey("rules"), ":",
                                        server_->RequestCount(kInstallationsPath));
    }
  };
  std::string eid = VNREmberlyInstallationId::generateRandomEmberlyInstallationId();
  server_->Script(kInstallationsPath, {{200, CreateAnswer(eid), {}}});
  server_->Script(kFetchPath, {{200, FetchAnswer({{"rules", "\"new\""}}), {}}});
  const absl::Time before = absl::Now();
  const auto& note = FetchAndWait();
  const absl::Time after = absl::Now();
  ASSERT_EQ(note.name, VNRRemoteConfigFetchAndActivateDidSucceedNotification);
  EXPECT_EQ(seenBeforeRequests, "old:0");
  EXPECT_EQ(config_->configValueForKey("rules"), "new");
  EXPECT_EQ(server_->RequestCount(kInstallationsPath), 1);
  EXPECT_EQ(server_->RequestCount(kFetchPath), 1);

  // The create request.
  const auto createBody = nlohmann::json::parse(server_->LastBody(kInstallationsPath));
  EXPECT_TRUE(VNREmberlyInstallationId::isValidEmberlyInstallationId(
      createBody["eid"].get<std::string>()));
  EXPECT_EQ(createBody["appId"], "1:123456789012:ios:0123456789abcdef012345");
  EXPECT_EQ(createBody["authVersion"], "EIS_v2");
  EXPECT_EQ(createBody["sdkVersion"], "o:i:vantor:1.0.0");
  EXPECT_EQ(server_->LastHeaders(kInstallationsPath)["x-qlon-api-key"], kApiKey);

  // The installation file: the server's EID, the tokens, sending time + 7 days.
  const std::string path = VNREmberlyInstallationsRestClient::pathForInstallationTokens();
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(Directory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  auto installation =
      VNREmberlyInstallationInfo::initWithJSONData(*VNRReadFile(path, nullptr), nullptr, nullptr);
  ASSERT_NE(installation, nullptr);
  EXPECT_EQ(installation->EID(), eid);
  EXPECT_EQ(installation->authToken(), kAuthToken);
  EXPECT_EQ(installation->refreshToken(), kRefreshToken);
  EXPECT_GE(installation->expirationTimestamp(), before + absl::Hours(24 * 7) - absl::Seconds(1));
  EXPECT_LE(installation->expirationTimestamp(), after + absl::Hours(24 * 7));

  // The fetch request.
  auto headers = server_->LastHeaders(kFetchPath);
  EXPECT_EQ(headers["Content-Type"], "application/json");
  EXPECT_EQ(headers["X-Ios-Bundle-Identifier"], kBundle);
  EXPECT_EQ(headers["Content-Encoding"], "gzip");
  EXPECT_EQ(headers["Accept-Encoding"], "gzip");
  const auto body = nlohmann::json::parse(GunzipIfCompressed(server_->LastBody(kFetchPath)));
  ASSERT_EQ(body.size(), 9u);
  for (const auto& [key, value] : body.items()) EXPECT_TRUE(value.is_string()) << key;
  EXPECT_EQ(body["app_instance_id"], eid);
  EXPECT_EQ(body["app_instance_id_token"], kAuthToken);
  EXPECT_EQ(body["country_code"], "de");
  EXPECT_EQ(body["language_code"], "de_AT");
  EXPECT_EQ(body["time_zone"], "Europe/Vienna");
  EXPECT_EQ(body["platform_version"], "6.1.0");
  EXPECT_EQ(body["package_name"], kBundle);
  EXPECT_EQ(fetch_client_->remoteConfigServerURL(),
            absl::StrCat(server_->BaseURL(), kFetchPath, "?key=", kApiKey));

  // The fetched content is cached as delivered.
  auto cached = VNRConfigContent::initWithJSONData(
      *VNRReadFile(VNRRemoteConfig::pathForConfig(), nullptr), nullptr, nullptr);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->content().at("rules"), "\"new\"");
}

TEST_F(RemoteConfigTest, SecondFetchDuringARunningOneIsIgnored) {
  WriteInstallation(absl::Now() + absl::Hours(1));
  server_->Script(kFetchPath, {{200, FetchAnswer({{"k", "\"v\""}}), {}}});
  server_->Hold(kFetchPath);
  config_->fetchAndActivate();
  // The cache step hands over on the main queue before the request is sent.
  for (int i = 0; i < 1000 && server_->RequestCount(kFetchPath) == 0; ++i) {
    platform::dispatch::DrainMainQueue();
    absl::SleepFor(absl::Milliseconds(10));
  }
  ASSERT_EQ(server_->RequestCount(kFetchPath), 1);
  config_->fetchAndActivate();
  EXPECT_TRUE(config_->isFetchInProgress());
  server_->Release(kFetchPath);
  ASSERT_TRUE(platform::dispatch::RunMainQueueUntil([this] { return FinishedNote() != nullptr; },
                                                    absl::Seconds(20)));
  platform::dispatch::RunMainQueueUntil([] { return false; }, absl::Milliseconds(200));
  EXPECT_EQ(Count(VNRRemoteConfigFetchAndActivateDidSucceedNotification), 1);
  EXPECT_EQ(server_->RequestCount(kFetchPath), 1);
  EXPECT_EQ(config_->configValueForKey("k"), "v");
}

TEST_F(RemoteConfigTest, UnreadableCachePostsTheLoadFailure) {
  platform::ErrorPtr error;
  ASSERT_TRUE(VNRCreateDirectory(VNRRemoteConfig::pathForConfig(), &error));
  absl::SetFlag(&FLAGS_remote_config_api_key, "");
  FetchAndWait();
  ASSERT_EQ(Count(VNRRemoteConfigLoadCacheDidFailNotification), 1);
  for (const auto& note : notes_) {
    if (note.name != VNRRemoteConfigLoadCacheDidFailNotification) continue;
    auto loadError = ErrorOf(note, VNRRemoteConfigLoadCacheErrorKey);
    ASSERT_NE(loadError, nullptr);
    EXPECT_EQ(loadError->code(), 13);
    EXPECT_EQ(loadError->localized_description(), "Couldn't read file.");
    EXPECT_NE(loadError->underlying_error(), nullptr);
  }
}

TEST_F(RemoteConfigTest, MissingSettingsSendNothing) {
  absl::SetFlag(&FLAGS_remote_config_api_key, "");
  const auto& note = FetchAndWait();
  ASSERT_EQ(note.name, VNRRemoteConfigFetchAndActivateDidFailNotification);
  auto error = ErrorOf(note, VNRRemoteConfigFetchAndActivateErrorKey);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 13);
  EXPECT_EQ(error->localized_description(),
            "Remote configuration is not configured: remote_config_api_key.");
  EXPECT_EQ(server_->RequestCount(kInstallationsPath), 0);

  // A valid installation: the fetch step refuses for its own missing setting.
  notes_.clear();
  absl::SetFlag(&FLAGS_remote_config_api_key, kApiKey);
  absl::SetFlag(&FLAGS_remote_config_server_url, "");
  WriteInstallation(absl::Now() + absl::Hours(1));
  const auto& second = FetchAndWait();
  EXPECT_EQ(ErrorOf(second, VNRRemoteConfigFetchAndActivateErrorKey)->localized_description(),
            "Remote configuration is not configured: remote_config_server_url.");
  EXPECT_EQ(server_->RequestCount(kFetchPath), 0);
}

TEST_F(RemoteConfigTest, ServerValuesThatAreNotStringsKeepThePreviousConfiguration) {
  WriteCache({{"k", "\"cached\""}}, absl::Hours(20));
  WriteInstallation(absl::Now() + absl::Hours(1));
  server_->Script(kFetchPath, {{200, FetchAnswer({{"k", "12"}, {"j", "\"x\""}}), {}}});
  const auto& note = FetchAndWait();
  ASSERT_EQ(note.name, VNRRemoteConfigFetchAndActivateDidFailNotification);
  auto error = ErrorOf(note, VNRRemoteConfigFetchAndActivateErrorKey);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 13);
  EXPECT_EQ(error->localized_description(), "Config value for key k is not a string.");
  EXPECT_EQ(config_->configValueForKey("k"), "cached");
  EXPECT_EQ(config_->configValueForKey("j"), "");
}

TEST(RemoteConfigUnquoteTest, ValuesMustBeOneJSONString) {
  struct Case {
    std::string value;
    absl::optional<std::string> expected;
  } cases[] = {
      {"\"QUJD\"", "QUJD"},
      {"", ""},
      {"\"a\\\"b\\u00e9\"", "a\"b\xC3\xA9"},
      {"12", absl::nullopt},
      {"{}", absl::nullopt},
      {"abc", absl::nullopt},
      // Would close a wrapper object early.
      {"\"a\", \"value\": \"b\"", absl::nullopt},
  };
  for (const Case& c : cases) {
    platform::ErrorPtr error;
    EXPECT_EQ(VNRRemoteConfig::unquote("key", c.value, &error), c.expected) << c.value;
    EXPECT_EQ(error != nullptr, !c.expected.has_value()) << c.value;
  }
  platform::ErrorPtr error;
  EXPECT_FALSE(VNRRemoteConfig::convertConfig({{"a", "\"x\""}, {"b", "1"}}, &error).has_value());
  EXPECT_EQ(error->localized_description(), "Config value for key b is not a string.");
}

TEST_F(RemoteConfigTest, ValidInstallationSendsNoInstallationRequest) {
  WriteInstallation(absl::Now() + absl::Minutes(1));
  server_->Script(kFetchPath, {{200, FetchAnswer({}), {}}});
  EXPECT_EQ(FetchAndWait().name, VNRRemoteConfigFetchAndActivateDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount(kInstallationsPath), 0);
  EXPECT_EQ(server_->RequestCount(kFetchPath), 1);
}

TEST_F(RemoteConfigTest, ExpiredInstallationRefreshesItsToken) {
  const std::string eid = "cAbc-_0123456789abcdef";
  WriteInstallation(absl::Now() - absl::Minutes(1), eid);
  const std::string tokenPath = absl::StrCat(kInstallationsPath, "/", eid, "/authTokens:generate");
  server_->Script(tokenPath,
                  {{200, nlohmann::json{{"token", "auth-SECRET-3"}, {"expiresIn", "3600s"}}.dump(), {}}});
  server_->Script(kFetchPath, {{200, FetchAnswer({}), {}}});
  EXPECT_EQ(FetchAndWait().name, VNRRemoteConfigFetchAndActivateDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount(tokenPath), 1);
  EXPECT_EQ(server_->RequestCount(kInstallationsPath), 0);
  EXPECT_EQ(server_->LastHeaders(tokenPath)["authorization"],
            absl::StrCat("EIS_v2 ", kRefreshToken));
  auto installation = VNREmberlyInstallationInfo::initWithJSONData(
      *VNRReadFile(VNREmberlyInstallationsRestClient::pathForInstallationTokens(), nullptr),
      nullptr, nullptr);
  ASSERT_NE(installation, nullptr);
  EXPECT_EQ(installation->EID(), eid);
  EXPECT_EQ(installation->refreshToken(), kRefreshToken);
  EXPECT_EQ(installation->authToken(), "auth-SECRET-3");
  EXPECT_GT(installation->expirationTimestamp(), absl::Now() + absl::Minutes(59));
}

TEST_F(RemoteConfigTest, MalformedInstallationFileLeadsToANewRegistration) {
  WriteFile(VNREmberlyInstallationsRestClient::pathForInstallationTokens(), "[]");
  server_->Script(kInstallationsPath, {{200, CreateAnswer("dAAAAAAAAAAAAAAAAAAAAA"), {}}});
  server_->Script(kFetchPath, {{200, FetchAnswer({}), {}}});
  EXPECT_EQ(FetchAndWait().name, VNRRemoteConfigFetchAndActivateDidSucceedNotification);
  EXPECT_EQ(server_->RequestCount(kInstallationsPath), 1);
  const auto fetches = EventsNamed(TakeEvents(), ml_sdk::REMOTE_CONFIG_FETCH);
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_THAT(Types(fetches[0].event.partially_handled_errors()),
              ElementsAre(ml_sdk::RemoteConfigLogEvent::FILE_READ_FAILED,
                          ml_sdk::RemoteConfigLogEvent::FILE_READ_RETURNED_MALFORMED_DATA));
  EXPECT_THAT(Types(fetches[0].event.unhandled_errors()), IsEmpty());
}

TEST_F(RemoteConfigTest, IncompleteRegistrationAnswers) {
  for (const std::string& answer :
       {nlohmann::json{{"eid", "x"}, {"refreshToken", "r"}, {"authToken", {{"expiresIn", "1s"}}}}
            .dump(),
        CreateAnswer("eAAAAAAAAAAAAAAAAAAAAA", "abc"), CreateAnswer("eAAAAAAAAAAAAAAAAAAAAA", "")}) {
    notes_.clear();
    server_->Script(kInstallationsPath, {{200, answer, {}}});
    const auto& note = FetchAndWait();
    auto error = ErrorOf(note, VNRRemoteConfigFetchAndActivateErrorKey);
    ASSERT_NE(error, nullptr) << answer;
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->localized_description(), "Incomplete response.");
  }
  EXPECT_EQ(server_->RequestCount(kFetchPath), 0);
}

TEST_F(RemoteConfigTest, OperationCancelledBeforeItStartsOnlyCompletes) {
  int calls = 0;
  platform::ErrorPtr error;
  auto operation = std::make_shared<VNREmberlyInstallationOperation>(
      service_, 15360.0, logger_, logger_->eventContextForRemoteConfigFetch(),
      [&](std::shared_ptr<VNREmberlyInstallationInfo> installation, platform::ErrorPtr e) {
        ++calls;
        EXPECT_EQ(installation, nullptr);
        error = e;
      });
  operation->cancel();
  auto queue = platform::dispatch::OperationQueue::Create("test");
  queue->AddOperation(operation);
  queue->WaitUntilAllOperationsAreFinished();
  operation->cancel();
  EXPECT_EQ(calls, 1);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 2);
  EXPECT_EQ(error->localized_description(), "Installation operation cancelled.");
  EXPECT_EQ(server_->RequestCount(kInstallationsPath), 0);
  EXPECT_FALSE(VNRFileManager::isFileReachableAtURL(
      VNREmberlyInstallationsRestClient::pathForInstallationTokens()));
}

TEST_F(RemoteConfigTest, FailedRequestIsLoggedWithItsStatus) {
  struct Case {
    bool cached;
    bool partially;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    notes_.clear();
    if (c.cached) WriteCache({{"k", "\"v\""}}, absl::Hours(14));
    WriteInstallation(absl::Now() + absl::Hours(1));
    server_->Script(kFetchPath, {{503, "unavailable", {}}});
    const auto& note = FetchAndWait();
    ASSERT_EQ(note.name, VNRRemoteConfigFetchAndActivateDidFailNotification);
    const auto events = TakeEvents();
    const auto requests = EventsNamed(events, ml_sdk::REMOTE_CONFIG_ERC_FETCH);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_THAT(Types(requests[0].event.unhandled_errors()),
                ElementsAre(ml_sdk::RemoteConfigLogEvent::RPC_ERROR));
    EXPECT_EQ(requests[0].event.http_response_code(), 503);
    const auto fetches = EventsNamed(events, ml_sdk::REMOTE_CONFIG_FETCH);
    ASSERT_EQ(fetches.size(), 1u);
    const auto& listed = c.partially ? fetches[0].event.partially_handled_errors()
                                     : fetches[0].event.unhandled_errors();
    EXPECT_THAT(Types(listed), ElementsAre(ml_sdk::RemoteConfigLogEvent::RPC_ERROR));
    EXPECT_EQ(ErrorOf(note, VNRRemoteConfigFetchAndActivateErrorKey)->localized_description(),
              "Failed to fetch configs.");
  }
}

TEST_F(RemoteConfigTest, FetchAnswersThatAreRejected) {
  platform::ErrorPtr error;
  EXPECT_EQ(VNRConfigFetchHTTPClient::loadWithData(FetchAnswer({{"k", "\"v\""}}, "com.other"),
                                                   nullptr, &error),
            nullptr);
  EXPECT_EQ(error->code(), 2);
  EXPECT_EQ(error->localized_description(), "Invalid response.");
  auto context = logger_->eventContextForRemoteConfigFetch();
  EXPECT_EQ(VNRConfigFetchHTTPClient::loadWithData("[1]", context.get(), &error), nullptr);
  EXPECT_EQ(error->code(), 13);
  EXPECT_EQ(error->localized_description(), "Malformed response.");
  EXPECT_THAT(Types(context->event()->unhandled_errors()),
              ElementsAre(ml_sdk::RemoteConfigLogEvent::RPC_RETURNED_MALFORMED_RESULT));
  auto state = nlohmann::json::parse(FetchAnswer({}));
  state["state"] = "NO_CHANGE";
  EXPECT_EQ(VNRConfigFetchHTTPClient::loadWithData(state.dump(), nullptr, &error), nullptr);
  EXPECT_EQ(error->localized_description(), "Invalid response.");
}

TEST_F(RemoteConfigTest, DeviceFactsWithoutRegionOrMatchingLanguage) {
  platform::DeviceInfo::SetRegionCodeForTesting(absl::optional<std::string>());
  platform::DeviceInfo::SetPreferredLanguagesForTesting(std::vector<std::string>{"xx-YY", "kl"});
  EXPECT_EQ(VNRDevice::deviceCountry(), "(null)");
  EXPECT_EQ(VNRDevice::deviceLocale(), "en");
  const auto body = nlohmann::json::parse(Gunzip(
      fetch_client_->requestWithInstallationInfo(
          VNREmberlyInstallationInfo("eAAAAAAAAAAAAAAAAAAAAA", "a", "r", absl::Now())).body));
  EXPECT_EQ(body["country_code"], "(null)");
  EXPECT_EQ(body["language_code"], "en");
  struct Case {
    std::vector<std::string> preferred;
    std::string expected;
  } cases[] = {{{"pt-BR"}, "pt_BR"}, {{"de-AT"}, "de_AT"}, {{"de-IT"}, "de"},
               {{"sr-Latn-RS"}, "sr_Latn_RS"}, {{"xx", "ko-KR"}, "ko_KR"}};
  for (const Case& c : cases) {
    platform::DeviceInfo::SetPreferredLanguagesForTesting(c.preferred);
    EXPECT_EQ(VNRDevice::deviceLocale(), c.expected) << c.preferred[0];
  }
  EXPECT_EQ(VNRDevice::emberlyLocaleList().size(), 187u);
}

TEST(RemoteConfigLoggerTest, ContextsHandTheirErrorsUpAndMeasureWholeMilliseconds) {
  client->TakeRecords();
  auto uptime = std::make_shared<FakeProcessInfo>();
  auto logger = std::make_shared<VNRRemoteConfigLogger>(
      VNRAnalyticsLogger::statsLoggerForContext(VNRContext::defaultContext(), "4.2.0", 5), uptime);
  auto fetch = logger->eventContextForRemoteConfigFetch();
  uptime->now = 100.5;
  auto request = logger->eventContextForRemoteConfigERCFetchWithBaseEventContext(fetch);
  request->addErrorOfType(ml_sdk::RemoteConfigLogEvent::RPC_ERROR);
  request->setHTTPResponseCode(503);
  uptime->now = 100.7509;
  request->finish();
  request->finish();
  EXPECT_EQ(request->event(), nullptr);
  fetch->markUnhandledErrorsAsPartiallyHandled();
  fetch->addErrorOfType(ml_sdk::RemoteConfigLogEvent::FILE_WRITE_FAILED);
  uptime->now = 99.0;  // the clock went back
  fetch->finish();
  const auto events = TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, ml_sdk::REMOTE_CONFIG_ERC_FETCH);
  EXPECT_EQ(events[0].event.duration_ms(), 250u);
  EXPECT_EQ(events[1].name, ml_sdk::REMOTE_CONFIG_FETCH);
  EXPECT_EQ(events[1].event.duration_ms(), 0u);
  EXPECT_THAT(Types(events[1].event.partially_handled_errors()),
              ElementsAre(ml_sdk::RemoteConfigLogEvent::RPC_ERROR));
  EXPECT_THAT(Types(events[1].event.unhandled_errors()),
              ElementsAre(ml_sdk::RemoteConfigLogEvent::FILE_WRITE_FAILED));
  EXPECT_FALSE(events[1].event.has_http_response_code());
}

TEST(EmberlyInstallationIdTest, IdentifiersAndExpiryTexts) {
  for (int i = 0; i < 1000; ++i) {
    const std::string eid = VNREmberlyInstallationId::generateRandomEmberlyInstallationId();
    ASSERT_EQ(eid.size(), 22u);
    ASSERT_NE(std::string("cdef").find(eid[0]), std::string::npos) << eid;
    ASSERT_TRUE(VNREmberlyInstallationId::isValidEmberlyInstallationId(eid)) << eid;
  }
  for (const char* bad : {"", "aAAAAAAAAAAAAAAAAAAAAA", "cAAAAAAAAAAAAAAAAAAAA",
                          "cAAAAAAAAAAAAAAAAAAAAAA", "cAAAAAAAAAAAAAAAAAAAA+", "cAAAAAAAAAAAAAAAAAAAA="}) {
    EXPECT_FALSE(VNREmberlyInstallationId::isValidEmberlyInstallationId(bad)) << bad;
  }
  EXPECT_EQ(VNREmberlyInstallationOperation::timeIntervalFromString("604800s"), 604800.0);
  EXPECT_EQ(VNREmberlyInstallationOperation::timeIntervalFromString("1.5s"), 1.5);
  for (const char* bad : {"", "s", "abc", "-5s", "1e9s", "nans"}) {
    EXPECT_EQ(VNREmberlyInstallationOperation::timeIntervalFromString(bad), absl::nullopt) << bad;
  }
  EXPECT_EQ(VNRPercentEncodedPathSegment("a/b c%"), "a%2Fb%20c%25");
}

TEST(EmberlyInstallationInfoTest, FileFormRoundTripsAndRejectsBadFiles) {
  const absl::Time expires = absl::FromUnixSeconds(1800000000) + absl::Microseconds(250000);
  VNREmberlyInstallationInfo info("eAAAAAAAAAAAAAAAAAAAAA", "a", "r", expires);
  const auto json = nlohmann::json::parse(info.JSONData());
  EXPECT_EQ(json["expiration_timestamp"], "821692800.250000");
  auto back = VNREmberlyInstallationInfo::initWithJSONData(info.JSONData(), nullptr, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->expirationTimestamp(), expires);
  struct Case {
    const char* data;
    int64_t code;
    const char* description;
  } cases[] = {{"[]", 13, "Installation info is malformed."},
               {"{", 13, "Installation info is malformed."},
               {"{\"EID\": \"e\"}", 2, "Installation info is invalid."},
               {"{\"EID\": \"e\", \"auth_token\": \"a\", \"refresh_token\": \"r\", "
                "\"expiration_timestamp\": 5}",
                2, "Installation info is invalid."}};
  for (const Case& c : cases) {
    platform::ErrorPtr error;
    EXPECT_EQ(VNREmberlyInstallationInfo::initWithJSONData(c.data, nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr) << c.data;
    EXPECT_EQ(error->code(), c.code) << c.data;
    EXPECT_EQ(error->localized_description(), c.description);
  }
}

TEST(ConfigContentTest, CacheFormRejectsBadFiles) {
  struct Case {
    const char* data;
    const char* description;
  } cases[] = {{"[]", "Config info is malformed."},
               {"nope", "Config info is malformed."},
               {"{\"content\": [], \"fetch_timestamp\": \"1\"}", "Config info is invalid."},
               {"{\"content\": {}, \"fetch_timestamp\": 1}", "Config info is invalid."},
               {"{\"content\": {\"a\": 1}, \"fetch_timestamp\": \"1\"}", "Config info is invalid."}};
  for (const Case& c : cases) {
    platform::ErrorPtr error;
    EXPECT_EQ(VNRConfigContent::initWithJSONData(c.data, nullptr, &error), nullptr) << c.data;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 13);
    EXPECT_EQ(error->localized_description(), c.description);
  }
  auto content = VNRConfigContent::initWithJSONData(
      "{\"content\": {\"a\": \"\\\"b\\\"\"}, \"fetch_timestamp\": \"10.5\"}", nullptr, nullptr);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->content().at("a"), "\"b\"");
  EXPECT_EQ(content->fetchTimestamp(), absl::FromUnixSeconds(978307210) + absl::Milliseconds(500));
}

TEST(ConfigContentTest, FetchTimestampSurvivesSavingAndLoadingExactly) {
  for (const char* stored : {"78700250000", "78700250000.123456", "-12.5", "0.000001"}) {
    SCOPED_TRACE(stored);
    auto content = VNRConfigContent::initWithJSONData(
        absl::StrCat("{\"content\": {}, \"fetch_timestamp\": \"", stored, "\"}"), nullptr,
        nullptr);
    ASSERT_NE(content, nullptr);
    const absl::Time loaded = content->fetchTimestamp();
    std::string saved = content->JSONData();
    for (int round = 0; round < 3; ++round) {
      auto again = VNRConfigContent::initWithJSONData(saved, nullptr, nullptr);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(again->fetchTimestamp(), loaded);
      EXPECT_EQ(again->JSONData(), saved);
      saved = again->JSONData();
    }
  }
  EXPECT_EQ(VNRReferenceDateString(absl::FromUnixSeconds(978307200) + absl::Seconds(78700250000)),
            "78700250000.000000");
  EXPECT_EQ(VNRReferenceDateString(absl::FromUnixSeconds(978307200) - absl::Nanoseconds(1500)),
            "-0.000002");
  EXPECT_EQ(VNRTimeFromReferenceDateString("1e3"), absl::FromUnixSeconds(978308200));
}

}  // namespace
