// Doubly linked lists whose elements carry their own links, so that linking
// and unlinking never allocate. The link sits at a fixed byte offset inside
// the element. The std::unique_ptr form owns its elements.

#ifndef WORDFERRY_DEVICE_BASE_INTRUSIVE_LIST_H_
#define WORDFERRY_DEVICE_BASE_INTRUSIVE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/log/check.h"

namespace wordferry {
namespace device {

// The links an element carries; both null while it is in no list.
struct IntrusiveListLink {
  IntrusiveListLink* prev = nullptr;
  IntrusiveListLink* next = nullptr;
};

template <typename T, size_t kLinkOffset>
class IntrusiveListBase {
 public:
  IntrusiveListBase() = default;
  IntrusiveListBase(const IntrusiveListBase&) = delete;
  IntrusiveListBase& operator=(const IntrusiveListBase&) = delete;
  // Derived lists clear themselves, so that their own hooks run.
  virtual ~IntrusiveListBase() = default;

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  T* front() const { return head_ == nullptr ? nullptr : ElementOf(head_); }
  T* back() const { return tail_ == nullptr ? nullptr : ElementOf(tail_); }
  // The element after `element`, or null at the end.
  T* next(T* element) const {
    IntrusiveListLink* link = LinkOf(element)->next;
    return link == nullptr ? nullptr : ElementOf(link);
  }

  // Unlinks every element, first to last, handing each to OnDeallocate.
  void clear() {
    IntrusiveListLink* link = head_;
    while (link != nullptr) {
      IntrusiveListLink* next = link->next;
      link->prev = nullptr;
      link->next = nullptr;
      OnDeallocate(ElementOf(link));
      link = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

 protected:
  virtual void OnAdd(T* element) {}
  virtual void OnRemove(T* element) {}
  virtual void OnDeallocate(T* element) {}

  static IntrusiveListLink* LinkOf(T* element) {
    return reinterpret_cast<IntrusiveListLink*>(
        reinterpret_cast<uint8_t*>(element) + kLinkOffset);
  }
  static T* ElementOf(IntrusiveListLink* link) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(link) -
                                kLinkOffset);
  }

  void LinkBack(T* element) {
    IntrusiveListLink* link = LinkOf(element);
    DCHECK(link->prev == nullptr && link->next == nullptr && head_ != link)
        << "Element is already in a list";
    link->prev = tail_;
    link->next = nullptr;
    if (tail_ != nullptr) {
      tail_->next = link;
    } else {
      head_ = link;
    }
    tail_ = link;
    ++count_;
    OnAdd(element);
  }

  // `element` must be in this list.
  void Unlink(T* element) {
    IntrusiveListLink* link = LinkOf(element);
    if (link->prev != nullptr) {
      link->prev->next = link->next;
    } else {
      DCHECK(head_ == link) << "Element is not in this list";
      head_ = link->next;
    }
    if (link->next != nullptr) {
      link->next->prev = link->prev;
    } else {
      tail_ = link->prev;
    }
    link->prev = nullptr;
    link->next = nullptr;
    --count_;
  }

 private:
  IntrusiveListLink* head_ = nullptr;
  IntrusiveListLink* tail_ = nullptr;
  size_t count_ = 0;
};

// A list that does not own its elements.
template <typename T, size_t kLinkOffset = 0>
class IntrusiveList : public IntrusiveListBase<T, kLinkOffset> {
 public:
  ~IntrusiveList() override { this->clear(); }

  void push_back(T* element) { this->LinkBack(element); }
  // Unlinks `element` without calling a hook.
  T* take(T* element) {
    this->Unlink(element);
    return element;
  }
};

// Owns its elements: clearing or destroying the list deletes them, `take`
// hands one back to the caller.
template <typename T, size_t kLinkOffset>
class IntrusiveListUniquePtrBase : public IntrusiveListBase<T, kLinkOffset> {
 public:
  ~IntrusiveListUniquePtrBase() override { this->clear(); }

  void push_back(std::unique_ptr<T> element) {
    this->LinkBack(element.release());
  }
  // Unlinks `element` without calling a hook; the caller owns it.
  std::unique_ptr<T> take(T* element) {
    this->Unlink(element);
    return std::unique_ptr<T>(element);
  }

 protected:
  void OnDeallocate(T* element) override { delete element; }
};

template <typename T, size_t kLinkOffset>
class IntrusiveList<std::unique_ptr<T>, kLinkOffset>
    : public IntrusiveListUniquePtrBase<T, kLinkOffset> {};

}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_BASE_INTRUSIVE_LIST_H_
