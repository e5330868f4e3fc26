// The policy that makes LockFreeHashTable a map from an owned key to a
// mapped value; elements are pairs (key, value) as in std::map.
#ifndef UTIL_ZTL_LOCKFREE_HASHMAP_H_
#define UTIL_ZTL_LOCKFREE_HASHMAP_H_

#include <utility>

#include "util/ztl/lockfree_hashtable.h"

namespace ztl {
namespace internal_lockfree_hashmap {

template <typename K, typename V>
struct LockFreeHashMapPolicy {
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  static const K& Key(const value_type& value) { return value.first; }
};

}  // namespace internal_lockfree_hashmap

// A map from K to V whose lookups never lock (see lockfree_hashtable.h).
template <typename K, typename V, typename Hash, typename Eq>
using LockFreeHashMap = internal_lockfree_hashtable::LockFreeHashTable<
    internal_lockfree_hashmap::LockFreeHashMapPolicy<K, V>, Hash, Eq>;

}  // namespace ztl

#endif  // UTIL_ZTL_LOCKFREE_HASHMAP_H_
