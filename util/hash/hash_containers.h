// The compatibility hash containers: unordered containers whose string keys
// are hashed with the 32-bit seeded hash (seed 314159265).
#ifndef UTIL_HASH_HASH_CONTAINERS_H_
#define UTIL_HASH_HASH_CONTAINERS_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "absl/strings/string_view.h"
#include "util/hash/hash.h"

namespace VANTRx___gnu_cxx {

// Non-string keys hash as the standard library hashes them.
template <typename T>
struct hash : std::hash<T> {};

template <>
struct hash<absl::string_view> {
  size_t operator()(absl::string_view s) const {
    return VANTRx_Hash32StringWithSeed(s.data(), s.size(), 314159265);
  }
};

template <>
struct hash<std::string> : hash<absl::string_view> {};

template <typename Key, typename Hash = hash<Key>,
          typename Eq = std::equal_to<Key>,
          typename Alloc = std::allocator<Key>>
class hash_set : public std::unordered_set<Key, Hash, Eq, Alloc> {
  using Base = std::unordered_set<Key, Hash, Eq, Alloc>;

 public:
  hash_set() = default;
  explicit hash_set(size_t bucket_count, const Hash& hasher = Hash(),
                    const Eq& eq = Eq(), const Alloc& alloc = Alloc())
      : Base(bucket_count, hasher, eq, alloc) {}
  // Re-inserts every element into a table of the source's bucket count and
  // maximum load factor.
  hash_set(const hash_set& other)
      : Base(other.bucket_count(), other.hash_function(), other.key_eq(),
             other.get_allocator()) {
    this->max_load_factor(other.max_load_factor());
    this->insert(other.begin(), other.end());
  }
  hash_set(hash_set&&) = default;
  hash_set& operator=(const hash_set&) = default;
  hash_set& operator=(hash_set&&) = default;
};

template <typename Key, typename Value, typename Hash = hash<Key>,
          typename Eq = std::equal_to<Key>,
          typename Alloc = std::allocator<std::pair<const Key, Value>>>
class hash_map : public std::unordered_map<Key, Value, Hash, Eq, Alloc> {
  using Base = std::unordered_map<Key, Value, Hash, Eq, Alloc>;

 public:
  hash_map() = default;
  explicit hash_map(size_t bucket_count, const Hash& hasher = Hash(),
                    const Eq& eq = Eq(), const Alloc& alloc = Alloc())
      : Base(bucket_count, hasher, eq, alloc) {}
  hash_map(const hash_map& other)
      : Base(other.bucket_count(), other.hash_function(), other.key_eq(),
             other.get_allocator()) {
    this->max_load_factor(other.max_load_factor());
    this->insert(other.begin(), other.end());
  }
  hash_map(hash_map&&) = default;
  hash_map& operator=(const hash_map&) = default;
  hash_map& operator=(hash_map&&) = default;
};

}  // namespace VANTRx___gnu_cxx

#endif  // UTIL_HASH_HASH_CONTAINERS_H_
