// A byte-labelled trie over an image used in place: a LOUDS tree, one
// terminal bit per node (set where a key ends) and one label byte per node
// (the byte of the edge into it). Key ids number the keys densely from 0
// in breadth-first order, shorter keys first.
//
// Image, little-endian int32 header: LOUDS bytes, terminal bytes, bits per
// label (8), label bytes; then the three areas in that order.
//
// Queries never read outside the image: a walk that leaves the tree, a
// label or terminal bit beyond its area, or a select beyond its count
// gives "not found".
#ifndef I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_LOUDS_TRIE_H_
#define I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_LOUDS_TRIE_H_

#include <cstddef>
#include <cstdint>

#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/simple_succinct_bit_vector_index.h"

namespace i18n_yomira {
namespace storage {
namespace louds {

class LoudsTrie {
 public:
  // Bytes of the buffer RestoreKeyString writes into; keys are at most
  // kMaxKeyLength bytes long.
  static constexpr int kMaxKeyLength = 256;
  static constexpr int kKeyBufferSize = kMaxKeyLength + 1;

  LoudsTrie() = default;
  LoudsTrie(const LoudsTrie&) = delete;
  LoudsTrie& operator=(const LoudsTrie&) = delete;

  // Opens the trie over `size` bytes of `image`. Fails (logging why) on a
  // header that is not this format's or whose areas do not fit in `size`.
  bool Open(const char* image, size_t size, size_t select0_samples,
            size_t select1_samples, size_t first_child_cache_size,
            size_t parent_cache_size, size_t terminal_select1_samples);
  void Close();

  // Moves to the child whose edge label is `label`. On false the node is
  // left at an unusable position; start again from the root.
  bool MoveToChildByLabel(char label, Louds::Node* node) const;
  // MoveToChildByLabel for each byte of `key`, stopping at the first
  // failure; true for an empty key.
  bool Traverse(absl::string_view key, Louds::Node* node) const;
  // The key id of `key`, or -1.
  int32_t ExactSearch(absl::string_view key) const;

  // The key spelled by the path from the root to `node`, written to the end
  // of `buffer` (kKeyBufferSize bytes, ending with a 0 at buffer[256]). An
  // empty view when the path is longer than kMaxKeyLength bytes or leaves
  // the tree.
  absl::string_view RestoreKeyString(Louds::Node node, char* buffer) const;
  // The key with id `key_id`; an empty view for a negative or unknown id.
  absl::string_view RestoreKeyString(int32_t key_id, char* buffer) const;
  // The node of key `key_id`; for an unknown id a position that is not a
  // node.
  void GetTerminalNodeFromKeyId(int32_t key_id, Louds::Node* node) const;

  const Louds& louds() const { return louds_; }
  // Bit node_id - 1 is set where a key ends; its rank is the key id.
  const SimpleSuccinctBitVectorIndex& terminal() const { return terminal_; }

 private:
  // The label of the edge into node `node_id`, or false beyond the labels.
  bool Label(int32_t node_id, char* label) const;

  Louds louds_;
  SimpleSuccinctBitVectorIndex terminal_;
  const char* edge_character_ = nullptr;
  int32_t edge_character_size_ = 0;
};

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_LOUDS_TRIE_H_
