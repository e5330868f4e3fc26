// A test bed for the usage-log uploader: a temporary log directory with
// log files of chosen contexts and ages, flags with chosen values, one
// simulated clock for the uploader and the dispatch timers, and a loopback
// usage-log server.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_UPLOADER_TESTING_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_UPLOADER_TESTING_H_

#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_writer_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "platform/dispatch/timer_source.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/loopback_server.h"
#include "util/time/clock.h"

// The usage-log clock over a simulated clock; uptime counts from its start.
class SimulatedTQHClock : public TQHClockProtocol {
 public:
  explicit SimulatedTQHClock(util::SimulatedClock* clock)
      : clock_(clock), start_(clock->TimeNow()) {}
  int64_t currentTimeMilliseconds() const override { return absl::ToUnixMillis(now()); }
  int64_t uptimeMilliseconds() const override { return absl::ToInt64Milliseconds(now() - start_); }
  int64_t timezoneOffsetSeconds() const override { return 0; }
  absl::Time now() const override { return clock_->TimeNow(); }
  double elapsedTimeSince(absl::Time date) const override {
    return absl::ToDoubleSeconds(now() - date);
  }
  void scheduleAfterTimeInterval(double, std::function<void()>) override {}

 private:
  util::SimulatedClock* const clock_;
  const absl::Time start_;
};

class UploaderTestBed {
 public:
  using ContextPtr = std::shared_ptr<tallyhub::ios::LogContext>;
  struct Outcome {
    bool ran = false;
    platform::ErrorPtr error;
    bool called = false;
  };

  // Single or batched requests; `flags` adds flag values.
  explicit UploaderTestBed(std::map<std::string, FQWFlagValue> flags = {},
                           absl::optional<std::string> serverToken = absl::nullopt,
                           std::shared_ptr<TQHTallyhubAuthorizer> authorizer = nullptr)
      : simulated_(absl::FromUnixSeconds(1760000000)), authorizer_(std::move(authorizer)) {
    platform::dispatch::SetDispatchClockForTesting(&simulated_);
    static std::atomic<int> beds{0};
    root_ = absl::StrCat(::testing::TempDir(), "/uploader_", getpid(), "_", beds++);
    platform::FileManager::RemoveItem(root_, nullptr);
    clock_ = std::make_shared<SimulatedTQHClock>(&simulated_);
    server_ = platform::testing::LoopbackServer::Start();
    auto service = std::make_shared<FQWTestFlagwell>();
    // Cycles re-commit the flags: both answers carry the values.
    FQWTestFlagwell::Answer answer{FQWTestConfiguration(std::move(flags), serverToken, "", 1),
                                   nullptr};
    service->SetCommitted(answer);
    service->SetCommit(answer);
    flagwell_ = service;
    flags_ = VANTRx_TQHTallyhubFlags::initWithFlagwellFlags(
        VANTRx_FQWFlagwellFlags::initWithPackageName("tallyhub", "", service, false));
    // The meta log goes elsewhere, so that it never mixes with the files
    // under test.
    std::shared_ptr<TQHTallyhubWriterLogger> metaLogger = TQHTallyhubWriterLogger::initWithLogSource(
        103, absl::nullopt, root_ + "-meta", absl::nullopt);
    uploader_ = TQHTallyhubFileUploader::initWithAuthorizer(
        authorizer_, {}, root_, server_->BaseURL() + "/log", server_->BaseURL() + "/log/batch",
        nullptr, nullptr, clock_, std::make_shared<VANTRx_TQHFileLockProvider>(), flags_,
        flagwell_, metaLogger);
  }
  ~UploaderTestBed() {
    // Nothing of the uploader may run once the clock and directories go.
    uploader_->invalidate();
    uploader_ = nullptr;
    platform::dispatch::SetDispatchClockForTesting(nullptr);
    platform::FileManager::RemoveItem(root_, nullptr);
    platform::FileManager::RemoveItem(root_ + "-meta", nullptr);
  }

  static ContextPtr Context(int64_t logSource, int32_t tier = 0, bool anonymous = true,
                            std::string account = "") {
    auto context = std::make_shared<tallyhub::ios::LogContext>();
    context->set_log_source(static_cast<tallyhub::logsource::LogSource>(logSource));
    context->set_qos_tier(tier);
    context->set_is_anonymous(anonymous);
    if (!account.empty()) context->set_obfuscated_vessa_id(std::move(account));
    return context;
  }

  // A closed (or ".tmp") log file of `context` created `age` ago.
  std::string AddLogFile(const tallyhub::ios::LogContext& context, absl::Duration age,
                         const std::string& content, bool tmp = false) {
    const std::string directory =
        VANTRx_TQHTallyhubFileUtility::computeUrlForLogContextDir(root_, context, "test.app");
    platform::FileManager::CreateDirectory(directory, true, nullptr);
    platform::FileManager::WriteFileAtomically(directory + "/context", context.SerializeAsString(),
                                               nullptr);
    const int64_t created = absl::ToUnixMillis(simulated_.TimeNow() - age);
    std::string path = absl::StrCat(directory, "/",
                                     TQHLogFileName(created, absl::StrFormat("%08X-0000-4000-8000-000000000000", ++files_)),
                                     tmp ? ".tmp" : "");
    platform::FileManager::WriteFileAtomically(path, content, nullptr);
    return path;
  }

  // Starts a cycle and waits for its handler.
  Outcome Upload(bool onForeground = false) {
    Outcome outcome;
    absl::Notification done;
    uploader_->uploadWithCompletionHandler(
        [&](bool ran, platform::ErrorPtr error) {
          outcome.ran = ran;
          outcome.error = std::move(error);
          outcome.called = true;
          done.Notify();
        },
        onForeground);
    done.WaitForNotificationWithTimeout(absl::Seconds(30));
    return outcome;
  }

  tallyhub::ios::UploaderState State() {
    return *VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(root_);
  }
  void SetState(const tallyhub::ios::UploaderState& state) {
    VANTRx_TQHTallyhubFileUtility::ensureLogDirectory(root_);
    platform::FileManager::WriteFileAtomically(
        VANTRx_TQHTallyhubFileUtility::uploaderStateFileInLogDirectory(root_),
        state.SerializeAsString(), nullptr);
  }
  int64_t NowMilliseconds() { return absl::ToUnixMillis(simulated_.TimeNow()); }
  static bool Exists(const std::string& path) { return platform::FileManager::FileExists(path); }
  // Runs `block` on the uploader's queue and waits.
  void OnQueue(const std::function<void()>& block) { uploader_->queue()->Sync(block); }

  util::SimulatedClock& simulated() { return simulated_; }
  const std::string& root() const { return root_; }
  platform::testing::LoopbackServer& server() { return *server_; }
  TQHTallyhubFileUploader& uploader() { return *uploader_; }
  const std::shared_ptr<TQHTallyhubFileUploader>& uploaderPtr() const { return uploader_; }

 private:
  util::SimulatedClock simulated_;
  std::shared_ptr<TQHTallyhubAuthorizer> authorizer_;
  std::shared_ptr<SimulatedTQHClock> clock_;
  std::string root_;
  std::unique_ptr<platform::testing::LoopbackServer> server_;
  std::shared_ptr<VANTRx_FQWFlagwell> flagwell_;
  std::shared_ptr<VANTRx_TQHTallyhubFlags> flags_;
  std::shared_ptr<TQHTallyhubFileUploader> uploader_;
  int files_ = 0;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_UPLOADER_TESTING_H_
