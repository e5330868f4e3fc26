// The shared handle of data models and setting strings. A manager keeps one
// reference of each handle it hands out; replacing or withdrawing the object
// sets the handle's tag to obsolete (1) and drops the manager's reference,
// so holders keep a usable object until they fetch the new one.
//
//   refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>> model(
//       data_manager->RefAndGetDataModel("lm"));   // adopts the reference
//   if (model != nullptr && model->IsObsolete()) { ...fetch again... }
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TAGGED_REFCOUNTED_PTR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TAGGED_REFCOUNTED_PTR_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/string_view.h"

template <typename T>
class TaggedRefcountedPtr {
 public:
  static constexpr int32_t kCurrent = 0;
  static constexpr int32_t kObsolete = 1;

  // Owns `object` (may be null); count 1, tag current.
  explicit TaggedRefcountedPtr(T* object) : object_(object) {}
  TaggedRefcountedPtr(const TaggedRefcountedPtr&) = delete;
  TaggedRefcountedPtr& operator=(const TaggedRefcountedPtr&) = delete;

  T* get() const { return object_; }

  void IncRef() { refcount_.fetch_add(1, std::memory_order_relaxed); }
  // The caller that drops the last reference deletes the object and this
  // handle, and gets true.
  bool DecRef() {
    if (refcount_.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
    delete this;
    return true;
  }
  int32_t refcount() const {
    return refcount_.load(std::memory_order_relaxed);
  }

  // Written by a manager under its lock, read by holders without it.
  int32_t tag() const { return tag_.load(std::memory_order_relaxed); }
  void set_tag(int32_t tag) { tag_.store(tag, std::memory_order_relaxed); }
  bool IsObsolete() const { return tag() == kObsolete; }

 private:
  ~TaggedRefcountedPtr() { delete object_; }

  T* const object_;
  std::atomic<int32_t> refcount_{1};
  std::atomic<int32_t> tag_{kCurrent};
};

namespace refcount {

// Holds one reference of a handle with IncRef() and DecRef(); a raw pointer
// given to it is adopted with the reference it carries.
template <typename T>
class reffed_ptr {
 public:
  reffed_ptr() = default;
  explicit reffed_ptr(T* adopted) : ptr_(adopted) {}
  reffed_ptr(const reffed_ptr& other) : ptr_(other.ptr_) {
    if (ptr_ != nullptr) ptr_->IncRef();
  }
  reffed_ptr(reffed_ptr&& other) noexcept : ptr_(other.release()) {}
  reffed_ptr& operator=(reffed_ptr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~reffed_ptr() { reset(); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }
  bool operator!=(std::nullptr_t) const { return ptr_ != nullptr; }

  // Drops the reference held and adopts `adopted`.
  void reset(T* adopted = nullptr) {
    T* const old = ptr_;
    ptr_ = adopted;
    if (old != nullptr) old->DecRef();
  }
  // Hands the reference to the caller.
  T* release() {
    T* const ptr = ptr_;
    ptr_ = nullptr;
    return ptr;
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace refcount

// A reffed_ptr to a model handle whose model is viewed as the interface
// `Interface`. The view is a checked cast: a model that is not an
// `Interface` (a scheme naming the wrong class for a data id) is logged and
// the holder stays empty, as when the data is missing.
template <typename Handle, typename Interface>
class ReffedBasePtr {
 public:
  ReffedBasePtr() = default;
  // Adopts the reference `handle` carries; `data_id` names it in the log.
  ReffedBasePtr(Handle* handle, absl::string_view data_id) : handle_(handle) {
    if (handle == nullptr) return;
    typed_ = dynamic_cast<Interface*>(handle->get());
    if (typed_ == nullptr) {
      LOG(ERROR) << "The data model of data id \"" << data_id
                 << "\" does not have the interface its user expects.";
      handle_.reset();
    }
  }

  ReffedBasePtr(const ReffedBasePtr&) = default;
  ReffedBasePtr& operator=(const ReffedBasePtr&) = default;
  ReffedBasePtr(ReffedBasePtr&& other) noexcept
      : handle_(std::move(other.handle_)),
        typed_(std::exchange(other.typed_, nullptr)) {}
  ReffedBasePtr& operator=(ReffedBasePtr&& other) noexcept {
    handle_ = std::move(other.handle_);
    typed_ = std::exchange(other.typed_, nullptr);
    return *this;
  }

  Interface* get() const { return typed_; }
  Interface* operator->() const { return typed_; }
  Interface& operator*() const { return *typed_; }
  explicit operator bool() const { return typed_ != nullptr; }
  bool operator==(std::nullptr_t) const { return typed_ == nullptr; }
  bool operator!=(std::nullptr_t) const { return typed_ != nullptr; }

  // The shared handle, for its tag; null when empty.
  Handle* handle() const { return handle_.get(); }
  void reset() {
    handle_.reset();
    typed_ = nullptr;
  }

 private:
  refcount::reffed_ptr<Handle> handle_;
  Interface* typed_ = nullptr;
};

namespace i18n_input {
namespace engine {
namespace storage_utils {

// Drops the reference each non-null handle of the map holds, then clears
// the map.
template <typename Map>
void STLReleaseContainerPairSecondRefcountedPointers(Map* map) {
  for (auto& entry : *map) {
    if (entry.second != nullptr) entry.second->DecRef();
  }
  map->clear();
}

}  // namespace storage_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TAGGED_REFCOUNTED_PTR_H_
