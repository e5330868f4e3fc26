// A base for objects shared by counting references, which delete themselves
// when the last reference goes. With tracking on, a RefTracker records per
// owner how many references it holds and where it took the first, and
// reports them for diagnosing leaks.
//
//   class Model : public util::ReferenceCounted { ... };
//   Model* model = new Model;   // count 1
//   model->Ref();               // count 2
//   model->Unref();             // count 1
//   model->Unref();             // deleted
#ifndef UTIL_REFCOUNT_REFERENCE_COUNTED_H_
#define UTIL_REFCOUNT_REFERENCE_COUNTED_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

namespace util {

// 0 turns owner tracking off; any other value turns it on.
enum ReferenceCountedType : int32_t {
  kUntrackedReferences = 0,
  kTrackedReferences = 1,
};

class RefTracker {
 public:
  // Frames kept of the stack at which an owner took its first reference.
  static constexpr int kMaxStackDepth = 30;

  struct StackTrace {
    int32_t count = 1;
    // The owner took a further reference while recorded: the stack is that
    // of its first one.
    bool ambiguous = false;
    int32_t depth = 0;
    void* frames[kMaxStackDepth] = {};
  };

  // Records one reference of `owner`, with the caller's stack.
  void Add(const void* owner);
  // Forgets one reference of `owner`; an unknown owner is ignored.
  void Remove(const void* owner);
  // One section per owner, in increasing address order; `*total` receives
  // the sum of the references recorded.
  std::string ListOwners(int* total) const;

 private:
  mutable absl::Mutex mutex_;
  std::map<const void*, StackTrace> owners_ ABSL_GUARDED_BY(mutex_);
};

class ReferenceCounted {
 public:
  // Count 1, no tracking.
  ReferenceCounted();
  // Count 1; a non-zero `type` records `owner` as holding that reference.
  ReferenceCounted(ReferenceCountedType type, const void* owner);

  ReferenceCounted(const ReferenceCounted&) = delete;
  ReferenceCounted& operator=(const ReferenceCounted&) = delete;

  void Ref() const;
  // Deletes the object when this was the last reference; true then.
  bool Unref() const;
  void RefFor(const void* owner) const;
  // Drops one reference of `owner` from the tracker, then as Unref (also
  // for an owner the tracker does not know).
  bool UnrefFor(const void* owner) const;
  bool RefIsUnique() const;
  // The tracker's report and, when references were taken without an owner,
  // how many.
  std::string ListOwners() const;

 protected:
  virtual ~ReferenceCounted();

 private:
  struct TrackingRecord {
    ReferenceCountedType type;
    RefTracker tracker;
  };

  std::unique_ptr<TrackingRecord> tracking_;
  mutable std::atomic<int32_t> ref_count_{1};
};

}  // namespace util

#endif  // UTIL_REFCOUNT_REFERENCE_COUNTED_H_
