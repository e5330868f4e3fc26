// The task status file: a text that a supervisor reads from the directory
// named by $QUILLON_STATUS_DIR.
#ifndef BASE_AUXILIARY_TASK_STATUS_H_
#define BASE_AUXILIARY_TASK_STATUS_H_

#include "absl/strings/string_view.h"

namespace base {

class TaskStatus {
 public:
  // Replaces "<dir>/STATUS" with `text` (written to "<dir>/STATUS.new" and
  // renamed, so readers never see a partial text), followed by a stack-trace
  // link when asked. True on success or when no status directory is set.
  // Leaves errno unchanged.
  static bool CreateStatusFile(absl::string_view text, bool add_stack_link);

  // Writes a link to the current stack through Abseil's debug stack-trace
  // hook; nothing without a hook. Leaves errno unchanged.
  static void RunSymbolizeUrlEmitter(int fd);
};

}  // namespace base

#endif  // BASE_AUXILIARY_TASK_STATUS_H_
