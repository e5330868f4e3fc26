// The store as the process's flag service, with the usage-log library on
// top of it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell_testing.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_sync_after_configuration.h"
#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"
#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/ui/view_controller.h"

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

// The usage-log uploader, made by the usage-log client, registers its
// package (version 2, log source 103) and syncs on its first cycle; the
// usage-log flags then read what the flag server sent.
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

  std::unique_ptr<platform::testing::LoopbackServer> usageLogServer =
      platform::testing::LoopbackServer::Start();
  const std::string savedServerURL = absl::GetFlag(FLAGS_usage_log_server_url);
  absl::SetFlag(&FLAGS_usage_log_server_url, usageLogServer->BaseURL());
  VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(log_directory_.path() + "/uploader");
  std::shared_ptr<TQHTallyhubFileUploader> uploader =
      std::dynamic_pointer_cast<TQHTallyhubFileUploader>(
          VANTRx_TQHTallyhubUploader::initWithAuthorizer(nullptr));
  ASSERT_NE(uploader, nullptr);
  absl::Notification cycled;
  uploader->uploadWithCompletionHandler([&](bool, platform::ErrorPtr) { cycled.Notify(); });
  Await(cycled);
  // The flag update outlives the cycle; invalidating waits for it, and its
  // background task ends with the sync.
  uploader->invalidate();
  std::vector<std::string> open = platform::ui::UIApplication::shared().openBackgroundTaskNames();
  EXPECT_EQ(std::find(open.begin(), open.end(), "TQHTallyhubUploader-FlagwellUpdate"), open.end());
  uploader.reset();
  VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(absl::nullopt);
  absl::SetFlag(&FLAGS_usage_log_server_url, savedServerURL);

  const Registration registration = ReadRegistration(package);
  EXPECT_EQ(registration.version_code(), 2);
  EXPECT_EQ(MappedPackages(ReadMapping(), 103), std::vector<std::string>{package});
  EXPECT_EQ(Requests(), 2);  // the internal sync, then the public one
  EXPECT_EQ(usageLogServer->RequestCount("/log"), 0);  // nothing to upload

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
