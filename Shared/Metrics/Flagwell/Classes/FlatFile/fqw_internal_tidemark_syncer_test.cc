#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_internal_tidemark_syncer.h"

#include <memory>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync_testing.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "gmock/gmock.h"

namespace {

using experiments::tidemark::FetchReason;

class FQWInternalTidemarkSyncerTest : public FQWTidemarkSyncTest {
 protected:
  void SetUp() override {
    FQWTidemarkSyncTest::SetUp();
    own_ = VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName();
  }
  std::shared_ptr<VANTRx_FQWInternalTidemarkSyncer> Internal() {
    return VANTRx_FQWInternalTidemarkSyncer::initWithOverrideServerURL(
        std::string("https://ignored.example"), true, clock_, id_store_, false, queue_,
        fetchers_);
  }

  std::string own_;
};

TEST_F(FQWInternalTidemarkSyncerTest, FetchReasonLooksAtOwnPackageNamesOnly) {
  Register("app.package", 1);
  EXPECT_EQ(Internal()->fetchReason(nullptr), FetchReason::PERIODIC);
  Register(own_, 2);
  EXPECT_EQ(Internal()->fetchReason(nullptr), FetchReason::NEW_APPLICATION);
  // Another version code of a synced package is not a reason.
  Metadata metadata = SyncedMetadata({}, {{own_, 1}});
  WriteMetadata(metadata, "sync_metadata_internal");
  EXPECT_EQ(Internal()->fetchReason(nullptr), FetchReason::UNSPECIFIED);
  metadata.set_logged_out_sync_time_seconds(Now() - 14401);
  WriteMetadata(metadata, "sync_metadata_internal");
  EXPECT_EQ(Internal()->fetchReason(nullptr), FetchReason::PERIODIC);
  // The public metadata plays no part.
  Metadata corrupt;
  corrupt.set_corrupt_flag_state(Metadata::CORRUPTION_DETECTED);
  WriteMetadata(corrupt);
  EXPECT_EQ(Internal()->fetchReason(nullptr), FetchReason::PERIODIC);
}

TEST_F(FQWInternalTidemarkSyncerTest, SyncsOwnPackagesForTheSignedOutUser) {
  Register(own_, 2);
  Register("app.package", 1);
  Snapshot stored;
  *stored.mutable_tidemark_response() = FQWTestAnswer(own_, 2, absl::nullopt, {{"old", 1}}, 4);
  stored.set_snapshot_token("s");
  WriteUncommitted(own_, "", stored);
  Response response;
  auto answer = FQWTestAnswer(own_, 2, absl::nullopt, {{"log_events", 1}});
  answer.set_server_trigger_token("trigger");
  *response.add_application_response() = answer;
  response.set_server_configuration_version(12);
  AnswerWith(response);

  FQWSyncOutcome outcome = Sync(Internal().get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_EQ(outcome.error, nullptr);
  EXPECT_FALSE(outcome.aborted);
  EXPECT_EQ(outcome.periodicTaskInfo, nullptr);
  ASSERT_NE(outcome.syncInfo, nullptr);
  EXPECT_FALSE(outcome.syncInfo->has_client_type());
  EXPECT_FALSE(outcome.syncInfo->has_fetch_reason());
  ASSERT_EQ(outcome.syncInfo->single_sync_size(), 1);
  EXPECT_FALSE(outcome.syncInfo->single_sync(0).has_request_type());
  EXPECT_FALSE(LockFileExists());

  EXPECT_EQ(LastHeaders().count("Authorization"), 0u);
  EXPECT_EQ(LastHeaders()["Content-Encoding"], "gzip");
  Request request = LastRequest();
  EXPECT_EQ(request.client_type(), 66);
  EXPECT_EQ(request.fetch_reason(), FetchReason::NEW_APPLICATION);
  EXPECT_TRUE(request.client_properties().has_user_id());
  EXPECT_EQ(request.client_properties().user_id(), 0);
  EXPECT_FALSE(request.client_properties().is_maybe_staff_account());
  ASSERT_EQ(request.application_request_size(), 1);
  const auto& app = request.application_request(0);
  EXPECT_EQ(app.scope().config_package(), own_);
  EXPECT_FALSE(app.scope().has_device_account());
  EXPECT_EQ(app.param_partition_tag_size(), 0);
  EXPECT_FALSE(app.has_tokens_tag());
  EXPECT_FALSE(app.has_registration_info());

  std::unique_ptr<Snapshot> written = ReadUncommitted(own_, "");
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->server_configuration_version(), 12);
  EXPECT_EQ(written->tidemark_response().server_trigger_token(), "trigger");
  EXPECT_EQ(written->tidemark_response().param_partition_size(), 2);
  EXPECT_TRUE(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(*written));
  EXPECT_EQ(ReadUncommitted("app.package", ""), nullptr);

  Metadata metadata = ReadMetadata("sync_metadata_internal");
  EXPECT_EQ(metadata.logged_out_sync_time_seconds(), Now());
  EXPECT_FALSE(metadata.has_full_sync_time_seconds());
  EXPECT_FALSE(metadata.has_corrupt_flag_state());
  ASSERT_EQ(metadata.synced_scope_size(), 1);
  EXPECT_EQ(metadata.synced_scope(0).config_package(), own_);
  EXPECT_EQ(MetadataBytes(), "");

  // Nothing due now; a new version code changes nothing.
  Register(own_, 3);
  outcome = Sync(Internal().get());
  EXPECT_FALSE(outcome.attempted);
  EXPECT_EQ(Requests(), 1);
}

TEST_F(FQWInternalTidemarkSyncerTest, FailuresAndMetadata) {
  Register(own_, 1);
  Metadata before = SyncedMetadata({}, {});
  before.set_logged_out_sync_time_seconds(Now() - 20000);
  WriteMetadata(before, "sync_metadata_internal");
  const std::string before_bytes = MetadataBytes("sync_metadata_internal");

  // Not connected to the internet: aborted, type 2.
  auto syncer = Internal();
  auto single = std::make_shared<experiments::flagwell::logging::TidemarkSingleSync>();
  bool called = false;
  syncer->fetchCompleted(
      single, std::make_shared<FQWScopeSet>(), std::make_shared<FQWPackageDataMap>(), nullptr,
      [&](platform::ErrorPtr error, bool aborted,
          VANTRx_FQWInternalTidemarkSyncer::SingleSyncPtr) {
        called = true;
        EXPECT_TRUE(aborted);
        EXPECT_TRUE(VANTRx_FQWInternalTidemarkSyncer::isNoInternetError(error));
      },
      "",
      platform::Error::WithDescription(platform::kURLTransportErrorDomain,
                                       platform::kURLErrorNotConnectedToInternet, "offline"));
  EXPECT_TRUE(called);
  EXPECT_EQ(single->single_sync_error_type(), 2);

  // Another transport failure is not an abort: the metadata is updated.
  absl::SetFlag(&FLAGS_flagwell_server,
                absl::StrCat("http://127.0.0.1:", platform::testing::RefusingPort()));
  FQWSyncOutcome outcome = Sync(Internal().get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_FALSE(outcome.aborted);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_EQ(outcome.syncInfo->single_sync(0).single_sync_error_type(), 1);
  EXPECT_EQ(ReadMetadata("sync_metadata_internal").logged_out_sync_time_seconds(), Now());

  // A status failure records the status; a lock broken meanwhile aborts.
  WriteMetadata(before, "sync_metadata_internal");
  absl::SetFlag(&FLAGS_flagwell_server, server_->BaseURL());
  Answer({{500, "", {}}});
  server_->Hold(kFQWTidemarkEndpointPath);
  absl::Notification done;
  FQWSyncOutcome broken;
  Internal()->syncWithCallback([&](bool attempted, platform::ErrorPtr error, bool aborted,
                                   FQWTidemarkSyncerProtocol::SyncInfoPtr info,
                                   FQWTidemarkSyncerProtocol::PeriodicTaskInfoPtr) {
    broken = FQWSyncOutcome{attempted, error, aborted, info, nullptr};
    done.Notify();
  });
  ASSERT_TRUE(server_->WaitForRequests(kFQWTidemarkEndpointPath, 1));
  HoldLockElsewhere(clock_->uptimeMilliseconds() + 3);
  server_->Release(kFQWTidemarkEndpointPath);
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
  EXPECT_TRUE(broken.attempted);
  EXPECT_TRUE(broken.aborted);
  EXPECT_EQ(broken.error->code(), -11);
  EXPECT_EQ(broken.syncInfo->single_sync(0).server_status_code(), 500);
  EXPECT_EQ(MetadataBytes("sync_metadata_internal"), before_bytes);
}

}  // namespace
