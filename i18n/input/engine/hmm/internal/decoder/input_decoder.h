// The engine's input lattice and the three ways it grows: single steps,
// single edges and bulk token sequences merged into a prefix tree.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_INPUT_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_INPUT_DECODER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/bulk_input_lattice_builder.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class InputDecoder : public BulkInputLatticeBuilderDelegate {
 public:
  using Range = lib::lattice::Range;

  InputDecoder();

  // Empties the lattice, then takes the edge capacity, the bulk limits and
  // the bulk builder's flags from the setting.
  void ResetDecoderSetting(const proto::DecoderSetting& setting);
  // Closes any bulk input and keeps only the vertices below `vertex`.
  void ResetFrom(int vertex);
  void EndBulkInput();

  // One step from the last vertex to a new one; returns the new last vertex
  // (unchanged for no inputs), or -1 when the step would leave the 16-bit
  // vertex range.
  int Push(const std::vector<ScoredInput>& inputs, InputType input_type);
  // One edge ending at the last vertex or the next; returns the last vertex
  // afterwards, or -1 when refused.
  int AddInputEdge(int start, int end, const ScoredInput& input,
                   InputType input_type, bool confident,
                   const std::string* confident_string = nullptr);
  // Opens a bulk input at the last vertex (range start = end = last vertex)
  // or replaces the open one (its range as returned); on success the range
  // becomes [bulk start, last vertex].
  bool BulkInput(const std::vector<ScoredTokenSequence>& sequences,
                 InputType input_type, Range* range,
                 int* first_changed_vertex = nullptr);
  bool IsValidBulkInputRange(const Range& range) const;
  // Strips dead-end vertices inside a range that ends at the last vertex.
  bool Compact(const Range& range);

  void OnBulkInputEdgeAdded(const InputToken& token, InputType input_type,
                            bool confident, int parent_node,
                            int new_node) override;
  void OnBulkInputUpdateFinished(const std::vector<LeafNodeInfo>& leaves,
                                 int kept_node_count) override;
  void OnBulkInputResetFrom(int kept_node_count) override;

  const InputLattice& input_lattice() const { return input_lattice_; }
  int bulk_start_vertex() const { return bulk_start_vertex_; }
  int bulk_vertex_limit() const { return bulk_vertex_limit_; }

 private:
  InputLattice input_lattice_;
  BulkInputLatticeBuilder bulk_builder_;
  int32_t bulk_start_vertex_ = -1;
  int32_t bulk_vertex_limit_ = 0;
  int32_t first_changed_vertex_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_INPUT_DECODER_H_
