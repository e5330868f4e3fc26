// A string-keyed map that only grows, for process-wide caches that hand out
// references to their values: entries are never moved, changed or removed
// while the map lives. Readers share a lock; writers are serialised.

#ifndef I18N_IDENTIFIERS_GROWONLYSTRINGMAP_H_
#define I18N_IDENTIFIERS_GROWONLYSTRINGMAP_H_

#include <cstddef>
#include <string>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"

namespace i18n_identifiers {

template <typename V>
class GrowOnlyStringMap {
 public:
  explicit GrowOnlyStringMap(size_t initial_buckets) {
    map_.reserve(initial_buckets);
  }
  GrowOnlyStringMap(const GrowOnlyStringMap&) = delete;
  GrowOnlyStringMap& operator=(const GrowOnlyStringMap&) = delete;

  // The value stored under `key`, or null.
  const V* Find(absl::string_view key) const {
    absl::ReaderMutexLock lock(&mutex_);
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }

  // Stores `value` under `key` unless the key is present. Returns the stored
  // value and whether this call stored it.
  std::pair<const V*, bool> TryEmplace(absl::string_view key, V value) {
    absl::MutexLock lock(&mutex_);
    auto [it, inserted] = map_.try_emplace(std::string(key), std::move(value));
    return {&it->second, inserted};
  }

  size_t size() const {
    absl::ReaderMutexLock lock(&mutex_);
    return map_.size();
  }

 private:
  mutable absl::Mutex mutex_;
  absl::node_hash_map<std::string, V> map_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_GROWONLYSTRINGMAP_H_
