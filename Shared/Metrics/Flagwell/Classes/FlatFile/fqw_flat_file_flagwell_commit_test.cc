#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell_testing.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"
#include "Shared/Metrics/Flagwell/Classes/device_experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"
#include "gmock/gmock.h"
#include "platform/toolbox_log/toolbox_log_capture_testing.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class FlatFileCommitTest : public FQWFlatFileStoreTest {
 protected:
  static experiments::flagwell::ios::CrossExperimentTokens CrossTokens(
      std::vector<std::pair<std::string, int>> tokens) {
    experiments::flagwell::ios::CrossExperimentTokens cross;
    for (const auto& token : tokens) {
      auto* added = cross.add_token();
      added->set_experiment_token(token.first);
      added->set_provenance(
          static_cast<experiments::tidemark::CrossAppDescriptor::DiversionProvenance>(
              token.second));
    }
    return cross;
  }
  std::vector<std::string> CrossFiles() {
    std::vector<std::string> names;
    platform::FileManager::ContentsOfDirectory(shared_ + "/cross", &names, nullptr);
    return names;
  }
  static int64_t Code(const platform::ErrorPtr& error) {
    return error == nullptr ? 0 : error->code();
  }
  // A snapshot whose stored flags hash does not match its params.
  static Snapshot Corrupt(Snapshot snapshot) {
    snapshot.set_flags_hash(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(snapshot) + 1);
    return snapshot;
  }
};

TEST_F(FlatFileCommitTest, UntouchedPackageCommitsTheEmptyConfiguration) {
  ASSERT_EQ(RegisterPackage("p", {715}), nullptr);
  auto committed = Commit("p");
  ASSERT_NE(committed.first, nullptr);
  EXPECT_EQ(committed.second, nullptr);
  EXPECT_EQ(committed.first->flags(), nullptr);
  EXPECT_EQ(committed.first->configurationVersion(), 0);
  EXPECT_TRUE(Exists(local_ + "/committed/p.pb"));
  EXPECT_TRUE(Exists(shared_ + "/committed/p.pb"));
  EXPECT_EQ(LoggedOperations(5, 1), 1u);

  auto unregistered = Commit("nobody");
  EXPECT_EQ(unregistered.first, nullptr);
  EXPECT_EQ(Code(unregistered.second), kFQWErrorNotRegistered);
}

TEST_F(FlatFileCommitTest, MultiCommitPackagesCommitPerUserWithoutCrossTokens) {
  ASSERT_EQ(RegisterPackage("p#@app", {715}), nullptr);
  Snapshot snapshot = FQWCommittedSnapshot("p#@app", "123", {{"f", 1}});
  (*snapshot.mutable_cross_tokens())["b"] = CrossTokens({{"t", 1}});
  WriteUncommitted("p#@app", "123", snapshot);
  auto committed = Commit("p#@app", "123");
  ASSERT_NE(committed.first, nullptr);
  EXPECT_EQ(committed.first->userID(), "123");
  EXPECT_TRUE(Exists(local_ + "/committed/p#@app-123.pb"));
  EXPECT_TRUE(Exists(shared_ + "/committed/p#@app-123.pb"));
  EXPECT_THAT(CrossFiles(), IsEmpty());
}

TEST_F(FlatFileCommitTest, SingleCommitPublishesItsCrossTokensAndDropsStaleOnes) {
  ASSERT_EQ(RegisterPackage("a", {715}), nullptr);
  Snapshot snapshot = FQWCommittedSnapshot("a", "", {{"f", 1}});
  (*snapshot.mutable_cross_tokens())["b"] = CrossTokens({{"to-b", 1}});
  (*snapshot.mutable_cross_tokens())["c"] = CrossTokens({{"to-c", 2}});
  WriteUncommitted("a", "", snapshot);
  WriteFlatFile(shared_ + "/cross/d-a.pb", CrossTokens({{"old", 1}}).SerializeAsString());
  WriteFlatFile(shared_ + "/cross/a-b.pb", CrossTokens({{"from-b", 1}}).SerializeAsString());

  auto observer_seen = std::make_shared<absl::Notification>();
  struct Observer : FQWFlagwellCommitObserver {
    std::shared_ptr<absl::Notification> seen;
    void didCommitWithFlagwell(VANTRx_FQWFlagwell*, const std::string& package,
                               const ConfigurationPtr&) override {
      if (package == "a" && !seen->HasBeenNotified()) seen->Notify();
    }
  };
  auto observer = std::make_shared<Observer>();
  observer->seen = observer_seen;
  store_->addCommitObserver(observer);

  auto committed = Commit("a");
  ASSERT_NE(committed.first, nullptr);
  EXPECT_EQ(committed.second, nullptr);
  EXPECT_THAT(CrossFiles(), UnorderedElementsAre("b-a.pb", "c-a.pb", "a-b.pb"));
  Await(*observer_seen);
  store_->removeCommitObserver(observer);
}

TEST_F(FlatFileCommitTest, CorruptSnapshotsFailCommitAndPeekAndRecommitOnRead) {
  ASSERT_EQ(RegisterPackage("p", {715}), nullptr);
  WriteUncommitted("p", "", Corrupt(FQWCommittedSnapshot("p", "", {{"f", 1}})));
  auto committed = Commit("p");
  EXPECT_EQ(committed.first, nullptr);
  EXPECT_EQ(Code(committed.second), kFQWErrorFlagsHashMismatch);
  auto peeked = AwaitConfiguration([&](VANTRx_FQWFlagwell::ConfigurationCallback callback) {
    store_->peekConfiguration("p", "", callback);
  });
  EXPECT_EQ(peeked.first, nullptr);
  EXPECT_EQ(Code(peeked.second), kFQWErrorFlagsHashMismatch);
  EXPECT_EQ(ReadMetadata().corrupted_config_package(), "p");
  EXPECT_FALSE(Exists(local_ + "/committed/p.pb"));

  // A corrupt committed copy is replaced by a fresh commit of the
  // uncommitted snapshot, delivered with the corruption error.
  ASSERT_EQ(RegisterPackage("q", {715}), nullptr);
  WriteUncommitted("q", "", FQWCommittedSnapshot("q", "", {{"g", 2}}));
  WriteFlatFile(local_ + "/committed/q.pb",
                Corrupt(FQWCommittedSnapshot("q", "", {{"g", 1}})).SerializeAsString());
  auto read = AwaitConfiguration([&](VANTRx_FQWFlagwell::ConfigurationCallback callback) {
    store_->committedConfiguration("q", callback);
  });
  ASSERT_NE(read.first, nullptr);
  EXPECT_EQ(Code(read.second), kFQWErrorFlagsHashMismatch);
  ASSERT_NE(read.first->flags(), nullptr);
  EXPECT_EQ(read.first->flags()->at("g").value(), absl::optional<FQWFlagValue>(int64_t{2}));
}

TEST_F(FlatFileCommitTest, TokensOfAnUnmappedLogSourceAreEmpty) {
  auto tokens = Tokens(715, "u1");
  ASSERT_NE(tokens.first, nullptr);
  EXPECT_EQ(tokens.second, nullptr);
  EXPECT_EQ(tokens.first->user(), "u1");
  EXPECT_THAT(tokens.first->tokens().value_or(FQWTokenList{"x"}), IsEmpty());
  EXPECT_THAT(tokens.first->crossTokens().value_or(FQWCrossTokens{{0, {}}}), IsEmpty());
  ASSERT_NE(tokens.first->externalExperimentIDsView(), nullptr);
  EXPECT_TRUE(tokens.first->externalExperimentIDsView()->has_clear_blob());
  EXPECT_EQ(tokens.first->externalExperimentIDsView()->clear_blob(), "");
}

TEST_F(FlatFileCommitTest, TokensCollectPackagesUsersAndCrossTokens) {
  ASSERT_EQ(RegisterPackage("p1", {5}), nullptr);
  ASSERT_EQ(RegisterPackage("p2", {5}), nullptr);
  WriteCommitted("p1", FQWCommittedSnapshot("p1", "x", {}));
  WriteCommitted("p2", FQWCommittedSnapshot("p2", "y", {}));
  WriteFlatFile(shared_ + "/cross/p2-z.pb",
                CrossTokens({{"unknown", 0}, {"pseudo", 2}}).SerializeAsString());
  WriteFlatFile(shared_ + "/cross/other-z.pb", CrossTokens({{"not-ours", 2}}).SerializeAsString());
  auto tokens = Tokens(5, "");
  ASSERT_NE(tokens.first, nullptr);
  EXPECT_EQ(tokens.first->user(), "");
  EXPECT_THAT(*tokens.first->tokens(), ElementsAre("token-p1", "token-p2"));
  EXPECT_EQ(*tokens.first->crossTokens(), (FQWCrossTokens{{1, {"pseudo"}}}));
}

TEST_F(FlatFileCommitTest, TheCacheAnswersWithoutTheWorkQueueUntilACommit) {
  ASSERT_EQ(RegisterPackage("p1", {5}), nullptr);
  auto first = Tokens(5, "");
  ASSERT_NE(first.first, nullptr);

  auto blocked = std::make_shared<absl::Notification>();
  store_->workQueue()->Async([blocked] { blocked->WaitForNotification(); });
  auto cached = Tokens(5, "");
  EXPECT_EQ(cached.first, first.first);
  blocked->Notify();

  ASSERT_NE(Commit("p1").first, nullptr);
  blocked = std::make_shared<absl::Notification>();
  store_->workQueue()->Async([blocked] { blocked->WaitForNotification(); });
  absl::Notification answered;
  store_->experimentTokens(5, "", [&](TokensPtr, platform::ErrorPtr) { answered.Notify(); });
  EXPECT_FALSE(answered.WaitForNotificationWithTimeout(absl::Milliseconds(200)));
  blocked->Notify();
  Await(answered);
}

TEST_F(FlatFileCommitTest, SameExternalIdsWriteTheMappingOnceAndKeepTheCache) {
  auto set = [&] {
    return AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
      store_->setExternalExperimentIDs({1, 2}, "ns", 5, callback);
    });
  };
  ASSERT_EQ(set(), nullptr);
  const ino_t inode = Inode(local_ + "/log_sources/all.pb");
  auto tokens = Tokens(5, "");
  experiments::tidemark::DeviceExperimentIds expected;
  expected.add_always(1);
  expected.add_always(2);
  EXPECT_EQ(tokens.first->externalExperimentIDsView()->clear_blob(), expected.SerializeAsString());

  ASSERT_EQ(set(), nullptr);
  EXPECT_EQ(Inode(local_ + "/log_sources/all.pb"), inode);
  const std::string key = absl::StrCat(5, ":", VANTRx_KZPNoAccountID::sharedInstance()->description());
  EXPECT_EQ(store_->cachedTokensForKey(key, store_->crossDirectoryModificationTimeMilliseconds()),
            tokens.first);
  EXPECT_EQ(LoggedOperations(30, 2), 2u);
}

TEST_F(FlatFileCommitTest, RemovingAMultiCommitPackageRemovesEveryUsersCopy) {
  for (const char* name : {"p#@app-123", "p#@app-", "p#@app"}) {
    WriteFlatFile(local_ + "/committed/" + name + ".pb", "x");
    WriteFlatFile(shared_ + "/committed/" + name + ".pb", "x");
  }
  bool removed = false;
  store_->workQueue()->Sync(
      [&] { removed = store_->removeCommittedSnapshotsForPackage("p#@app", nullptr); });
  EXPECT_TRUE(removed);
  for (const std::string& root : {local_, shared_}) {
    std::vector<std::string> names;
    platform::FileManager::ContentsOfDirectory(root + "/committed", &names, nullptr);
    EXPECT_THAT(names, ElementsAre("p#@app.pb")) << root;
  }
}

TEST_F(FlatFileCommitTest, HostileCrossTokenNamesAndBytesAreContained) {
  platform::ScopedToolboxLogCapture capture;
  ASSERT_EQ(RegisterPackage("a", {5}), nullptr);
  Snapshot snapshot = FQWCommittedSnapshot("a", "", {{"f", 1}});
  (*snapshot.mutable_cross_tokens())["../x"] = CrossTokens({{"escape", 1}});
  WriteUncommitted("a", "", snapshot);
  auto committed = Commit("a");
  ASSERT_NE(committed.first, nullptr);
  EXPECT_EQ(Code(committed.second), kFQWErrorFile);
  EXPECT_TRUE(capture.Logged("Flagwell failed to write cross experiment tokens: "));
  EXPECT_FALSE(Exists(shared_ + "/x-a.pb"));
  EXPECT_THAT(CrossFiles(), IsEmpty());

  WriteFlatFile(shared_ + "/cross/a-bad.pb", std::string("\xff\xff\xff"));
  auto tokens = Tokens(5, "");
  ASSERT_NE(tokens.first, nullptr);
  EXPECT_EQ(tokens.second, nullptr);
  EXPECT_THAT(*tokens.first->tokens(), ElementsAre("token-a"));
  EXPECT_TRUE(capture.Logged("Failed to parse cross experiment token file: "));
}

}  // namespace
