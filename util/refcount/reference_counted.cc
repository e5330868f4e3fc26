#include "util/refcount/reference_counted.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "absl/strings/str_format.h"
#include "base/stack_dump.h"

namespace util {

void RefTracker::Add(const void* owner) {
  // Captured before locking; this function's own frame is left out.
  base::SavedStackTrace stack;
  stack.CreateCurrent(1);
  absl::MutexLock lock(&mutex_);
  auto [entry, inserted] = owners_.try_emplace(owner);
  StackTrace& trace = entry->second;
  if (!inserted) {
    trace.ambiguous = true;
    ++trace.count;
    return;
  }
  trace.depth = std::min(stack.depth, kMaxStackDepth);
  std::copy(stack.frames, stack.frames + trace.depth, trace.frames);
}

void RefTracker::Remove(const void* owner) {
  absl::MutexLock lock(&mutex_);
  auto entry = owners_.find(owner);
  if (entry == owners_.end()) return;
  if (entry->second.count <= 1) {
    owners_.erase(entry);
  } else {
    --entry->second.count;
  }
}

std::string RefTracker::ListOwners(int* total) const {
  std::vector<std::pair<const void*, StackTrace>> owners;
  {
    absl::ReaderMutexLock lock(&mutex_);
    owners.assign(owners_.begin(), owners_.end());
  }
  std::string report;
  int sum = 0;
  for (const auto& [owner, trace] : owners) {
    absl::StrAppendFormat(&report, "===== owner %p =====\n", owner);
    if (trace.ambiguous) {
      report += "reported stack trace may be incorrect (ambiguous owner)\n";
    }
    if (trace.count != 1) {
      absl::StrAppendFormat(&report, "currently held %d times by owner\n",
                            trace.count);
    }
    base::DumpPCAndStackTrace(nullptr, trace.frames, trace.depth,
                              base::DebugWriteToString, &report);
    sum += trace.count;
  }
  if (total != nullptr) *total = sum;
  return report;
}

ReferenceCounted::ReferenceCounted() = default;

ReferenceCounted::ReferenceCounted(ReferenceCountedType type,
                                   const void* owner) {
  if (type == kUntrackedReferences) return;
  tracking_ = std::make_unique<TrackingRecord>();
  tracking_->type = type;
  tracking_->tracker.Add(owner);
}

ReferenceCounted::~ReferenceCounted() = default;

void ReferenceCounted::Ref() const {
  ref_count_.fetch_add(1, std::memory_order_relaxed);
}

bool ReferenceCounted::Unref() const {
  // The last holder need not write the count before deleting.
  if (ref_count_.load(std::memory_order_acquire) == 1 ||
      ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
    return true;
  }
  return false;
}

void ReferenceCounted::RefFor(const void* owner) const {
  Ref();
  if (tracking_ != nullptr) tracking_->tracker.Add(owner);
}

bool ReferenceCounted::UnrefFor(const void* owner) const {
  if (tracking_ != nullptr) tracking_->tracker.Remove(owner);
  return Unref();
}

bool ReferenceCounted::RefIsUnique() const {
  return ref_count_.load(std::memory_order_acquire) == 1;
}

std::string ReferenceCounted::ListOwners() const {
  std::string report;
  int tracked = 0;
  if (tracking_ != nullptr) report = tracking_->tracker.ListOwners(&tracked);
  const int count = ref_count_.load(std::memory_order_acquire);
  if (count != tracked) {
    absl::StrAppendFormat(&report, "held %d times by untracked owners",
                          count - tracked);
  }
  return report;
}

}  // namespace util
