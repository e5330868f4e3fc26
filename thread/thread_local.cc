#include "thread/thread_local.h"

#include <vector>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/debugging/leak_check.h"
#include "absl/synchronization/mutex.h"
#include "base/per_thread.h"
#include "base/stack_dump.h"

namespace thread {
namespace local {
namespace internal {

// Serialises the slow paths: variable creation and destruction, first
// accesses and thread exit. Readers are CopyInstances calls.
ABSL_CONST_INIT absl::Mutex global_lock(absl::kConstInit);
bool inited ABSL_GUARDED_BY(global_lock) = false;
// Ids released by destroyed variables, most recent last.
std::vector<int32_t>* free_ids ABSL_GUARDED_BY(global_lock) = nullptr;
int64_t next_id ABSL_GUARDED_BY(global_lock) = 0;

// The slot holding the calling thread's table; its destructor runs at thread
// exit.
PER_THREAD_VARIABLE(ThreadInfo, per_thread);

namespace {

void LinkAtEnd(InstanceLink* head, InstanceLink* node) {
  node->prev = head->prev;
  node->next = head;
  head->prev->next = node;
  head->prev = node;
}

void Unlink(InstanceLink* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  node->next = nullptr;
  node->prev = nullptr;
}

}  // namespace

void Instance::Unref() const {
  if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Var::Var(Instance* prototype) : prototype_(prototype) {
  absl::MutexLock lock(&global_lock);
  if (free_ids == nullptr) {
    free_ids = new std::vector<int32_t>;
    next_id = 0;
    inited = true;
  }
  if (!free_ids->empty()) {
    id_ = free_ids->back();
    free_ids->pop_back();
  } else {
    id_ = next_id++;
  }
}

void* Var::SlowGet(absl::Span<Instance*>* span) {
  ThreadInfo* table = ThreadLocal_per_thread().pointer();
  Instance* clone = prototype_->Clone();
  clone->owner = table;
  absl::MutexLock lock(&global_lock);
  if (static_cast<uint64_t>(id_) >= table->instances.size()) {
    table->instances.resize(id_ + 1, nullptr);
  }
  *span = absl::MakeSpan(table->instances);
  table->instances[id_] = clone;
  if (instances_ == nullptr) {
    instances_ = new InstanceLink;
    instances_->next = instances_;
    instances_->prev = instances_;
  }
  LinkAtEnd(instances_, &clone->link);
  return clone->value;
}

void Var::CopyInstances(std::vector<const Instance*>* out) const {
  absl::ReaderMutexLock lock(&global_lock);
  if (instances_ == nullptr) return;
  size_t count = 0;
  for (InstanceLink* l = instances_->next; l != instances_; l = l->next) {
    ++count;
  }
  out->reserve(out->size() + count);
  for (InstanceLink* l = instances_->next; l != instances_; l = l->next) {
    l->instance->Ref();
    out->push_back(l->instance);
  }
}

Var::~Var() {
  std::vector<Instance*> released;
  {
    absl::MutexLock lock(&global_lock);
    if (base::ProcessIsDying()) {
      // Other threads' tables may be in any state; free nothing.
      absl::IgnoreLeak(instances_);
      absl::IgnoreLeak(prototype_);
      return;
    }
    if (instances_ != nullptr) {
      for (InstanceLink* l = instances_->next; l != instances_; l = l->next) {
        released.push_back(l->instance);
        l->instance->owner->instances[id_] = nullptr;
      }
      delete instances_;
      instances_ = nullptr;
    }
    free_ids->push_back(static_cast<int32_t>(id_));
  }
  for (Instance* instance : released) instance->Unref();
  prototype_->Unref();
}

ThreadInfo::~ThreadInfo() {
  std::vector<Instance*> released;
  {
    absl::MutexLock lock(&global_lock);
    if (!Var::per_thread_instances_.empty()) {
      Var::per_thread_instances_ = absl::Span<Instance*>();
    }
    for (Instance*& entry : instances) {
      if (entry == nullptr) continue;
      Unlink(&entry->link);
      released.push_back(entry);
      entry = nullptr;
    }
  }
  for (Instance* instance : released) instance->Unref();
}

}  // namespace internal
}  // namespace local
}  // namespace thread
