#include "i18n/utils/internal/icu_error_space.h"

#include <string>

#include "absl/log/check.h"
#include "absl/types/source_location.h"
#include "base/quillon_initializer.h"
#include "util/task/status.h"

namespace i18n_utils {
namespace {

using Code = absl::StatusCode;

// Canonical codes of the named exceptions within each ICU range.
Code CanonicalCodeOfStandardError(int code) {  // 1 to 30
  switch (code) {
    case U_MISSING_RESOURCE_ERROR:
    case U_INVALID_TABLE_FILE:
      return Code::kNotFound;
    case U_FILE_ACCESS_ERROR:
      return Code::kUnknown;
    case U_INTERNAL_PROGRAM_ERROR:
    case U_ENUM_OUT_OF_SYNC_ERROR:
    case U_INVARIANT_CONVERSION_ERROR:
    case U_INVALID_STATE_ERROR:
    case U_COLLATOR_VERSION_MISMATCH:
      return Code::kInternal;
    case U_MEMORY_ALLOCATION_ERROR:
    case U_BUFFER_OVERFLOW_ERROR:
    case U_NO_SPACE_AVAILABLE:
      return Code::kResourceExhausted;
    case U_INDEX_OUTOFBOUNDS_ERROR:
    case U_PRIMARY_TOO_LONG_ERROR:
    case U_TOO_MANY_ALIASES_ERROR:
      return Code::kOutOfRange;
    case U_UNSUPPORTED_ERROR:
    case U_UNSUPPORTED_ESCAPE_SEQUENCE:
    case U_STATE_TOO_OLD_ERROR:
      return Code::kUnimplemented;
    case U_NO_WRITE_PERMISSION:
      return Code::kPermissionDenied;
    default:
      return Code::kInvalidArgument;
  }
}

Code CanonicalCodeOfTransliteratorError(int code) {  // 0x10000 to 0x10022
  switch (code) {
    case U_UNDEFINED_VARIABLE:
    case U_INVALID_RBT_SYNTAX:
      return Code::kUnknown;
    case U_VARIABLE_RANGE_EXHAUSTED:
      return Code::kResourceExhausted;
    case U_INTERNAL_TRANSLITERATOR_ERROR:
      return Code::kInternal;
    default:
      return Code::kInvalidArgument;
  }
}

Code CanonicalCodeOfFormatError(int code) {  // 0x10100 to 0x10113
  switch (code) {
    case U_UNSUPPORTED_PROPERTY:
    case U_UNSUPPORTED_ATTRIBUTE:
      return Code::kUnimplemented;
    case U_NUMBER_ARG_OUTOFBOUNDS_ERROR:
      return Code::kOutOfRange;
    default:
      return Code::kInvalidArgument;
  }
}

Code CanonicalCodeOfBreakError(int code) {  // 0x10200 to 0x1020D
  switch (code) {
    case U_BRK_INTERNAL_ERROR:
      return Code::kInternal;
    case U_BRK_INIT_ERROR:
      return Code::kFailedPrecondition;
    default:
      return Code::kInvalidArgument;
  }
}

Code CanonicalCodeOfRegexError(int code) {  // 0x10300 to 0x10315
  switch (code) {
    case U_REGEX_INTERNAL_ERROR:
      return Code::kInternal;
    case U_REGEX_INVALID_STATE:
      return Code::kFailedPrecondition;
    case U_REGEX_UNIMPLEMENTED:
      return Code::kUnimplemented;
    case U_REGEX_NUMBER_TOO_BIG:
      return Code::kOutOfRange;
    case U_REGEX_OCTAL_TOO_BIG:
      return Code::kUnknown;
    case U_REGEX_STACK_OVERFLOW:
    case U_REGEX_PATTERN_TOO_BIG:
      return Code::kResourceExhausted;
    case U_REGEX_TIME_OUT:
      return Code::kDeadlineExceeded;
    case U_REGEX_STOPPED_BY_CALLER:
      return Code::kCancelled;
    default:
      return Code::kInvalidArgument;
  }
}

Code CanonicalCodeOfIdnaError(int code) {  // 0x10400 to 0x10408
  switch (code) {
    case U_IDNA_LABEL_TOO_LONG_ERROR:
    case U_IDNA_DOMAIN_NAME_TOO_LONG_ERROR:
      return Code::kOutOfRange;
    default:
      return Code::kInvalidArgument;
  }
}

class IcuErrorSpaceImpl : public util::ErrorSpaceImpl<IcuErrorSpaceImpl> {
 public:
  constexpr IcuErrorSpaceImpl() = default;

  static std::string space_name() { return kIcuErrorSpaceName; }

  // ICU's enumerator name, "[BOGUS UErrorCode]" for unknown numbers.
  static std::string code_to_string(int code) {
    return u_errorName(static_cast<UErrorCode>(code));
  }

  static absl::StatusCode canonical_code(int code) {
    if (code <= 0) return Code::kOk;
    if (code <= 30) return CanonicalCodeOfStandardError(code);
    if (code >= 0x10000 && code <= 0x10022) {
      return CanonicalCodeOfTransliteratorError(code);
    }
    if (code >= 0x10100 && code <= 0x10113) {
      return CanonicalCodeOfFormatError(code);
    }
    if (code >= 0x10200 && code <= 0x1020D) {
      return CanonicalCodeOfBreakError(code);
    }
    if (code >= 0x10300 && code <= 0x10315) {
      return CanonicalCodeOfRegexError(code);
    }
    if (code >= 0x10400 && code <= 0x10408) {
      return CanonicalCodeOfIdnaError(code);
    }
    if (code == 0x10500 || code == 0x10501) return Code::kFailedPrecondition;
    return Code::kUnknown;
  }
};

// Queues the space for the registry at start-up, so that a status read back
// from its serialised form finds "ICU" by name in any program that links
// this library.
const bool icu_error_space_registered =
    util::ErrorSpace::Registerer<IcuErrorSpaceImpl>::register_token;

}  // namespace

// Nothing to do at start-up: the registration above already happened.
REGISTER_MODULE_INITIALIZER(icu_error_space, {});

const util::ErrorSpace* IcuErrorSpace() { return IcuErrorSpaceImpl::Get(); }

absl::Status StatusFromUErrorCode(UErrorCode code, absl::string_view message) {
  return util::MakeStatus(
      IcuErrorSpace(), code < 0 ? 0 : code, message,
      absl::SourceLocation::DoNotInvokeDirectly(
          321, "i18n/utils/internal/icu_error_space"));
}

absl::Status MoveIcuErrorIntoStatus(icu::ErrorCode* code,
                                    absl::string_view message) {
  CHECK(code != nullptr);
  return StatusFromUErrorCode(code->reset(), message);
}

}  // namespace i18n_utils
