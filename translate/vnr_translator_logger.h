// Turns the translator interface's events (translator made, package loaded,
// translation done, download step, download check, deletion) into telemetry
// events for the language-feature logger.
#ifndef TRANSLATE_VNR_TRANSLATOR_LOGGER_H_
#define TRANSLATE_VNR_TRANSLATOR_LOGGER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/types/optional.h"
#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"

class VNRTranslatorOptions;

inline constexpr double VNRNLMillisecondsPerSecond = 1000;

class VNRTranslatorLogger {
 public:
  explicit VNRTranslatorLogger(std::shared_ptr<VNRNLAnalyticsLogger> analyticsLogger);

  const std::shared_ptr<VNRNLAnalyticsLogger>& analyticsLogger() const {
    return analytics_logger_;
  }

  // Statuses are values of the translation event's status enumeration and
  // error codes values of the telemetry error codes; others are left unset.

  // A translation event with no field set, sent unthrottled.
  void logEventWithName(int32_t name);
  void logThrottledDownloadEventWithStatus(int32_t status);
  void logThrottledLoadEventWithStatus(int32_t status);
  void logThrottledDownloadHttpResponseCode(int32_t httpResponseCode, int32_t status);
  // Lengths are UTF-8 byte counts; an absent text counts 0.
  void logThrottledTranslateEventWithOptions(const VNRTranslatorOptions& options,
                                             int32_t errorCode, double beginTime,
                                             bool isColdCall,
                                             const absl::optional<std::string>& input,
                                             const absl::optional<std::string>& output,
                                             int32_t translateResultStatusCode);
  void logThrottledDictLoadEventWithOptions(const VNRTranslatorOptions& options,
                                            int32_t errorCode, double beginTime,
                                            bool isColdCall, int32_t dictionaryErrorCode);
  void logIsModelDownloadedEvent(bool isDownloaded);
  void logDeleteDownloadedModelEvent(bool isSuccessful);
  // Duration (now - beginTime, in whole milliseconds; 0 when negative),
  // error code, cold-call flag and the options' languages. `beginTime` is a
  // system uptime reading in seconds.
  std::shared_ptr<VNRLogEvent> translationLogEventWithOptions(const VNRTranslatorOptions& options,
                                                              int32_t errorCode,
                                                              double beginTime,
                                                              bool isColdCall) const;

 private:
  void Send(const std::shared_ptr<VNRLogEvent>& event, int32_t name, bool throttled) const;

  const std::shared_ptr<VNRNLAnalyticsLogger> analytics_logger_;
};

#endif  // TRANSLATE_VNR_TRANSLATOR_LOGGER_H_
