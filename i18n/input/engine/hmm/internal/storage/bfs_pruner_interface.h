// The judge through which the breadth-first token decoders and the
// automatic corrector cut a breadth-first trie search by score.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_PRUNER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_PRUNER_INTERFACE_H_

namespace i18n_input {
namespace engine {
namespace hmm {

class BFSPrunerInterface {
 public:
  virtual ~BFSPrunerInterface() = default;

  // True when a path that began at `start_vertex` and reaches `end_vertex`
  // with the summed `score` is to be dropped.
  virtual bool CanPrune(int start_vertex, int end_vertex,
                        float score) const = 0;
  // Forgets what is known from `vertex` on.
  virtual void ResetFrom(int vertex) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_PRUNER_INTERFACE_H_
