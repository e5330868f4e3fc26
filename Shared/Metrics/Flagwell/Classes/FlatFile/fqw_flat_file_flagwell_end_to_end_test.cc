// The store as the process's flag service, with the usage-log library on
// top of it.
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell_testing.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"
#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "gtest/gtest.h"

namespace {

class FlatFileServiceTest : public FQWFlatFileStoreTest {
 protected:
  void SetUp() override {
    FQWFlatFileStoreTest::SetUp();
    RegisterFlagwellStore(store_);
  }
  void TearDown() override {
    RegisterFlagwellStore(nullptr);
    // Shared stores and loggers made the shared id store; the next test
    // sets its directory first.
    VANTRx_KZPPseudonymousIDStore::deallocateForTest();
    FQWFlatFileStoreTest::TearDown();
  }
};

TEST_F(FlatFileServiceTest, ProcessesWithoutAServiceOfTheirOwnGetTheFlatFileStore) {
  RegisterFlagwellStore(nullptr);
  EXPECT_EQ(VANTRx_FQWFlagwell::sharedInstance(),
            std::static_pointer_cast<VANTRx_FQWFlagwell>(VANTRx_FQWFlatFileFlagwell::sharedInstance()));
  RegisterFlagwellStore(store_);
  EXPECT_EQ(VANTRx_FQWFlagwell::sharedInstance(),
            std::static_pointer_cast<VANTRx_FQWFlagwell>(store_));
}

// The registration and sync the usage-log uploader makes on its flag
// refresh (package of the usage-log flags, version 2, log source 103).
TEST_F(FlatFileServiceTest, UsageLogFlagsFollowWhatTheFlagServerSends) {
  const std::string package = VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName();
  std::shared_ptr<VANTRx_TQHTallyhubFlags> flags = VANTRx_TQHTallyhubFlags::init();
  EXPECT_EQ(flags->autoUploadPeriodSeconds(), 900);

  Response response;
  *response.add_application_response() =
      FQWTestAnswer(package, 2, -1, {{"auto_upload_period_seconds", 600}});
  // The server answers in the scope it was asked for, build data included.
  response.mutable_application_response(0)->mutable_scope()->set_baseline_cl(
      VANTRx_FQWFlagwellBuildData::baselineChangelistAsInt());
  AnswerWith(response);
  ASSERT_EQ(AwaitError([&](VANTRx_FQWFlagwell::ErrorCallback callback) {
              VANTRx_FQWFlagwell::sharedInstance()->registerPackage(package, 2, {103},
                                                                    absl::nullopt, callback);
            }),
            nullptr);
  absl::Notification synced;
  VANTRx_FQWFlagwell::sharedInstance()->syncExperimentsWithServer(
      nullptr, [&](bool attempted, platform::ErrorPtr error) {
        EXPECT_TRUE(attempted);
        EXPECT_EQ(error, nullptr);
        synced.Notify();
      });
  Await(synced);
  EXPECT_EQ(Requests(), 2);  // the internal sync, then the public one

  flags->update();
  EXPECT_EQ(flags->autoUploadPeriodSeconds(), 600);
}

// The flag-token transformer of a signed-in logger waits on the writer's
// queue for the store's work queue; the store never waits for the writer.
TEST_F(FlatFileServiceTest, LoggingWhileTheStoreSyncsAndCommitsFinishes) {
  ASSERT_EQ(RegisterPackage("p", {715}), nullptr);
  auto configuration = std::make_shared<VANTRx_TQHTallyhubLoggerConfiguration>(715);
  configuration->setAnonymous(false);
  configuration->setObfuscatedVessaID(std::string("account"));
  configuration->setLogDirectory(log_directory_.path());
  std::shared_ptr<VANTRx_TQHTallyhubLogger> logger =
      VANTRx_TQHTallyhubLogger::initWithConfiguration(configuration);
  ASSERT_NE(logger, nullptr);

  absl::Notification synced;
  store_->syncExperimentsWithServer(nullptr,
                                    [&](bool, platform::ErrorPtr) { synced.Notify(); });
  for (int i = 0; i < 20; ++i) logger->log(logger->newEvent());
  auto committed = Commit("p");
  for (int i = 0; i < 20; ++i) logger->log(logger->newEvent());
  Await(synced);
  EXPECT_NE(committed.first, nullptr);
  std::vector<FQWLoggedEvent> events = FQWLoggedEventsUnder(log_directory_.path());
  size_t of_logger = 0;
  for (const FQWLoggedEvent& logged : events) of_logger += logged.logSource == 715 ? 1 : 0;
  EXPECT_EQ(of_logger, 40u);
}

}  // namespace
