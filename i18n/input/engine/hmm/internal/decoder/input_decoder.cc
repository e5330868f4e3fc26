#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using lib::lattice::kMaxVertexIndex;

// Every vertex stays below kMaxVertexIndex, which stands for "the last
// vertex" in ranges.
bool FitsVertexRange(int64_t vertex) { return vertex < kMaxVertexIndex; }

}  // namespace

InputDecoder::InputDecoder()
    : bulk_builder_(this, /*prune=*/false, /*confident=*/false) {}

void InputDecoder::ResetDecoderSetting(const proto::DecoderSetting& setting) {
  ResetFrom(0);
  input_lattice_ = InputLattice(setting.max_input_lattice_in_edges());
  bulk_vertex_limit_ = setting.max_input_length();
  bulk_builder_.set_prune(setting.prune_bulk_input_leaf_nodes());
  bool confident = true;
  for (const proto::SubStateDecoderSetting& sub : setting.sub_state_decoder_setting()) {
    if (sub.type() == proto::SubStateDecoderSetting::CONFIDENT_STATE_DECODER) {
      confident = false;
    }
  }
  bulk_builder_.set_confident(confident);
}

void InputDecoder::ResetFrom(int vertex) {
  EndBulkInput();
  if (vertex >= 0 && vertex < input_lattice_.vertex_count()) {
    input_lattice_.ResetFrom(static_cast<int16_t>(vertex));
  }
}

void InputDecoder::EndBulkInput() {
  bulk_start_vertex_ = -1;
  bulk_builder_.Reset();
}

int InputDecoder::Push(const std::vector<ScoredInput>& inputs,
                       InputType input_type) {
  EndBulkInput();
  const int last = input_lattice_.last_vertex();
  if (inputs.empty()) return last;
  if (!FitsVertexRange(last + 1)) {
    LOG(ERROR) << "Input step at vertex " << last
               << " would leave the vertex range";
    return -1;
  }
  float best_score = -10000.0f;
  const ScoredInput* best = nullptr;
  for (const ScoredInput& input : inputs) {
    if (input.score > best_score) {
      best_score = input.score;
      best = &input;
    }
  }
  for (const ScoredInput& input : inputs) {
    const bool confident = input.score == best_score;
    std::string confident_string;
    if (confident) {
      confident_string = input.text;
    } else if (best != nullptr) {
      confident_string = best->text;
    }
    input_lattice_.AddEdge(InputEdge(input.score, input.second_score,
                                     confident, input_type, input.text,
                                     std::move(confident_string), last,
                                     last + 1));
  }
  return input_lattice_.last_vertex();
}

int InputDecoder::AddInputEdge(int start, int end, const ScoredInput& input,
                               InputType input_type, bool confident,
                               const std::string* confident_string) {
  const int last = input_lattice_.last_vertex();
  if (start < 0 || start >= end || (end != last && end != last + 1) ||
      !FitsVertexRange(end)) {
    LOG(ERROR) << "Invalid input edge start_vertex: " << start
               << " end_vertex: " << end << " largest: " << last;
    return -1;
  }
  EndBulkInput();
  std::string reading;
  if (confident) {
    reading = input.text;
  } else if (confident_string != nullptr) {
    reading = *confident_string;
  }
  input_lattice_.AddEdge(InputEdge(input.score, input.score, confident,
                                   input_type, input.text, std::move(reading),
                                   start, end));
  return input_lattice_.last_vertex();
}

bool InputDecoder::IsValidBulkInputRange(const Range& range) const {
  const int last = input_lattice_.last_vertex();
  if (range.start == last && range.end == range.start) return true;
  return bulk_start_vertex_ >= 0 && range.start == bulk_start_vertex_ &&
         range.end == last;
}

bool InputDecoder::BulkInput(const std::vector<ScoredTokenSequence>& sequences,
                             InputType input_type, Range* range,
                             int* first_changed_vertex) {
  if (range == nullptr || !IsValidBulkInputRange(*range)) return false;
  if (bulk_start_vertex_ != range->start) {
    bulk_builder_.Reset();
    bulk_start_vertex_ = range->start;
  }
  first_changed_vertex_ = 0;
  const int16_t vertex_count =
      static_cast<int16_t>(std::max(input_lattice_.vertex_count(), 1));
  const int capacity = bulk_vertex_limit_ - vertex_count;
  // The closing vertex lies at most one past every node kept and added.
  int64_t highest_vertex = static_cast<int64_t>(bulk_start_vertex_) +
                           static_cast<int64_t>(bulk_builder_.nodes().size());
  for (const ScoredTokenSequence& sequence : sequences) {
    highest_vertex += sequence.tokens.size();
  }
  if (!FitsVertexRange(highest_vertex)) {
    LOG(ERROR) << "Bulk input from vertex " << bulk_start_vertex_
               << " would leave the vertex range";
    return false;
  }
  if (!bulk_builder_.Update(sequences, input_type, capacity)) return false;
  range->start = bulk_start_vertex_;
  range->end = input_lattice_.last_vertex();
  if (first_changed_vertex != nullptr) {
    *first_changed_vertex = first_changed_vertex_;
  }
  first_changed_vertex_ = 0;
  return true;
}

bool InputDecoder::Compact(const Range& range) {
  if (range.end != input_lattice_.last_vertex()) return false;
  input_lattice_.Compact(range.start, range.end);
  return true;
}

void InputDecoder::OnBulkInputResetFrom(int kept_node_count) {
  const int64_t keep = static_cast<int64_t>(bulk_start_vertex_) + kept_node_count;
  if (keep < input_lattice_.vertex_count()) {
    input_lattice_.ResetFrom(static_cast<int16_t>(keep));
  }
}

void InputDecoder::OnBulkInputEdgeAdded(const InputToken& token,
                                        InputType input_type, bool confident,
                                        int parent_node, int new_node) {
  input_lattice_.AddEdge(InputEdge(
      0.0f, 0.0f, confident, input_type, token.text, token.text, -1,
      token.language, static_cast<int16_t>(bulk_start_vertex_ + parent_node),
      static_cast<int16_t>(bulk_start_vertex_ + new_node)));
}

void InputDecoder::OnBulkInputUpdateFinished(
    const std::vector<LeafNodeInfo>& leaves, int kept_node_count) {
  first_changed_vertex_ = bulk_start_vertex_ + kept_node_count;
  const int closing = std::max(input_lattice_.vertex_count(), 1);
  for (const LeafNodeInfo& leaf : leaves) {
    input_lattice_.AddEdge(InputEdge(
        leaf.score, leaf.second_score, leaf.confident, /*input_type=*/0,
        std::string(), std::string(),
        static_cast<int16_t>(bulk_start_vertex_ + leaf.node),
        static_cast<int16_t>(closing)));
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
