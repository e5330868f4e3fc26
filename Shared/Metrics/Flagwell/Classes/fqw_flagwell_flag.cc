#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flag.h"

#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "google/protobuf/message_lite.h"
#include "platform/errors/error.h"
#include "platform_utilities/kzp_log_message.h"

namespace {

constexpr char kParseErrorDomain[] = "com.quillon.flagwell.parse";

void LogParseFailure(const google::protobuf::MessageLite& prototype) {
  platform::LogArgument arguments[] = {platform::Error::WithDescription(
      kParseErrorDomain, 0, "Could not parse " + prototype.GetTypeName())};
  VANTRx_KZPLogInternal(kKZPLogLevelError, __FILE__, __func__, __LINE__,
                        VANTRx_FQWStandardKZPLogMetadata(),
                        "Could not parse data message from Flagwell: %@", arguments);
}

}  // namespace

VANTRx_FQWFlagwellMessageFlag::VANTRx_FQWFlagwellMessageFlag(
    std::string name, MessagePtr defaultMessage,
    const google::protobuf::MessageLite* protoClass, VANTRx_FQWFlagwellFlags::Ptr flags)
    : VANTRx_FQWFlagwellFlag(std::move(name), std::move(flags)),
      default_message_(std::move(defaultMessage)),
      proto_class_(protoClass) {}

std::shared_ptr<VANTRx_FQWFlagwellMessageFlag> VANTRx_FQWFlagwellMessageFlag::initWithName(
    std::string name, MessagePtr defaultMessage,
    const google::protobuf::MessageLite* protoClass, VANTRx_FQWFlagwellFlags::Ptr flags) {
  return std::make_shared<VANTRx_FQWFlagwellMessageFlag>(
      std::move(name), std::move(defaultMessage), protoClass, std::move(flags));
}

absl::optional<std::string> VANTRx_FQWFlagwellMessageFlag::data() const {
  absl::MutexLock lock(&mutex_);
  return data_;
}

VANTRx_FQWFlagwellMessageFlag::MessagePtr VANTRx_FQWFlagwellMessageFlag::cachedMessage() const {
  absl::MutexLock lock(&mutex_);
  return message_;
}

VANTRx_FQWFlagwellMessageFlag::MessagePtr
VANTRx_FQWFlagwellMessageFlag::testOverrideMessage() const {
  absl::MutexLock lock(&mutex_);
  return test_override_message_;
}

void VANTRx_FQWFlagwellMessageFlag::setTestOverrideMessage(MessagePtr message) {
  absl::MutexLock lock(&mutex_);
  test_override_message_ = std::move(message);
}

VANTRx_FQWFlagwellMessageFlag::MessagePtr VANTRx_FQWFlagwellMessageFlag::message() {
  absl::MutexLock lock(&mutex_);
  if (test_override_message_ != nullptr) return test_override_message_;
  absl::optional<std::string> bytes = flags()->dataForFlagName(name(), absl::nullopt);
  if (!bytes.has_value()) return default_message_;
  if (data_.has_value() && *data_ == *bytes) return message_;
  if (proto_class_ != nullptr) {
    std::shared_ptr<google::protobuf::MessageLite> parsed(proto_class_->New());
    if (parsed->ParseFromString(*bytes)) {
      data_ = std::move(bytes);
      message_ = std::move(parsed);
      return message_;
    }
    LogParseFailure(*proto_class_);
  }
  data_.reset();
  message_.reset();
  return default_message_;
}
