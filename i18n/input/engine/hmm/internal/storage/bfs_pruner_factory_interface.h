#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_PRUNER_FACTORY_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_PRUNER_FACTORY_INTERFACE_H_

#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// Hands out one pruner per dictionary iterator of a breadth-first search.
class BFSPrunerFactoryInterface {
 public:
  virtual ~BFSPrunerFactoryInterface() = default;
  // A new pruner owned by the caller, or null for none.
  virtual BFSPrunerInterface* CreatePruner() = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_PRUNER_FACTORY_INTERFACE_H_
