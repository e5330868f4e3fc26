// The one writer of usage-log files: it runs each logged event through the
// transformers, finds the open file of the event's log context and appends
// the event as a varint-length-prefixed LogEvent record, all on its serial
// queue "TQHLogWriter". Files are written under "<name>.tmp" and renamed
// when closed. Nothing is kept while no usage-log server is configured
// (--usage_log_server_url), since only uploads clean log files up.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_WRITER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_WRITER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/base/thread_annotations.h"
#include "absl/flags/declare.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

ABSL_DECLARE_FLAG(std::string, usage_log_server_url);

namespace platform {
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform
namespace tallyhub {
namespace ios {
class LogContext;
}  // namespace ios
namespace wire {
class LogEvent;
}  // namespace wire
}  // namespace tallyhub
class TQHClockProtocol;
class TQHTallyhubFlagsProtocol;
class VANTRx_KZPPseudonymousIDStore;
class VANTRx_TQHClientInfoMaker;
class VANTRx_TQHQosTierOverrides;
class VANTRx_TQHUIKitAXUtils;

// The wire form of an event.
std::unique_ptr<tallyhub::wire::LogEvent> toLogEventProto(const VANTRx_TQHTallyhubLogEvent& event);

// One open log file of one log context. A failed append cuts the file back
// to its length before the record, so a file always holds whole records.
class VANTRx_TQHLogOutputStream {
 public:
  // Writes `size` bytes or fails; the file's own write unless replaced.
  using WriteFunction = std::function<bool(int fd, const char* data, size_t size)>;

  // Opens `destination` + ".tmp" for writing from the start; none (with
  // `error` set) when it cannot be opened.
  static std::unique_ptr<VANTRx_TQHLogOutputStream> initWithURL(
      std::string destination, std::shared_ptr<TQHClockProtocol> clock);
  ~VANTRx_TQHLogOutputStream();
  VANTRx_TQHLogOutputStream(const VANTRx_TQHLogOutputStream&) = delete;
  VANTRx_TQHLogOutputStream& operator=(const VANTRx_TQHLogOutputStream&) = delete;

  void writeLogEvent(const tallyhub::wire::LogEvent& event, int64_t logSource);
  // Closes once; renames the file to its final name while it is younger
  // than 20 minutes (older ones the uploader may already have sent). A file
  // removed from under the stream is only closed.
  void closeAndMaybeRename();
  // Whether the file was removed (its directory deleted, say) while open:
  // what is written to it is lost.
  bool fileRemoved() const;

  bool isClosed() const { return is_closed_; }
  void setIsClosed(bool closed) { is_closed_ = closed; }
  int64_t creationTimeMilliseconds() const { return creation_time_milliseconds_; }
  // Serialised event bytes, length prefixes not counted.
  uint64_t bytesWritten() const { return bytes_written_; }
  void setBytesWritten(uint64_t bytes) { bytes_written_ = bytes; }
  const std::string& destination() const { return destination_; }
  const std::string& temporaryFile() const { return temporary_file_; }
  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }
  void setWriteFunctionForTesting(WriteFunction write) { write_ = std::move(write); }

 private:
  VANTRx_TQHLogOutputStream(std::string destination, std::shared_ptr<TQHClockProtocol> clock,
                            int fd);
  bool AppendRecord(const std::string& serialized);

  bool is_closed_ = false;
  int64_t creation_time_milliseconds_;
  uint64_t bytes_written_ = 0;
  std::string destination_;
  std::string temporary_file_;
  int fd_;
  // The file's length after its last whole record.
  int64_t file_length_ = 0;
  std::shared_ptr<TQHClockProtocol> clock_;
  WriteFunction write_;
};

class VANTRx_TQHLogWriter {
 public:
  using ContextKey = std::string;  // the serialised context
  using StreamsByContext = std::map<ContextKey, std::unique_ptr<VANTRx_TQHLogOutputStream>>;

  static VANTRx_TQHLogWriter& sharedInstance();
  // Same as TQHAllowedGlobalTransformers().
  static const absl::optional<TQHTallyhubLogTransformers>& allowedGlobalTransformers();

  // Subscribes to the application's background, foreground, memory-warning
  // and termination notifications (each flushes asynchronously). Null
  // accessibility: the shared accessibility utility.
  explicit VANTRx_TQHLogWriter(std::shared_ptr<VANTRx_TQHUIKitAXUtils> accessibility = nullptr);
  // Unsubscribes, writes the events still waiting for the main thread
  // (without the accessibility cache) and flushes.
  ~VANTRx_TQHLogWriter();
  VANTRx_TQHLogWriter(const VANTRx_TQHLogWriter&) = delete;
  VANTRx_TQHLogWriter& operator=(const VANTRx_TQHLogWriter&) = delete;

  // Takes the event and returns at once; everything else happens on the
  // queue. Without a configured usage-log server the event is dropped here.
  void writeLog(std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event,
                std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousID,
                absl::optional<std::string> logDirectory, std::shared_ptr<TQHClockProtocol> clock,
                TQHTallyhubLogTransformers logTransformers, bool includeAccessibilityInfo,
                std::shared_ptr<TQHTallyhubFlagsProtocol> flags);
  // Closes every open file once the work queued before is done; blocks the
  // caller (a fatal check on the writer's own queue).
  void flush();
  void flushAsync();
  void invalidateOverridesInLogDirectory(std::string logDirectory);
  void startPendingLogOperation();
  void endPendingLogOperation();
  // Blocks until no operation is pending.
  void waitForQueueToFinish();

  const std::shared_ptr<platform::dispatch::Queue>& queue() const { return queue_; }
  const std::shared_ptr<VANTRx_TQHClientInfoMaker>& clientInfoMaker() const {
    return client_info_maker_;
  }
  std::shared_ptr<TQHTallyhubFlagsProtocol> flags();
  void setFlags(std::shared_ptr<TQHTallyhubFlagsProtocol> flags);
  int32_t pendingLogOperationsCount();
  // Number of open streams (read on the queue).
  size_t openStreamCountForTesting();

 private:
  struct WriteRequest;
  // How blocks that may outlive the writer (notification observers, the
  // accessibility detour through the main queue) reach it; the destructor
  // cuts it.
  struct Handle {
    absl::Mutex mutex;
    VANTRx_TQHLogWriter* writer ABSL_GUARDED_BY(mutex);
  };
  // Calls `use` with the writer, unless it is being destroyed.
  static void WithWriter(const std::shared_ptr<Handle>& handle,
                         const std::function<void(VANTRx_TQHLogWriter&)>& use);
  void WriteLogInternal(WriteRequest& request);
  // On the queue: runs the work that waited for the accessibility cache.
  void RunWorkAwaitingAccessibility(bool cacheReady);
  // On the queue: closes the streams whose files were removed, so that no
  // stream of a directory that is gone stays open (done when a file opens).
  void CloseRemovedStreams();
  std::unique_ptr<VANTRx_TQHLogOutputStream> createOutputStreamForContext(
      const tallyhub::ios::LogContext& context, const std::string& logDirectory,
      const std::shared_ptr<TQHClockProtocol>& clock, int64_t logSource);
  void CloseAllStreams();

  absl::Mutex pending_log_operation_lock_;
  int32_t pending_log_operations_count_ ABSL_GUARDED_BY(pending_log_operation_lock_) = 0;
  int64_t background_task_id_ ABSL_GUARDED_BY(pending_log_operation_lock_);
  // Used on the queue only.
  bool accessibility_cache_initialized_ = false;
  std::shared_ptr<platform::dispatch::Queue> queue_;
  std::map<std::string, StreamsByContext> output_streams_;
  std::shared_ptr<VANTRx_TQHClientInfoMaker> client_info_maker_;
  std::map<std::string, std::shared_ptr<VANTRx_TQHQosTierOverrides>> overrides_;
  absl::Mutex flags_mutex_;
  std::shared_ptr<TQHTallyhubFlagsProtocol> flags_ ABSL_GUARDED_BY(flags_mutex_);
  std::shared_ptr<VANTRx_TQHUIKitAXUtils> accessibility_;
  std::vector<int64_t> observer_tokens_;
  const std::shared_ptr<Handle> handle_;
  // Work waiting for the main thread to fill the accessibility cache, in
  // logging order; used on the queue only.
  std::vector<std::function<void()>> awaiting_accessibility_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_WRITER_H_
