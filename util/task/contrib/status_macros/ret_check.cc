#include "util/task/contrib/status_macros/ret_check.h"

#include <memory>

#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/log/internal/log_message.h"
#include "absl/synchronization/mutex.h"
#include "util/task/status.h"

ABSL_FLAG(bool, ret_check_abort_on_failure, false,
          "Make RET_CHECK failures fatal instead of returning an error");

namespace util {
namespace internal_status_macros_ret_check {
namespace {

ABSL_CONST_INIT absl::Mutex g_failure_action_mu(absl::kConstInit);
void (*g_countrail_failure_action)(absl::SourceLocation)
    ABSL_GUARDED_BY(g_failure_action_mu) = nullptr;

constexpr char kThisFile[] = "util/task/contrib/status_macros/ret_check";

}  // namespace

StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location) {
  void (*action)(absl::SourceLocation);
  {
    absl::MutexLock lock(&g_failure_action_mu);
    action = g_countrail_failure_action;
  }
  if (action != nullptr) action(location);

  const absl::LogSeverity severity = absl::GetFlag(FLAGS_ret_check_abort_on_failure)
                                         ? absl::LogSeverity::kFatal
                                         : absl::LogSeverity::kError;
  return InternalErrorBuilder(location).LogAt(severity).AttachStackTrace()
         << "RET_CHECK failure (" << location.file_name() << ":"
         << location.line() << ") ";
}

StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location,
                                   const char* condition) {
  return RetCheckFailSlowPath(location) << condition << " ";
}

StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location,
                                   std::string* message) {
  std::unique_ptr<std::string> owned(message);
  return RetCheckFailSlowPath(location) << *owned << " ";
}

StatusBuilder RetCheckFailSlowPath(absl::SourceLocation location,
                                   const char* expression,
                                   const absl::Status& status) {
  return RetCheckFailSlowPath(location)
         << expression << " returned " << StatusToString(status) << " ";
}

bool InstallCountrailFailureAction(void (*action)(absl::SourceLocation)) {
  absl::MutexLock lock(&g_failure_action_mu);
  if (g_countrail_failure_action != nullptr) {
    absl::log_internal::LogMessageFatal(
        kThisFile, 73, "g_countrail_failure_action == nullptr");
  }
  if (action == nullptr) {
    absl::log_internal::LogMessageFatal(kThisFile, 74, "action");
  }
  g_countrail_failure_action = action;
  return true;
}

}  // namespace internal_status_macros_ret_check
}  // namespace util
