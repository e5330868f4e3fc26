// A flag server on loopback, a fresh store root, and the records, accounts
// and flags the flag-sync tests build their cases from.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNC_TESTING_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNC_TESTING_H_

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_breakable_lock.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_testing.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_account.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_pseudonymous_id_store.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/notification.h"
#include "platform/dispatch/dispatch.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/http_fetcher/loopback_server.h"

// Flags of the flag library's own package for tests: numbers by name,
// defaults for everything else.
class FQWTestInternalFlags : public FQWInternalFlagwellFlagsProtocol {
 public:
  explicit FQWTestInternalFlags(std::map<std::string, FQWFlagNumber> numbers = {})
      : numbers_(std::move(numbers)) {}
  void startLoading() override {}
  absl::optional<FQWFlagValue> valueForFlagName(
      absl::string_view, absl::optional<FQWFlagValue> defaultValue) override {
    return defaultValue;
  }
  absl::optional<std::string> stringForFlagName(
      absl::string_view, absl::optional<std::string> defaultValue) override {
    return defaultValue;
  }
  absl::optional<FQWFlagNumber> numberForFlagName(
      absl::string_view name, absl::optional<FQWFlagNumber> defaultValue) override {
    auto found = numbers_.find(std::string(name));
    return found != numbers_.end() ? absl::optional<FQWFlagNumber>(found->second)
                                   : defaultValue;
  }
  absl::optional<std::string> dataForFlagName(
      absl::string_view, absl::optional<std::string> defaultValue) override {
    return defaultValue;
  }
  absl::optional<std::vector<std::string>> stringArrayForFlagName(
      absl::string_view, absl::optional<std::vector<std::string>> defaultValue) override {
    return defaultValue;
  }
  absl::optional<std::vector<int64_t>> numberArrayForFlagName(
      absl::string_view, absl::optional<std::vector<int64_t>> defaultValue) override {
    return defaultValue;
  }
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot() override { return nullptr; }
  const std::string& packageName() const override { return package_; }
  absl::optional<std::string> serverToken() override { return absl::nullopt; }
  VANTRx_FQWFlagwellExperimentTokens::Ptr tokens() override { return nullptr; }
  int64_t configurationVersion() override { return 0; }

 private:
  std::map<std::string, FQWFlagNumber> numbers_;
  std::string package_ = "flagwell";
};

// A signed-in account whose token arrives on the given queue, or fails.
class FQWTestAccount : public FQWFlagwellAccount {
 public:
  FQWTestAccount(std::string id, absl::optional<std::string> token, std::string domain = "",
                 bool fails = false)
      : id_(std::move(id)), token_(std::move(token)), domain_(std::move(domain)),
        fails_(fails) {}
  std::string obfuscatedVessaID() const override { return id_; }
  std::string domain() const override { return domain_; }
  absl::optional<std::string> authorization(platform::ErrorPtr*) const override {
    return absl::nullopt;
  }
  void requestAuthTokenWithQueue(const std::shared_ptr<platform::dispatch::Queue>& queue,
                                 AuthTokenCompletion completion) const override {
    absl::optional<std::string> token = token_;
    bool fails = fails_;
    queue->Async([completion, token, fails] {
      completion(fails ? absl::nullopt : token, absl::nullopt,
                 fails ? platform::Error::WithDescription("auth", 1, "no token") : nullptr);
    });
  }

 private:
  std::string id_;
  absl::optional<std::string> token_;
  std::string domain_;
  bool fails_;
};

// What a sync called back with.
struct FQWSyncOutcome {
  bool attempted = false;
  platform::ErrorPtr error;
  bool aborted = false;
  FQWTidemarkSyncerProtocol::SyncInfoPtr syncInfo;
  FQWTidemarkSyncerProtocol::PeriodicTaskInfoPtr periodicTaskInfo;
};

class FQWTidemarkSyncTest : public FQWFlatFileTest {
 protected:
  using Request = experiments::tidemark::ExperimentsAndConfigsRequest;
  using Response = experiments::tidemark::ExperimentsAndConfigsResponse;
  using Snapshot = experiments::flagwell::ios::ConfigurationSnapshot;
  using Metadata = experiments::flagwell::ios::SyncMetadata;

  void SetUp() override {
    FQWFlatFileTest::SetUp();
    server_ = platform::testing::LoopbackServer::Start();
    absl::SetFlag(&FLAGS_flagwell_server, server_->BaseURL());
    absl::SetFlag(&FLAGS_flagwell_staff_email_domain, "");
    clock_ = std::make_shared<FakeTQHClock>();
    clock_->SetUptimeMilliseconds(10000000);
    VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(root_);
    id_store_ = std::make_shared<VANTRx_KZPPseudonymousIDStore>();
    fetchers_ = platform::HTTPFetcherService::Create();
    queue_ = platform::dispatch::CreateSerialQueue("FQWTidemarkSyncTest");
  }
  void TearDown() override {
    absl::SetFlag(&FLAGS_flagwell_server, "");
    absl::SetFlag(&FLAGS_flagwell_staff_email_domain, "");
    fetchers_.reset();
    server_.reset();
    VANTRx_KZPPseudonymousIDStore::setDefaultDirectory(absl::nullopt);
    FQWFlatFileTest::TearDown();
  }

  int64_t Now() { return absl::ToUnixSeconds(clock_->now()); }

  void Register(const std::string& package, int64_t version, std::string bundle = "",
                int64_t registered = 0) {
    experiments::flagwell::ios::RegistrationData record;
    record.set_config_package(package);
    record.set_version_code(version);
    record.set_bundle_id(bundle);
    record.set_registration_time_seconds(registered);
    record.set_application_properties("props-" + package);
    WriteFlatFile(absl::StrCat(shared_, "/registration/", package, ".pb"),
                  record.SerializeAsString());
  }
  std::string UncommittedPath(const std::string& package, const std::string& id) {
    return absl::StrCat(shared_, "/uncommitted/", id.empty() ? "logged_out" : id, "/", package,
                        ".pb");
  }
  void WriteUncommitted(const std::string& package, const std::string& id,
                        const Snapshot& snapshot) {
    WriteFlatFile(UncommittedPath(package, id), snapshot.SerializeAsString());
  }
  std::unique_ptr<Snapshot> ReadUncommitted(const std::string& package, const std::string& id) {
    std::string bytes;
    if (!platform::FileManager::ReadFile(UncommittedPath(package, id), &bytes, nullptr)) {
      return nullptr;
    }
    auto snapshot = std::make_unique<Snapshot>();
    EXPECT_TRUE(snapshot->ParseFromString(bytes));
    return snapshot;
  }
  void WriteCommitted(const std::string& name, const Snapshot& snapshot) {
    WriteFlatFile(absl::StrCat(shared_, "/committed/", name, ".pb"), snapshot.SerializeAsString());
  }
  void WriteMetadata(const Metadata& metadata, const std::string& file = "sync_metadata") {
    WriteFlatFile(absl::StrCat(shared_, "/uncommitted/", file, ".pb"),
                  metadata.SerializeAsString());
  }
  std::string MetadataBytes(const std::string& file = "sync_metadata") {
    std::string bytes;
    platform::FileManager::ReadFile(absl::StrCat(shared_, "/uncommitted/", file, ".pb"), &bytes,
                                    nullptr);
    return bytes;
  }
  Metadata ReadMetadata(const std::string& file = "sync_metadata") {
    Metadata metadata;
    EXPECT_TRUE(metadata.ParseFromString(MetadataBytes(file)));
    return metadata;
  }
  // A metadata that makes nothing due for these accounts and packages.
  Metadata SyncedMetadata(const std::vector<std::string>& ids,
                          const std::vector<std::pair<std::string, int64_t>>& packages) {
    Metadata metadata;
    metadata.set_full_sync_time_seconds(Now());
    metadata.set_logged_out_sync_time_seconds(Now());
    for (const std::string& id : ids) metadata.add_synced_obfuscated_vessa_id(id);
    for (const auto& package : packages) {
      auto* scope = metadata.add_synced_scope();
      scope->set_config_package(package.first);
      scope->set_version_code(package.second);
    }
    return metadata;
  }

  // Scripts the flag server's answers.
  void Answer(std::vector<platform::testing::LoopbackServer::Response> responses) {
    server_->Script(kFQWTidemarkEndpointPath, std::move(responses));
  }
  void AnswerWith(const Response& response) { Answer({{200, response.SerializeAsString(), {}}}); }
  int Requests() { return server_->RequestCount(kFQWTidemarkEndpointPath); }
  // The last request the server received, parsed. The server gunzips
  // bodies sent with "Content-Encoding: gzip" (and refuses them when they
  // are not gzip), so a parse here proves the encoding.
  Request LastRequest() {
    Request request;
    EXPECT_EQ(LastHeaders()["Content-Encoding"], "gzip");
    EXPECT_TRUE(request.ParseFromString(server_->LastBody(kFQWTidemarkEndpointPath)));
    return request;
  }
  std::map<std::string, std::string> LastHeaders() {
    return server_->LastHeaders(kFQWTidemarkEndpointPath);
  }

  // Runs one sync to its callback.
  FQWSyncOutcome Sync(FQWTidemarkSyncerProtocol* syncer) {
    FQWSyncOutcome outcome;
    absl::Notification done;
    syncer->syncWithCallback([&](bool attempted, platform::ErrorPtr error, bool aborted,
                                 FQWTidemarkSyncerProtocol::SyncInfoPtr info,
                                 FQWTidemarkSyncerProtocol::PeriodicTaskInfoPtr periodic) {
      EXPECT_FALSE(done.HasBeenNotified());
      outcome = FQWSyncOutcome{attempted, error, aborted, info, periodic};
      done.Notify();
    });
    EXPECT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
    return outcome;
  }

  // Another live holder's lock record.
  void HoldLockElsewhere(int64_t uptime) {
    experiments::flagwell::ios::BreakableLockData record;
    record.set_lock_uptime_milliseconds(uptime);
    WriteFlatFile(*VANTRx_FQWURL::syncerLockFile(nullptr), record.SerializeAsString());
  }
  bool LockFileExists() {
    return platform::FileManager::FileExists(*VANTRx_FQWURL::syncerLockFile(nullptr));
  }

  std::unique_ptr<platform::testing::LoopbackServer> server_;
  std::shared_ptr<FakeTQHClock> clock_;
  std::shared_ptr<VANTRx_KZPPseudonymousIDStore> id_store_;
  std::shared_ptr<platform::HTTPFetcherService> fetchers_;
  std::shared_ptr<platform::dispatch::Queue> queue_;
};

// A response for one package of one account.
inline experiments::tidemark::ApplicationResponse FQWTestAnswer(
    const std::string& package, int64_t version, absl::optional<int32_t> index,
    std::vector<std::pair<std::string, int64_t>> params, int64_t partition = 1) {
  experiments::tidemark::ApplicationResponse answer;
  answer.mutable_scope()->set_config_package(package);
  answer.mutable_scope()->set_version_code(version);
  if (index) answer.mutable_scope()->mutable_device_account()->set_auth_token_index(*index);
  auto* part = answer.add_param_partition();
  part->mutable_param_partition_tag()->set_id(partition);
  part->mutable_param_partition_tag()->set_tag("tag" + std::to_string(partition));
  for (const auto& param : params) {
    auto* value = part->add_param();
    value->set_name(param.first);
    value->set_int_value(param.second);
    value->set_value_type(experiments::tidemark::Param::INT_VALUE);
  }
  answer.set_tokens_tag("tokens-" + package);
  return answer;
}

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_TIDEMARK_SYNC_TESTING_H_
