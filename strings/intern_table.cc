#include "strings/intern_table.h"

#include <cstring>
#include <new>

#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#include "absl/synchronization/mutex.h"
#include "base/arena.h"

namespace VANTRx_strings {
namespace {

constexpr size_t kBlockSize = 128;

// Hashes exactly `length` bytes at the pointer.
struct SizedSetHash {
  size_t length;
  size_t operator()(const char* p) const {
    return absl::Hash<absl::string_view>()(absl::string_view(p, length));
  }
};

// Both null, or both non-null with equal bytes over `length`.
struct SizedSetEqual {
  size_t length;
  bool operator()(const char* a, const char* b) const {
    if (a == nullptr || b == nullptr) return a == b;
    return std::memcmp(a, b, length) == 0;
  }
};

// A shared lock that does nothing when there is no mutex.
class ReaderMutexLockMaybe {
 public:
  explicit ReaderMutexLockMaybe(absl::Mutex* mu) : mu_(mu) {
    if (mu_ != nullptr) mu_->ReaderLock();
  }
  ~ReaderMutexLockMaybe() {
    if (mu_ != nullptr) mu_->ReaderUnlock();
  }

 private:
  absl::Mutex* const mu_;
};

class MutexLockMaybe {
 public:
  explicit MutexLockMaybe(absl::Mutex* mu) : mu_(mu) {
    if (mu_ != nullptr) mu_->Lock();
  }
  ~MutexLockMaybe() {
    if (mu_ != nullptr) mu_->Unlock();
  }

 private:
  absl::Mutex* const mu_;
};

}  // namespace

class InternTable::SizedSet
    : public absl::flat_hash_set<const char*, SizedSetHash, SizedSetEqual> {
 public:
  explicit SizedSet(size_t length)
      : flat_hash_set(0, SizedSetHash{length}, SizedSetEqual{length}) {}
};

InternTable::InternTable(bool thread_safe)
    : strings_(new UnsafeArena(kBlockSize)),
      sets_arena_(new UnsafeArena(kBlockSize)),
      mutex_(thread_safe ? new absl::Mutex : nullptr) {}

InternTable::~InternTable() {
  // The sets' records live in the arena; their slot arrays on the heap.
  for (auto& entry : sets_) entry.second->~SizedSet();
}

InternTable::SizedSet* InternTable::FindSet(size_t length) const {
  const auto it = sets_.find(length);
  return it == sets_.end() ? nullptr : it->second;
}

absl::string_view InternTable::InternStringPiece(absl::string_view s) {
  MutexLockMaybe lock(mutex_.get());
  if (s.empty()) {
    has_empty_ = true;
    return EmptyView();
  }
  SizedSet*& set = sets_[s.size()];
  if (set == nullptr) {
    set = new (sets_arena_->GetMemory(sizeof(SizedSet), alignof(SizedSet)))
        SizedSet(s.size());
  }
  const auto it = set->find(s.data());
  if (it != set->end()) return absl::string_view(*it, s.size());
  char* copy = strings_->Alloc(s.size());
  std::memcpy(copy, s.data(), s.size());
  set->insert(copy);
  return absl::string_view(copy, s.size());
}

absl::string_view InternTable::FindStringPiece(absl::string_view s) const {
  ReaderMutexLockMaybe lock(mutex_.get());
  if (s.empty()) return has_empty_ ? EmptyView() : absl::string_view();
  const SizedSet* set = FindSet(s.size());
  if (set == nullptr) return absl::string_view();
  const auto it = set->find(s.data());
  if (it == set->end()) return absl::string_view();
  return absl::string_view(*it, s.size());
}

}  // namespace VANTRx_strings
