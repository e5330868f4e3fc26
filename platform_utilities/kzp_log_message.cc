#include "platform_utilities/kzp_log_message.h"

#include <pthread.h>

#include <cstdio>
#include <new>
#include <typeinfo>

#include "absl/base/attributes.h"
#include "absl/base/optimization.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "base/stack_dump.h"
#include "platform/dispatch/dispatch.h"
#include "platform_utilities/kzp_log_multiplexer.h"
#include "util/utf8/internal/unilib.h"

namespace {

template <typename T>
size_t HashOf(const T& value) {
  return std::hash<T>()(value);
}

size_t HashOf(const absl::optional<std::string>& value) {
  return value.has_value() ? std::hash<std::string>()(*value) : 0;
}

bool SameError(const platform::ErrorPtr& a, const platform::ErrorPtr& b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->domain() == b->domain() && a->code() == b->code() &&
         a->DebugString() == b->DebugString();
}

template <typename T>
bool SameObject(const std::shared_ptr<const T>& a,
                const std::shared_ptr<const T>& b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->isEqual(b.get());
}

bool SameValue(const VANTRx_KZPLogMetadata::Value& a,
               const VANTRx_KZPLogMetadata::Value& b) {
  if (a.index() != b.index()) return false;
  switch (a.index()) {
    case 0:
      return absl::get<0>(a) == absl::get<0>(b);
    case 1:
      return SameError(absl::get<1>(a), absl::get<1>(b));
    default:
      return SameObject(absl::get<2>(a), absl::get<2>(b));
  }
}

size_t HashOfValue(const VANTRx_KZPLogMetadata::Value& value) {
  switch (value.index()) {
    case 0:
      return HashOf(absl::get<0>(value));
    case 1: {
      const platform::ErrorPtr& error = absl::get<1>(value);
      return error == nullptr
                 ? 0
                 : HashOf(error->domain()) + static_cast<size_t>(error->code());
    }
    default: {
      const auto& stack = absl::get<2>(value);
      return stack == nullptr ? 0 : stack->hash();
    }
  }
}

// The calling thread's return addresses, innermost first; index 0 is the
// caller of this function. Empty when no room can be had.
ABSL_ATTRIBUTE_NOINLINE std::vector<void*> CaptureReturnAddresses() {
  std::vector<void*> addresses;
  size_t room = 128;
  for (;;) {
    std::vector<void*> buffer;
    if (room > (size_t{1} << 24)) break;
    buffer.resize(room);
    // Skip this function's own frame.
    const int depth = absl::log_internal::CaptureStackTrace(
        buffer.data(), static_cast<int>(room), 1);
    if (depth < 0) break;
    if (static_cast<size_t>(depth) < room) {
      buffer.resize(depth);
      addresses = std::move(buffer);
      break;
    }
    room *= 2;
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return addresses;
}

void AppendDebugText(const char* text, void* arg) {
  static_cast<std::string*>(arg)->append(text);
}

std::string SymbolLine(void* pc) {
  std::string line;
  base::DumpPCAndSymbol(AppendDebugText, &line, pc);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// A call site's C string, or `fallback` when it is missing or not UTF-8.
std::string SourceText(const char* text, const char* fallback) {
  if (text == nullptr || !UniLib::IsStructurallyValid(text)) return fallback;
  return text;
}

}  // namespace

// Safe parameters.

bool VANTRx_KZPSafeParameter::isEqual(
    const VANTRx_KZPSafeParameter* other) const {
  return other != nullptr && typeid(*other) == typeid(*this) &&
         other->type_ == type_;
}

std::shared_ptr<const VANTRx_KZPSafeStringParameter>
VANTRx_KZPSafeStringParameter::parameterWithString(std::string value,
                                                   uint64_t type) {
  return std::make_shared<const VANTRx_KZPSafeStringParameter>(
      std::move(value), type);
}

bool VANTRx_KZPSafeStringParameter::isEqual(
    const VANTRx_KZPSafeParameter* other) const {
  if (other == this) return true;
  const auto* same = dynamic_cast<const VANTRx_KZPSafeStringParameter*>(other);
  return same != nullptr && VANTRx_KZPSafeParameter::isEqual(other) &&
         same->string_value_ == string_value_;
}

size_t VANTRx_KZPSafeStringParameter::hash() const {
  return type() + HashOf(string_value_);
}

std::shared_ptr<const VANTRx_KZPSafeNumberParameter>
VANTRx_KZPSafeNumberParameter::parameterWithNumber(int64_t value,
                                                   uint64_t type) {
  return std::make_shared<const VANTRx_KZPSafeNumberParameter>(value, type);
}

bool VANTRx_KZPSafeNumberParameter::isEqual(
    const VANTRx_KZPSafeParameter* other) const {
  if (other == this) return true;
  const auto* same = dynamic_cast<const VANTRx_KZPSafeNumberParameter*>(other);
  return same != nullptr && VANTRx_KZPSafeParameter::isEqual(other) &&
         same->number_value_ == number_value_;
}

size_t VANTRx_KZPSafeNumberParameter::hash() const {
  return type() + HashOf(number_value_);
}

std::string VANTRx_KZPSafeNumberParameter::description() const {
  return absl::StrCat(number_value_);
}

// Call stacks.

ABSL_ATTRIBUTE_NOINLINE std::shared_ptr<const VANTRx_KZPLogSymbolCallstack>
VANTRx_KZPLogSymbolCallstack::symbolCallstackIgnoringFrameCount(size_t n) {
  // Index 0 is this operation's own frame.
  std::vector<void*> addresses = CaptureReturnAddresses();
  std::shared_ptr<const VANTRx_KZPLogSymbolCallstack> result;
  if (addresses.size() >= n + 1) {
    std::vector<std::string> symbols;
    symbols.reserve(addresses.size() - n - 1);
    for (size_t i = n + 1; i < addresses.size(); ++i) {
      symbols.push_back(SymbolLine(addresses[i]));
    }
    result =
        std::make_shared<const VANTRx_KZPLogSymbolCallstack>(std::move(symbols));
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return result;
}

bool VANTRx_KZPLogSymbolCallstack::isEqual(
    const VANTRx_KZPLogCallstack* other) const {
  const auto* same = dynamic_cast<const VANTRx_KZPLogSymbolCallstack*>(other);
  return same != nullptr && same->symbols_ == symbols_;
}

size_t VANTRx_KZPLogSymbolCallstack::hash() const {
  size_t hash = symbols_.size();
  for (const std::string& symbol : symbols_) hash = hash * 31 + HashOf(symbol);
  return hash;
}

std::string VANTRx_KZPLogSymbolCallstack::description() const {
  return absl::StrCat("(\n    ", absl::StrJoin(symbols_, ",\n    "), "\n)");
}

VANTRx_KZPLogAddressCallstack::VANTRx_KZPLogAddressCallstack(
    std::vector<void*> addresses, size_t first_kept)
    : addresses_(std::move(addresses)),
      first_kept_(first_kept <= addresses_.size() ? first_kept
                                                  : addresses_.size()) {}

ABSL_ATTRIBUTE_NOINLINE std::shared_ptr<const VANTRx_KZPLogAddressCallstack>
VANTRx_KZPLogAddressCallstack::addressCallstackIgnoringFrameCount(size_t n) {
  auto result = initWithAddressesIgnoringFrameCount(n + 1);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return result;
}

ABSL_ATTRIBUTE_NOINLINE std::shared_ptr<const VANTRx_KZPLogAddressCallstack>
VANTRx_KZPLogAddressCallstack::initWithAddressesIgnoringFrameCount(size_t k) {
  // Index 0 is this operation's own frame.
  std::vector<void*> addresses = CaptureReturnAddresses();
  std::shared_ptr<const VANTRx_KZPLogAddressCallstack> result;
  if (k + 1 < addresses.size()) {
    result = std::make_shared<const VANTRx_KZPLogAddressCallstack>(
        std::move(addresses), k + 1);
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return result;
}

void VANTRx_KZPLogAddressCallstack::enumerateAddressesWithBlock(
    const std::function<void(const void*, size_t, bool*)>& block) const {
  bool stop = false;
  for (size_t i = 0; i < frameCount() && !stop; ++i) {
    block(filteredAddresses()[i], i, &stop);
  }
}

bool VANTRx_KZPLogAddressCallstack::isEqual(
    const VANTRx_KZPLogCallstack* other) const {
  const auto* same = dynamic_cast<const VANTRx_KZPLogAddressCallstack*>(other);
  if (same == nullptr || same->frameCount() != frameCount()) return false;
  for (size_t i = 0; i < frameCount(); ++i) {
    if (same->filteredAddresses()[i] != filteredAddresses()[i]) return false;
  }
  return true;
}

std::string VANTRx_KZPLogAddressCallstack::description() const {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%p",
                static_cast<const void*>(this));
  std::string text =
      absl::StrCat("<VANTRx_KZPLogAddressCallstack ", buffer, "> { ");
  for (size_t i = 0; i < frameCount(); ++i) {
    std::snprintf(buffer, sizeof(buffer), i == 0 ? "%p" : ", %p",
                  filteredAddresses()[i]);
    text += buffer;
  }
  text += " }";
  return text;
}

// Metadata.

namespace {

using Properties = VANTRx_KZPLogMetadata::Properties;

void PutString(Properties* properties, const char* key,
               absl::optional<std::string> value) {
  if (value.has_value()) (*properties)[key] = std::move(*value);
}
void PutCause(Properties* properties, platform::ErrorPtr cause) {
  if (cause != nullptr) (*properties)[kKZPLogMetadataCauseKey] = std::move(cause);
}
void PutCallstack(Properties* properties,
                  std::shared_ptr<const VANTRx_KZPLogCallstack> callstack) {
  if (callstack != nullptr) {
    (*properties)[kKZPLogMetadataCallstackKey] = std::move(callstack);
  }
}

}  // namespace

VANTRx_KZPLogMetadata::Ptr
VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaIDComponentCauseCallstack(
    absl::optional<std::string> obfuscatedVessaID,
    absl::optional<std::string> component, platform::ErrorPtr cause,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack) {
  Properties properties;
  PutString(&properties, kKZPLogMetadataObfuscatedVessaIDKey,
            std::move(obfuscatedVessaID));
  PutString(&properties, kKZPLogMetadataComponentKey, std::move(component));
  PutCause(&properties, std::move(cause));
  PutCallstack(&properties, std::move(callstack));
  return std::make_shared<const VANTRx_KZPLogMetadata>(std::move(properties));
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaID(
    absl::optional<std::string> obfuscatedVessaID) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      std::move(obfuscatedVessaID), absl::nullopt, nullptr, nullptr);
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataWithComponent(
    absl::optional<std::string> component) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      absl::nullopt, std::move(component), nullptr, nullptr);
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataWithCause(
    platform::ErrorPtr cause) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      absl::nullopt, absl::nullopt, std::move(cause), nullptr);
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataWithCallstack(
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      absl::nullopt, absl::nullopt, nullptr, std::move(callstack));
}

VANTRx_KZPLogMetadata::Ptr
VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaIDComponent(
    absl::optional<std::string> obfuscatedVessaID,
    absl::optional<std::string> component) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      std::move(obfuscatedVessaID), std::move(component), nullptr, nullptr);
}

VANTRx_KZPLogMetadata::Ptr
VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaIDCallstack(
    absl::optional<std::string> obfuscatedVessaID,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      std::move(obfuscatedVessaID), absl::nullopt, nullptr,
      std::move(callstack));
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataWithComponentCallstack(
    absl::optional<std::string> component,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      absl::nullopt, std::move(component), nullptr, std::move(callstack));
}

VANTRx_KZPLogMetadata::Ptr
VANTRx_KZPLogMetadata::metadataWithObfuscatedVessaIDComponentCause(
    absl::optional<std::string> obfuscatedVessaID,
    absl::optional<std::string> component, platform::ErrorPtr cause) {
  return metadataWithObfuscatedVessaIDComponentCauseCallstack(
      std::move(obfuscatedVessaID), std::move(component), std::move(cause),
      nullptr);
}

const VANTRx_KZPLogMetadata::Value* VANTRx_KZPLogMetadata::propertyForKey(
    absl::string_view key) const {
  auto it = properties_.find(std::string(key));
  return it == properties_.end() ? nullptr : &it->second;
}

absl::optional<std::string> VANTRx_KZPLogMetadata::obfuscatedVessaID() const {
  const Value* value = propertyForKey(kKZPLogMetadataObfuscatedVessaIDKey);
  if (value == nullptr || value->index() != 0) return absl::nullopt;
  return absl::get<0>(*value);
}

absl::optional<std::string> VANTRx_KZPLogMetadata::component() const {
  const Value* value = propertyForKey(kKZPLogMetadataComponentKey);
  if (value == nullptr || value->index() != 0) return absl::nullopt;
  return absl::get<0>(*value);
}

platform::ErrorPtr VANTRx_KZPLogMetadata::cause() const {
  const Value* value = propertyForKey(kKZPLogMetadataCauseKey);
  if (value == nullptr || value->index() != 1) return nullptr;
  return absl::get<1>(*value);
}

std::shared_ptr<const VANTRx_KZPLogCallstack> VANTRx_KZPLogMetadata::callstack()
    const {
  const Value* value = propertyForKey(kKZPLogMetadataCallstackKey);
  if (value == nullptr || value->index() != 2) return nullptr;
  return absl::get<2>(*value);
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::messageWithKey(
    const std::string& key, Value value) const {
  Properties properties = properties_;
  properties[key] = std::move(value);
  return std::make_shared<const VANTRx_KZPLogMetadata>(std::move(properties));
}

VANTRx_KZPLogMetadata::Ptr
VANTRx_KZPLogMetadata::metadataByAddingObfuscatedVessaID(
    std::string obfuscatedVessaID) const {
  return messageWithKey(kKZPLogMetadataObfuscatedVessaIDKey,
                        std::move(obfuscatedVessaID));
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataByAddingComponent(
    std::string component) const {
  return messageWithKey(kKZPLogMetadataComponentKey, std::move(component));
}

VANTRx_KZPLogMetadata::Ptr VANTRx_KZPLogMetadata::metadataByAddingCause(
    platform::ErrorPtr cause) const {
  return messageWithKey(kKZPLogMetadataCauseKey, std::move(cause));
}

bool VANTRx_KZPLogMetadata::isEqual(const VANTRx_KZPLogMetadata* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  if (other->properties_.size() != properties_.size()) return false;
  for (auto a = properties_.begin(), b = other->properties_.begin();
       a != properties_.end(); ++a, ++b) {
    if (a->first != b->first || !SameValue(a->second, b->second)) return false;
  }
  return true;
}

size_t VANTRx_KZPLogMetadata::hash() const {
  size_t hash = properties_.size();
  for (const auto& entry : properties_) {
    hash += HashOf(entry.first) ^ HashOfValue(entry.second);
  }
  return hash;
}

// Messages.

VANTRx_KZPLogMessage::VANTRx_KZPLogMessage(
    uint64_t level, absl::optional<std::string> format,
    absl::optional<std::string> formattedString,
    absl::optional<std::string> file, absl::optional<std::string> function,
    uint64_t line, absl::optional<std::string> threadName,
    absl::optional<std::string> dispatchQueueLabel,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack,
    absl::optional<SafeParameters> safeParameters,
    VANTRx_KZPLogMetadata::Ptr logMetadata)
    : level_(level),
      format_(std::move(format)),
      formatted_string_(std::move(formattedString)),
      file_(std::move(file)),
      function_(std::move(function)),
      line_(line),
      thread_name_(std::move(threadName)),
      dispatch_queue_label_(std::move(dispatchQueueLabel)),
      callstack_(std::move(callstack)),
      safe_parameters_(std::move(safeParameters)),
      metadata_(std::move(logMetadata)) {}

bool VANTRx_KZPLogMessage::isEqual(const VANTRx_KZPLogMessage* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  if (level_ != other->level_ || format_ != other->format_ ||
      formatted_string_ != other->formatted_string_ || file_ != other->file_ ||
      function_ != other->function_ || line_ != other->line_ ||
      thread_name_ != other->thread_name_ ||
      dispatch_queue_label_ != other->dispatch_queue_label_ ||
      !SameObject(callstack_, other->callstack_)) {
    return false;
  }
  if (safe_parameters_.has_value() != other->safe_parameters_.has_value()) {
    return false;
  }
  if (safe_parameters_.has_value()) {
    if (safe_parameters_->size() != other->safe_parameters_->size()) {
      return false;
    }
    for (auto a = safe_parameters_->begin(),
              b = other->safe_parameters_->begin();
         a != safe_parameters_->end(); ++a, ++b) {
      if (a->first != b->first || !SameObject(a->second, b->second)) {
        return false;
      }
    }
  }
  return SameObject(metadata_, other->metadata_);
}

size_t VANTRx_KZPLogMessage::hash() const {
  size_t safe_hash = 0;
  if (safe_parameters_.has_value()) {
    for (const auto& entry : *safe_parameters_) {
      safe_hash += static_cast<size_t>(entry.first) ^
                   (entry.second != nullptr ? entry.second->hash() : 0);
    }
  }
  return level_ + line_ + HashOf(format_) + HashOf(formatted_string_) +
         HashOf(file_) + HashOf(function_) + HashOf(thread_name_) +
         HashOf(dispatch_queue_label_) +
         (callstack_ != nullptr ? callstack_->hash() : 0) + safe_hash +
         (metadata_ != nullptr ? metadata_->hash() : 0);
}

// Entry points.

absl::optional<std::string> VANTRx_KZPCurrentDispatchQueueLabel() {
  std::string label = platform::dispatch::CurrentQueueLabel();
  if (label.empty()) return absl::nullopt;
  return label;
}

absl::optional<std::string> VANTRx_KZPCurrentThreadName() {
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0) {
    return absl::nullopt;
  }
  return std::string(name);
}

void VANTRx_KZPHandleAssertionFailure(const char*, const char*, const char*,
                                      uint64_t) {}

ABSL_ATTRIBUTE_NOINLINE std::shared_ptr<const VANTRx_KZPLogCallstack>
VANTRx_KZPLogCallstackInternal(uint64_t level,
                               const VANTRx_KZPLogMetadata* metadata,
                               const KZPLogAppControl* app_control,
                               size_t skip) {
  std::shared_ptr<const VANTRx_KZPLogCallstack> callstack;
  if (app_control != nullptr && app_control->captureCallStack() &&
      (level == kKZPLogLevelError || level == kKZPLogLevelFatal) &&
      (metadata == nullptr || metadata->callstack() == nullptr)) {
    // One more frame: this function's own.
    if (app_control->captureCallStackAddresses()) {
      callstack =
          VANTRx_KZPLogAddressCallstack::addressCallstackIgnoringFrameCount(
              skip + 1);
    } else {
      callstack =
          VANTRx_KZPLogSymbolCallstack::symbolCallstackIgnoringFrameCount(
              skip + 1);
    }
  }
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return callstack;
}

VANTRx_KZPLogMessage::Ptr VANTRx_KZPGenerateLogMessageV(
    uint64_t level, absl::optional<std::string> file,
    absl::optional<std::string> function, uint64_t line,
    std::shared_ptr<const VANTRx_KZPLogCallstack> callstack,
    VANTRx_KZPLogMetadata::Ptr metadata,
    absl::optional<absl::string_view> format,
    absl::Span<const platform::LogArgument> arguments) {
  absl::optional<std::string> formatted;
  if (format.has_value()) {
    formatted = platform::FormatLogString(*format, arguments);
  }
  VANTRx_KZPLogMessage::SafeParameters safe_parameters;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].kind() != 1) continue;
    auto parameter = std::dynamic_pointer_cast<const VANTRx_KZPSafeParameter>(
        arguments[i].object());
    if (parameter != nullptr &&
        (dynamic_cast<const VANTRx_KZPSafeStringParameter*>(parameter.get()) ||
         dynamic_cast<const VANTRx_KZPSafeNumberParameter*>(parameter.get()))) {
      safe_parameters[static_cast<int64_t>(i)] = std::move(parameter);
    }
  }
  absl::optional<VANTRx_KZPLogMessage::SafeParameters> safe;
  if (!safe_parameters.empty()) safe = std::move(safe_parameters);
  return std::make_shared<const VANTRx_KZPLogMessage>(
      level,
      format.has_value() ? absl::optional<std::string>(std::string(*format))
                         : absl::nullopt,
      std::move(formatted), std::move(file), std::move(function), line,
      VANTRx_KZPCurrentThreadName(), VANTRx_KZPCurrentDispatchQueueLabel(),
      std::move(callstack), std::move(safe), std::move(metadata));
}

ABSL_ATTRIBUTE_NOINLINE VANTRx_KZPLogMessage::Ptr VANTRx_KZPLogInternal(
    uint64_t level, const char* file, const char* function, uint64_t line,
    VANTRx_KZPLogMetadata::Ptr metadata,
    absl::optional<absl::string_view> format,
    absl::Span<const platform::LogArgument> arguments) {
  const std::shared_ptr<VANTRx_KZPLogMultiplexer> multiplexer =
      VANTRx_KZPLogMultiplexer::sharedInstance();
  auto callstack =
      VANTRx_KZPLogCallstackInternal(level, metadata.get(), multiplexer.get(), 1);
  VANTRx_KZPLogMessage::Ptr message = VANTRx_KZPGenerateLogMessageV(
      level,
      SourceText(file, "(invalid file)"),
      SourceText(function, "(invalid function)"), line,
      std::move(callstack), std::move(metadata), format, arguments);
  multiplexer->logWithMessage(message);
  ABSL_BLOCK_TAIL_CALL_OPTIMIZATION();
  return message;
}
