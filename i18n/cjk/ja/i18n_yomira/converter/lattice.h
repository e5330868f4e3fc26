// The word lattice of the Japanese tokenizer over the bytes of a text:
// per position a list of the nodes that begin there and one of the nodes
// that end there, with nodes from a chunked pool.
#ifndef I18N_CJK_JA_I18N_YOMIRA_CONVERTER_LATTICE_H_
#define I18N_CJK_JA_I18N_YOMIRA_CONVERTER_LATTICE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/converter/node.h"

namespace i18n_yomira {

// Hands out runs of objects from chunks of `size`; a run never spans two
// chunks (so with n = 1 a chunk gives size - 1 objects).
template <typename T>
class FreeList {
 public:
  explicit FreeList(size_t size) : size_(size) {}
  FreeList(const FreeList&) = delete;
  FreeList& operator=(const FreeList&) = delete;

  // n consecutive objects; n must be below the chunk size.
  T* Alloc(size_t n) {
    if (current_index_ + n >= size_) {
      ++chunk_index_;
      current_index_ = 0;
    }
    if (chunk_index_ == chunks_.size()) {
      chunks_.push_back(std::make_unique<T[]>(size_));
    }
    T* result = chunks_[chunk_index_].get() + current_index_;
    current_index_ += n;
    return result;
  }
  // Keeps the first chunk for reuse and drops the others.
  void Free() {
    if (chunks_.size() > 1) chunks_.resize(1);
    current_index_ = 0;
    chunk_index_ = 0;
  }
  size_t chunk_count() const { return chunks_.size(); }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t current_index_ = 0;
  size_t chunk_index_ = 0;
  const size_t size_;
};

class NodeAllocator {
 public:
  static constexpr size_t kChunkSize = 1024;
  static constexpr size_t kMaxNodesSize = 8192;

  NodeAllocator() : freelist_(kChunkSize) {}

  // An initialised node, counted.
  Node* NewNode() {
    Node* node = freelist_.Alloc(1);
    node->Init();
    ++node_count_;
    return node;
  }
  void Free() {
    freelist_.Free();
    node_count_ = 0;
  }
  size_t node_count() const { return node_count_; }
  size_t max_nodes_size() const { return kMaxNodesSize; }
  const FreeList<Node>& freelist() const { return freelist_; }

 private:
  FreeList<Node> freelist_;
  size_t node_count_ = 0;
};

class Lattice {
 public:
  // Positions are 16-bit.
  static constexpr size_t kMaxKeyLength = 0xFFFF;

  Lattice();
  Lattice(const Lattice&) = delete;
  Lattice& operator=(const Lattice&) = delete;
  ~Lattice();

  // Spans the lattice over `text`: BOS alone ends at 0, EOS begins at the
  // end. A text longer than kMaxKeyLength leaves the lattice empty and
  // gives false.
  bool SetKey(absl::string_view text);
  void Clear();

  Node* NewNode() { return node_allocator_->NewNode(); }
  NodeAllocator* node_allocator() { return node_allocator_.get(); }

  // Heads of the lists; positions up to key length + 3.
  Node* begin_nodes(size_t pos) const { return begin_nodes_[pos]; }
  Node* end_nodes(size_t pos) const { return end_nodes_[pos]; }
  Node* bos_nodes() const { return end_nodes_[0]; }
  Node* eos_nodes() const { return begin_nodes_[key_.size()]; }

  // Inserts the bnext-linked `list` of new nodes, all beginning at `pos`,
  // in front of the lists; a node ends at pos + its key length, or at the
  // end of the lattice key.
  void Insert(size_t pos, Node* list);

  const std::string& key() const { return key_; }
  bool has_lattice() const { return !begin_nodes_.empty(); }

 private:
  std::string key_;
  std::vector<Node*> begin_nodes_;
  std::vector<Node*> end_nodes_;
  std::unique_ptr<NodeAllocator> node_allocator_;
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_CONVERTER_LATTICE_H_
