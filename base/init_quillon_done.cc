// Reports of calls made before InitQuillon has finished, with the
// allow-lists of old offenders that are excused once at a milder level.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "base/init_quillon.h"
#include "base/quillon_initializer.h"
#include "base/stack_dump.h"

V1_DEFINE_int32(temp_bad_calls_before_init_quillon_returns_action, 3,
                "Action for calls before InitQuillon has finished that no "
                "allow-list excuses: 0 nothing, 1 info, 2 error, else fatal.");
V1_DEFINE_int32(
    temp_grandfathered_bad_calls_before_init_quillon_returns_action, -1,
    "Action for the first excused call before InitQuillon has finished; -1 "
    "is the item's own level.");

namespace {

struct AllowlistedItem {
  const char* name;
  uint8_t action;  // 0 nothing, 1 info, 2 error, else fatal
  uint8_t seen;
};

// Module initialisers of this program that may open files early.
AllowlistedItem initializer_allowlist[] = {
    {"wordferry_device_inference", 2, 0},
    {"global_eventbuf_initialized", 2, 0},
    {"util_os_core_image_info_initializer", 1, 0},
    {"icu_error_space", 0, 0},
    {"command_line_flags_parsed", 0, 0},
};

// Used instead of the list above for the reserved callers; in name order.
AllowlistedItem reserved_caller_allowlist[] = {
    {"global_eventbuf_initialized", 2, 0},
    {"wordferry_device_inference", 2, 0},
};

constexpr char kSecondReservedCaller[] = "Stashbox";

// Functions that may reach an early check from outside any initialiser;
// searched in order.
AllowlistedItem function_allowlist[] = {
    {"RuleBasedTransliterationModel", 2, 0},
    {"LoadTransliterationRules", 2, 0},
};

constexpr char kDocumentation[] =
    "See base/init_quillon.h: such work belongs in a module initialiser.  ";

ABSL_CONST_INIT absl::Mutex allowlist_mu(absl::kConstInit);

bool ByName(const AllowlistedItem& a, const AllowlistedItem& b) {
  return std::strcmp(a.name, b.name) < 0;
}

AllowlistedItem* FindInSorted(AllowlistedItem* begin, AllowlistedItem* end,
                              const std::string& name) {
  AllowlistedItem key{name.c_str(), 0, 0};
  AllowlistedItem* it = std::lower_bound(begin, end, key, ByName);
  if (it != end && name == it->name) return it;
  return nullptr;
}

}  // namespace

AllowlistedItem* FindAllowListedItem(absl::string_view caller,
                                     const std::set<std::string>& running) {
  static absl::once_flag sorted;
  absl::call_once(sorted, [] {
    std::sort(std::begin(initializer_allowlist),
              std::end(initializer_allowlist), ByName);
  });
  const bool reserved = caller == "RPC" || caller == kSecondReservedCaller;
  AllowlistedItem* begin =
      reserved ? std::begin(reserved_caller_allowlist)
               : std::begin(initializer_allowlist);
  AllowlistedItem* end = reserved ? std::end(reserved_caller_allowlist)
                                  : std::end(initializer_allowlist);
  AllowlistedItem* result = nullptr;
  for (const std::string& name : running) {
    if (AllowlistedItem* item = FindInSorted(begin, end, name)) result = item;
  }
  if (result != nullptr || reserved) return result;
  const std::string stack = base::CurrentStackTrace();
  for (AllowlistedItem& item : function_allowlist) {
    if (stack.find(item.name) != std::string::npos) return &item;
  }
  return nullptr;
}

void CheckInitQuillonIsDone(const char* caller) {
  if (base::internal::InitQuillonStateForCheck() == 2) return;
  const int32_t unexcused_action =
      FLAGS_temp_bad_calls_before_init_quillon_returns_action;
  const int32_t excused_action =
      FLAGS_temp_grandfathered_bad_calls_before_init_quillon_returns_action;
  if (unexcused_action == 0 && excused_action == 0) return;

  std::set<std::string> running;
  QuillonInitializerGetModuleRunning(&running);
  AllowlistedItem* item = FindAllowListedItem(caller, running);
  int action;
  if (item != nullptr) {
    absl::MutexLock hold(&allowlist_mu);
    const bool seen = item->seen != 0;
    item->seen = 1;
    action = seen ? 0 : (excused_action == -1 ? item->action : excused_action);
  } else {
    action = unexcused_action;
  }
  if (action == 0) return;
  const absl::LogSeverity severity =
      action == 1   ? absl::LogSeverity::kInfo
      : action == 2 ? absl::LogSeverity::kError
                    : absl::LogSeverity::kFatal;
  std::string message = absl::StrCat(
      caller, ": InitQuillon() has not finished yet.  ", kDocumentation,
      "Initializers running: { ", absl::StrJoin(running, " "), " }   ");
  if (item != nullptr) {
    absl::StrAppend(&message, "grandfathered: ", item->name, "  ");
  }
  message += base::CurrentStackTrace();
  LOG(LEVEL(severity)) << message;
}

namespace base {
namespace internal {

int InitQuillonFindAllowlistEntryForTest(const char* caller,
                                         const char* initializer) {
  std::set<std::string> running = {initializer == nullptr ? "" : initializer};
  const AllowlistedItem* item = FindAllowListedItem(caller, running);
  return item == nullptr ? -1 : item->action;
}

}  // namespace internal
}  // namespace base
