#include "util/task/codes.h"

#include <array>

namespace util {
namespace error {
namespace {

constexpr int kNumberOfDenseCodes = 17;  // 0 to 16
constexpr int kReservedCode = 20;

constexpr std::array<const char*, kNumberOfDenseCodes> kNames = {
    "OK",
    "CANCELLED",
    "UNKNOWN",
    "INVALID_ARGUMENT",
    "DEADLINE_EXCEEDED",
    "NOT_FOUND",
    "ALREADY_EXISTS",
    "PERMISSION_DENIED",
    "RESOURCE_EXHAUSTED",
    "FAILED_PRECONDITION",
    "ABORTED",
    "OUT_OF_RANGE",
    "UNIMPLEMENTED",
    "INTERNAL",
    "UNAVAILABLE",
    "DATA_LOSS",
    "UNAUTHENTICATED",
};

constexpr const char kReservedName[] =
    "DO_NOT_USE_RESERVED_FOR_FUTURE_EXPANSION_USE_DEFAULT_IN_SWITCH_INSTEAD_";

// Enumerator names indexed by value; empty strings for the gaps 17 to 19.
const std::array<std::string, kReservedCode + 1>& NameTable() {
  static const auto* const table = [] {
    auto* names = new std::array<std::string, kReservedCode + 1>;
    for (int i = 0; i < kNumberOfDenseCodes; ++i) (*names)[i] = kNames[i];
    (*names)[kReservedCode] = kReservedName;
    return names;
  }();
  return *table;
}

}  // namespace

std::string CodeEnumToString(Code code) {
  const unsigned value = static_cast<unsigned>(code);
  return value < kNumberOfDenseCodes ? kNames[value] : "UNKNOWN";
}

bool Code_IsValid(int value) {
  return (value >= 0 && value < kNumberOfDenseCodes) || value == kReservedCode;
}

const std::string& Code_Name(Code code) {
  static const std::string* const empty = new std::string;
  return Code_IsValid(code) ? NameTable()[code] : *empty;
}

bool Code_Parse(absl::string_view name, Code* code) {
  const auto& names = NameTable();
  for (int i = 0; i <= kReservedCode; ++i) {
    if (!names[i].empty() && names[i] == name) {
      *code = static_cast<Code>(i);
      return true;
    }
  }
  return false;
}

}  // namespace error
}  // namespace util
