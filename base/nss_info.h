// The cached lookup behind the user and group functions of
// base/user_lookup.h: one cache per instance of the template, positive and
// negative answers kept for --nsscache_timeout seconds.
#ifndef BASE_NSS_INFO_H_
#define BASE_NSS_INFO_H_

#include <errno.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "absl/base/const_init.h"
#include "absl/debugging/leak_check.h"
#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"

ABSL_DECLARE_FLAG(int, nsscache_timeout);

namespace base {
namespace nss_internal {

// The buffer starts at 1024 bytes, grows ×8 below 512 KiB and ×2 from there;
// a database still answering ERANGE at 64 MiB counts as "not found".
constexpr size_t kInitialBufferSize = 1024;
constexpr size_t kFastGrowthLimit = 524288;
constexpr size_t kMaxBufferSize = size_t{64} << 20;

inline size_t GrownBufferSize(size_t size) {
  return size < kFastGrowthLimit ? size * 8 : size * 2;
}

}  // namespace nss_internal

// Key: the cache key (uid, gid or string); KeyArg: what the database call
// takes (the same, or const char*); Entry: passwd or group; GetFunction: a
// getpwuid_r-shaped call.
template <typename Key, typename KeyArg, typename Entry,
          int (*GetFunction)(KeyArg, Entry*, char*, size_t, Entry**)>
class NSSInfo {
 public:
  struct CacheRec {
    bool found = false;
    Entry entry{};  // its strings point into `buffer`
    std::string buffer;
    absl::Time expiry;
  };

  NSSInfo()
      : timeout_(absl::Seconds(absl::GetFlag(FLAGS_nsscache_timeout))) {}

  // Whether the key was found; when it was, result() holds the entry.
  bool Lookup(const Key& key) {
    {
      absl::MutexLock lock(&cache_lock_);
      if (cache_ == nullptr) cache_ = new Cache;
      result_.reset();
      auto it = cache_->find(key);
      if (it != cache_->end()) {
        if (absl::Now() <= it->second->expiry) {
          if (!it->second->found) return false;
          result_ = it->second;
          return true;
        }
        cache_->erase(it);
      }
    }

    auto record = std::make_shared<CacheRec>();
    record->buffer.resize(nss_internal::kInitialBufferSize);
    for (;;) {
      Entry* answer = nullptr;
      int error;
      {
        absl::MutexLock lock(&get_lock_);
        absl::LeakCheckDisabler disable_leak_check;
        error = GetFunction(KeyArgument(key), &record->entry,
                            &record->buffer[0], record->buffer.size(),
                            &answer);
      }
      if (error == 0 && answer != nullptr) {
        record->found = true;
        break;
      }
      if (error != ERANGE ||
          record->buffer.size() >= nss_internal::kMaxBufferSize) {
        break;
      }
      record->buffer.resize(
          nss_internal::GrownBufferSize(record->buffer.size()));
    }
    record->expiry = absl::Now() + timeout_;
    {
      absl::MutexLock lock(&cache_lock_);
      cache_->emplace(key, record);  // another thread's record stays
    }
    if (record->found) result_ = record;
    return record->found;
  }

  // Forgets every cached answer of this database; for tests.
  static void ClearCacheForTesting() {
    absl::MutexLock lock(&cache_lock_);
    if (cache_ != nullptr) cache_->clear();
  }

  // The entry found by the last Lookup, sharing ownership of its record.
  std::shared_ptr<const Entry> result() const {
    if (result_ == nullptr) return nullptr;
    return std::shared_ptr<const Entry>(result_, &result_->entry);
  }

 private:
  using Cache = std::map<Key, std::shared_ptr<CacheRec>>;

  static KeyArg KeyArgument(const Key& key) {
    if constexpr (std::is_same<Key, std::string>::value) {
      return key.c_str();
    } else {
      return key;
    }
  }

  static absl::Mutex cache_lock_;
  static Cache* cache_ ABSL_GUARDED_BY(cache_lock_);
  static absl::Mutex get_lock_;

  std::shared_ptr<CacheRec> result_;
  const absl::Duration timeout_;
};

template <typename Key, typename KeyArg, typename Entry,
          int (*GetFunction)(KeyArg, Entry*, char*, size_t, Entry**)>
absl::Mutex NSSInfo<Key, KeyArg, Entry, GetFunction>::cache_lock_(
    absl::kConstInit);
template <typename Key, typename KeyArg, typename Entry,
          int (*GetFunction)(KeyArg, Entry*, char*, size_t, Entry**)>
typename NSSInfo<Key, KeyArg, Entry, GetFunction>::Cache*
    NSSInfo<Key, KeyArg, Entry, GetFunction>::cache_ = nullptr;
template <typename Key, typename KeyArg, typename Entry,
          int (*GetFunction)(KeyArg, Entry*, char*, size_t, Entry**)>
absl::Mutex NSSInfo<Key, KeyArg, Entry, GetFunction>::get_lock_(
    absl::kConstInit);

}  // namespace base

#endif  // BASE_NSS_INFO_H_
