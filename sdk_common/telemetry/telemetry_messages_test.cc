#include "sdk_common/telemetry/telemetry_messages.h"

#include <vector>

#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/wire_format_lite.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/stripewalk.pb.h"
#include "sdk_common/telemetry/vision_extension.pb.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {
namespace {

using ::testing::ElementsAre;

// Field numbers of the top-level fields, in wire order.
std::vector<int> FieldOrder(const std::string& bytes) {
  google::protobuf::io::CodedInputStream in(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<int> fields;
  while (uint32_t tag = in.ReadTag()) {
    fields.push_back(static_cast<int>(tag >> 3));
    if (!google::protobuf::internal::WireFormatLite::SkipField(&in, tag)) break;
  }
  return fields;
}

EmberlyMlSdkLogEvent TranslationEvent() {
  EmberlyMlSdkLogEvent event;
  OnDeviceTranslationLogEvent* translation =
      event.mutable_on_device_translation_log_event();
  InferenceCommonLogEvent* common = translation->mutable_inference_common_log_event();
  common->set_duration_ms(12);
  common->set_error_code(NO_ERROR);
  common->set_is_cold_call(true);
  translation->mutable_options()->set_source_language("en");
  translation->mutable_options()->set_target_language("de");
  translation->set_input_length(3);
  translation->set_output_length(3);
  translation->set_translate_result_status_code(0);
  // Set last, as the logger does.
  event.set_event_name(ON_DEVICE_TRANSLATOR_TRANSLATE);
  SystemInfo* info = event.mutable_system_info();
  info->set_app_id("com.example.app");
  info->set_app_version("7");
  info->set_ml_sdk_version("2.2.0");
  info->set_tflite_schema_version("NA");
  info->add_languages("en-US");
  info->set_is_standalone_vantor(true);
  return event;
}

TEST(TelemetrySchemaTest, TranslationEventWireForm) {
  std::string bytes = transportBytes(TranslationEvent());
  EXPECT_THAT(FieldOrder(bytes), ElementsAre(1, 2, 22));
  EmberlyMlSdkLogEvent parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.event_name(), 171);
  EXPECT_EQ(parsed.system_info().ml_sdk_version(), "2.2.0");
  const auto& translation = parsed.on_device_translation_log_event();
  EXPECT_THAT(FieldOrder(translation.SerializeAsString()),
              ElementsAre(1, 2, 3, 4, 6));
  // Proto2 presence: the zero error code is on the wire.
  EXPECT_TRUE(translation.inference_common_log_event().has_error_code());
  EXPECT_THAT(FieldOrder(translation.inference_common_log_event().SerializeAsString()),
              ElementsAre(1, 2, 3));
}

TEST(TelemetrySchemaTest, CopiesAreDeepAndEqualityIsByContent) {
  EmberlyMlSdkLogEvent original = TranslationEvent();
  EmberlyMlSdkLogEvent copy = original;
  EXPECT_TRUE(MessagesEqual(original, copy));
  EXPECT_EQ(MessageHash(original), MessageHash(copy));
  copy.mutable_system_info()->set_is_tallyhub_client(true);
  EXPECT_FALSE(original.system_info().has_is_tallyhub_client());
  EXPECT_FALSE(MessagesEqual(original, copy));

  ModelInfo a;
  a.set_name("en_de");
  a.set_source(ModelInfo::CLOUD);
  ModelInfo b;
  b.set_source(ModelInfo::CLOUD);
  b.set_name("en_de");
  EXPECT_TRUE(MessagesEqual(a, b));
  EXPECT_EQ(MessageHash(a), MessageHash(b));
  // An empty message of another type is not equal to an empty one.
  EXPECT_FALSE(MessagesEqual(TranslatorOptions(), SystemInfo()));
}

TEST(TelemetrySchemaTest, EnumerationsAndValidity) {
  for (int valid : {0, 20, 404, 511}) {
    EXPECT_TRUE(OnDeviceTranslationLogEvent_Status_IsValid(valid)) << valid;
  }
  for (int invalid : {21, 402, 505}) {
    EXPECT_FALSE(OnDeviceTranslationLogEvent_Status_IsValid(invalid)) << invalid;
  }
  EXPECT_EQ(EventName_Name(ON_DEVICE_TRANSLATOR_TRANSLATE),
            "ON_DEVICE_TRANSLATOR_TRANSLATE");
  EXPECT_EQ(EventName_MAX, OPTIONAL_MODULE_SMART_REPLY_RELEASE);
  EXPECT_EQ(static_cast<int>(OPTIONAL_MODULE_SMART_REPLY_RELEASE), 524);
  EXPECT_EQ(static_cast<int>(UNKNOWN_ERROR), 9999);
  EXPECT_EQ(static_cast<int>(RemoteConfigLogEvent::FILE_READ_RETURNED_MALFORMED_DATA), 15);
  EXPECT_EQ(static_cast<int>(ModelInfo::TOXICITY_DETECTION), 8);
  EXPECT_EQ(static_cast<int>(ModelDownloadLogEvent::STARTED), 12);
}

TEST(TelemetrySchemaTest, ModelDownloadEventAndOtherSchemaFiles) {
  EmberlyMlSdkLogEvent event;
  event.set_event_name(MODEL_DOWNLOAD);
  ModelDownloadLogEvent* download = event.mutable_model_download_log_event();
  download->mutable_options()->mutable_model_info()->set_name("m");
  download->mutable_options()->mutable_model_info()->set_source(ModelInfo::CLOUD);
  download->set_error_code(NO_ERROR);
  download->set_download_status(ModelDownloadLogEvent::SUCCEEDED);
  download->set_download_failure_status(0);
  EXPECT_THAT(FieldOrder(transportBytes(event)), ElementsAre(2, 3));
  EXPECT_THAT(FieldOrder(download->SerializeAsString()), ElementsAre(1, 3, 5, 6));
  // The further schema files exist as (empty) message classes.
  EXPECT_EQ(stripewalk::Barcode().ByteSizeLong(), 0u);
  EXPECT_EQ(vision_extension::VisionExtension().ByteSizeLong(), 0u);
}

}  // namespace
}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs
