// A map from byte strings to values as a double-array trie with a tail pool:
// the branching part of the keys lives in two integer arrays, and the part of
// each key below its last branch lives in one tail record. Lookups, longest
// prefix matches and ordered traversal touch one array cell per byte.
//
//   ztl::CompactTrie<Handler*, false> trie;
//   trie.AddKeyValue("/data/", handler);
//   size_t matched;
//   Handler* const* h = trie.LongestMatch(path.data(), path.size(), &matched);
//
// With kOwnsValues (pointer values only) the trie deletes every value it
// drops: on overwrite, on removal and on destruction.
#ifndef UTIL_ZTL_COMPACTTRIE_H_
#define UTIL_ZTL_COMPACTTRIE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/string_view.h"

namespace ztl {

template <typename V, bool kOwnsValues = false>
class CompactTrie {
  static_assert(!kOwnsValues || std::is_pointer<V>::value,
                "only pointer values can be owned");

 public:
  class TraverseIterator;

  CompactTrie() { Reset(); }
  CompactTrie(const CompactTrie&) = delete;
  CompactTrie& operator=(const CompactTrie&) = delete;
  ~CompactTrie() { ReleaseAll(); }

  // Inserts the key, or overwrites the value of an equal key.
  void AddKeyValue(absl::string_view key, V value);

  // The value of exactly `key`, or null.
  const V* GetValue(absl::string_view key) const {
    return GetValueHelper(key);
  }

  // The value of the longest stored key that is a prefix of key[0, length),
  // with that key's length in *matched_length; null (and 0) when none is.
  const V* LongestMatch(const char* key, size_t length,
                        size_t* matched_length) const;

  // Removes the key; false when it is not stored. An owned value is deleted.
  bool Remove(absl::string_view key);

  size_t size() const { return num_keys_; }
  bool empty() const { return num_keys_ == 0; }

  // Every key in byte order, a key before its extensions.
  TraverseIterator Traverse() const { return TraverseIterator(this); }

  class TraverseIterator {
   public:
    bool Done() const { return stack_.empty(); }
    void Next() {
      CHECK(!Done()) << "!Done()";
      Advance();
    }
    const std::string& key() const {
      CHECK(!Done()) << "!Done()";
      return key_;
    }
    const V& value() const {
      CHECK(!Done()) << "!Done()";
      return trie_->tails_[-trie_->base_[leaf_]].value;
    }

   private:
    friend class CompactTrie;
    struct Frame {
      int32_t state;
      int next_code;  // the next code of `state` to visit
      size_t depth;   // length of the key bytes that lead to `state`
    };

    explicit TraverseIterator(const CompactTrie* trie) : trie_(trie) {
      stack_.push_back({kRoot, 0, 0});
      Advance();
    }

    // Moves to the next leaf, depth first in code order; empties the stack
    // at the end.
    void Advance() {
      while (!stack_.empty()) {
        Frame& frame = stack_.back();
        if (frame.next_code >= kCodes) {
          stack_.pop_back();
          continue;
        }
        const int code = frame.next_code++;
        const int32_t t = trie_->base_[frame.state] + code;
        if (!trie_->IsChild(frame.state, t)) continue;
        key_.resize(frame.depth);
        if (code != 0) key_.push_back(static_cast<char>(code - 1));
        if (trie_->base_[t] <= 0) {
          char scratch[kPackedBytes];
          const absl::string_view rest =
              trie_->TailRest(-trie_->base_[t], scratch);
          key_.append(rest.data(), rest.size());
          leaf_ = t;
          return;
        }
        stack_.push_back({t, 0, key_.size()});
      }
    }

    const CompactTrie* trie_;
    std::vector<Frame> stack_;
    std::string key_;
    int32_t leaf_ = 0;
  };

 private:
  static constexpr int32_t kRoot = 1;
  static constexpr int kCodes = 257;  // end of key, then bytes 0..255
  static constexpr int32_t kInitialCells = 512;
  static constexpr int kPackedBytes = 7;

  struct Tail {
    // Bit 0 set: up to 7 bytes packed (length in bits 1-3, first byte in the
    // highest byte). Clear: a new[]-allocated varint length and the bytes.
    uint64_t rest = 1;
    V value{};
  };

  static int CodeOf(char c) { return static_cast<unsigned char>(c) + 1; }

  bool IsChild(int32_t state, int32_t t) const {
    return t > kRoot && t < static_cast<int32_t>(check_.size()) &&
           check_[t] == state;
  }
  bool IsFree(int32_t t) const {
    return t > kRoot && (t >= static_cast<int32_t>(check_.size()) ||
                         check_[t] <= 0);
  }

  void Reset();
  void ReleaseAll();
  void Grow(int32_t min_cells);
  void EnsureCell(int32_t t) {
    CHECK(0 <= t) << "AddKeyValue t=" << t;
    if (t >= static_cast<int32_t>(check_.size())) Grow(t + 1);
    CHECK(0 <= t && t < static_cast<int32_t>(check_.size()))
        << "AddKeyValue t=" << t;
  }
  void TakeCell(int32_t t, int32_t parent);
  void FreeCell(int32_t t);
  // The first base, walking the free list, at which every code in `codes`
  // (ascending) lands on a free cell.
  int32_t FindBase(const std::vector<int>& codes);
  void ChildCodes(int32_t state, std::vector<int>* codes) const;
  // Moves the children of `state` to the new base; returns where the cell
  // `watch` went (itself when it did not move).
  int32_t Relocate(int32_t state, int32_t new_base, int32_t watch);
  // Adds the transition on `code` from `state` to a fresh cell and returns
  // it; may move `state`'s children or another state's (*state follows when
  // the moved state holds it).
  int32_t AddChild(int32_t* state, int code);

  int32_t NewTail(absl::string_view rest, V value);
  void SetTailRest(int32_t tail, absl::string_view rest);
  void FreeTail(int32_t tail);
  // Packed rests are unpacked into `scratch`, which must outlive the view.
  absl::string_view TailRest(int32_t tail, char* scratch) const;
  void DropValue(V* value) {
    if constexpr (kOwnsValues) {
      delete *value;
      *value = nullptr;
    }
  }

  const V* GetValueHelper(absl::string_view key) const;

  std::vector<int32_t> base_;
  std::vector<int32_t> check_;
  std::vector<Tail> tails_;
  std::vector<int32_t> free_tails_;  // most recently freed last
  size_t num_keys_ = 0;
};

// ---------------------------------------------------------------------------
// Implementation.
//
// Cell 1 is the root. The transition from state s on code c (0 ends the key,
// byte b is b + 1) goes to t = base[s] + c and exists when check[t] == s. A
// used cell whose base is <= 0 is a leaf and -base indexes its tail record.
// Free cells (check <= 0) form a circular doubly linked list through cell 0:
// next = -check, previous = -base.

template <typename V, bool O>
void CompactTrie<V, O>::Reset() {
  base_.assign(kInitialCells, 0);
  check_.assign(kInitialCells, 0);
  // The free list: cells 2 .. end.
  const int32_t n = kInitialCells;
  for (int32_t c = 2; c < n; ++c) {
    check_[c] = -(c + 1 < n ? c + 1 : 0);
    base_[c] = -(c - 1 > kRoot ? c - 1 : 0);
  }
  check_[0] = -2;
  base_[0] = -(n - 1);
  // Code 0 of a base-1 state would land on the root itself.
  base_[kRoot] = 2;
  check_[kRoot] = 0;
}

template <typename V, bool O>
void CompactTrie<V, O>::ReleaseAll() {
  for (size_t i = 0; i < tails_.size(); ++i) {
    if ((tails_[i].rest & 1) == 0) {
      delete[] reinterpret_cast<char*>(tails_[i].rest);
      tails_[i].rest = 1;
    }
  }
  // Freed records hold null values.
  for (Tail& tail : tails_) DropValue(&tail.value);
}

template <typename V, bool O>
void CompactTrie<V, O>::Grow(int32_t min_cells) {
  CHECK(check_.size() > 0) << "check_.size() > 0";
  CHECK(base_.size() == check_.size()) << "base_.size() == check_.size()";
  const int32_t old_size = static_cast<int32_t>(check_.size());
  int32_t new_size = std::max(old_size + old_size / 4, old_size + kInitialCells);
  new_size = std::max(new_size, min_cells);
  base_.resize(new_size, 0);
  check_.resize(new_size, 0);
  // Append the new cells at the end of the free list, in order.
  const int32_t last = -base_[0];
  for (int32_t c = old_size; c < new_size; ++c) {
    base_[c] = -(c == old_size ? last : c - 1);
    check_[c] = -(c + 1 < new_size ? c + 1 : 0);
  }
  check_[last] = -old_size;  // last may be 0, the head itself
  base_[0] = -(new_size - 1);
}

template <typename V, bool O>
void CompactTrie<V, O>::TakeCell(int32_t t, int32_t parent) {
  EnsureCell(t);
  CHECK(IsFree(t)) << "AddKeyValue t=" << t;
  const int32_t next = -check_[t];
  const int32_t prev = -base_[t];
  check_[prev] = -next;
  base_[next] = -prev;
  check_[t] = parent;
  base_[t] = 0;
}

template <typename V, bool O>
void CompactTrie<V, O>::FreeCell(int32_t t) {
  // Push at the front of the list, where the next search starts.
  const int32_t first = -check_[0];
  check_[t] = -first;
  base_[t] = 0;  // previous: the head
  base_[first] = -t;
  check_[0] = -t;
}

template <typename V, bool O>
int32_t CompactTrie<V, O>::FindBase(const std::vector<int>& codes) {
  const int first_code = codes.front();
  for (;;) {
    for (int32_t f = -check_[0]; f != 0; f = -check_[f]) {
      const int32_t b = f - first_code;
      if (b < 1) continue;
      bool fits = true;
      for (size_t i = 1; i < codes.size() && fits; ++i) {
        fits = IsFree(b + codes[i]);
      }
      if (fits) return b;
    }
    // Beyond the arrays every cell is free.
    const int32_t b = std::max<int32_t>(
        1, static_cast<int32_t>(check_.size()) - first_code);
    Grow(b + codes.back() + 1);
    if (IsFree(b + first_code)) {
      bool fits = true;
      for (int code : codes) fits = fits && IsFree(b + code);
      if (fits) return b;
    }
  }
}

template <typename V, bool O>
void CompactTrie<V, O>::ChildCodes(int32_t state,
                                   std::vector<int>* codes) const {
  codes->clear();
  const int32_t b = base_[state];
  const int32_t end = std::min<int32_t>(b + kCodes,
                                        static_cast<int32_t>(check_.size()));
  for (int32_t t = std::max(b, kRoot + 1); t < end; ++t) {
    if (check_[t] == state) codes->push_back(t - b);
  }
}

template <typename V, bool O>
int32_t CompactTrie<V, O>::Relocate(int32_t state, int32_t new_base,
                                    int32_t watch) {
  std::vector<int> codes;
  ChildCodes(state, &codes);
  const int32_t old_base = base_[state];
  std::vector<int> grand;
  for (int code : codes) {
    const int32_t from = old_base + code;
    const int32_t to = new_base + code;
    TakeCell(to, state);
    base_[to] = base_[from];
    if (base_[from] > 0) {
      // The moved state's children point back at it.
      ChildCodes(from, &grand);
      for (int g : grand) check_[base_[from] + g] = to;
    }
    if (watch == from) watch = to;
    FreeCell(from);
  }
  base_[state] = new_base;
  return watch;
}

template <typename V, bool O>
int32_t CompactTrie<V, O>::AddChild(int32_t* state, int code) {
  int32_t t = base_[*state] + code;
  EnsureCell(t);
  if (IsFree(t)) {
    TakeCell(t, *state);
    return t;
  }
  // Taken by another state's child (or the root cell itself): move whichever
  // of the two states has fewer children, never the root.
  const int32_t owner = t > kRoot ? check_[t] : kRoot;
  std::vector<int> mine, theirs;
  ChildCodes(*state, &mine);
  if (owner != kRoot) ChildCodes(owner, &theirs);
  if (owner != kRoot && (*state == kRoot || theirs.size() <= mine.size())) {
    *state = Relocate(owner, FindBase(theirs), *state);
  } else {
    mine.push_back(code);
    std::sort(mine.begin(), mine.end());
    Relocate(*state, FindBase(mine), 0);
  }
  t = base_[*state] + code;
  TakeCell(t, *state);
  return t;
}

template <typename V, bool O>
int32_t CompactTrie<V, O>::NewTail(absl::string_view rest, V value) {
  int32_t index;
  if (!free_tails_.empty()) {
    index = free_tails_.back();
    free_tails_.pop_back();
  } else {
    index = static_cast<int32_t>(tails_.size());
    tails_.emplace_back();
  }
  tails_[index].rest = 1;
  SetTailRest(index, rest);
  tails_[index].value = std::move(value);
  return index;
}

template <typename V, bool O>
void CompactTrie<V, O>::SetTailRest(int32_t tail, absl::string_view rest) {
  uint64_t& word = tails_[tail].rest;
  if ((word & 1) == 0) delete[] reinterpret_cast<char*>(word);
  if (rest.size() <= kPackedBytes) {
    word = 1 | (static_cast<uint64_t>(rest.size()) << 1);
    for (size_t i = 0; i < rest.size(); ++i) {
      word |= static_cast<uint64_t>(static_cast<unsigned char>(rest[i]))
              << (56 - 8 * i);
    }
    return;
  }
  char varint[10];
  size_t n = 0;
  for (uint64_t v = rest.size(); ; v >>= 7) {
    varint[n++] = static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
    if (v < 0x80) break;
  }
  char* bytes = new char[n + rest.size()];
  std::memcpy(bytes, varint, n);
  std::memcpy(bytes + n, rest.data(), rest.size());
  word = reinterpret_cast<uint64_t>(bytes);
}

template <typename V, bool O>
absl::string_view CompactTrie<V, O>::TailRest(int32_t tail,
                                              char* scratch) const {
  const uint64_t word = tails_[tail].rest;
  if (word & 1) {
    const size_t length = (word >> 1) & 7;
    for (size_t i = 0; i < length; ++i) {
      scratch[i] = static_cast<char>(word >> (56 - 8 * i));
    }
    return absl::string_view(scratch, length);
  }
  const char* bytes = reinterpret_cast<const char*>(word);
  uint64_t length = 0;
  int shift = 0;
  size_t n = 0;
  for (;;) {
    const unsigned char b = static_cast<unsigned char>(bytes[n++]);
    length |= static_cast<uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
    shift += 7;
  }
  return absl::string_view(bytes + n, length);
}

template <typename V, bool O>
void CompactTrie<V, O>::FreeTail(int32_t tail) {
  uint64_t& word = tails_[tail].rest;
  if ((word & 1) == 0) delete[] reinterpret_cast<char*>(word);
  word = 1;
  DropValue(&tails_[tail].value);
  tails_[tail].value = V{};
  free_tails_.push_back(tail);
}

template <typename V, bool O>
void CompactTrie<V, O>::AddKeyValue(absl::string_view key, V value) {
  int32_t s = kRoot;
  size_t pos = 0;
  for (;;) {
    const int code = pos < key.size() ? CodeOf(key[pos]) : 0;
    const int32_t t = base_[s] + code;
    const absl::string_view rest =
        code == 0 ? absl::string_view() : key.substr(pos + 1);
    if (!IsChild(s, t)) {
      const int32_t leaf = AddChild(&s, code);
      base_[leaf] = -NewTail(rest, std::move(value));
      ++num_keys_;
      return;
    }
    if (base_[t] > 0) {
      CHECK(code != 0) << "already inserted? \"" << key << "\"";
      s = t;
      ++pos;
      continue;
    }
    // A leaf: the same key, or a tail to split.
    const int32_t tail = -base_[t];
    char scratch[kPackedBytes];
    const std::string old_rest(TailRest(tail, scratch));
    if (old_rest == rest) {
      if (key.empty()) {
        VLOG(3) << "empty key already present";
      } else if (code == 0) {
        VLOG(3) << "duplicated key (prefix): \"" << key << "\"";
      } else {
        VLOG(3) << "duplicated key: \"" << key << "\"";
      }
      DropValue(&tails_[tail].value);
      tails_[tail].value = std::move(value);
      return;
    }
    // One single-child state per common byte, then a branch into two
    // leaves; the old tail record follows its key to the new leaf.
    size_t common = 0;
    while (common < old_rest.size() && common < rest.size() &&
           old_rest[common] == rest[common]) {
      ++common;
    }
    int32_t state = t;
    base_[state] = 1;  // an inner state without children yet
    {
      std::vector<int> codes;
      for (size_t i = 0; i < common; ++i) {
        codes.assign(1, CodeOf(rest[i]));
        base_[state] = FindBase(codes);
        const int32_t child = base_[state] + codes[0];
        TakeCell(child, state);
        state = child;
        base_[state] = 1;
      }
    }
    const int old_code =
        common < old_rest.size() ? CodeOf(old_rest[common]) : 0;
    const int new_code = common < rest.size() ? CodeOf(rest[common]) : 0;
    std::vector<int> codes = {std::min(old_code, new_code),
                              std::max(old_code, new_code)};
    base_[state] = FindBase(codes);
    const int32_t old_leaf = base_[state] + old_code;
    const int32_t new_leaf = base_[state] + new_code;
    TakeCell(old_leaf, state);
    TakeCell(new_leaf, state);
    SetTailRest(tail, old_code == 0 ? absl::string_view()
                                    : absl::string_view(old_rest).substr(
                                          common + 1));
    base_[old_leaf] = -tail;
    base_[new_leaf] = -NewTail(
        new_code == 0 ? absl::string_view() : rest.substr(common + 1),
        std::move(value));
    ++num_keys_;
    return;
  }
}

template <typename V, bool O>
const V* CompactTrie<V, O>::GetValueHelper(absl::string_view key) const {
  int32_t s = kRoot;
  for (size_t pos = 0;; ++pos) {
    const int code = pos < key.size() ? CodeOf(key[pos]) : 0;
    const int32_t t = base_[s] + code;
    if (!IsChild(s, t)) return nullptr;
    if (base_[t] <= 0) {
      const int32_t tail = -base_[t];
      const absl::string_view rest =
          code == 0 ? absl::string_view() : key.substr(pos + 1);
      char scratch[kPackedBytes];
      return TailRest(tail, scratch) == rest ? &tails_[tail].value : nullptr;
    }
    if (code == 0) return nullptr;
    s = t;
  }
}

template <typename V, bool O>
const V* CompactTrie<V, O>::LongestMatch(const char* key, size_t length,
                                         size_t* matched_length) const {
  const V* best = nullptr;
  size_t best_length = 0;
  int32_t s = kRoot;
  for (size_t pos = 0;; ++pos) {
    // A stored key that ends here.
    const int32_t end = base_[s];
    if (IsChild(s, end) && base_[end] <= 0) {
      best = &tails_[-base_[end]].value;
      best_length = pos;
    }
    if (pos == length) break;
    const int32_t t = base_[s] + CodeOf(key[pos]);
    if (!IsChild(s, t)) break;
    if (base_[t] <= 0) {
      char scratch[kPackedBytes];
      const absl::string_view rest = TailRest(-base_[t], scratch);
      const absl::string_view left(key + pos + 1, length - pos - 1);
      if (left.substr(0, rest.size()) == rest) {
        best = &tails_[-base_[t]].value;
        best_length = pos + 1 + rest.size();
      }
      break;
    }
    s = t;
  }
  if (matched_length != nullptr) *matched_length = best_length;
  return best;
}

template <typename V, bool O>
bool CompactTrie<V, O>::Remove(absl::string_view key) {
  std::vector<int32_t> path = {kRoot};
  int32_t leaf = 0;
  for (size_t pos = 0;; ++pos) {
    const int32_t s = path.back();
    const int code = pos < key.size() ? CodeOf(key[pos]) : 0;
    const int32_t t = base_[s] + code;
    if (!IsChild(s, t)) return false;
    if (base_[t] <= 0) {
      const absl::string_view rest =
          code == 0 ? absl::string_view() : key.substr(pos + 1);
      char scratch[kPackedBytes];
      if (TailRest(-base_[t], scratch) != rest) return false;
      leaf = t;
      break;
    }
    if (code == 0) return false;
    path.push_back(t);
  }
  FreeTail(-base_[leaf]);
  FreeCell(leaf);
  --num_keys_;
  // Inner states left without children go too, deepest first.
  std::vector<int> codes;
  while (path.size() > 1) {
    ChildCodes(path.back(), &codes);
    if (!codes.empty()) break;
    FreeCell(path.back());
    path.pop_back();
  }
  return true;
}

}  // namespace ztl

#endif  // UTIL_ZTL_COMPACTTRIE_H_
