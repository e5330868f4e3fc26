// Status functions on top of absl::Status: error spaces carried as a
// payload, rewriting a status while keeping its payloads and source
// locations, and the text form of a status.
//
// This Abseil release lacks status source locations, saved stack traces and
// a non-OK status whose stored code is 0. They are kept in reserved payloads
// that the functions here (and StatusToString) skip:
//  - source locations, in the order they were added;
//  - saved stack traces;
//  - the "stored code is 0" mark: such a status is UNKNOWN to absl::Status,
//    but every function here treats its canonical code as OK.
#ifndef UTIL_TASK_STATUS_H_
#define UTIL_TASK_STATUS_H_

#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/source_location.h"
#include "absl/types/variant.h"
#include "util/task/codes.h"
#include "util/task/error_space.h"

namespace util {
namespace status_internal {

// Payload keys. The type-URL prefix is "type.quillon.com/".
extern const char kTypeUrlPrefix[];
extern const char kErrorSpaceUrl[];   // prefix + "util.ErrorSpacePayload"
extern const char kMessageSetUrl[];   // prefix + "util.MessageSetPayload"
extern const char kStackTraceKey[];   // "AbslStatusStackTracePayload"
extern const char kSourceLocationsKey[];
extern const char kOkCodeKey[];

// True for the keys that stand in for parts of the status type itself.
bool IsReservedPayloadKey(absl::string_view key);

// The error space and code read back from a status; the space is known by
// pointer, or only by name when it came from a payload.
class ErrorSpaceAndCode {
 public:
  ErrorSpaceAndCode(const ErrorSpace* space, int code)
      : space_(space), code_(code) {}
  ErrorSpaceAndCode(std::string space_name, int code)
      : space_(std::move(space_name)), code_(code) {}

  int code() const { return code_; }
  bool has_space() const;
  // The pointer, or the registered space of the name (null if none).
  const ErrorSpace* GetErrorSpace() const;
  std::string GetErrorSpaceName() const;
  bool MatchErrorSpace(const ErrorSpace* space) const;

 private:
  absl::variant<const ErrorSpace*, std::string> space_;
  int code_;
};

struct ErrorSpacePayload {
  // Stores the payload for (space, code); nothing for the generic space.
  static void Set(const ErrorSpace* space, int code, absl::Status* status);
  // The payload's space and code, else (generic space, the stored code).
  static ErrorSpaceAndCode Retrieve(const absl::Status& status);
};

// Reads an error-space payload: field 1 (varint) is the code, field 2
// (length-delimited) the space name; other bytes are skipped. A missing
// code reads as 2 (UNKNOWN); without a name the space is null.
ErrorSpaceAndCode ParseErrorSpacePayload(const absl::Cord& value);

// A status that is not OK but whose canonical code reads OK.
absl::Status MakeNonOkStatusWithOkCode(absl::string_view message);

// The canonical code as this library sees it (OK for the status above).
absl::StatusCode CanonicalCode(const absl::Status& status);
// The stored code number (0 for the status above).
int RawCode(const absl::Status& status);

// Renders an error-space payload as "space::code text"; no text for others.
absl::optional<std::string> PrintStatusPayload(absl::string_view key,
                                               const absl::Cord& value);

// Constructing one installs PrintStatusPayload as the status payload printer.
struct RegisterStatusPayloadPrinter {
  RegisterStatusPayloadPrinter();
};

// absl::Status::ToString with every part, reserved payloads left out and
// saved stack traces appended: the text of a logged status.
std::string StatusLibraryText(const absl::Status& status);

}  // namespace status_internal

// "No location": line 0 and an empty file name; it is never recorded.
inline constexpr absl::SourceLocation kNoLocation{};

// A status in `space` with `code`; the canonical code is the space's
// mapping unless `canonical_code` is given. Code 0 gives OK.
absl::Status MakeStatus(
    const ErrorSpace* space, int code, absl::string_view message,
    absl::SourceLocation location = absl::SourceLocation::current());
absl::Status MakeStatusWithCanonicalCode(
    const ErrorSpace* space, int code, absl::string_view message,
    absl::optional<absl::StatusCode> canonical_code,
    absl::SourceLocation location = absl::SourceLocation::current());

bool HasErrorSpace(const absl::Status& status, const ErrorSpace* space);
bool HasErrorCode(const absl::Status& status, const ErrorSpace* space,
                  int code);

// Rewriting; each keeps the canonical code the caller sees.
absl::Status SetMessage(const absl::Status& status, absl::string_view message);
// "<old>; <message>" (or just the message when the old one is empty).
absl::Status Annotate(const absl::Status& status, absl::string_view message);
absl::Status StripMessage(const absl::Status& status);
absl::Status SetErrorSpaceAndCode(const absl::Status& status,
                                  const ErrorSpace* space, int code);
absl::Status SetMessageErrorSpaceAndCode(const absl::Status& status,
                                         absl::string_view message,
                                         const ErrorSpace* space, int code);
absl::Status ToCanonical(const absl::Status& status);
void SetCanonicalCode(absl::StatusCode canonical_code, absl::Status* status);

// Copies ordinary payloads (not the error-space payload); saved stack traces
// of `source` go before those of `destination`.
void CopyPayloads(absl::Status* destination, const absl::Status& source);

// Source locations, oldest first.
std::vector<absl::SourceLocation> GetSourceLocations(const absl::Status& status);
void AddSourceLocation(absl::Status* status, absl::SourceLocation location);
void CopySourceLocations(absl::Status* destination, const absl::Status& source);

// Saved stack traces, oldest first.
void SaveStackTraceToStatus(absl::Status* status, int depth_limit,
                            int frames_to_skip);
std::vector<std::vector<void*>> GetStackTraces(const absl::Status& status);
// Whether statuses made here save the stack of their creation
// (--util_status_save_stack_trace).
bool StatusSavesStackTrace();

// The serialised message-set payload.
bool HasPayload(const absl::Status& status);
absl::Cord InternalGetMessageSetPayloadString(const absl::Status& status);

// "OK", or "<space>::<code text>: <message>", then " [key='escaped value']"
// per ordinary payload, then any saved stack traces.
std::string StatusToString(const absl::Status& status);

}  // namespace util

#endif  // UTIL_TASK_STATUS_H_
