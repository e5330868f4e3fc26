// Doubly linked lists whose elements carry their own links, so that linking
// and unlinking never allocate. The link sits at a fixed byte offset inside
// the element. The std::unique_ptr form owns its elements.

#ifndef WORDFERRY_DEVICE_BASE_INTRUSIVE_LIST_H_
#define WORDFERRY_DEVICE_BASE_INTRUSIVE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "absl/log/check.h"

namespace wordferry {
namespace device {

// The links an element carries; both null while it is in no list.
struct IntrusiveListLink {
  IntrusiveListLink* prev = nullptr;
  IntrusiveListLink* next = nullptr;
};

// The link position of an element type that begins with its link.
inline constexpr size_t kIntrusiveListLinkAtStart = ~size_t{0};

// Walks a list forwards, or backwards when `kReverse`. Unlinking the current
// element invalidates the iterator; advance first.
template <typename T, size_t kLinkOffset, bool kReverse = false>
class IntrusiveListIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = T*;
  using difference_type = std::ptrdiff_t;
  using pointer = T**;
  using reference = T*;

  explicit IntrusiveListIterator(IntrusiveListLink* link) : link_(link) {}
  T* operator*() const { return ElementOf(link_); }
  IntrusiveListIterator& operator++() {
    link_ = kReverse ? link_->prev : link_->next;
    return *this;
  }
  bool operator==(const IntrusiveListIterator& other) const {
    return link_ == other.link_;
  }
  bool operator!=(const IntrusiveListIterator& other) const {
    return link_ != other.link_;
  }

 private:
  static constexpr size_t kOffset =
      kLinkOffset == kIntrusiveListLinkAtStart ? 0 : kLinkOffset;
  static T* ElementOf(IntrusiveListLink* link) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(link) - kOffset);
  }

  IntrusiveListLink* link_;
};

template <typename T, size_t kLinkOffset>
class IntrusiveListBase {
 public:
  using iterator = IntrusiveListIterator<T, kLinkOffset>;
  using reverse_iterator = IntrusiveListIterator<T, kLinkOffset, true>;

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
  // The element before `element`, or null at the start.
  T* previous(T* element) const {
    IntrusiveListLink* link = LinkOf(element)->prev;
    return link == nullptr ? nullptr : ElementOf(link);
  }

  iterator begin() const { return iterator(head_); }
  iterator end() const { return iterator(nullptr); }
  reverse_iterator rbegin() const { return reverse_iterator(tail_); }
  reverse_iterator rend() const { return reverse_iterator(nullptr); }

  // Unlinks `element` and hands it to OnDeallocate; returns the element that
  // followed it.
  T* erase(T* element) {
    T* following = next(element);
    Unlink(element);
    OnDeallocate(element);
    return following;
  }
  // Unlinks the first element and hands it to OnDeallocate.
  void pop_front() {
    if (head_ != nullptr) erase(ElementOf(head_));
  }
  // Moves every element of `other` onto the end of this list; no hooks run.
  void merge_from(IntrusiveListBase* other) {
    if (other == this || other->head_ == nullptr) return;
    if (tail_ != nullptr) {
      tail_->next = other->head_;
      other->head_->prev = tail_;
    } else {
      head_ = other->head_;
    }
    tail_ = other->tail_;
    count_ += other->count_;
    other->head_ = other->tail_ = nullptr;
    other->count_ = 0;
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

  static constexpr size_t kOffset =
      kLinkOffset == kIntrusiveListLinkAtStart ? 0 : kLinkOffset;
  static IntrusiveListLink* LinkOf(T* element) {
    return reinterpret_cast<IntrusiveListLink*>(
        reinterpret_cast<uint8_t*>(element) + kOffset);
  }
  static T* ElementOf(IntrusiveListLink* link) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(link) - kOffset);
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

  // Links `element` before `position`; a null position appends.
  void LinkBefore(T* position, T* element) {
    if (position == nullptr) {
      LinkBack(element);
      return;
    }
    IntrusiveListLink* link = LinkOf(element);
    DCHECK(link->prev == nullptr && link->next == nullptr && head_ != link)
        << "Element is already in a list";
    IntrusiveListLink* at = LinkOf(position);
    link->next = at;
    link->prev = at->prev;
    if (at->prev != nullptr) {
      at->prev->next = link;
    } else {
      head_ = link;
    }
    at->prev = link;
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
  void push_front(T* element) { this->LinkBefore(this->front(), element); }
  // Links `element` before `position`; a null position appends.
  void insert(T* position, T* element) { this->LinkBefore(position, element); }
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
  void push_front(std::unique_ptr<T> element) {
    this->LinkBefore(this->front(), element.release());
  }
  void insert(T* position, std::unique_ptr<T> element) {
    this->LinkBefore(position, element.release());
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
