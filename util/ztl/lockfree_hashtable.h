// A chained hash table whose readers never lock, allocate or wait, for
// tables written rarely and read often from many threads. Writers (inserting
// a new key, growing, erasing) are serialised by one mutex.
//
// Nothing a reader may still hold is freed while the table lives: growing
// builds a new bucket array and keeps the old one, erasing unlinks a node and
// keeps it. Both are freed by the destructor only, which must not run while
// anybody uses the table. A node may sit in the chains of several bucket
// arrays; it counts the chains that hold it. Where a node cannot end a chain
// of the new array (its next pointer belongs to an older chain), a link node
// stands in for it.
//
// Usage (see lockfree_hashmap.h for the map policy):
//   LockFreeHashTable<LockFreeHashMapPolicy<std::string, int>,
//                     absl::container_internal::StringHash,
//                     absl::container_internal::StringEq> table(4);
//   table.try_emplace("a", 1);
//   auto it = table.find("a");
//   if (it != table.end()) Use(it->second);
#ifndef UTIL_ZTL_LOCKFREE_HASHTABLE_H_
#define UTIL_ZTL_LOCKFREE_HASHTABLE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "util/bits/bits.h"

namespace ztl {
namespace internal_lockfree_hashtable {

// Policy: key_type, mapped_type, value_type (holding both) and
// static const key_type& Key(const value_type&).
template <typename Policy, typename Hash, typename Eq>
class alignas(64) LockFreeHashTable {
 public:
  using key_type = typename Policy::key_type;
  using mapped_type = typename Policy::mapped_type;
  using value_type = typename Policy::value_type;

 private:
  struct Node {
    Node(bool value, Node* next_node) : next(next_node), is_value(value) {}
    std::atomic<Node*> next;
    uint8_t is_value;
    // Chains (of any array) holding the node, plus link nodes pointing to
    // it. Only touched under the write lock or in the destructor.
    int32_t refcount = 0;
  };

  struct ValueNode : Node {
    template <typename K, typename... Args>
    ValueNode(const K& key, Args&&... args)
        : Node(true, nullptr),
          value(std::piecewise_construct, std::forward_as_tuple(key),
                std::forward_as_tuple(std::forward<Args>(args)...)) {}
    value_type value;
  };

  struct LinkNode : Node {
    LinkNode(Node* next_node, ValueNode* value_node)
        : Node(false, next_node), target(value_node) {}
    ValueNode* target;
  };

  // One heap block: the header, then bucket_count bucket heads.
  struct Array {
    uint64_t bucket_count;
    uint64_t mask;
    std::atomic<Node*>* buckets() {
      return reinterpret_cast<std::atomic<Node*>*>(this + 1);
    }
  };

  static ValueNode* Resolve(Node* node) {
    return node->is_value ? static_cast<ValueNode*>(node)
                          : static_cast<LinkNode*>(node)->target;
  }

  template <bool kConst>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename LockFreeHashTable::value_type;
    using difference_type = std::ptrdiff_t;
    using reference =
        std::conditional_t<kConst, const value_type&, value_type&>;
    using pointer = std::conditional_t<kConst, const value_type*, value_type*>;

    Iterator() = default;
    // A const iterator from a mutable one.
    template <bool kOther, typename = std::enable_if_t<kConst && !kOther>>
    Iterator(const Iterator<kOther>& other)  // NOLINT
        : array_(other.array_), bucket_(other.bucket_), node_(other.node_) {}

    reference operator*() const { return Resolve(node_)->value; }
    pointer operator->() const { return &Resolve(node_)->value; }

    // Walks the rest of the chain, then the following buckets of the same
    // bucket array.
    Iterator& operator++() {
      node_ = node_->next.load(std::memory_order_relaxed);
      if (node_ == nullptr) SkipEmptyBuckets(bucket_ + 1);
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }

    // Positions compare by chain element; every end position is equal.
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.node_ == b.node_;
    }
    friend bool operator!=(const Iterator& a, const Iterator& b) {
      return a.node_ != b.node_;
    }

   private:
    friend class LockFreeHashTable;
    template <bool>
    friend class Iterator;

    Iterator(Array* array, uint64_t bucket, Node* node)
        : array_(array), bucket_(bucket), node_(node) {}

    void SkipEmptyBuckets(uint64_t bucket) {
      for (; bucket < array_->bucket_count; ++bucket) {
        node_ = array_->buckets()[bucket].load(std::memory_order_acquire);
        if (node_ != nullptr) {
          bucket_ = bucket;
          return;
        }
      }
      bucket_ = array_->bucket_count;
      node_ = nullptr;
    }

    Array* array_ = nullptr;
    uint64_t bucket_ = 0;
    Node* node_ = nullptr;
  };

 public:
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  // An empty table of the smallest power of two of buckets not below
  // `size` (1 for 0).
  explicit LockFreeHashTable(size_t size = 0, const Hash& hash = Hash(),
                             const Eq& eq = Eq())
      : hash_(hash), eq_(eq) {
    const int log2 = Bits::Log2Ceiling64(size);
    array_.store(AllocateArray(log2 <= 0 ? 1 : uint64_t{1} << log2),
                 std::memory_order_release);
  }
  LockFreeHashTable(const LockFreeHashTable&) = delete;
  LockFreeHashTable& operator=(const LockFreeHashTable&) = delete;

  ~LockFreeHashTable() {
    FreeArray(AcquireArray());
    for (Array* array : old_arrays_) FreeArray(array);
    for (Node* node : erased_nodes_) UnrefNode(node);
  }

  // Lock-free lookups.
  template <typename K>
  iterator find(const K& key) {
    return FindInternal(key);
  }
  template <typename K>
  const_iterator find(const K& key) const {
    return FindInternal(key);
  }

  // Inserts the key with a mapped value made from `args` unless present.
  // A present key is found without taking the lock and keeps its value.
  template <typename K, typename... Args>
  std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
    return TryEmplaceInternal(key, std::forward<Args>(args)...);
  }

  // Erases the element at `*iter`, which must come from the current bucket
  // array (an iterator taken before a growth dies with "Invalid iterator");
  // `*iter` becomes the end position.
  void erase(iterator& iter) ABSL_LOCKS_EXCLUDED(mu_) {
    absl::MutexLock lock(&mu_);
    EraseLocked(&iter);
  }

  // Erases `key` if present, finding and unlinking it under one hold of the
  // write lock. Returns the erased element, which stays readable while the
  // table lives, or null.
  template <typename K>
  const value_type* EraseKey(const K& key) ABSL_LOCKS_EXCLUDED(mu_) {
    absl::MutexLock lock(&mu_);
    iterator iter = FindInArray(AcquireArray(), hash_(key), key);
    if (iter.node_ == nullptr) return nullptr;
    const value_type* value = &*iter;
    EraseLocked(&iter);
    return value;
  }

  // Walks one snapshot of the current bucket array.
  iterator begin() { return Begin(); }
  iterator end() { return End(AcquireArray()); }
  const_iterator begin() const { return Begin(); }
  const_iterator end() const { return End(AcquireArray()); }

  size_t size() const { return count_.load(std::memory_order_acquire); }
  bool empty() const { return size() == 0; }
  size_t bucket_count() const { return AcquireArray()->bucket_count; }

 private:
  Array* AcquireArray() const { return array_.load(std::memory_order_acquire); }

  static iterator End(Array* array) {
    return iterator(array, array->bucket_count, nullptr);
  }

  iterator Begin() const {
    iterator iter(AcquireArray(), 0, nullptr);
    iter.SkipEmptyBuckets(0);
    return iter;
  }

  template <typename K>
  iterator FindInternal(const K& key) const {
    return FindInArray(AcquireArray(), hash_(key), key);
  }

  template <typename K>
  iterator FindInArray(Array* array, uint64_t hash, const K& key) const {
    const uint64_t index = hash & array->mask;
    for (Node* node = array->buckets()[index].load(std::memory_order_acquire);
         node != nullptr; node = node->next.load(std::memory_order_relaxed)) {
      if (eq_(Policy::Key(Resolve(node)->value), key)) {
        return iterator(array, index, node);
      }
    }
    return End(array);
  }

  template <typename K, typename... Args>
  std::pair<iterator, bool> TryEmplaceInternal(const K& key, Args&&... args)
      ABSL_LOCKS_EXCLUDED(mu_) {
    return InsertInternal(key, std::forward<Args>(args)...);
  }

  template <typename K, typename... Args>
  std::pair<iterator, bool> InsertInternal(const K& key, Args&&... args)
      ABSL_LOCKS_EXCLUDED(mu_) {
    const uint64_t hash = hash_(key);
    iterator found = FindInArray(AcquireArray(), hash, key);
    if (found.node_ != nullptr) return {found, false};

    absl::MutexLock lock(&mu_);
    Array* array = AcquireArray();
    found = FindInArray(array, hash, key);
    if (found.node_ != nullptr) return {found, false};
    if (static_cast<float>(array->bucket_count) * 0.7f <=
        static_cast<float>(count_.load(std::memory_order_acquire))) {
      Resize();
      array = AcquireArray();
    }
    auto* node = new ValueNode(key, std::forward<Args>(args)...);
    iterator inserted = InsertInArray(array, hash, node);
    count_.fetch_add(1, std::memory_order_acq_rel);
    return {inserted, true};
  }

  // Pushes `node` onto the head of its bucket's chain in `array`.
  iterator InsertInArray(Array* array, uint64_t hash, ValueNode* node)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    const uint64_t index = hash & array->mask;
    std::atomic<Node*>& bucket = array->buckets()[index];
    Node* head = bucket.load(std::memory_order_relaxed);
    Node* element = node;
    if (node->refcount == 0) {
      node->next.store(head, std::memory_order_relaxed);
    } else if (head != nullptr ||
               node->next.load(std::memory_order_relaxed) != nullptr) {
      // The node's next pointer belongs to an older chain.
      element = new LinkNode(head, node);
      ++node->refcount;
    }
    ++element->refcount;
    bucket.store(element, std::memory_order_release);
    return iterator(array, index, element);
  }

  void Resize() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    Array* old_array = AcquireArray();
    Array* new_array = AllocateArray(old_array->bucket_count * 2);
    for (uint64_t i = 0; i < old_array->bucket_count; ++i) {
      Node* node = old_array->buckets()[i].load(std::memory_order_relaxed);
      while (node != nullptr) {
        Node* next = node->next.load(std::memory_order_relaxed);
        ValueNode* value = Resolve(node);
        InsertInArray(new_array, hash_(Policy::Key(value->value)), value);
        node = next;
      }
    }
    old_arrays_.push_back(old_array);
    array_.store(new_array, std::memory_order_release);
  }

  void EraseLocked(iterator* iter) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_) {
    CHECK(iter->array_ == AcquireArray()) << "Invalid iterator";
    CHECK(iter->node_ != nullptr) << "Erasing the end position";
    std::atomic<Node*>& bucket = iter->array_->buckets()[iter->bucket_];
    Node* element = iter->node_;
    Node* next = element->next.load(std::memory_order_relaxed);
    Node* node = bucket.load(std::memory_order_relaxed);
    if (node == element) {
      bucket.store(next, std::memory_order_release);
    } else {
      while (node->next.load(std::memory_order_relaxed) != element) {
        node = node->next.load(std::memory_order_relaxed);
      }
      // The element keeps its own next pointer, so a reader standing on
      // it continues down the chain.
      node->next.store(next, std::memory_order_release);
    }
    erased_nodes_.push_back(element);
    count_.fetch_sub(1, std::memory_order_acq_rel);
    *iter = End(AcquireArray());
  }

  static Array* AllocateArray(uint64_t max_size) {
    CHECK_GE(max_size, 1u);
    CHECK_EQ((max_size - 1) & max_size, 0u);
    void* block = ::operator new(sizeof(Array) +
                                 max_size * sizeof(std::atomic<Node*>));
    Array* array = new (block) Array{max_size, max_size - 1};
    for (uint64_t i = 0; i < max_size; ++i) {
      new (&array->buckets()[i]) std::atomic<Node*>(nullptr);
    }
    return array;
  }

  static void FreeArray(Array* array) {
    for (uint64_t i = 0; i < array->bucket_count; ++i) {
      Node* node = array->buckets()[i].load(std::memory_order_relaxed);
      while (node != nullptr) {
        Node* next = node->next.load(std::memory_order_relaxed);
        UnrefNode(node);
        node = next;
      }
    }
    ::operator delete(array);
  }

  static void UnrefNode(Node* node) {
    if (node->refcount >= 2) {
      --node->refcount;
      return;
    }
    if (node->is_value) {
      delete static_cast<ValueNode*>(node);
    } else {
      auto* link = static_cast<LinkNode*>(node);
      UnrefNode(link->target);
      delete link;
    }
  }

  absl::Mutex mu_;
  std::vector<Array*> old_arrays_ ABSL_GUARDED_BY(mu_);
  std::vector<Node*> erased_nodes_ ABSL_GUARDED_BY(mu_);
  std::atomic<uint64_t> count_{0};
  Hash hash_;
  Eq eq_;
  // Read by every lookup; alone on its cache line.
  alignas(64) std::atomic<Array*> array_{nullptr};
};

}  // namespace internal_lockfree_hashtable
}  // namespace ztl

#endif  // UTIL_ZTL_LOCKFREE_HASHTABLE_H_
