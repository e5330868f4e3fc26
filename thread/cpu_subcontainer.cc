#include "thread/cpu_subcontainer.h"

namespace thread {

CpuSubContainer* CpuSubContainer::Create(const Options& options,
                                         const std::string& name) {
  return nullptr;
}

}  // namespace thread
