#include "base/request_priority.h"

#include <ostream>

namespace base {

std::ostream& operator<<(std::ostream& os, const RequestPriority& priority) {
  static const char* const kClassNames[] = {
      "BEST_EFFORT", "", "TRANSFER", "", "USER_FACING", "", "CONTROL"};
  const char* name = priority.value() > 13
                         ? ""
                         : kClassNames[priority.request_class()];
  return os << name << ":" << (priority.is_critical() ? "critical" : "non-critical");
}

}  // namespace base
