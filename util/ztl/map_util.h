// Lookup and insertion helpers for associative containers (std::map,
// std::set, std::unordered_map, absl's hash maps, ...). The "OrDie" forms
// stop the process when their precondition does not hold.
#ifndef UTIL_ZTL_MAP_UTIL_H_
#define UTIL_ZTL_MAP_UTIL_H_

#include <ostream>
#include <type_traits>
#include <utility>

#include "absl/log/check.h"

namespace ztl {
namespace internal_map_util {

// Streams a key or value in a fatal message; enumerators as their number.
template <typename T>
struct Printable {
  const T& value;
  friend std::ostream& operator<<(std::ostream& os, const Printable& p) {
    if constexpr (std::is_enum_v<T>) {
      return os << static_cast<std::underlying_type_t<T>>(p.value);
    } else {
      return os << p.value;
    }
  }
};
template <typename T>
Printable(const T&) -> Printable<T>;

// A map entry as "(key, value)".
template <typename K, typename V>
struct Printable<std::pair<K, V>> {
  const std::pair<K, V>& value;
  friend std::ostream& operator<<(std::ostream& os, const Printable& p) {
    return os << "(" << Printable<std::remove_const_t<K>>{p.value.first} << ", "
              << Printable<V>{p.value.second} << ")";
  }
};

}  // namespace internal_map_util

// The value of a present key; a missing key is fatal.
template <typename M>
const typename M::mapped_type& FindOrDie(const M& m,
                                         const typename M::key_type& key) {
  const auto it = m.find(key);
  CHECK(it != m.end()) << "Map key not found: "
                       << internal_map_util::Printable{key};
  return it->second;
}

template <typename M>
typename M::mapped_type& FindOrDie(M& m, const typename M::key_type& key) {
  const auto it = m.find(key);
  CHECK(it != m.end()) << "Map key not found: "
                       << internal_map_util::Printable{key};
  return it->second;
}

// The value of a present key, else a default-constructed value.
template <typename M>
const typename M::mapped_type& FindWithDefault(const M& m,
                                               const typename M::key_type& key) {
  // Never destroyed, so it outlives every caller.
  static const auto* const kDefault = new typename M::mapped_type();
  const auto it = m.find(key);
  return it == m.end() ? *kDefault : it->second;
}

// Insert and return true; false, leaving the container unchanged, when the
// key is present.
template <typename M>
bool InsertIfNotPresent(M* m, const typename M::key_type& key,
                        const typename M::mapped_type& data) {
  return m->emplace(key, data).second;
}

// For sets, and maps given a (key, value) pair.
template <typename M>
bool InsertIfNotPresent(M* m, const typename M::value_type& value) {
  return m->insert(value).second;
}

// Insertions whose key must be absent.
template <typename M>
void InsertOrDie(M* m, const typename M::key_type& key,
                 const typename M::mapped_type& data) {
  CHECK(InsertIfNotPresent(m, key, data))
      << "duplicate key: " << internal_map_util::Printable{key};
}

template <typename M>
void InsertOrDie(M* m, const typename M::value_type& value) {
  CHECK(InsertIfNotPresent(m, value))
      << "duplicate value: " << internal_map_util::Printable{value};
}

// Inserts a default value for a new key and returns it.
template <typename M>
typename M::mapped_type& InsertKeyOrDie(M* m, const typename M::key_type& key) {
  auto result = m->try_emplace(key);
  CHECK(result.second) << "duplicate key: "
                       << internal_map_util::Printable{key};
  return result.first->second;
}

// For maps to owned raw pointers: the key's value, first inserting a newly
// created object when the key is absent.
template <typename M>
typename M::mapped_type& LookupOrInsertNew(M* m,
                                           const typename M::key_type& key) {
  auto result = m->try_emplace(key, nullptr);
  if (result.second) {
    result.first->second = new std::remove_pointer_t<typename M::mapped_type>();
  }
  return result.first->second;
}

}  // namespace ztl

#endif  // UTIL_ZTL_MAP_UTIL_H_
