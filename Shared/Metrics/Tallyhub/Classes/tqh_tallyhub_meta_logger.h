// The usage-log client measuring itself: the uploader reports what it does
// to the meta logger, which turns each report into histogram counter
// increments; the automatic counters collect them on a serial queue and,
// after a set number of increments or on demand, hand them to their
// delegate, which logs them as usage events.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_META_LOGGER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_META_LOGGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors/error.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google
namespace platform {
struct HTTPRequest;
struct HTTPResponse;
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform
namespace tallyhub {
namespace ios {
class LogContext;
}  // namespace ios
namespace wire {
class MetalogCounterDimensions;
}  // namespace wire
}  // namespace tallyhub
class TQHClockProtocol;
class TQHTallyhubWriterLogger;
class VANTRx_TQHLogFile;
class VANTRx_TQHTallyhubCounters;
class VANTRx_TQHTallyhubFlags;

class TQHTallyhubAutoCountersDelegate {
 public:
  virtual ~TQHTallyhubAutoCountersDelegate() = default;
  // Logs the counters (taking them, so they start over).
  virtual void logCounters(VANTRx_TQHTallyhubCounters& counters) = 0;
  virtual bool shouldLogCounters() = 0;
  virtual int64_t maxCounterCount() = 0;
};

class VANTRx_TQHTallyhubAutoCounters
    : public std::enable_shared_from_this<VANTRx_TQHTallyhubAutoCounters> {
 public:
  // With the system clock.
  static std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> initWithDelegate(
      std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate, bool regularFlush);
  // Flushes on termination and, with `regularFlush`, on entering the
  // background.
  static std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> initWithDelegate(
      std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate,
      std::shared_ptr<TQHClockProtocol> clock, bool regularFlush);
  ~VANTRx_TQHTallyhubAutoCounters();
  VANTRx_TQHTallyhubAutoCounters(const VANTRx_TQHTallyhubAutoCounters&) = delete;
  VANTRx_TQHTallyhubAutoCounters& operator=(const VANTRx_TQHTallyhubAutoCounters&) = delete;

  // Returns at once; counted on the queue (`dimension` may be null).
  void increaseCounterWithName(std::string name,
                               std::shared_ptr<const google::protobuf::MessageLite> dimension,
                               int64_t bucket, int64_t amount);
  // Runs the flush on the queue and waits for it; not on the queue itself.
  void flushCountersToLogger();
  // On the queue: hands the counters to the delegate unless none were
  // counted since the last flush.
  void flushCountersToLoggerInternal();

  std::shared_ptr<TQHTallyhubAutoCountersDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<VANTRx_TQHTallyhubCounters>& counters() const { return counters_; }
  const std::shared_ptr<platform::dispatch::Queue>& queue() const { return queue_; }
  // Read and written on the queue.
  int64_t totalCount() const { return total_count_; }
  void setTotalCount(int64_t count) { total_count_ = count; }
  int64_t terminateObserver() const { return terminate_observer_; }
  void setTerminateObserver(int64_t observer) { terminate_observer_ = observer; }

 private:
  VANTRx_TQHTallyhubAutoCounters(std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate,
                                 std::shared_ptr<TQHClockProtocol> clock);

  std::weak_ptr<TQHTallyhubAutoCountersDelegate> delegate_;
  std::shared_ptr<VANTRx_TQHTallyhubCounters> counters_;
  // Not filled here: the observers below are ours.
  int64_t terminate_observer_ = 0;
  int64_t total_count_ = 0;
  std::shared_ptr<platform::dispatch::Queue> queue_;
  std::vector<int64_t> observer_tokens_;
};

// What the uploader reports.
class TQHTallyhubMetaLoggerProtocol {
 public:
  using LogFiles = std::vector<std::shared_ptr<VANTRx_TQHLogFile>>;
  virtual ~TQHTallyhubMetaLoggerProtocol() = default;
  virtual void logFilesWillBeUploaded(const LogFiles& logFiles) = 0;
  virtual void logRequestContentLength(const tallyhub::ios::LogContext& context,
                                       const platform::HTTPRequest& request) = 0;
  // `response` may be null (no HTTP response arrived).
  virtual void logResponse(const platform::HTTPResponse* response,
                           const tallyhub::ios::LogContext& context, int64_t startTime,
                           int64_t finishTime) = 0;
  virtual void logRequestUploadDelayWithCurrentTime(int64_t currentTime,
                                                    const VANTRx_TQHLogFile& logFile) = 0;
  virtual void logDeletingOverSizeLogFiles(const LogFiles& logFiles) = 0;
  virtual void logDeletingOverTTLLogFiles(const LogFiles& logFiles) = 0;
  virtual void logUploadTime(int64_t startTime, int64_t endTime,
                             const platform::ErrorPtr& error) = 0;
};

class VANTRx_TQHTallyhubMetaLogger : public TQHTallyhubAutoCountersDelegate,
                                     public TQHTallyhubMetaLoggerProtocol,
                                     public std::enable_shared_from_this<VANTRx_TQHTallyhubMetaLogger> {
 public:
  // With the system clock.
  static std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> initWithLogger(
      std::shared_ptr<TQHTallyhubWriterLogger> logger,
      std::shared_ptr<VANTRx_TQHTallyhubFlags> flags);
  // Its automatic counters flush only when full or asked.
  static std::shared_ptr<VANTRx_TQHTallyhubMetaLogger> initWithLogger(
      std::shared_ptr<TQHTallyhubWriterLogger> logger,
      std::shared_ptr<VANTRx_TQHTallyhubFlags> flags, std::shared_ptr<TQHClockProtocol> clock);
  ~VANTRx_TQHTallyhubMetaLogger() override;

  // The delegate.
  void logCounters(VANTRx_TQHTallyhubCounters& counters) override;
  bool shouldLogCounters() override;
  int64_t maxCounterCount() override;

  // The reports.
  void logFilesWillBeUploaded(const LogFiles& logFiles) override;
  void logRequestContentLength(const tallyhub::ios::LogContext& context,
                               const platform::HTTPRequest& request) override;
  void logResponse(const platform::HTTPResponse* response,
                   const tallyhub::ios::LogContext& context, int64_t startTime,
                   int64_t finishTime) override;
  void logRequestUploadDelayWithCurrentTime(int64_t currentTime,
                                            const VANTRx_TQHLogFile& logFile) override;
  void logDeletingOverSizeLogFiles(const LogFiles& logFiles) override;
  void logDeletingOverTTLLogFiles(const LogFiles& logFiles) override;
  void logUploadTime(int64_t startTime, int64_t endTime,
                     const platform::ErrorPtr& error) override;
  void flushCountersToLogger();

  // Log source, charging state (an unknown battery state counts as
  // charging) and wire tier of the context.
  static std::shared_ptr<tallyhub::wire::MetalogCounterDimensions> dimensionsOfContext(
      const tallyhub::ios::LogContext& context);
  static std::shared_ptr<tallyhub::wire::MetalogCounterDimensions>
  dimensionsForConnectionAndCharging();
  static bool isUnplugged();

  const std::shared_ptr<TQHTallyhubWriterLogger>& logger() const { return logger_; }
  void setLogger(std::shared_ptr<TQHTallyhubWriterLogger> logger) { logger_ = std::move(logger); }
  const std::shared_ptr<VANTRx_TQHTallyhubFlags>& flags() const { return flags_; }
  void setFlags(std::shared_ptr<VANTRx_TQHTallyhubFlags> flags) { flags_ = std::move(flags); }
  const std::shared_ptr<VANTRx_TQHTallyhubAutoCounters>& autoCounters() const {
    return auto_counters_;
  }
  void setAutoCounters(std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> counters) {
    auto_counters_ = std::move(counters);
  }
  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }
  void setClock(std::shared_ptr<TQHClockProtocol> clock) { clock_ = std::move(clock); }

 private:
  VANTRx_TQHTallyhubMetaLogger(std::shared_ptr<TQHTallyhubWriterLogger> logger,
                               std::shared_ptr<VANTRx_TQHTallyhubFlags> flags,
                               std::shared_ptr<TQHClockProtocol> clock);
  void Increase(const char* name, std::shared_ptr<const google::protobuf::MessageLite> dimension,
                int64_t bucket);
  void LogDeletedFiles(const LogFiles& logFiles, const char* countName, const char* valueName,
                       bool byAge);

  std::shared_ptr<TQHTallyhubWriterLogger> logger_;
  std::shared_ptr<VANTRx_TQHTallyhubFlags> flags_;
  std::shared_ptr<VANTRx_TQHTallyhubAutoCounters> auto_counters_;
  std::shared_ptr<TQHClockProtocol> clock_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_META_LOGGER_H_
