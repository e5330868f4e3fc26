#include "util/task/status.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "absl/base/attributes.h"
#include "absl/base/const_init.h"
#include "absl/container/node_hash_set.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/debugging/symbolize.h"
#include "absl/flags/flag.h"
#include "absl/numeric/int128.h"
#include "absl/status/status_payload_printer.h"
#include "absl/strings/escaping.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "util/coding/varint.h"

namespace util {
namespace status_internal {
namespace {
std::atomic<bool> save_stack_trace{false};
}  // namespace
}  // namespace status_internal
}  // namespace util

ABSL_FLAG(bool, util_status_save_stack_trace, false,
          "Whether statuses save the stack trace of their creation")
    .OnUpdate([] {
      util::status_internal::save_stack_trace.store(
          absl::GetFlag(FLAGS_util_status_save_stack_trace));
    });

namespace util {
namespace status_internal {

#define LW_TYPE_URL_PREFIX "type.quillon.com/"
const char kTypeUrlPrefix[] = LW_TYPE_URL_PREFIX;
const char kErrorSpaceUrl[] = LW_TYPE_URL_PREFIX "util.ErrorSpacePayload";
const char kMessageSetUrl[] = LW_TYPE_URL_PREFIX "util.MessageSetPayload";
#undef LW_TYPE_URL_PREFIX
const char kStackTraceKey[] = "AbslStatusStackTracePayload";
const char kSourceLocationsKey[] = "AbslStatusSourceLocationsPayload";
const char kOkCodeKey[] = "AbslStatusOkCodePayload";

namespace {

const RegisterStatusPayloadPrinter register_status_payload_printer;

// Reads a varint at `*pos` and moves past it; false when it is truncated.
bool ReadVarint(absl::string_view bytes, size_t* pos, uint64_t* value) {
  const char* next = Varint::Parse64WithLimit(bytes.data() + *pos,
                                              bytes.data() + bytes.size(),
                                              value);
  if (next == nullptr) return false;
  *pos = static_cast<size_t>(next - bytes.data());
  return true;
}

// Source locations read back from a payload need file names that outlive
// the status; equal names share one interned copy.
const char* InternFileName(absl::string_view name) {
  static absl::Mutex mutex(absl::kConstInit);
  static auto* const names = new absl::node_hash_set<std::string>;
  absl::MutexLock lock(&mutex);
  return names->emplace(name).first->c_str();
}

// Every payload the status library holds, reserved ones included.
template <typename Fn>
void ForEachPayload(const absl::Status& status, Fn fn) {
  status.ForEachPayload(
      [&fn](absl::string_view key, const absl::Cord& value) { fn(key, value); });
}

bool IsSourceLocationNone(absl::SourceLocation location) {
  return location.line() == 0 &&
         (location.file_name() == nullptr || location.file_name()[0] == '\0');
}

absl::Status WithLocation(absl::Status status, absl::SourceLocation location) {
  AddSourceLocation(&status, location);
  return status;
}

void MaybeSaveStackTrace(absl::Status* status) {
  if (!status->ok() && StatusSavesStackTrace()) {
    SaveStackTraceToStatus(status, 32, 2);
  }
}

void AppendStackTraces(const absl::Status& status, std::string* text) {
  const std::vector<std::vector<void*>> traces = GetStackTraces(status);
  if (traces.empty()) return;
  text->push_back('\n');
  for (const std::vector<void*>& trace : traces) {
    text->append("== STACK ==\n");
    for (void* frame : trace) {
      char symbol[1024];
      const char* name =
          absl::Symbolize(frame, symbol, sizeof(symbol)) ? symbol : "(unknown)";
      char line[1200];
      snprintf(line, sizeof(line), "    @ 0x%08" PRIxPTR " (%s)\n",
               reinterpret_cast<uintptr_t>(frame), name);
      text->append(line);
    }
  }
}

}  // namespace

bool IsReservedPayloadKey(absl::string_view key) {
  return key == kStackTraceKey || key == kSourceLocationsKey ||
         key == kOkCodeKey;
}

bool ErrorSpaceAndCode::has_space() const {
  return space_.index() == 1 || absl::get<0>(space_) != nullptr;
}

const ErrorSpace* ErrorSpaceAndCode::GetErrorSpace() const {
  if (space_.index() == 0) return absl::get<0>(space_);
  return ErrorSpace::Find(absl::get<1>(space_));
}

std::string ErrorSpaceAndCode::GetErrorSpaceName() const {
  if (space_.index() == 1) return absl::get<1>(space_);
  const ErrorSpace* space = absl::get<0>(space_);
  return space == nullptr ? "" : space->SpaceName();
}

bool ErrorSpaceAndCode::MatchErrorSpace(const ErrorSpace* space) const {
  if (space_.index() == 0) return absl::get<0>(space_) == space;
  return space != nullptr && absl::get<1>(space_) == space->SpaceName();
}

void ErrorSpacePayload::Set(const ErrorSpace* space, int code,
                            absl::Status* status) {
  if (space == generic_space) return;
  const std::string name = space->SpaceName();
  const uint32_t unsigned_code = static_cast<uint32_t>(code);
  const size_t size = name.size() + Varint::Length32(unsigned_code) +
                      Varint::Length32(static_cast<uint32_t>(name.size())) + 2;
  // Small payloads are assembled on the stack.
  char stack_buffer[128];
  std::string heap_buffer;
  char* buffer = stack_buffer;
  if (size > sizeof(stack_buffer)) {
    heap_buffer.resize(size);
    buffer = &heap_buffer[0];
  }
  char* out = buffer;
  *out++ = 0x08;
  out = Varint::Encode32(out, unsigned_code);
  *out++ = 0x12;
  out = Varint::Encode32(out, static_cast<uint32_t>(name.size()));
  memcpy(out, name.data(), name.size());
  status->SetPayload(kErrorSpaceUrl, absl::Cord(absl::string_view(buffer, size)));
}

ErrorSpaceAndCode ErrorSpacePayload::Retrieve(const absl::Status& status) {
  if (status.ok()) return ErrorSpaceAndCode(generic_space, 0);
  absl::optional<absl::Cord> payload = status.GetPayload(kErrorSpaceUrl);
  if (payload.has_value()) return ParseErrorSpacePayload(*payload);
  return ErrorSpaceAndCode(generic_space, RawCode(status));
}

ErrorSpaceAndCode ParseErrorSpacePayload(const absl::Cord& value) {
  const std::string bytes(value);
  absl::optional<std::string> name;
  int code = static_cast<int>(error::UNKNOWN);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const uint8_t tag = static_cast<uint8_t>(bytes[pos++]);
    uint64_t number;
    if (tag == 0x12) {
      if (!ReadVarint(bytes, &pos, &number)) break;
      // A length running past the end takes what is there.
      const size_t length = static_cast<size_t>(
          std::min<uint64_t>(number, bytes.size() - pos));
      name = bytes.substr(pos, length);
      pos += length;
    } else if (tag == 0x08) {
      if (!ReadVarint(bytes, &pos, &number)) break;
      code = static_cast<int>(static_cast<uint32_t>(number));
    }
  }
  if (name.has_value()) return ErrorSpaceAndCode(*std::move(name), code);
  return ErrorSpaceAndCode(static_cast<const ErrorSpace*>(nullptr), code);
}

absl::Status MakeNonOkStatusWithOkCode(absl::string_view message) {
  absl::Status status(absl::StatusCode::kUnknown, message);
  status.SetPayload(kOkCodeKey, absl::Cord());
  return status;
}

absl::StatusCode CanonicalCode(const absl::Status& status) {
  if (!status.ok() && status.GetPayload(kOkCodeKey).has_value()) {
    return absl::StatusCode::kOk;
  }
  return status.code();
}

int RawCode(const absl::Status& status) {
  if (!status.ok() && status.GetPayload(kOkCodeKey).has_value()) return 0;
  return status.raw_code();
}

absl::optional<std::string> PrintStatusPayload(absl::string_view key,
                                               const absl::Cord& value) {
  if (key != kErrorSpaceUrl) return absl::nullopt;
  const ErrorSpaceAndCode space_and_code = ParseErrorSpacePayload(value);
  const ErrorSpace* space = space_and_code.GetErrorSpace();
  return absl::StrCat(space_and_code.GetErrorSpaceName(), "::",
                      space != nullptr ? space->String(space_and_code.code())
                                       : absl::StrCat(space_and_code.code()));
}

RegisterStatusPayloadPrinter::RegisterStatusPayloadPrinter() {
  // The first printer installed stays.
  if (absl::status_internal::GetStatusPayloadPrinter() == nullptr) {
    absl::status_internal::SetStatusPayloadPrinter(&PrintStatusPayload);
  }
}

std::string StatusLibraryText(const absl::Status& status) {
  absl::Status visible = status;
  for (const char* key : {kStackTraceKey, kSourceLocationsKey, kOkCodeKey}) {
    visible.ErasePayload(key);
  }
  std::string text = visible.ToString(absl::StatusToStringMode::kWithEverything);
  AppendStackTraces(status, &text);
  return text;
}

}  // namespace status_internal

using status_internal::ErrorSpaceAndCode;
using status_internal::ErrorSpacePayload;

absl::Status MakeStatus(const ErrorSpace* space, int code,
                        absl::string_view message,
                        absl::SourceLocation location) {
  return MakeStatusWithCanonicalCode(space, code, message, absl::nullopt,
                                     location);
}

absl::Status MakeStatusWithCanonicalCode(
    const ErrorSpace* space, int code, absl::string_view message,
    absl::optional<absl::StatusCode> canonical_code,
    absl::SourceLocation location) {
  if (space == generic_space || code == 0) {
    if (code == 0) return absl::OkStatus();
    absl::Status status = status_internal::WithLocation(
        absl::Status(static_cast<absl::StatusCode>(code), message), location);
    status_internal::MaybeSaveStackTrace(&status);
    return status;
  }
  const absl::StatusCode canonical =
      canonical_code.has_value() ? *canonical_code : space->CanonicalCode(code);
  absl::Status status =
      canonical != absl::StatusCode::kOk
          ? status_internal::WithLocation(absl::Status(canonical, message),
                                          location)
          : status_internal::MakeNonOkStatusWithOkCode(message);
  ErrorSpacePayload::Set(space, code, &status);
  status_internal::MaybeSaveStackTrace(&status);
  return status;
}

bool HasErrorSpace(const absl::Status& status, const ErrorSpace* space) {
  return ErrorSpacePayload::Retrieve(status).MatchErrorSpace(space);
}

bool HasErrorCode(const absl::Status& status, const ErrorSpace* space,
                  int code) {
  if (code == 0) return status.ok();
  const ErrorSpaceAndCode found = ErrorSpacePayload::Retrieve(status);
  return found.code() == code && found.MatchErrorSpace(space);
}

namespace {

// Rebuilds `status` with `message` in its own space and code, keeping the
// canonical code the caller sees and, when asked, payloads and source
// locations.
absl::Status Rebuild(const absl::Status& status, absl::string_view message,
                     bool keep_payloads) {
  const absl::StatusCode canonical = status_internal::CanonicalCode(status);
  const ErrorSpaceAndCode found = ErrorSpacePayload::Retrieve(status);
  const ErrorSpace* space = found.GetErrorSpace();
  absl::Status result;
  if (space != nullptr) {
    result = MakeStatusWithCanonicalCode(space, found.code(), message,
                                         canonical, kNoLocation);
  } else {
    // The payload names a space this process does not know: keep the
    // canonical code and carry the payload over as it is.
    result = canonical == absl::StatusCode::kOk
                 ? status_internal::MakeNonOkStatusWithOkCode(message)
                 : absl::Status(canonical, message);
    if (auto payload = status.GetPayload(status_internal::kErrorSpaceUrl)) {
      result.SetPayload(status_internal::kErrorSpaceUrl, *std::move(payload));
    }
  }
  if (keep_payloads) {
    CopyPayloads(&result, status);
    CopySourceLocations(&result, status);
  }
  return result;
}

}  // namespace

absl::Status SetMessage(const absl::Status& status, absl::string_view message) {
  if (status.ok()) return status;
  return Rebuild(status, message, /*keep_payloads=*/true);
}

absl::Status Annotate(const absl::Status& status, absl::string_view message) {
  if (status.ok() || message.empty()) return status;
  if (status.message().empty()) return SetMessage(status, message);
  return SetMessage(status, absl::StrCat(status.message(), "; ", message));
}

absl::Status StripMessage(const absl::Status& status) {
  if (status.ok()) return status;
  return Rebuild(status, "", /*keep_payloads=*/false);
}

absl::Status SetErrorSpaceAndCode(const absl::Status& status,
                                  const ErrorSpace* space, int code) {
  return SetMessageErrorSpaceAndCode(status, status.message(), space, code);
}

absl::Status SetMessageErrorSpaceAndCode(const absl::Status& status,
                                         absl::string_view message,
                                         const ErrorSpace* space, int code) {
  absl::Status result =
      MakeStatusWithCanonicalCode(space, code, message, absl::nullopt,
                                  kNoLocation);
  if (result.ok()) return result;
  CopyPayloads(&result, status);
  CopySourceLocations(&result, status);
  return result;
}

absl::Status ToCanonical(const absl::Status& status) {
  return SetErrorSpaceAndCode(status, generic_space,
                              status_internal::RawCode(status));
}

void SetCanonicalCode(absl::StatusCode canonical_code, absl::Status* status) {
  if (canonical_code == status_internal::CanonicalCode(*status)) return;
  const ErrorSpaceAndCode found = ErrorSpacePayload::Retrieve(*status);
  if (found.MatchErrorSpace(generic_space)) return;
  if (canonical_code == absl::StatusCode::kOk) {
    const ErrorSpace* space = found.GetErrorSpace();
    if (space == nullptr) return;  // unknown space: nothing to map with
    canonical_code = space->CanonicalCode(found.code());
  }
  if (canonical_code == absl::StatusCode::kOk) {
    *status = absl::OkStatus();
    return;
  }
  absl::Status rebuilt(canonical_code, status->message());
  status_internal::ForEachPayload(
      *status, [&rebuilt](absl::string_view key, const absl::Cord& value) {
        if (!status_internal::IsReservedPayloadKey(key)) {
          rebuilt.SetPayload(key, value);
        }
      });
  CopySourceLocations(&rebuilt, *status);
  *status = std::move(rebuilt);
}

void CopyPayloads(absl::Status* destination, const absl::Status& source) {
  if (destination->ok()) return;  // an OK status holds no payloads
  status_internal::ForEachPayload(
      source, [destination](absl::string_view key, const absl::Cord& value) {
        if (key != status_internal::kErrorSpaceUrl &&
            !status_internal::IsReservedPayloadKey(key)) {
          destination->SetPayload(key, value);
        }
      });
  absl::optional<absl::Cord> source_traces =
      source.GetPayload(status_internal::kStackTraceKey);
  if (source_traces.has_value()) {
    absl::Cord traces = *std::move(source_traces);
    if (auto earlier = destination->GetPayload(status_internal::kStackTraceKey)) {
      traces.Append(*earlier);
    }
    destination->SetPayload(status_internal::kStackTraceKey, std::move(traces));
  }
}

// Source locations are kept as "file:line\n" lines.
std::vector<absl::SourceLocation> GetSourceLocations(
    const absl::Status& status) {
  std::vector<absl::SourceLocation> locations;
  absl::optional<absl::Cord> payload =
      status.GetPayload(status_internal::kSourceLocationsKey);
  if (!payload.has_value()) return locations;
  const std::string text(*payload);
  for (absl::string_view line : absl::StrSplit(text, '\n', absl::SkipEmpty())) {
    const size_t colon = line.rfind(':');
    uint32_t number = 0;
    if (colon == absl::string_view::npos ||
        !absl::SimpleAtoi(line.substr(colon + 1), &number)) {
      continue;
    }
    locations.push_back(absl::SourceLocation::DoNotInvokeDirectly(
        number, status_internal::InternFileName(line.substr(0, colon))));
  }
  return locations;
}

void AddSourceLocation(absl::Status* status, absl::SourceLocation location) {
  if (status->ok() || status_internal::IsSourceLocationNone(location)) return;
  absl::Cord locations =
      status->GetPayload(status_internal::kSourceLocationsKey)
          .value_or(absl::Cord());
  locations.Append(
      absl::StrCat(location.file_name(), ":", location.line(), "\n"));
  status->SetPayload(status_internal::kSourceLocationsKey, std::move(locations));
}

void CopySourceLocations(absl::Status* destination,
                         const absl::Status& source) {
  for (const absl::SourceLocation& location : GetSourceLocations(source)) {
    AddSourceLocation(destination, location);
  }
}

// Saved stack traces are kept as, per trace, a 32-bit frame count followed
// by that many 64-bit addresses, little-endian.
ABSL_ATTRIBUTE_NOINLINE void SaveStackTraceToStatus(absl::Status* status,
                                                    int depth_limit,
                                                    int frames_to_skip) {
  if (status->ok() || depth_limit <= 0) return;
  std::vector<void*> frames(static_cast<size_t>(depth_limit));
  const int depth =
      absl::log_internal::CaptureStackTrace(frames.data(), depth_limit,
                                            frames_to_skip + 1);
  std::string trace;
  const uint32_t count = static_cast<uint32_t>(depth);
  trace.append(reinterpret_cast<const char*>(&count), sizeof(count));
  for (int i = 0; i < depth; ++i) {
    const uint64_t address = reinterpret_cast<uintptr_t>(frames[i]);
    trace.append(reinterpret_cast<const char*>(&address), sizeof(address));
  }
  absl::Cord traces =
      status->GetPayload(status_internal::kStackTraceKey).value_or(absl::Cord());
  traces.Append(trace);
  status->SetPayload(status_internal::kStackTraceKey, std::move(traces));
}

std::vector<std::vector<void*>> GetStackTraces(const absl::Status& status) {
  std::vector<std::vector<void*>> traces;
  absl::optional<absl::Cord> payload =
      status.GetPayload(status_internal::kStackTraceKey);
  if (!payload.has_value()) return traces;
  const std::string bytes(*payload);
  size_t pos = 0;
  while (pos + sizeof(uint32_t) <= bytes.size()) {
    uint32_t count;
    memcpy(&count, bytes.data() + pos, sizeof(count));
    pos += sizeof(count);
    std::vector<void*>& trace = traces.emplace_back();
    for (uint32_t i = 0; i < count && pos + sizeof(uint64_t) <= bytes.size();
         ++i, pos += sizeof(uint64_t)) {
      uint64_t address;
      memcpy(&address, bytes.data() + pos, sizeof(address));
      trace.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
    }
  }
  return traces;
}

bool StatusSavesStackTrace() {
  return status_internal::save_stack_trace.load(std::memory_order_relaxed);
}

bool HasPayload(const absl::Status& status) {
  return status.GetPayload(status_internal::kMessageSetUrl).has_value();
}

absl::Cord InternalGetMessageSetPayloadString(const absl::Status& status) {
  return status.GetPayload(status_internal::kMessageSetUrl)
      .value_or(absl::Cord());
}

std::string StatusToString(const absl::Status& status) {
  if (status.ok()) return "OK";
  const ErrorSpaceAndCode found = ErrorSpacePayload::Retrieve(status);
  const ErrorSpace* space = found.GetErrorSpace();
  std::string text = absl::StrCat(
      found.GetErrorSpaceName(), "::",
      space != nullptr ? space->String(found.code()) : absl::StrCat(found.code()),
      ": ", status.message());
  status_internal::ForEachPayload(
      status, [&text](absl::string_view key, const absl::Cord& value) {
        if (key == status_internal::kErrorSpaceUrl ||
            key == status_internal::kMessageSetUrl ||
            status_internal::IsReservedPayloadKey(key)) {
          return;
        }
        absl::StrAppend(&text, " [", key, "='",
                        absl::CHexEscape(std::string(value)), "']");
      });
  status_internal::AppendStackTraces(status, &text);
  return text;
}

}  // namespace util
