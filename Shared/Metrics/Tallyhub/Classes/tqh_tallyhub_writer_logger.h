// The usage-log client's own logger: it stamps new events and hands logged
// ones, with its settings, to the shared log writer. Every logger samples
// (the sampler runs first) and every non-anonymous logger attaches
// experiment tokens (last). The client made of it registers itself at load
// unless a client is registered already.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_WRITER_LOGGER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_WRITER_LOGGER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Shared/Metrics/Tallyhub/Classes/tallyhub_logger.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

class TQHClockProtocol;
class VANTRx_KZPPseudonymousIDStore;
class VANTRx_TQHLogWriter;
class VANTRx_TQHTallyhubCounters;
class VANTRx_TQHTallyhubFlags;

class TQHTallyhubWriterLogger : public VANTRx_TQHTallyhubLogger {
 public:
  // The configuration's settings with the system clock and the shared
  // pseudonymous-id store; none (and an assertion entry) without one.
  static std::shared_ptr<TQHTallyhubWriterLogger> initWithConfiguration(
      const VANTRx_TQHTallyhubLoggerConfiguration* configuration);
  static std::shared_ptr<TQHTallyhubWriterLogger> initWithLogSource(int64_t logSource);
  static std::shared_ptr<TQHTallyhubWriterLogger> initWithLogSource(
      int64_t logSource, absl::optional<std::string> obfuscatedVessaID,
      absl::optional<std::string> logDirectory = absl::nullopt,
      absl::optional<TQHTallyhubLogTransformers> logTransformers = absl::nullopt);
  static std::shared_ptr<TQHTallyhubWriterLogger> initAnonymousLoggerWithLogSource(
      int64_t logSource);
  static std::shared_ptr<TQHTallyhubWriterLogger> initWithLogSource(
      int64_t logSource, absl::optional<std::string> obfuscatedVessaID, bool isAnonymous,
      absl::optional<std::string> logDirectory,
      absl::optional<TQHTallyhubLogTransformers> logTransformers);
  // Forwards to the file utility.
  static void setDefaultDirectory(absl::optional<std::string> directory);

  // The designated constructor; the QoS tier starts at 0.
  TQHTallyhubWriterLogger(int64_t logSource, absl::optional<std::string> obfuscatedVessaID,
                          bool isAnonymous, bool includeAccessibilityInfo,
                          absl::optional<TQHTallyhubLogTransformers> logTransformers,
                          absl::optional<std::string> logDirectory,
                          std::shared_ptr<TQHClockProtocol> clock,
                          std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymousIDStore);
  ~TQHTallyhubWriterLogger() override;

  std::unique_ptr<VANTRx_TQHTallyhubLogEvent> newEvent() override;
  void log(std::unique_ptr<VANTRx_TQHTallyhubLogEvent> event) override;

  // One event per counters message taken (with reset), in order; `modifier`
  // (optional) sees each event before it is logged.
  void logCounters(VANTRx_TQHTallyhubCounters& counters,
                   const std::function<void(VANTRx_TQHTallyhubLogEvent&)>& modifier = nullptr);

  bool isAnonymous() const { return is_anonymous_; }
  bool includeAccessibilityInfo() const { return include_accessibility_info_; }
  int32_t qosTier() const { return qos_tier_; }
  void setQosTier(int32_t tier) { qos_tier_ = tier; }
  int64_t logSource() const { return log_source_; }
  const absl::optional<std::string>& logDirectory() const { return log_directory_; }
  const absl::optional<std::string>& obfuscatedVessaID() const { return obfuscated_vessa_id_; }
  const std::shared_ptr<TQHClockProtocol>& clock() const { return clock_; }
  const TQHTallyhubLogTransformers& logTransformers() const { return log_transformers_; }
  const std::shared_ptr<VANTRx_KZPPseudonymousIDStore>& pseudonymousIDStore() const {
    return pseudonymous_id_store_;
  }
  std::shared_ptr<VANTRx_TQHTallyhubFlags> flags();
  void setFlags(std::shared_ptr<VANTRx_TQHTallyhubFlags> flags);
  // Null: the shared writer.
  void setWriterForTesting(VANTRx_TQHLogWriter* writer) { writer_ = writer; }

 private:
  const bool is_anonymous_;
  const bool include_accessibility_info_;
  int32_t qos_tier_ = 0;
  const int64_t log_source_;
  const absl::optional<std::string> log_directory_;
  const absl::optional<std::string> obfuscated_vessa_id_;
  const std::shared_ptr<TQHClockProtocol> clock_;
  TQHTallyhubLogTransformers log_transformers_;
  const std::shared_ptr<VANTRx_KZPPseudonymousIDStore> pseudonymous_id_store_;
  absl::Mutex flags_mutex_;
  std::shared_ptr<VANTRx_TQHTallyhubFlags> flags_ ABSL_GUARDED_BY(flags_mutex_);
  VANTRx_TQHLogWriter* writer_ = nullptr;
};

// The client the process registers: loggers of the class above, the
// caches directory and the log-file uploader.
class TQHTallyhubWriterClient : public TallyhubClient {
 public:
  std::shared_ptr<VANTRx_TQHTallyhubLogger> NewLogger(
      const VANTRx_TQHTallyhubLoggerConfiguration& configuration) override;
  // The default directory becomes the caches directory plus
  // "TQHTallyhubLogger".
  void UseLocalCachesDirectory() override;
  std::shared_ptr<VANTRx_TQHTallyhubUploader> NewUploader(
      const std::shared_ptr<TQHTallyhubAuthorizer>& authorizer) override;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_WRITER_LOGGER_H_
