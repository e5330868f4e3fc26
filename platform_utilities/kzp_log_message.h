// The platform log of the usage-log and flag libraries: immutable log
// messages with their metadata, safe parameters and call stacks, and the
// entry point every call site logs through.
#ifndef PLATFORM_UTILITIES_KZP_LOG_MESSAGE_H_
#define PLATFORM_UTILITIES_KZP_LOG_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "absl/types/variant.h"
#include "platform/errors/error.h"
#include "platform/toolbox_log/log_arguments.h"

class KZPLogAppControl;

// A format argument the caller vouches may leave the device.
class VANTRx_KZPSafeParameter : public platform::Describable {
 public:
  explicit VANTRx_KZPSafeParameter(uint64_t type) : type_(type) {}
  uint64_t type() const { return type_; }
  // Types 1 to 4 may be uploaded.
  bool isUploadSafeType() const { return type_ >= 1 && type_ <= 4; }
  virtual bool isEqual(const VANTRx_KZPSafeParameter* other) const;
  virtual size_t hash() const { return type_; }
  std::string description() const override { return ""; }

 private:
  uint64_t type_;
};

class VANTRx_KZPSafeStringParameter : public VANTRx_KZPSafeParameter {
 public:
  VANTRx_KZPSafeStringParameter(std::string value, uint64_t type)
      : VANTRx_KZPSafeParameter(type), string_value_(std::move(value)) {}
  static std::shared_ptr<const VANTRx_KZPSafeStringParameter>
  parameterWithString(std::string value, uint64_t type);
  const std::string& stringValue() const { return string_value_; }
  bool isEqual(const VANTRx_KZPSafeParameter* other) const override;
  size_t hash() const override;
  std::string description() const override { return string_value_; }

 private:
  std::string string_value_;
};

class VANTRx_KZPSafeNumberParameter : public VANTRx_KZPSafeParameter {
 public:
  VANTRx_KZPSafeNumberParameter(int64_t value, uint64_t type)
      : VANTRx_KZPSafeParameter(type), number_value_(value) {}
  static std::shared_ptr<const VANTRx_KZPSafeNumberParameter>
  parameterWithNumber(int64_t value, uint64_t type);
  int64_t numberValue() const { return number_value_; }
  bool isEqual(const VANTRx_KZPSafeParameter* other) const override;
  size_t hash() const override;
  std::string description() const override;

 private:
  int64_t number_value_;
};

class VANTRx_KZPLogCallstack : public platform::Describable {
 public:
  virtual bool isEqual(const VANTRx_KZPLogCallstack* other) const = 0;
  virtual size_t hash() const = 0;
};

// The thread's stack as symbol lines, innermost first.
class VANTRx_KZPLogSymbolCallstack : public VANTRx_KZPLogCallstack {
 public:
  explicit VANTRx_KZPLogSymbolCallstack(std::vector<std::string> symbols)
      : symbols_(std::move(symbols)) {}
  // The caller's stack without the caller's own `n` innermost frames (this
  // operation's frame is always dropped); null when too shallow.
  static std::shared_ptr<const VANTRx_KZPLogSymbolCallstack>
  symbolCallstackIgnoringFrameCount(size_t n);
  const std::vector<std::string>& symbols() const { return symbols_; }
  bool isEqual(const VANTRx_KZPLogCallstack* other) const override;
  size_t hash() const override;
  std::string description() const override;

 private:
  std::vector<std::string> symbols_;
};

// The thread's stack as raw return addresses, innermost first.
class VANTRx_KZPLogAddressCallstack : public VANTRx_KZPLogCallstack {
 public:
  // As symbolCallstackIgnoringFrameCount, with addresses.
  static std::shared_ptr<const VANTRx_KZPLogAddressCallstack>
  addressCallstackIgnoringFrameCount(size_t n);
  // Captures the stack and keeps it from index k + 1 on (index 0 is this
  // operation's own frame); null when k + 1 is not below the depth.
  static std::shared_ptr<const VANTRx_KZPLogAddressCallstack>
  initWithAddressesIgnoringFrameCount(size_t k);
  // From given addresses, all kept; for tests and stored stacks.
  explicit VANTRx_KZPLogAddressCallstack(std::vector<void*> addresses,
                                         size_t first_kept = 0);

  size_t addressCount() const { return addresses_.size(); }
  size_t frameCount() const { return addresses_.size() - first_kept_; }
  // The kept addresses.
  const void* const* filteredAddresses() const {
    return addresses_.data() + first_kept_;
  }
  // Calls `block` with each kept address and its index until it sets *stop.
  void enumerateAddressesWithBlock(
      const std::function<void(const void* address, size_t index, bool* stop)>&
          block) const;
  bool isEqual(const VANTRx_KZPLogCallstack* other) const override;
  size_t hash() const override { return frameCount(); }
  // "<VANTRx_KZPLogAddressCallstack 0x…> { 0x…, 0x… }".
  std::string description() const override;

 private:
  std::vector<void*> addresses_;
  size_t first_kept_;
};

// Keys of the metadata properties.
inline constexpr char kKZPLogMetadataObfuscatedVessaIDKey[] =
    "KZPLogMetadataObfuscatedVessaID";
inline constexpr char kKZPLogMetadataComponentKey[] = "KZPLogMetadataComponent";
inline constexpr char kKZPLogMetadataCauseKey[] = "KZPLogMetadataCause";
inline constexpr char kKZPLogMetadataCallstackKey[] = "KZPLogMetadataCallstack";

class VANTRx_KZPLogMetadata {
 public:
  using Value = absl::variant<std::string, platform::ErrorPtr,
                              std::shared_ptr<const VANTRx_KZPLogCallstack>>;
  using Properties = std::map<std::string, Value>;
  using Ptr = std::shared_ptr<const VANTRx_KZPLogMetadata>;

  VANTRx_KZPLogMetadata() = default;
  explicit VANTRx_KZPLogMetadata(Properties properties)
      : properties_(std::move(properties)) {}

  // Each stores its non-absent arguments under their keys.
  static Ptr metadataWithObfuscatedVessaID(
      absl::optional<std::string> obfuscatedVessaID);
  static Ptr metadataWithComponent(absl::optional<std::string> component);
  static Ptr metadataWithCause(platform::ErrorPtr cause);
  static Ptr metadataWithCallstack(
      std::shared_ptr<const VANTRx_KZPLogCallstack> callstack);
  static Ptr metadataWithObfuscatedVessaIDComponent(
      absl::optional<std::string> obfuscatedVessaID,
      absl::optional<std::string> component);
  static Ptr metadataWithObfuscatedVessaIDCallstack(
      absl::optional<std::string> obfuscatedVessaID,
      std::shared_ptr<const VANTRx_KZPLogCallstack> callstack);
  static Ptr metadataWithComponentCallstack(
      absl::optional<std::string> component,
      std::shared_ptr<const VANTRx_KZPLogCallstack> callstack);
  static Ptr metadataWithObfuscatedVessaIDComponentCause(
      absl::optional<std::string> obfuscatedVessaID,
      absl::optional<std::string> component, platform::ErrorPtr cause);
  static Ptr metadataWithObfuscatedVessaIDComponentCauseCallstack(
      absl::optional<std::string> obfuscatedVessaID,
      absl::optional<std::string> component, platform::ErrorPtr cause,
      std::shared_ptr<const VANTRx_KZPLogCallstack> callstack);

  const Properties& properties() const { return properties_; }
  // Null when absent.
  const Value* propertyForKey(absl::string_view key) const;
  absl::optional<std::string> obfuscatedVessaID() const;
  absl::optional<std::string> component() const;
  platform::ErrorPtr cause() const;
  std::shared_ptr<const VANTRx_KZPLogCallstack> callstack() const;

  // New metadata with one key replaced or added; this object is unchanged.
  Ptr metadataByAddingObfuscatedVessaID(std::string obfuscatedVessaID) const;
  Ptr metadataByAddingComponent(std::string component) const;
  Ptr metadataByAddingCause(platform::ErrorPtr cause) const;
  Ptr messageWithKey(const std::string& key, Value value) const;

  bool isEqual(const VANTRx_KZPLogMetadata* other) const;
  size_t hash() const;

 private:
  Properties properties_;
};

class VANTRx_KZPLogMessage {
 public:
  using Ptr = std::shared_ptr<const VANTRx_KZPLogMessage>;
  using SafeParameters =
      std::map<int64_t, std::shared_ptr<const VANTRx_KZPSafeParameter>>;

  VANTRx_KZPLogMessage(
      uint64_t level, absl::optional<std::string> format,
      absl::optional<std::string> formattedString,
      absl::optional<std::string> file, absl::optional<std::string> function,
      uint64_t line, absl::optional<std::string> threadName,
      absl::optional<std::string> dispatchQueueLabel,
      std::shared_ptr<const VANTRx_KZPLogCallstack> callstack,
      absl::optional<SafeParameters> safeParameters,
      VANTRx_KZPLogMetadata::Ptr logMetadata);

  uint64_t level() const { return level_; }
  const absl::optional<std::string>& format() const { return format_; }
  const absl::optional<std::string>& formattedString() const {
    return formatted_string_;
  }
  const absl::optional<std::string>& file() const { return file_; }
  const absl::optional<std::string>& function() const { return function_; }
  uint64_t line() const { return line_; }
  const absl::optional<std::string>& threadName() const { return thread_name_; }
  const absl::optional<std::string>& dispatchQueueLabel() const {
    return dispatch_queue_label_;
  }
  const std::shared_ptr<const VANTRx_KZPLogCallstack>& callstack() const {
    return callstack_;
  }
  const absl::optional<SafeParameters>& safeParameters() const {
    return safe_parameters_;
  }
  const VANTRx_KZPLogMetadata::Ptr& logMetadata() const { return metadata_; }

  bool isEqual(const VANTRx_KZPLogMessage* other) const;
  size_t hash() const;

 private:
  uint64_t level_;
  absl::optional<std::string> format_;
  absl::optional<std::string> formatted_string_;
  absl::optional<std::string> file_;
  absl::optional<std::string> function_;
  uint64_t line_;
  absl::optional<std::string> thread_name_;
  absl::optional<std::string> dispatch_queue_label_;
  std::shared_ptr<const VANTRx_KZPLogCallstack> callstack_;
  absl::optional<SafeParameters> safe_parameters_;
  VANTRx_KZPLogMetadata::Ptr metadata_;
};

// Levels of the platform log.
inline constexpr uint64_t kKZPLogLevelDebug = 1;
inline constexpr uint64_t kKZPLogLevelInfo = 2;
inline constexpr uint64_t kKZPLogLevelError = 3;
inline constexpr uint64_t kKZPLogLevelFatal = 4;

// Builds a message (capturing the caller's stack for levels 3 and 4 when the
// shared multiplexer asks for it), logs it through the shared multiplexer
// and answers it. A null file or function becomes "(invalid file)" or
// "(invalid function)". The argument kinds derive from `arguments`.
VANTRx_KZPLogMessage::Ptr VANTRx_KZPLogInternal(
    uint64_t level, const char* file, const char* function, uint64_t line,
    VANTRx_KZPLogMetadata::Ptr metadata, absl::optional<absl::string_view> format,
    absl::Span<const platform::LogArgument> arguments = {});

// A message, not logged: the formatted string (none without a format), the
// safe parameters among the object arguments, the calling thread's name and
// dispatch-queue label.
VANTRx_KZPLogMessage::Ptr VANTRx_KZPGenerateLogMessageV(
    uint64_t level, absl::optional<std::string> file,
    absl::optional<std::string> function, uint64_t line,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack,
    VANTRx_KZPLogMetadata::Ptr metadata,
    absl::optional<absl::string_view> format,
    absl::Span<const platform::LogArgument> arguments);
inline VANTRx_KZPLogMessage::Ptr VANTRx_KZPGenerateLogMessage(
    uint64_t level, absl::optional<std::string> file,
    absl::optional<std::string> function, uint64_t line,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack,
    VANTRx_KZPLogMetadata::Ptr metadata,
    absl::optional<absl::string_view> format,
    absl::Span<const platform::LogArgument> arguments = {}) {
  return VANTRx_KZPGenerateLogMessageV(level, std::move(file),
                                       std::move(function), line,
                                       std::move(callstack), std::move(metadata),
                                       format, arguments);
}

// The caller's stack, without `skip` frames above the caller, when
// `app_control` captures stacks, the level is 3 or 4 and `metadata` holds no
// stack; else null.
std::shared_ptr<const VANTRx_KZPLogCallstack> VANTRx_KZPLogCallstackInternal(
    uint64_t level, const VANTRx_KZPLogMetadata* metadata,
    const KZPLogAppControl* app_control, size_t skip);

// The label of the dispatch queue running the caller, or none.
absl::optional<std::string> VANTRx_KZPCurrentDispatchQueueLabel();

// The calling thread's name, or none when it cannot be read.
absl::optional<std::string> VANTRx_KZPCurrentThreadName();

// Ignores its arguments and returns at once.
void VANTRx_KZPHandleAssertionFailure(const char* condition, const char* file,
                                      const char* function, uint64_t line);

#endif  // PLATFORM_UTILITIES_KZP_LOG_MESSAGE_H_
