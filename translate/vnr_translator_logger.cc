#include "translate/vnr_translator_logger.h"

#include <cmath>
#include <limits>

#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "translate/vnr_translator_options.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

void SetStatus(ml_sdk::OnDeviceTranslationLogEvent* event, int32_t status) {
  if (ml_sdk::OnDeviceTranslationLogEvent_Status_IsValid(status)) {
    event->set_status(static_cast<ml_sdk::OnDeviceTranslationLogEvent_Status>(status));
  }
}

std::shared_ptr<VNRLogEvent> StatusEvent(int32_t status) {
  auto event = std::make_shared<VNRLogEvent>();
  SetStatus(event->mutable_on_device_translation_log_event(), status);
  return event;
}

int32_t Utf8Length(const absl::optional<std::string>& text) {
  if (!text.has_value()) return 0;
  return static_cast<int32_t>(
      std::min<size_t>(text->size(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

VNRTranslatorLogger::VNRTranslatorLogger(std::shared_ptr<VNRNLAnalyticsLogger> analyticsLogger)
    : analytics_logger_(std::move(analyticsLogger)) {}

void VNRTranslatorLogger::Send(const std::shared_ptr<VNRLogEvent>& event, int32_t name,
                               bool throttled) const {
  if (analytics_logger_ == nullptr) return;
  if (throttled) {
    analytics_logger_->logThrottledEvent(event, name);
  } else {
    analytics_logger_->logEvent(event, name);
  }
}

void VNRTranslatorLogger::logEventWithName(int32_t name) {
  auto event = std::make_shared<VNRLogEvent>();
  event->mutable_on_device_translation_log_event();
  Send(event, name, false);
}

void VNRTranslatorLogger::logThrottledDownloadEventWithStatus(int32_t status) {
  Send(StatusEvent(status), ml_sdk::ON_DEVICE_TRANSLATOR_DOWNLOAD, true);
}

void VNRTranslatorLogger::logThrottledLoadEventWithStatus(int32_t status) {
  Send(StatusEvent(status), ml_sdk::ON_DEVICE_TRANSLATOR_LOAD, true);
}

void VNRTranslatorLogger::logThrottledDownloadHttpResponseCode(int32_t httpResponseCode,
                                                              int32_t status) {
  auto event = StatusEvent(status);
  event->mutable_on_device_translation_log_event()->set_download_http_response_code(
      httpResponseCode);
  Send(event, ml_sdk::ON_DEVICE_TRANSLATOR_DOWNLOAD, true);
}

void VNRTranslatorLogger::logThrottledTranslateEventWithOptions(
    const VNRTranslatorOptions& options, int32_t errorCode, double beginTime, bool isColdCall,
    const absl::optional<std::string>& input, const absl::optional<std::string>& output,
    int32_t translateResultStatusCode) {
  auto event = translationLogEventWithOptions(options, errorCode, beginTime, isColdCall);
  auto* translation = event->mutable_on_device_translation_log_event();
  translation->set_input_length(Utf8Length(input));
  translation->set_output_length(Utf8Length(output));
  translation->set_translate_result_status_code(translateResultStatusCode);
  Send(event, ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE, true);
}

void VNRTranslatorLogger::logThrottledDictLoadEventWithOptions(
    const VNRTranslatorOptions& options, int32_t errorCode, double beginTime, bool isColdCall,
    int32_t dictionaryErrorCode) {
  auto event = translationLogEventWithOptions(options, errorCode, beginTime, isColdCall);
  event->mutable_on_device_translation_log_event()->set_load_dictionary_error_code(
      dictionaryErrorCode);
  Send(event, ml_sdk::ON_DEVICE_TRANSLATOR_LOAD, true);
}

void VNRTranslatorLogger::logIsModelDownloadedEvent(bool isDownloaded) {
  auto event = std::make_shared<VNRLogEvent>();
  auto* check = event->mutable_is_model_downloaded_log_event();
  check->set_model_type(ml_sdk::ModelInfo::BASE_TRANSLATE);
  check->set_is_downloaded(isDownloaded);
  Send(event, ml_sdk::REMOTE_MODEL_IS_DOWNLOADED, false);
}

void VNRTranslatorLogger::logDeleteDownloadedModelEvent(bool isSuccessful) {
  auto event = std::make_shared<VNRLogEvent>();
  auto* deletion = event->mutable_delete_model_log_event();
  deletion->set_model_type(ml_sdk::ModelInfo::BASE_TRANSLATE);
  deletion->set_is_successful(isSuccessful);
  Send(event, ml_sdk::REMOTE_MODEL_DELETE_ON_DEVICE, true);
}

std::shared_ptr<VNRLogEvent> VNRTranslatorLogger::translationLogEventWithOptions(
    const VNRTranslatorOptions& options, int32_t errorCode, double beginTime,
    bool isColdCall) const {
  const double elapsed_ms = (VNRSystemUptimeSeconds() - beginTime) * VNRNLMillisecondsPerSecond;
  // A clock reading before the begin time counts 0 rather than wrapping.
  const uint64_t duration_ms =
      !(elapsed_ms > 0) ? 0
      : elapsed_ms >= static_cast<double>(std::numeric_limits<uint64_t>::max())
          ? std::numeric_limits<uint64_t>::max()
          : static_cast<uint64_t>(elapsed_ms);

  auto event = std::make_shared<VNRLogEvent>();
  auto* translation = event->mutable_on_device_translation_log_event();
  auto* common = translation->mutable_inference_common_log_event();
  common->set_duration_ms(duration_ms);
  if (ml_sdk::ErrorCode_IsValid(errorCode)) {
    common->set_error_code(static_cast<ml_sdk::ErrorCode>(errorCode));
  }
  common->set_is_cold_call(isColdCall);
  auto* languages = translation->mutable_options();
  if (options.sourceLanguage().has_value()) {
    languages->set_source_language(*options.sourceLanguage());
  }
  if (options.targetLanguage().has_value()) {
    languages->set_target_language(*options.targetLanguage());
  }
  return event;
}
