#include "util/task/error_space.h"

#include <memory>
#include <vector>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "util/task/codes.h"

namespace util {
namespace {

ABSL_CONST_INIT absl::Mutex registry_lock(absl::kConstInit);

using ErrorSpaceTable = absl::flat_hash_map<std::string, const ErrorSpace*>;
// Both created on first need and never destroyed.
ErrorSpaceTable* error_space_table ABSL_GUARDED_BY(registry_lock) = nullptr;
std::vector<ErrorSpace::Factory>* pending_error_space_registrations
    ABSL_GUARDED_BY(registry_lock) = nullptr;

const ErrorSpace* FindFast_Locked(const std::string& name)
    ABSL_SHARED_LOCKS_REQUIRED(registry_lock) {
  auto it = error_space_table->find(name);
  return it == error_space_table->end() ? nullptr : it->second;
}

// The generic space is always in the registry, whatever else is linked.
const bool generic_space_registered =
    ErrorSpace::Registerer<GenericErrorSpace>::register_token;

}  // namespace

const ErrorSpace* const generic_space =
    &internal_status::ErrorSpaceInstance<GenericErrorSpace>::value;

bool ErrorSpace::Register(Factory factory) {
  absl::WriterMutexLock lock(&registry_lock);
  if (pending_error_space_registrations == nullptr) {
    pending_error_space_registrations = new std::vector<Factory>;
  }
  pending_error_space_registrations->push_back(factory);
  return true;
}

void ErrorSpace::Register(const std::string& name, const ErrorSpace* space) {
  absl::WriterMutexLock lock(&registry_lock);
  if (error_space_table == nullptr) error_space_table = new ErrorSpaceTable;
  (*error_space_table)[name] = space;
}

const ErrorSpace* ErrorSpace::Find(const std::string& name) {
  {
    absl::ReaderMutexLock lock(&registry_lock);
    if (pending_error_space_registrations == nullptr &&
        error_space_table != nullptr) {
      return FindFast_Locked(name);
    }
  }
  absl::WriterMutexLock lock(&registry_lock);
  if (error_space_table == nullptr) error_space_table = new ErrorSpaceTable;
  if (pending_error_space_registrations != nullptr) {
    // Factories run in registration order, so a later space of a name wins.
    for (Factory factory : *pending_error_space_registrations) {
      const ErrorSpace* space = factory();
      (*error_space_table)[space->SpaceName()] = space;
    }
    delete pending_error_space_registrations;
    pending_error_space_registrations = nullptr;
  }
  return FindFast_Locked(name);
}

std::string GenericErrorSpace::space_name() { return "generic"; }

std::string GenericErrorSpace::code_to_string(int code) {
  if (code == 0) return "OK";
  if (error::Code_IsValid(code)) {
    return absl::AsciiStrToLower(
        error::CodeEnumToString(static_cast<error::Code>(code)));
  }
  return absl::StrCat(code);
}

absl::StatusCode GenericErrorSpace::canonical_code(int code) {
  return code >= 0 && code <= 16 ? static_cast<absl::StatusCode>(code)
                                 : absl::StatusCode::kUnknown;
}

const ErrorSpace* CanonicalErrorSpace() { return GenericErrorSpace::Get(); }

void LinkErrorSpacePayloadReflection() {}

}  // namespace util
