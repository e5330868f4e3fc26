#include "i18n/input/engine/hmm/internal/storage/korean_bfs_target_entries.h"

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr int kMaxKoreanTargetPosition = 0xFFFF;

}  // namespace

uint64_t KoreanBFSTargetEntries::EncodeTokenStatusId(int vertex, int index,
                                                     bool is_target) {
  return static_cast<uint64_t>(vertex & 0xFFFF) |
         (static_cast<uint64_t>(static_cast<uint32_t>(index)) << 16) |
         (is_target ? kTargetStatusBit : 0);
}

void KoreanBFSTargetEntries::Add(const TokenDictBFSIteratorInput& input) {
  if (input.end_vertex < 0 || input.end_vertex > kMaxKoreanTargetPosition) {
    return;
  }
  if (entries_.size() <= static_cast<size_t>(input.end_vertex)) {
    entries_.resize(input.end_vertex + 1);
  }
  std::vector<Entry>& bucket = entries_[input.end_vertex];
  if (bucket.size() > kMaxKoreanTargetPosition) return;
  bucket.push_back({input, std::string(input.text)});
  // Only the copy is read: a view into it would move with the bucket.
  bucket.back().input.text = absl::string_view();
}

void KoreanBFSTargetEntries::PrepareEntries(int vertex) {
  vertex_ = vertex;
  index_ = 0;
}

void KoreanBFSTargetEntries::ResetFrom(int vertex) {
  if (vertex_ >= vertex) vertex_ = -1;
  const size_t kept = vertex < 0 ? 0 : static_cast<size_t>(vertex);
  if (entries_.size() > kept) entries_.resize(kept);
}

bool KoreanBFSTargetEntries::Remain() const {
  return vertex_ >= 0 && static_cast<size_t>(vertex_) < entries_.size() &&
         static_cast<size_t>(index_) < entries_[vertex_].size();
}

uint64_t KoreanBFSTargetEntries::GetStatusId() const {
  return EncodeTokenStatusId(vertex_, index_, /*is_target=*/true);
}

bool KoreanBFSTargetEntries::GetTokenValue(int32_t category, int32_t language,
                                           TokenValue* value) const {
  const Entry& entry = entries_[vertex_][index_];
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(entry.text, &code_point)) {
    LOG(ERROR) << "Only support target token of 1 character";
    return false;
  }
  value->language = static_cast<int16_t>(language);
  value->partial_match = false;
  value->token_id =
      code_point | kTargetCodePointBit | TokenCategoryBits(category);
  value->encoded_string = entry.text;
  return true;
}

const KoreanBFSTargetEntries::Entry* KoreanBFSTargetEntries::EntryOfStatus(
    uint64_t status) const {
  if (!IsTargetStatus(status)) return nullptr;
  const size_t vertex = status & 0xFFFF;
  const size_t index = (status >> 16) & 0xFFFF;
  if (vertex >= entries_.size() || index >= entries_[vertex].size()) {
    return nullptr;
  }
  return &entries_[vertex][index];
}

bool KoreanBFSTargetEntries::GetReversedLatticeEdgePath(
    uint64_t status, std::vector<lib::lattice::EdgeStub>* path) const {
  const Entry* const entry = EntryOfStatus(status);
  if (entry == nullptr || path == nullptr) return false;
  lib::lattice::EdgeStub edge;
  edge.vertex = entry->input.end_vertex;
  edge.index = entry->input.edge_index;
  path->assign(1, edge);
  return true;
}

bool KoreanBFSTargetEntries::GetPathRange(uint64_t status,
                                          lib::lattice::Range* range) const {
  const Entry* const entry = EntryOfStatus(status);
  if (entry == nullptr || range == nullptr) return false;
  range->start = entry->input.start_vertex;
  range->end = entry->input.end_vertex;
  return true;
}

bool KoreanBFSTargetEntries::GetPathWeight(uint64_t status,
                                           float* weight) const {
  const Entry* const entry = EntryOfStatus(status);
  if (entry == nullptr || weight == nullptr) return false;
  *weight = entry->input.weight;
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
