#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_syncer.h"

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flagwell_logged_out_account.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_tidemark_sync_testing.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "gmock/gmock.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/toolbox_log/toolbox_log_capture_testing.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using experiments::tidemark::FetchReason;

class FQWTidemarkSyncerTest : public FQWTidemarkSyncTest {
 protected:
  using Accounts = VANTRx_FQWTidemarkSyncer::Accounts;

  std::shared_ptr<VANTRx_FQWTidemarkSyncer> Syncer(
      Accounts accounts = {},
      std::shared_ptr<const VANTRx_FQWFlagwellSyncAfterConfiguration> syncAfter = nullptr,
      std::map<std::string, FQWFlagNumber> flags = {}) {
    return VANTRx_FQWTidemarkSyncer::initWithAccounts(
        std::move(accounts), std::string("https://ignored.example"), true, clock_, id_store_,
        std::move(syncAfter), false, std::make_shared<FQWTestInternalFlags>(std::move(flags)),
        queue_, fetchers_);
  }
  static std::shared_ptr<FQWTestAccount> Account(const std::string& id,
                                                 absl::optional<std::string> token = "tok",
                                                 std::string domain = "") {
    return std::make_shared<FQWTestAccount>(id, std::move(token), std::move(domain));
  }
  static std::vector<std::string> Ids(const Accounts& accounts) {
    std::vector<std::string> ids;
    for (const auto& account : accounts) ids.push_back(account->obfuscatedVessaID());
    return ids;
  }
};

TEST_F(FQWTidemarkSyncerTest, FetchReasonRules) {
  Register("p1", 1);
  Register("p2", 2);
  // Nothing stored: a never-synced package.
  EXPECT_EQ(Syncer()->fetchReason(nullptr), FetchReason::NEW_APPLICATION);

  // The first record decides: p1 has a new version code, p2 was never synced.
  Metadata metadata = SyncedMetadata({}, {{"p1", 0}});
  WriteMetadata(metadata);
  EXPECT_EQ(Syncer()->fetchReason(nullptr), FetchReason::NEW_REGISTER_VERSION);
  metadata = SyncedMetadata({}, {{"p2", 2}, {"p1", 0}});
  WriteMetadata(metadata);
  Register("p0", 1);
  EXPECT_EQ(Syncer()->fetchReason(nullptr), FetchReason::NEW_APPLICATION);
  platform::FileManager::RemoveItem(shared_ + "/registration/p0.pb", nullptr);
  EXPECT_EQ(Syncer()->fetchReason(nullptr), FetchReason::NEW_REGISTER_VERSION);

  metadata = SyncedMetadata({"a"}, {{"p1", 1}, {"p2", 2}});
  WriteMetadata(metadata);
  EXPECT_EQ(Syncer({Account("a"), Account("b")})->fetchReason(nullptr), FetchReason::NEW_USER);

  // The periodic rule: the signed-out time without accounts, the full one
  // with.
  struct Case {
    int64_t logged_out_age;
    int64_t full_age;
    bool with_account;
    int32_t reason;
  } cases[] = {
      {14400, 99999, false, FetchReason::UNSPECIFIED},
      {14401, 0, false, FetchReason::PERIODIC},
      {-1, 0, false, FetchReason::PERIODIC},
      {99999, 14400, true, FetchReason::UNSPECIFIED},
      {0, 14401, true, FetchReason::PERIODIC},
      {0, -1, true, FetchReason::PERIODIC},
  };
  for (const Case& c : cases) {
    metadata.set_logged_out_sync_time_seconds(Now() - c.logged_out_age);
    metadata.set_full_sync_time_seconds(Now() - c.full_age);
    WriteMetadata(metadata);
    Accounts accounts;
    if (c.with_account) accounts.push_back(Account("a"));
    EXPECT_EQ(Syncer(accounts)->fetchReason(nullptr), c.reason)
        << c.logged_out_age << " " << c.full_age;
  }
  metadata.clear_logged_out_sync_time_seconds();
  WriteMetadata(metadata);
  EXPECT_EQ(Syncer()->fetchReason(nullptr), FetchReason::PERIODIC);

  // Corruption wins over everything.
  metadata.set_corrupt_flag_state(Metadata::CORRUPTION_DETECTED);
  WriteMetadata(metadata);
  EXPECT_EQ(Syncer({Account("new")})->fetchReason(nullptr), FetchReason::FLAG_CORRUPTION);

  // A metadata file that does not parse reads as empty: every account new.
  WriteFlatFile(shared_ + "/uncommitted/sync_metadata.pb", "\xff\xff\xff");
  EXPECT_EQ(Syncer({Account("a")})->fetchReason(nullptr), FetchReason::NEW_USER);
}

TEST_F(FQWTidemarkSyncerTest, SyncAfterRules) {
  absl::SetFlag(&FLAGS_main_bundle_identifier, "com.app");
  Register("p1", 1, "com.app");
  Register("other", 1, "com.other");
  Metadata metadata = SyncedMetadata({}, {{"p1", 1}, {"other", 1}});
  metadata.set_last_requested_serving_version(50);
  WriteMetadata(metadata);
  auto sync_after = [](int64_t version) {
    return std::make_shared<VANTRx_FQWFlagwellSyncAfterConfiguration>(absl::nullopt, version);
  };
  // The version already asked for: nothing, even for a new account.
  EXPECT_EQ(Syncer({Account("new")}, sync_after(50))->fetchReason(nullptr),
            FetchReason::UNSPECIFIED);
  // Newer, but nothing stored: the later rules decide.
  EXPECT_EQ(Syncer({}, sync_after(60))->fetchReason(nullptr), FetchReason::UNSPECIFIED);
  EXPECT_EQ(Syncer({Account("new")}, sync_after(60))->fetchReason(nullptr),
            FetchReason::NEW_USER);

  Snapshot stored;
  stored.set_snapshot_token("t");
  stored.set_server_configuration_version(55);
  WriteUncommitted("p1", "", stored);
  EXPECT_EQ(Syncer({}, sync_after(60))->fetchReason(nullptr), FetchReason::APPLICATION_PUSH);
  EXPECT_EQ(Syncer({}, sync_after(55))->fetchReason(nullptr), FetchReason::UNSPECIFIED);

  // Packages of the app that registered the named package take part.
  auto named = std::make_shared<VANTRx_FQWFlagwellSyncAfterConfiguration>("other", 60);
  auto syncer = Syncer({}, named);
  experiments::flagwell::ios::RegistrationData a, b, c;
  a.set_config_package("x1");
  a.set_bundle_id("B");
  b.set_config_package("other");
  b.set_bundle_id("B");
  c.set_config_package("x2");
  c.set_bundle_id("C");
  EXPECT_EQ(syncer->syncAfterConfigPackagesForFetchReason(4, {a, b, c}, true),
            (std::set<std::string>{"x1", "other"}));
  EXPECT_THAT(syncer->syncAfterConfigPackagesForFetchReason(4, {a, b, c}, false), IsEmpty());
  absl::SetFlag(&FLAGS_main_bundle_identifier, "");
}

TEST_F(FQWTidemarkSyncerTest, AccountPrioritisation) {
  absl::SetFlag(&FLAGS_flagwell_staff_email_domain, "staff.example");
  Snapshot committed;
  committed.set_obfuscated_vessa_id("c2");
  WriteCommitted("pkg-c2", committed);
  Accounts twelve = {Account("")};
  for (const char* id : {"a1", "c2", "s3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "s11"}) {
    twelve.push_back(Account(id, "t", id[0] == 's' ? "staff.example" : "other"));
  }
  auto syncer = Syncer();
  EXPECT_THAT(Ids(syncer->prioritizedAccountsWithAccounts(twelve)),
              ElementsAre("s3", "s11", "c2", "a1", "a4", "a5", "a6", "a7", "a8", "a9", ""));
  EXPECT_EQ(syncer->committedVessaIds(), std::set<std::string>{"c2"});

  // Without a staff domain nobody is staff, not even the signed-out account.
  absl::SetFlag(&FLAGS_flagwell_staff_email_domain, "");
  EXPECT_FALSE(syncer->isStaffAccount(*Account("", absl::nullopt, "")));
  EXPECT_THAT(Ids(syncer->prioritizedAccountsWithAccounts(twelve)),
              ElementsAre("c2", "a1", "s3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", ""));
}

TEST_F(FQWTidemarkSyncerTest, TokensHeaderAndIndices) {
  auto syncer = Syncer();
  VANTRx_FQWTidemarkSyncer::TokenMap tokens = {{"a", "t1"}, {"b", "t2"}};
  Accounts accounts = {Account(""), Account("a"), Account("b"), Account("c")};
  std::vector<std::string> ids = syncer->authenticatedVessaIdsWithAccounts(accounts, tokens);
  EXPECT_THAT(ids, ElementsAre("a", "b"));
  EXPECT_EQ(syncer->httpAuthHeaderForAuthenticatedVessaIds(ids, tokens), "Bearer t1+t2");
  EXPECT_EQ(syncer->httpAuthHeaderForAuthenticatedVessaIds({}, tokens), "");
  EXPECT_EQ(syncer->authTokenIndexForAccount(*accounts[0], ids), -1);
  EXPECT_EQ(syncer->authTokenIndexForAccount(*accounts[2], ids), 1);
  EXPECT_EQ(syncer->authTokenIndexForAccount(*accounts[3], ids), absl::nullopt);
}

// The whole exchange with two signed-in accounts, one without token.
TEST_F(FQWTidemarkSyncerTest, SyncsEveryAccountInOneRequest) {
  Register("p1", 3);
  Snapshot stored = Snapshot();
  *stored.mutable_tidemark_response() = FQWTestAnswer("p1", 3, 0, {{"old", 1}}, 7);
  stored.set_snapshot_token("before");
  WriteUncommitted("p1", "a", stored);
  Response response;
  *response.add_application_response() = FQWTestAnswer("p1", 3, -1, {{"f", 1}});
  *response.add_application_response() = FQWTestAnswer("p1", 3, 1, {{"f", 2}});
  response.set_server_configuration_version(77);
  response.set_pseudonymous_cookie("cookie1");
  AnswerWith(response);
  auto syncer = Syncer({Account("a", "t1"), std::make_shared<FQWTestAccount>("bad", absl::nullopt, "", true),
                        std::make_shared<FQWTestAccount>("b", "t2")});
  // Own package with a server trigger token.
  Snapshot own;
  own.mutable_tidemark_response()->set_server_trigger_token("trigger");
  WriteCommitted(VANTRx_FQWFlagwellUtil::fqw_flagwellPackageName(), own);

  FQWSyncOutcome outcome = Sync(syncer.get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_EQ(outcome.error, nullptr);
  EXPECT_FALSE(outcome.aborted);
  EXPECT_FALSE(syncer->holdsLock());
  EXPECT_FALSE(LockFileExists());

  std::map<std::string, std::string> headers = LastHeaders();
  EXPECT_EQ(headers["Authorization"], "Bearer t1+t2");
  EXPECT_EQ(headers["Content-Type"], "application/x-protobuf");
  EXPECT_EQ(headers["Content-Encoding"], "gzip");
  EXPECT_EQ(headers["X-SERVER-TOKEN"], "trigger");
  Request request = LastRequest();
  EXPECT_EQ(request.client_type(), 65);
  EXPECT_EQ(request.fetch_reason(), FetchReason::NEW_USER);
  EXPECT_FALSE(request.has_fetch_config_package());
  EXPECT_FALSE(request.client_properties().has_user_id());
  EXPECT_FALSE(request.client_properties().is_maybe_staff_account());
  EXPECT_TRUE(request.client_properties().has_client_info());
  std::vector<int32_t> indices;
  for (const auto& app : request.application_request()) {
    indices.push_back(app.scope().device_account().auth_token_index());
    EXPECT_EQ(app.application_properties(), "props-p1");
    EXPECT_FALSE(app.has_registration_info());
    if (app.scope().device_account().auth_token_index() == 0) {
      ASSERT_EQ(app.param_partition_tag_size(), 1);
      EXPECT_EQ(app.param_partition_tag(0).id(), 7);
      EXPECT_EQ(app.tokens_tag(), "tokens-p1");
    } else {
      EXPECT_EQ(app.param_partition_tag_size(), 0);
    }
  }
  EXPECT_THAT(indices, ElementsAre(-1, 0, 1));

  // Answered packages merged; the unanswered one of "a" refreshed.
  std::unique_ptr<Snapshot> logged_out = ReadUncommitted("p1", "");
  ASSERT_NE(logged_out, nullptr);
  EXPECT_EQ(logged_out->server_configuration_version(), 77);
  EXPECT_EQ(logged_out->sync_time_seconds(), Now());
  EXPECT_TRUE(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(*logged_out));
  EXPECT_NE(logged_out->flags_hash(), 0);
  std::unique_ptr<Snapshot> a = ReadUncommitted("p1", "a");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->snapshot_token(), "before");
  EXPECT_EQ(a->tidemark_response().SerializeAsString(),
            stored.tidemark_response().SerializeAsString());
  EXPECT_EQ(ReadUncommitted("p1", "bad"), nullptr);
  ASSERT_NE(ReadUncommitted("p1", "b"), nullptr);
  EXPECT_EQ(id_store_->pseudonymousIDWithoutCheckingEnabledStatus(), "cookie1");

  Metadata metadata = ReadMetadata();
  EXPECT_EQ(metadata.full_sync_time_seconds(), Now());
  EXPECT_EQ(metadata.logged_out_sync_time_seconds(), Now());
  EXPECT_THAT(metadata.synced_obfuscated_vessa_id(), ElementsAre("a", "bad", "b"));
  EXPECT_EQ(metadata.synced_scope_size(), 3);
  EXPECT_EQ(metadata.corrupt_flag_state(), Metadata::NO_CORRUPTION);

  ASSERT_NE(outcome.syncInfo, nullptr);
  EXPECT_EQ(outcome.syncInfo->client_type(), 65);
  ASSERT_EQ(outcome.syncInfo->single_sync_size(), 1);
  const auto& single = outcome.syncInfo->single_sync(0);
  EXPECT_EQ(single.request_type(), 3);
  EXPECT_EQ(single.single_sync_error_type(), 0);
  EXPECT_EQ(single.sync_summary().accounts_requested(), 4);
  EXPECT_EQ(single.sync_summary().vessa_accounts_on_device(), 3);
  EXPECT_EQ(single.sync_summary().vessa_accounts_requested(), 2);
  EXPECT_EQ(single.sync_summary().accounts_responded(), 2);
  ASSERT_NE(outcome.periodicTaskInfo, nullptr);
  ASSERT_EQ(outcome.periodicTaskInfo->committed_serving_version_size(), 1);
  EXPECT_EQ(outcome.periodicTaskInfo->committed_serving_version(0).max_committed_serving_version(),
            std::numeric_limits<int64_t>::min());
}

TEST_F(FQWTidemarkSyncerTest, SignedOutOnlyRequestHasNoAuthorization) {
  Register("p1", 1);
  AnswerWith(Response());
  auto syncer = Syncer({Account("x", absl::nullopt)});
  FQWSyncOutcome outcome = Sync(syncer.get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_EQ(LastHeaders().count("Authorization"), 0u);
  EXPECT_EQ(LastHeaders().count("X-SERVER-TOKEN"), 0u);
  Request request = LastRequest();
  ASSERT_EQ(request.application_request_size(), 1);
  EXPECT_EQ(request.application_request(0).scope().device_account().auth_token_index(), -1);
}

TEST_F(FQWTidemarkSyncerTest, CorruptionRequestAndMark) {
  Register("p1", 1);
  Snapshot stored;
  *stored.mutable_tidemark_response() = FQWTestAnswer("p1", 1, -1, {{"f", 1}});
  stored.set_snapshot_token("s");
  WriteUncommitted("p1", "", stored);
  WriteMetadata(SyncedMetadata({}, {{"p1", 1}}));
  platform::ErrorPtr error;
  VANTRx_FQWTidemarkSyncer::updateMetadataForCorruptionWithPackageName("p1", &error);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(ReadMetadata().corrupt_flag_state(), Metadata::CORRUPTION_DETECTED);
  EXPECT_EQ(ReadMetadata().corrupted_config_package(), "p1");

  AnswerWith(Response());
  FQWSyncOutcome outcome = Sync(Syncer().get());
  EXPECT_TRUE(outcome.attempted);
  Request request = LastRequest();
  EXPECT_EQ(request.fetch_reason(), FetchReason::FLAG_CORRUPTION);
  EXPECT_EQ(request.fetch_config_package(), "p1");
  ASSERT_EQ(request.application_request_size(), 1);
  EXPECT_EQ(request.application_request(0).param_partition_tag_size(), 0);
  EXPECT_FALSE(request.application_request(0).has_tokens_tag());
  EXPECT_EQ(ReadMetadata().corrupt_flag_state(), Metadata::NO_CORRUPTION);
  EXPECT_EQ(ReadMetadata().corrupted_config_package(), "");
  EXPECT_TRUE(ReadMetadata().has_corrupted_config_package());
}

TEST_F(FQWTidemarkSyncerTest, ThrottlesUnusedPackagesOnlyInPeriodicSyncs) {
  Register("unused", 1, "", /*registered=*/0);
  Register("used", 1, "", /*registered=*/Now());
  Metadata metadata = SyncedMetadata({}, {});
  metadata.set_logged_out_sync_time_seconds(Now() - 10);
  Snapshot fresh;
  fresh.set_sync_time_seconds(Now() - 86399);
  WriteUncommitted("unused", "", fresh);
  auto syncer = Syncer();
  auto account = std::make_shared<VANTRx_FQWFlagwellLoggedOutAccount>();
  experiments::flagwell::ios::RegistrationData unused, used;
  unused.set_config_package("unused");
  used.set_config_package("used");
  used.set_registration_time_seconds(Now());
  auto packages_of = [&](int32_t reason, VANTRx_FQWTidemarkSyncer* s) {
    VANTRx_FQWTidemarkSyncer::ThrottlingCache cache;
    std::set<std::string> names;
    for (const auto& entry : s->registeredPackagesForAccount(*account, -1, {unused, used},
                                                             &metadata, reason, &cache,
                                                             nullptr)) {
      names.insert(entry.second.scope().config_package());
    }
    return names;
  };
  EXPECT_EQ(packages_of(FetchReason::PERIODIC, syncer.get()), std::set<std::string>{"used"});
  EXPECT_EQ(packages_of(FetchReason::NEW_APPLICATION, syncer.get()),
            (std::set<std::string>{"unused", "used"}));
  // A day after the last fetch the unused package is fetched again.
  fresh.set_sync_time_seconds(Now() - 86400);
  WriteUncommitted("unused", "", fresh);
  EXPECT_EQ(packages_of(FetchReason::PERIODIC, syncer.get()).size(), 2u);
  // The timeout comes from the flag library's own flags.
  auto patient = Syncer({}, nullptr, {{VANTRx_kFQWFlagUnusedPackageTimeout, int64_t{1} << 40}});
  fresh.set_sync_time_seconds(Now());
  WriteUncommitted("unused", "", fresh);
  EXPECT_EQ(packages_of(FetchReason::PERIODIC, patient.get()).size(), 2u);
}

TEST_F(FQWTidemarkSyncerTest, PropagatesRegistrationInfoOnlyWithTheFlag) {
  FQWPackageDataMap packages;
  experiments::flagwell::ios::PackageData data;
  data.mutable_scope()->set_config_package("p");
  data.mutable_registration()->set_tidemark_info("info");
  data.mutable_registration()->set_application_properties("static");
  data.mutable_registration()->set_runtime_application_properties("runtime");
  packages[data.scope().SerializeAsString()] = data;
  auto plain = Syncer()->applicationRequestsForPackages(packages, FetchReason::PERIODIC);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].has_registration_info());
  EXPECT_EQ(plain[0].application_properties(), "runtime");
  auto propagating = Syncer({}, nullptr, {{VANTRx_kFQWFlagPropagateIfEnabled, true}})
                         ->applicationRequestsForPackages(packages, FetchReason::PERIODIC);
  EXPECT_EQ(propagating[0].registration_info(), "info");
}

TEST_F(FQWTidemarkSyncerTest, MergesPartitionsAndParams) {
  using experiments::tidemark::ParamPartition;
  experiments::tidemark::ApplicationResponse stored = FQWTestAnswer("p", 1, -1, {{"a", 1}, {"b", 2}}, 1);
  stored.set_server_trigger_token("kept");
  auto* second = stored.add_param_partition();
  second->mutable_param_partition_tag()->set_id(2);

  experiments::tidemark::ApplicationResponse fresh;
  auto* patch = fresh.add_param_partition();
  patch->mutable_param_partition_tag()->set_id(1);
  patch->set_update_type(ParamPartition::PATCH);
  patch->add_param()->set_name("a");
  patch->mutable_param(0)->set_deleted(true);
  patch->add_param()->set_name("c");
  patch->mutable_param(1)->set_int_value(3);
  auto* gone = fresh.add_param_partition();
  gone->mutable_param_partition_tag()->set_id(2);
  gone->set_update_type(ParamPartition::DELETE);
  // Update type 3 of a later protocol: kept among the unknown fields.
  ParamPartition unknown;
  unknown.mutable_param_partition_tag()->set_id(1);
  ASSERT_TRUE(fresh.add_param_partition()->ParseFromString(unknown.SerializeAsString() +
                                                           std::string("\x18\x03")));
  EXPECT_FALSE(fresh.param_partition(2).has_update_type());
  auto* added = fresh.add_param_partition();
  added->mutable_param_partition_tag()->set_id(5);
  added->set_update_type(ParamPartition::PATCH);
  added->add_param()->set_name("x");
  added->add_param()->set_name("y");
  added->mutable_param(1)->set_deleted(true);

  experiments::tidemark::ApplicationResponse merged =
      VANTRx_FQWTidemarkSyncer::mergeResponse(stored, fresh);
  // No tokens tag in the new one: the stored fields stay.
  EXPECT_EQ(merged.server_trigger_token(), "kept");
  EXPECT_EQ(merged.tokens_tag(), "tokens-p");
  std::map<int64_t, std::set<std::string>> partitions;
  for (const auto& partition : merged.param_partition()) {
    for (const auto& param : partition.param()) {
      partitions[partition.param_partition_tag().id()].insert(param.name());
    }
    partitions[partition.param_partition_tag().id()];
    EXPECT_FALSE(partition.has_update_type());
  }
  EXPECT_EQ(partitions, (std::map<int64_t, std::set<std::string>>{{1, {"b", "c"}}, {5, {"x"}}}));

  fresh.set_tokens_tag("new");
  merged = VANTRx_FQWTidemarkSyncer::mergeResponse(stored, fresh);
  EXPECT_FALSE(merged.has_server_trigger_token());
  EXPECT_EQ(merged.tokens_tag(), "new");
}

TEST_F(FQWTidemarkSyncerTest, WritesOnlyRequestedScopesAndHonoursInvalidIndices) {
  Register("p1", 1);
  Register("p2", 1);
  Snapshot kept;
  *kept.mutable_tidemark_response() = FQWTestAnswer("p2", 1, 0, {{"f", 9}});
  kept.set_flags_hash(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(kept));
  kept.set_snapshot_token("old");
  WriteUncommitted("p2", "a", kept);
  Response response;
  // Another version code, a package never requested, and an answer for b.
  *response.add_application_response() = FQWTestAnswer("p1", 2, 0, {{"f", 1}});
  *response.add_application_response() = FQWTestAnswer("stranger", 1, 0, {{"f", 1}});
  *response.add_application_response() = FQWTestAnswer("p1", 1, 1, {{"f", 1}});
  response.add_invalid_auth_token_index(1);
  response.add_invalid_auth_token_index(2);
  AnswerWith(response);
  platform::ScopedToolboxLogCapture capture;
  auto syncer = Syncer({Account("a", "ta"), Account("b", "tb")});
  FQWSyncOutcome outcome = Sync(syncer.get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_EQ(outcome.error, nullptr);
  EXPECT_TRUE(capture.Logged("The invalid_auth_token_index 2 is out of bound."));
  EXPECT_TRUE(capture.Logged("Found invalid auth token indices. Corresponding vessa Ids are: b"));
  EXPECT_EQ(outcome.syncInfo->single_sync(0)
                .sync_summary()
                .vessa_accounts_requested_with_invalid_server_side_credentials(),
            2);

  // "a": p1 unanswered (version mismatch), rewritten; p2 refreshed with the
  // same flags and hash.
  std::unique_ptr<Snapshot> p1 = ReadUncommitted("p1", "a");
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->tidemark_response().param_partition_size(), 0);
  std::unique_ptr<Snapshot> p2 = ReadUncommitted("p2", "a");
  ASSERT_NE(p2, nullptr);
  EXPECT_NE(p2->snapshot_token(), "old");
  EXPECT_EQ(p2->flags_hash(), kept.flags_hash());
  EXPECT_EQ(p2->tidemark_response().SerializeAsString(),
            kept.tidemark_response().SerializeAsString());
  // "b" (invalid): its answered package is written, the unanswered one not.
  EXPECT_NE(ReadUncommitted("p1", "b"), nullptr);
  EXPECT_EQ(ReadUncommitted("p2", "b"), nullptr);
  EXPECT_FALSE(platform::FileManager::FileExists(shared_ + "/uncommitted/a/stranger.pb"));
  std::set<std::string> synced;
  const Metadata after = ReadMetadata();
  for (const auto& scope : after.synced_scope()) {
    synced.insert(absl::StrCat(scope.config_package(), "/",
                               scope.device_account().auth_token_index()));
  }
  EXPECT_EQ(synced, (std::set<std::string>{"p1/-1", "p2/-1", "p1/0", "p2/0", "p1/1"}));
}

TEST_F(FQWTidemarkSyncerTest, NothingIsAttemptedWithoutAServer) {
  absl::SetFlag(&FLAGS_flagwell_server, "");
  Register("p1", 1);
  FQWSyncOutcome outcome = Sync(Syncer({Account("a")}).get());
  EXPECT_FALSE(outcome.attempted);
  EXPECT_EQ(outcome.error, nullptr);
  EXPECT_FALSE(outcome.aborted);
  EXPECT_EQ(outcome.syncInfo, nullptr);
  EXPECT_EQ(Requests(), 0);
  EXPECT_FALSE(platform::FileManager::FileExists(shared_ + "/global"));

  // An address that is neither https nor loopback http is refused.
  for (const char* bad : {"http://example.com", "ftp://127.0.0.1", "https://h/path?x"}) {
    absl::SetFlag(&FLAGS_flagwell_server, bad);
    outcome = Sync(Syncer().get());
    EXPECT_FALSE(outcome.attempted) << bad;
    ASSERT_NE(outcome.error, nullptr) << bad;
    EXPECT_EQ(outcome.error->code(), platform::kURLErrorBadURL);
  }
  EXPECT_EQ(Requests(), 0);
}

TEST_F(FQWTidemarkSyncerTest, LockOutcomes) {
  Register("p1", 1);
  HoldLockElsewhere(clock_->uptimeMilliseconds());
  auto syncer = Syncer();
  FQWSyncOutcome outcome = Sync(syncer.get());
  EXPECT_FALSE(outcome.attempted);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_EQ(outcome.error->code(), -11);
  EXPECT_FALSE(syncer->holdsLock());
  EXPECT_EQ(Requests(), 0);

  // Broken by another holder while the request is out.
  platform::FileManager::RemoveItem(*VANTRx_FQWURL::syncerLockFile(nullptr), nullptr);
  Response response;
  *response.add_application_response() = FQWTestAnswer("p1", 1, -1, {{"f", 1}});
  AnswerWith(response);
  server_->Hold(kFQWTidemarkEndpointPath);
  FQWSyncOutcome broken;
  absl::Notification done;
  syncer = Syncer();
  syncer->syncWithCallback([&](bool attempted, platform::ErrorPtr error, bool aborted,
                               FQWTidemarkSyncerProtocol::SyncInfoPtr info,
                               FQWTidemarkSyncerProtocol::PeriodicTaskInfoPtr) {
    broken = FQWSyncOutcome{attempted, error, aborted, info, nullptr};
    done.Notify();
  });
  ASSERT_TRUE(server_->WaitForRequests(kFQWTidemarkEndpointPath, 1));
  HoldLockElsewhere(clock_->uptimeMilliseconds() + 5);
  server_->Release(kFQWTidemarkEndpointPath);
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
  EXPECT_TRUE(broken.attempted);
  ASSERT_NE(broken.error, nullptr);
  EXPECT_EQ(broken.error->code(), -11);
  EXPECT_FALSE(broken.aborted);
  EXPECT_EQ(broken.syncInfo->single_sync(0).single_sync_error_type(), 1);
  EXPECT_EQ(ReadUncommitted("p1", ""), nullptr);
  // The other holder's lock stays.
  EXPECT_TRUE(LockFileExists());
  EXPECT_EQ(ReadMetadata().logged_out_sync_time_seconds(), Now());
}

TEST_F(FQWTidemarkSyncerTest, FailedFetchesAndBadResponses) {
  Register("p1", 1);
  Metadata before = SyncedMetadata({}, {});
  before.set_logged_out_sync_time_seconds(Now() - 20000);
  WriteMetadata(before);
  const std::string before_bytes = MetadataBytes();

  Answer({{503, "", {}}});
  FQWSyncOutcome outcome = Sync(Syncer().get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_TRUE(outcome.aborted);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_EQ(outcome.syncInfo->single_sync(0).server_status_code(), 503);
  EXPECT_EQ(outcome.syncInfo->single_sync(0).single_sync_error_type(), 2);
  EXPECT_EQ(MetadataBytes(), before_bytes);

  // Nothing listens: a transport failure, also aborted.
  absl::SetFlag(&FLAGS_flagwell_server,
                absl::StrCat("http://127.0.0.1:", platform::testing::RefusingPort()));
  outcome = Sync(Syncer().get());
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(outcome.error->domain(), platform::kURLTransportErrorDomain);
  EXPECT_EQ(MetadataBytes(), before_bytes);
  EXPECT_FALSE(LockFileExists());

  absl::SetFlag(&FLAGS_flagwell_server, server_->BaseURL());
  Answer({{200, "\x0a\xff\xff", {}}});
  outcome = Sync(Syncer().get());
  EXPECT_TRUE(outcome.attempted);
  EXPECT_FALSE(outcome.aborted);
  ASSERT_NE(outcome.error, nullptr);
  EXPECT_EQ(ReadUncommitted("p1", ""), nullptr);
  EXPECT_EQ(ReadMetadata().logged_out_sync_time_seconds(), Now());
}

TEST_F(FQWTidemarkSyncerTest, MetadataUpdates) {
  WriteMetadata(SyncedMetadata({}, {}));
  Metadata with_version = ReadMetadata();
  with_version.set_last_requested_serving_version(40);
  WriteMetadata(with_version);
  auto zero = std::make_shared<VANTRx_FQWFlagwellSyncAfterConfiguration>(absl::nullopt, 0);
  EXPECT_EQ(Syncer({}, zero)->updateMetadataWithSyncedScopes({}), nullptr);
  EXPECT_EQ(ReadMetadata().last_requested_serving_version(), 40);
  auto newer = std::make_shared<VANTRx_FQWFlagwellSyncAfterConfiguration>(absl::nullopt, 45);
  EXPECT_EQ(Syncer({Account("a")}, newer)->updateMetadataWithSyncedScopes({}), nullptr);
  Metadata after = ReadMetadata();
  EXPECT_EQ(after.last_requested_serving_version(), 45);
  EXPECT_THAT(after.synced_obfuscated_vessa_id(), ElementsAre("a"));
  EXPECT_EQ(Syncer({Account("a")})->updateMetadataWithSyncedScopes({}), nullptr);
  after = ReadMetadata();
  EXPECT_THAT(after.synced_obfuscated_vessa_id(), ElementsAre("a"));

  Response batch;
  *batch.add_application_response() = FQWTestAnswer("p", 1, 1, {});
  *batch.add_application_response() = FQWTestAnswer("p", 1, absl::nullopt, {});
  batch.set_server_build_version(8);
  auto own = VANTRx_FQWTidemarkSyncer::responseForAuthTokenIndex(0, batch);
  ASSERT_EQ(own->application_response_size(), 1);
  EXPECT_FALSE(own->application_response(0).scope().has_device_account());
  EXPECT_EQ(own->server_build_version(), 8);
  EXPECT_EQ(VANTRx_FQWTidemarkSyncer::responseForAuthTokenIndex(absl::nullopt, batch), nullptr);
}

}  // namespace
