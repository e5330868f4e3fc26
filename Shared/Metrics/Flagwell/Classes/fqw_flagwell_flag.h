// Typed flags: each names one flag of a flag set with its default and an
// optional test override. The message flag parses a serialised message out
// of a bytes flag and keeps the last parse.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAG_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAG_H_

#include <memory>
#include <string>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

class VANTRx_FQWFlagwellFlag {
 public:
  VANTRx_FQWFlagwellFlag(std::string name, VANTRx_FQWFlagwellFlags::Ptr flags)
      : name_(std::move(name)), flags_(std::move(flags)) {}
  static std::shared_ptr<VANTRx_FQWFlagwellFlag> initWithName(
      std::string name, VANTRx_FQWFlagwellFlags::Ptr flags) {
    return std::make_shared<VANTRx_FQWFlagwellFlag>(std::move(name), std::move(flags));
  }
  virtual ~VANTRx_FQWFlagwellFlag() = default;

  const std::string& name() const { return name_; }
  const VANTRx_FQWFlagwellFlags::Ptr& flags() const { return flags_; }

 private:
  const std::string name_;
  const VANTRx_FQWFlagwellFlags::Ptr flags_;
};

// A flag of one value type read through `Read` of the flag set. The value
// is the test override when one is set (without waiting for the load),
// else the flag set's value with the flag's default.
template <typename T,
          absl::optional<T> (FQWBaseFlagwellFlagsProtocol::*Read)(absl::string_view,
                                                                  absl::optional<T>)>
class FQWFlagwellValueFlag : public VANTRx_FQWFlagwellFlag {
 public:
  FQWFlagwellValueFlag(std::string name, absl::optional<T> defaultValue,
                       VANTRx_FQWFlagwellFlags::Ptr flags)
      : VANTRx_FQWFlagwellFlag(std::move(name), std::move(flags)),
        default_value_(std::move(defaultValue)) {}

  const absl::optional<T>& defaultValue() const { return default_value_; }
  absl::optional<T> testOverride() const {
    absl::MutexLock lock(&mutex_);
    return test_override_;
  }
  // None removes it.
  void setTestOverride(absl::optional<T> value) {
    absl::MutexLock lock(&mutex_);
    test_override_ = std::move(value);
  }

  absl::optional<T> value() const {
    absl::optional<T> override_value = testOverride();
    if (override_value.has_value()) return override_value;
    return ((*flags()).*Read)(name(), default_value_);
  }

 private:
  const absl::optional<T> default_value_;
  mutable absl::Mutex mutex_;
  absl::optional<T> test_override_ ABSL_GUARDED_BY(mutex_);
};

class VANTRx_FQWFlagwellStringFlag
    : public FQWFlagwellValueFlag<std::string, &FQWBaseFlagwellFlagsProtocol::stringForFlagName> {
 public:
  using FQWFlagwellValueFlag::FQWFlagwellValueFlag;
  static std::shared_ptr<VANTRx_FQWFlagwellStringFlag> initWithName(
      std::string name, absl::optional<std::string> defaultValue,
      VANTRx_FQWFlagwellFlags::Ptr flags) {
    return std::make_shared<VANTRx_FQWFlagwellStringFlag>(
        std::move(name), std::move(defaultValue), std::move(flags));
  }
};

class VANTRx_FQWFlagwellNumberFlag
    : public FQWFlagwellValueFlag<FQWFlagNumber, &FQWBaseFlagwellFlagsProtocol::numberForFlagName> {
 public:
  using FQWFlagwellValueFlag::FQWFlagwellValueFlag;
  static std::shared_ptr<VANTRx_FQWFlagwellNumberFlag> initWithName(
      std::string name, absl::optional<FQWFlagNumber> defaultValue,
      VANTRx_FQWFlagwellFlags::Ptr flags) {
    return std::make_shared<VANTRx_FQWFlagwellNumberFlag>(
        std::move(name), std::move(defaultValue), std::move(flags));
  }
};

// Bytes.
class VANTRx_FQWFlagwellDataFlag
    : public FQWFlagwellValueFlag<std::string, &FQWBaseFlagwellFlagsProtocol::dataForFlagName> {
 public:
  using FQWFlagwellValueFlag::FQWFlagwellValueFlag;
  static std::shared_ptr<VANTRx_FQWFlagwellDataFlag> initWithName(
      std::string name, absl::optional<std::string> defaultValue,
      VANTRx_FQWFlagwellFlags::Ptr flags) {
    return std::make_shared<VANTRx_FQWFlagwellDataFlag>(
        std::move(name), std::move(defaultValue), std::move(flags));
  }
};

class VANTRx_FQWFlagwellMessageFlag : public VANTRx_FQWFlagwellFlag {
 public:
  using MessagePtr = std::shared_ptr<const google::protobuf::MessageLite>;

  // `protoClass` is the default instance of the message class to parse
  // with; `defaultMessage` may be null.
  VANTRx_FQWFlagwellMessageFlag(std::string name, MessagePtr defaultMessage,
                                const google::protobuf::MessageLite* protoClass,
                                VANTRx_FQWFlagwellFlags::Ptr flags);
  static std::shared_ptr<VANTRx_FQWFlagwellMessageFlag> initWithName(
      std::string name, MessagePtr defaultMessage,
      const google::protobuf::MessageLite* protoClass, VANTRx_FQWFlagwellFlags::Ptr flags);

  const google::protobuf::MessageLite* protoClass() const { return proto_class_; }
  const MessagePtr& defaultMessage() const { return default_message_; }
  // The bytes last parsed and their message; none before the first parse
  // and after a failed one.
  absl::optional<std::string> data() const;
  MessagePtr cachedMessage() const;
  MessagePtr testOverrideMessage() const;
  // Null removes it.
  void setTestOverrideMessage(MessagePtr message);

  // The test override; else the message parsed from the flag's bytes (the
  // same object while the bytes stay the same); else the default message
  // (also when the bytes do not parse, which is logged on every read).
  MessagePtr message();

 private:
  const MessagePtr default_message_;
  const google::protobuf::MessageLite* const proto_class_;
  mutable absl::Mutex mutex_;
  MessagePtr test_override_message_ ABSL_GUARDED_BY(mutex_);
  // One-entry parse cache.
  absl::optional<std::string> data_ ABSL_GUARDED_BY(mutex_);
  MessagePtr message_ ABSL_GUARDED_BY(mutex_);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_FLAG_H_
