// Object pools: a bounded stack of idle objects in front of a factory, so
// that objects made and destroyed at a high rate are recycled instead.
// FreeList belongs to one owner and takes no lock; ThreadSafeFreeList may be
// shared by threads.
//
//   ThreadSafeFreeList<Record> pool(/*max_length=*/10);
//   Record* r = pool.New();   // the last pooled record, or a new one
//   ...
//   pool.Delete(r);           // pooled while there is room
//
// Objects come from an ObjectFactory, by default the process-wide
// TrivialFactory<T> (plain new and delete, value-initialised). A pooled
// object keeps whatever state it had when it was deleted. With the flag
// --use_freelists off, Delete always hands the object back to the factory.
#ifndef BASE_FREELIST_H_
#define BASE_FREELIST_H_

#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_format.h"
#include "absl/synchronization/mutex.h"
#include "base/singleton.h"

ABSL_DECLARE_FLAG(bool, use_freelists);

template <typename T>
class ObjectFactory {
 public:
  virtual ~ObjectFactory() = default;
  virtual T* New() = 0;
  // Null is ignored.
  virtual void Delete(T* object) = 0;
};

template <typename T>
class TrivialFactory : public ObjectFactory<T> {
 public:
  T* New() override { return new T(); }
  void Delete(T* object) override { delete object; }
};

// The operations of every pool, and the stack they share. The stack itself
// takes no lock: each pool decides how it is guarded.
template <typename T>
class AbstractFreeList {
 public:
  AbstractFreeList(const AbstractFreeList&) = delete;
  AbstractFreeList& operator=(const AbstractFreeList&) = delete;
  virtual ~AbstractFreeList() = default;

  virtual T* New() = 0;
  // Fills out[0..n).
  virtual void NewMany(T** out, int n) = 0;
  virtual void Delete(T* object) = 0;
  // Null entries are skipped.
  virtual void DeleteMany(T** objects, int n) = 0;
  virtual int size() const = 0;
  virtual bool CheckRep() const = 0;
  // False for an object that is already pooled.
  virtual bool CanDelete(const T* object) const = 0;
  // Hands every pooled object back to the factory.
  virtual void Clear() = 0;
  virtual std::string DebugString() const = 0;
  virtual int max_length() const = 0;

 protected:
  AbstractFreeList(int max_length, ObjectFactory<T>* factory)
      : slots_(new T*[max_length > 0 ? max_length : 0]),
        max_length_(max_length > 0 ? max_length : 0),
        factory_(factory) {}

  static ObjectFactory<T>* DefaultFactory() {
    return Singleton<TrivialFactory<T>>::get();
  }

  T* PopOrMake() {
    return length_ > 0 ? slots_[--length_] : factory_->New();
  }
  void PopOrMakeMany(T** out, int n) {
    int i = 0;
    for (; i < n && length_ > 0; ++i) out[i] = slots_[--length_];
    for (; i < n; ++i) out[i] = factory_->New();
  }
  void PushOrDestroy(T* object) {
    if (object == nullptr) return;
    if (length_ < max_length_ && absl::GetFlag(FLAGS_use_freelists)) {
      slots_[length_++] = object;
    } else {
      factory_->Delete(object);
    }
  }
  void PushOrDestroyMany(T** objects, int n) {
    const bool pool = absl::GetFlag(FLAGS_use_freelists);
    for (int i = 0; i < n; ++i) {
      T* object = objects[i];
      if (object == nullptr) continue;
      if (pool && length_ < max_length_) {
        slots_[length_++] = object;
      } else {
        factory_->Delete(object);
      }
    }
  }
  bool IsPooled(const T* object) const {
    for (int i = 0; i < length_; ++i) {
      if (slots_[i] == object) return true;
    }
    return false;
  }
  void DestroyAll() {
    while (length_ > 0) factory_->Delete(slots_[--length_]);
  }
  std::string Describe() const {
    return absl::StrFormat("size: %d, max_length: %d\n", length_, max_length_);
  }
  int length() const { return length_; }
  int capacity() const { return max_length_; }

 private:
  std::unique_ptr<T*[]> slots_;
  const int max_length_;
  int length_ = 0;
  ObjectFactory<T>* const factory_;
};

// A pool of one owner: no lock. Only the default factory behind it is
// process-wide (made once, safely under concurrent first use).
template <typename T>
class FreeList : public AbstractFreeList<T> {
 public:
  explicit FreeList(int max_length)
      : FreeList(max_length, AbstractFreeList<T>::DefaultFactory()) {}
  // `factory` is not owned and must outlive the pool.
  FreeList(int max_length, ObjectFactory<T>* factory)
      : AbstractFreeList<T>(max_length, factory) {}
  ~FreeList() override { this->DestroyAll(); }

  T* New() override { return this->PopOrMake(); }
  void NewMany(T** out, int n) override { this->PopOrMakeMany(out, n); }
  void Delete(T* object) override { this->PushOrDestroy(object); }
  void DeleteMany(T** objects, int n) override {
    this->PushOrDestroyMany(objects, n);
  }
  int size() const override { return this->length(); }
  bool CheckRep() const override { return true; }
  bool CanDelete(const T* object) const override {
    return !this->IsPooled(object);
  }
  void Clear() override { this->DestroyAll(); }
  std::string DebugString() const override { return this->Describe(); }
  int max_length() const override { return this->capacity(); }
};

// A pool shared by threads: every operation runs under the pool's mutex;
// the factory is called under it too.
template <typename T>
class ThreadSafeFreeList : public AbstractFreeList<T> {
 public:
  explicit ThreadSafeFreeList(int max_length)
      : ThreadSafeFreeList(max_length, AbstractFreeList<T>::DefaultFactory()) {}
  // `factory` is not owned and must outlive the pool.
  ThreadSafeFreeList(int max_length, ObjectFactory<T>* factory)
      : AbstractFreeList<T>(max_length, factory) {}
  ~ThreadSafeFreeList() override {
    absl::MutexLock lock(&mutex_);
    this->DestroyAll();
  }

  T* New() override {
    absl::MutexLock lock(&mutex_);
    return this->PopOrMake();
  }
  void NewMany(T** out, int n) override {
    absl::MutexLock lock(&mutex_);
    this->PopOrMakeMany(out, n);
  }
  void Delete(T* object) override {
    if (object == nullptr) return;
    absl::MutexLock lock(&mutex_);
    this->PushOrDestroy(object);
  }
  void DeleteMany(T** objects, int n) override {
    absl::MutexLock lock(&mutex_);
    this->PushOrDestroyMany(objects, n);
  }
  int size() const override {
    absl::ReaderMutexLock lock(&mutex_);
    return this->length();
  }
  bool CheckRep() const override { return true; }
  bool CanDelete(const T* object) const override {
    absl::ReaderMutexLock lock(&mutex_);
    return !this->IsPooled(object);
  }
  void Clear() override {
    absl::MutexLock lock(&mutex_);
    this->DestroyAll();
  }
  std::string DebugString() const override {
    absl::ReaderMutexLock lock(&mutex_);
    return this->Describe();
  }
  int max_length() const override { return this->capacity(); }

 private:
  mutable absl::Mutex mutex_;
};

#endif  // BASE_FREELIST_H_
