// The policies that steer the breadth-first dictionary search over the
// token lattice: path arbiters (which inputs extend a path and when word
// completion may start) and the score pruner.
//
// Path tags: bits 0-7 count the path's token edges, bits 8-15 its confident
// ones, bits 16-23 hold the initial pattern (0 none yet, 1 initials so far,
// 2 full syllables so far, 3 initials then a full syllable, 4 full
// syllables then an initial).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BFS_PATH_POLICIES_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BFS_PATH_POLICIES_H_

#include <cstdint>
#include <memory>

#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// Counts tokens and confident tokens in the tag and tests their share.
class ConfidentTokenRatioBasedArbiterImpl {
 public:
  ConfidentTokenRatioBasedArbiterImpl(const TokenLattice& token_lattice,
                                      float ratio)
      : token_lattice_(token_lattice), ratio_(ratio) {}

  uint32_t GetNewTag(uint32_t tag, const BFSIteratorInput& input) const;
  // The share of confident tokens on the path exceeds the ratio.
  bool IsConfidentEnough(uint32_t tag) const;
  const TokenLattice& token_lattice() const { return token_lattice_; }

 private:
  const TokenLattice& token_lattice_;
  const float ratio_;
};

class NormalDecodingPathArbiter : public BFSPathArbiterInterface {
 public:
  NormalDecodingPathArbiter(const TokenLattice& token_lattice, float ratio)
      : impl_(token_lattice, ratio) {}

  bool ShouldAppendInput(uint32_t, const BFSIteratorInput&) const override {
    return true;
  }
  bool ShouldTriggerPrefixMatch(int vertex, uint32_t tag) const override {
    return impl_.IsConfidentEnough(tag);
  }
  uint32_t GetNewTag(uint32_t tag,
                     const BFSIteratorInput& input) const override {
    return impl_.GetNewTag(tag, input);
  }

 private:
  ConfidentTokenRatioBasedArbiterImpl impl_;
};

// Completes words only at the last vertex (one earlier with `shift`).
class LazyDecodingPathArbiter : public BFSPathArbiterInterface {
 public:
  LazyDecodingPathArbiter(const TokenLattice& token_lattice, float ratio,
                          bool shift)
      : impl_(token_lattice, ratio), shift_(shift) {}

  bool ShouldAppendInput(uint32_t, const BFSIteratorInput&) const override {
    return true;
  }
  bool ShouldTriggerPrefixMatch(int vertex, uint32_t tag) const override;
  uint32_t GetNewTag(uint32_t tag,
                     const BFSIteratorInput& input) const override {
    return impl_.GetNewTag(tag, input);
  }

 private:
  ConfidentTokenRatioBasedArbiterImpl impl_;
  const bool shift_;
};

// A path switches between initials and full syllables at most once. An
// input whose text ends with the byte 0xFF is an initial.
class PinyinInitialPathArbiter : public BFSPathArbiterInterface {
 public:
  // `inner` may be null.
  explicit PinyinInitialPathArbiter(
      std::unique_ptr<BFSPathArbiterInterface> inner)
      : inner_(std::move(inner)) {}

  bool ShouldAppendInput(uint32_t tag,
                         const BFSIteratorInput& input) const override;
  bool ShouldTriggerPrefixMatch(int vertex, uint32_t tag) const override {
    return inner_ == nullptr || inner_->ShouldTriggerPrefixMatch(vertex, tag);
  }
  uint32_t GetNewTag(uint32_t tag,
                     const BFSIteratorInput& input) const override;

 private:
  std::unique_ptr<BFSPathArbiterInterface> inner_;
};

// Drops a path whose score from the start falls more than the threshold
// below the best known at its end.
class BFSPathPruner : public BFSPrunerInterface {
 public:
  explicit BFSPathPruner(float threshold) : threshold_(threshold) {}

  bool CanPrune(int start_vertex, int end_vertex, float score) const override;
  void ResetFrom(int vertex) override { recorder_.ResetFrom(vertex); }

 private:
  const float threshold_;
  // Learns from every path it keeps.
  mutable LatticeBestPathFromStartRecorder recorder_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BFS_PATH_POLICIES_H_
