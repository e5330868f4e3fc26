#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_meta_logger.h"

#include <map>
#include <utility>

#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_writer_logger.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "platform/device_info/device_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/http_fetcher/http_fetcher.h"
#include "platform/notifications/notification_center.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform/ui/view_controller.h"

namespace {

// A file examined without its context counts under an empty one.
const tallyhub::ios::LogContext& ContextOf(const VANTRx_TQHLogFile& file) {
  return file.context() != nullptr ? *file.context()
                                   : tallyhub::ios::LogContext::default_instance();
}

}  // namespace

std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> VANTRx_TQHTallyhubAutoCounters::initWithDelegate(
    std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate, bool regularFlush) {
  return initWithDelegate(std::move(delegate), VANTRx_TQHSystemClock::systemClock(),
                          regularFlush);
}

std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> VANTRx_TQHTallyhubAutoCounters::initWithDelegate(
    std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate,
    std::shared_ptr<TQHClockProtocol> clock, bool regularFlush) {
  std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> counters(
      new VANTRx_TQHTallyhubAutoCounters(std::move(delegate), std::move(clock)));
  std::weak_ptr<VANTRx_TQHTallyhubAutoCounters> weak = counters;
  auto flush = [weak](const platform::Notification&) {
    if (std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> alive = weak.lock()) {
      alive->flushCountersToLogger();
    }
  };
  platform::NotificationCenter& center = platform::NotificationCenter::DefaultCenter();
  counters->observer_tokens_.push_back(
      center.AddObserver(platform::ui::UIApplicationWillTerminateNotification, nullptr, flush));
  if (regularFlush) {
    counters->observer_tokens_.push_back(center.AddObserver(
        platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr, flush));
  }
  return counters;
}

VANTRx_TQHTallyhubAutoCounters::VANTRx_TQHTallyhubAutoCounters(
    std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate,
    std::shared_ptr<TQHClockProtocol> clock)
    : delegate_(std::move(delegate)),
      counters_(std::make_shared<VANTRx_TQHTallyhubCounters>(std::move(clock))),
      queue_(platform::dispatch::CreateSerialQueue("TQHTallyhubAutoCounters")) {}

VANTRx_TQHTallyhubAutoCounters::~VANTRx_TQHTallyhubAutoCounters() {
  for (int64_t token : observer_tokens_) {
    platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
  }
}

void VANTRx_TQHTallyhubAutoCounters::increaseCounterWithName(
    std::string name, std::shared_ptr<const google::protobuf::MessageLite> dimension,
    int64_t bucket, int64_t amount) {
  queue_->Async([self = shared_from_this(), name = std::move(name),
                 dimension = std::move(dimension), bucket, amount] {
    std::shared_ptr<TQHTallyhubAutoCountersDelegate> delegate = self->delegate();
    if (delegate == nullptr || !delegate->shouldLogCounters()) return;
    self->counters_->incrementCounterWithName(name, dimension.get(), bucket, amount);
    ++self->total_count_;
    if (self->total_count_ >= delegate->maxCounterCount()) self->flushCountersToLoggerInternal();
  });
}

void VANTRx_TQHTallyhubAutoCounters::flushCountersToLogger() {
  queue_->Sync([this] { flushCountersToLoggerInternal(); });
}

void VANTRx_TQHTallyhubAutoCounters::flushCountersToLoggerInternal() {
  if (total_count_ == 0) return;
  total_count_ = 0;
  if (std::shared_ptr<TQHTallyhubAutoCountersDelegate> delegate = this->delegate()) {
    delegate->logCounters(*counters_);
  }
}

std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> VANTRx_TQHTallyhubMetaLogger::initWithLogger(
    std::shared_ptr<TQHTallyhubWriterLogger> logger,
    std::shared_ptr<VANTRx_TQHTallyhubFlags> flags) {
  return initWithLogger(std::move(logger), std::move(flags), VANTRx_TQHSystemClock::systemClock());
}

std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> VANTRx_TQHTallyhubMetaLogger::initWithLogger(
    std::shared_ptr<TQHTallyhubWriterLogger> logger,
    std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, std::shared_ptr<TQHClockProtocol> clock) {
  std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> metaLogger(
      new VANTRx_TQHTallyhubMetaLogger(std::move(logger), std::move(flags), clock));
  metaLogger->auto_counters_ = VANTRx_TQHTallyhubAutoCounters::initWithDelegate(
      std::weak_ptr<TQHTallyhubAutoCountersDelegate>(metaLogger), std::move(clock), false);
  return metaLogger;
}

VANTRx_TQHTallyhubMetaLogger::VANTRx_TQHTallyhubMetaLogger(
    std::shared_ptr<TQHTallyhubWriterLogger> logger,
    std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, std::shared_ptr<TQHClockProtocol> clock)
    : logger_(std::move(logger)), flags_(std::move(flags)), clock_(std::move(clock)) {}

VANTRx_TQHTallyhubMetaLogger::~VANTRx_TQHTallyhubMetaLogger() = default;

void VANTRx_TQHTallyhubMetaLogger::logCounters(VANTRx_TQHTallyhubCounters& counters) {
  if (logger_ != nullptr) logger_->logCounters(counters);
}

bool VANTRx_TQHTallyhubMetaLogger::shouldLogCounters() { return flags_->shouldLogMetaCounters(); }

int64_t VANTRx_TQHTallyhubMetaLogger::maxCounterCount() { return flags_->maxMetaCountersCount(); }

void VANTRx_TQHTallyhubMetaLogger::Increase(
    const char* name, std::shared_ptr<const google::protobuf::MessageLite> dimension,
    int64_t bucket) {
  auto_counters_->increaseCounterWithName(name, std::move(dimension), bucket, 1);
}

void VANTRx_TQHTallyhubMetaLogger::logFilesWillBeUploaded(const LogFiles& logFiles) {
  struct ContextTotals {
    const tallyhub::ios::LogContext* context;
    int64_t bytes = 0;
    int64_t files = 0;
  };
  std::map<std::string, ContextTotals> perContext;  // by serialised context
  std::map<std::string, int64_t> perFolder;
  int64_t totalBytes = 0;
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : logFiles) {
    const tallyhub::ios::LogContext& context = ContextOf(*file);
    ContextTotals& totals =
        perContext.try_emplace(context.SerializeAsString(), ContextTotals{&context}).first->second;
    totals.bytes += file->fileSize();
    ++totals.files;
    const size_t slash = file->url().rfind('/');
    ++perFolder[slash == std::string::npos ? std::string() : file->url().substr(0, slash)];
    totalBytes += file->fileSize();
  }
  for (const auto& entry : perContext) {
    Increase("StoragePerLogSource", dimensionsOfContext(*entry.second.context), entry.second.bytes);
  }
  for (const auto& entry : perContext) {
    Increase("FileUploadCountPerLogSource", dimensionsOfContext(*entry.second.context),
             entry.second.files);
  }
  for (const auto& entry : perFolder) Increase("FileCountInSameFolder", nullptr, entry.second);
  Increase("TotalStorage", nullptr, totalBytes);
  Increase("TotalFileUploadCount", nullptr, static_cast<int64_t>(logFiles.size()));
}

void VANTRx_TQHTallyhubMetaLogger::logRequestContentLength(const tallyhub::ios::LogContext& context,
                                                           const platform::HTTPRequest& request) {
  Increase("RequestSize", dimensionsOfContext(context), static_cast<int64_t>(request.body.size()));
  int64_t headerSize = 0;
  for (const auto& [name, value] : request.headers) {
    headerSize += static_cast<int64_t>(name.size() + value.size()) + 3;
  }
  Increase("RequestHeaderSize", dimensionsOfContext(context), headerSize);
}

void VANTRx_TQHTallyhubMetaLogger::logResponse(const platform::HTTPResponse* response,
                                               const tallyhub::ios::LogContext& context,
                                               int64_t startTime, int64_t finishTime) {
  Increase("RequestLatency", dimensionsOfContext(context), finishTime - startTime);
  Increase("ResponseStatus", dimensionsOfContext(context),
           response != nullptr ? response->status_code : 0);
}

void VANTRx_TQHTallyhubMetaLogger::logRequestUploadDelayWithCurrentTime(
    int64_t currentTime, const VANTRx_TQHLogFile& logFile) {
  Increase("RequestUploadDelay", dimensionsOfContext(ContextOf(logFile)),
           currentTime - logFile.creationTimeMilliseconds());
}

void VANTRx_TQHTallyhubMetaLogger::LogDeletedFiles(const LogFiles& logFiles, const char* countName,
                                                   const char* valueName, bool byAge) {
  if (logFiles.empty()) {
    platform::ToolboxLogger::SharedLogger()->LogError(__func__, "Could not log 0 deleted files.");
    return;
  }
  Increase(countName, nullptr, static_cast<int64_t>(logFiles.size()));
  const int64_t now = byAge ? clock_->currentTimeMilliseconds() : 0;
  for (const std::shared_ptr<VANTRx_TQHLogFile>& file : logFiles) {
    Increase(valueName, dimensionsOfContext(ContextOf(*file)),
             byAge ? now - file->creationTimeMilliseconds() : file->fileSize());
  }
}

void VANTRx_TQHTallyhubMetaLogger::logDeletingOverSizeLogFiles(const LogFiles& logFiles) {
  LogDeletedFiles(logFiles, "CleanupNumFilesDeletedOversize", "CleanupSizeofFilesDeletedOversize",
                  false);
}

void VANTRx_TQHTallyhubMetaLogger::logDeletingOverTTLLogFiles(const LogFiles& logFiles) {
  LogDeletedFiles(logFiles, "CleanupNumFilesDeletedTTLExpired",
                  "CleanupAgeOfFilesDeletedTTLExpired", true);
}

void VANTRx_TQHTallyhubMetaLogger::logUploadTime(int64_t startTime, int64_t endTime,
                                                 const platform::ErrorPtr& error) {
  const char* name = "UploadSuccessDuration";
  if (error != nullptr) {
    name = error->domain() == platform::kURLTransportErrorDomain &&
                   error->code() == platform::kURLErrorNotConnectedToInternet
               ? "UploadNoInternetDuration"
               : "UploadFailedDuration";
  }
  Increase(name, nullptr, endTime - startTime);
}

void VANTRx_TQHTallyhubMetaLogger::flushCountersToLogger() {
  auto_counters_->flushCountersToLogger();
}

bool VANTRx_TQHTallyhubMetaLogger::isUnplugged() {
  return platform::DeviceInfo::BatteryState() == platform::UIDeviceBatteryState::kUnplugged;
}

std::shared_ptr<tallyhub::wire::MetalogCounterDimensions>
VANTRx_TQHTallyhubMetaLogger::dimensionsOfContext(const tallyhub::ios::LogContext& context) {
  auto dimensions = std::make_shared<tallyhub::wire::MetalogCounterDimensions>();
  dimensions->set_log_source(context.log_source());
  dimensions->set_is_charging(!isUnplugged());
  dimensions->set_qos_tier(static_cast<tallyhub::wire::QosTierConfiguration::QosTier>(
      VANTRx_TQHConvertQosTier(context.qos_tier())));
  return dimensions;
}

std::shared_ptr<tallyhub::wire::MetalogCounterDimensions>
VANTRx_TQHTallyhubMetaLogger::dimensionsForConnectionAndCharging() {
  auto dimensions = std::make_shared<tallyhub::wire::MetalogCounterDimensions>();
  dimensions->set_is_charging(!isUnplugged());
  return dimensions;
}
