// thread::CpuSubContainer: a hook for placing threads in a CPU sub-container.
// This platform has none: Create() answers null, so threads never get one.
#ifndef THREAD_CPU_SUBCONTAINER_H_
#define THREAD_CPU_SUBCONTAINER_H_

#include <string>

#include "thread/thread_options.h"

namespace thread {

class CpuSubContainer {
 public:
  // Null: no sub-containers on this platform.
  static CpuSubContainer* Create(const Options& options,
                                 const std::string& name);
  bool RegisterThread() { return true; }
};

}  // namespace thread

#endif  // THREAD_CPU_SUBCONTAINER_H_
