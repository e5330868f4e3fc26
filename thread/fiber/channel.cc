#include "thread/fiber/channel.h"

#include <limits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "base/context.h"
#include "thread/fiber/cancellation.h"

namespace thread {
namespace internal {
namespace {

constexpr char kInternalSource[] = "./thread/fiber/channel-internal";

// Claims the select of `c` (its mu held) and takes it off `*head` if there.
void Notify(CaseState** head, CaseState* c) ABSL_NO_THREAD_SAFETY_ANALYSIS {
  CHECK(c->sel->picked == -1).AtLocation("thread/fiber/channel", 16)
      << "Double-notifing selector";
  if (c->prev != nullptr) Unlink(head, c);
  c->sel->picked = c->index;
  c->sel->cv.Signal();
}

void UnlockAndRelease(CaseState** head, CaseState* c)
    ABSL_NO_THREAD_SAFETY_ANALYSIS {
  Notify(head, c);
  c->sel->mu.Unlock();
}

// Locks both selectors, lower address first, when they differ and both are
// undecided; otherwise leaves both unlocked.
bool StartTransfer(CaseState* reader, CaseState* writer)
    ABSL_NO_THREAD_SAFETY_ANALYSIS {
  Selector* a = reader->sel;
  Selector* b = writer->sel;
  if (a == b) return false;
  if (b < a) std::swap(a, b);
  a->mu.Lock();
  b->mu.Lock();
  if (a->picked == -1 && b->picked == -1) return true;
  b->mu.Unlock();
  a->mu.Unlock();
  return false;
}

void Transfer(CaseState* writer, void* dst, TransferMode mode) {
  auto fn = reinterpret_cast<TransferFn>(writer->case_ref->arg2);
  fn(writer->case_ref->arg1, dst, mode);
}

void SetOk(CaseState* reader, bool ok) {
  *static_cast<bool*>(reader->case_ref->arg2) = ok;
}

}  // namespace

ChannelWaiterState::ChannelWaiterState(size_t capacity, const ValueOps& ops)
    : capacity_(capacity), ops_(ops) {
  CHECK(capacity_ < std::numeric_limits<size_t>::max())
      .AtLocation(kInternalSource, 85);
  // A product that overflows is a failed allocation, not a short buffer.
  void* mem = nullptr;
  if (capacity_ + 1 <= std::numeric_limits<size_t>::max() / ops_.size) {
    mem = ::operator new((capacity_ + 1) * ops_.size,
                         std::align_val_t{ops_.align}, std::nothrow);
  }
  if (mem == nullptr) {
    LOG(FATAL).AtLocation(kInternalSource, 78)
        << "Check failed: static_cast<T*>( ::operator new((capacity_ + 1) * "
           "sizeof(T), std::align_val_t{alignof(T)}, std::nothrow)) ";
  }
  buffer_ = static_cast<char*>(mem);
}

ChannelWaiterState::~ChannelWaiterState() {
  absl::MutexLock l(&mu);
  for (size_t k = 0; k < size; ++k) {
    ops_.destroy(Slot((head + k) % capacity_));
  }
  size = 0;
  ::operator delete(buffer_, std::align_val_t{ops_.align});
}

void ChannelWaiterState::Close() {
  absl::MutexLock l(&mu);
  CHECK(!closed_).AtLocation(kInternalSource, 94)
      << "Calling Close() on closed channel";
  CHECK(waiting_writers_ == nullptr).AtLocation(kInternalSource, 95)
      << "Calling Close() on channel with blocked writers";
  closed_ = true;
  CloseAndReleaseReaders();
}

void ChannelWaiterState::CloseAndReleaseReaders() {
  int count = 0;
  if (waiting_readers_ != nullptr) {
    CaseState* c = waiting_readers_;
    do {
      ++count;
      c = c->next;
    } while (c != waiting_readers_);
  }
  CaseState* c = waiting_readers_;
  for (int i = 0; i < count; ++i) {
    CaseState* next = c->next;
    absl::MutexLock l(&c->sel->mu);
    if (c->sel->picked == -1) {
      SetOk(c, false);
      Notify(&waiting_readers_, c);
    }
    c = next;
  }
}

CaseState* ChannelWaiterState::GetMatchingReader(CaseState* writer) {
  CaseState* head = waiting_readers_;
  if (head == nullptr) return nullptr;
  CaseState* c = head;
  do {
    if (StartTransfer(c, writer)) return c;
    c = c->next;
  } while (c != head);
  return nullptr;
}

CaseState* ChannelWaiterState::GetMatchingWriter(CaseState* reader) {
  CaseState* head = waiting_writers_;
  if (head == nullptr) return nullptr;
  CaseState* c = head;
  do {
    if (StartTransfer(reader, c)) return c;
    c = c->next;
  } while (c != head);
  return nullptr;
}

CaseState* ChannelWaiterState::GetWaitingWriter()
    ABSL_NO_THREAD_SAFETY_ANALYSIS {
  CaseState* head = waiting_writers_;
  if (head == nullptr) return nullptr;
  CaseState* c = head;
  do {
    c->sel->mu.Lock();
    if (c->sel->picked == -1) return c;
    c->sel->mu.Unlock();
    c = c->next;
  } while (c != head);
  return nullptr;
}

void ChannelWaiterState::BufferFromWriter(CaseState* writer) {
  Transfer(writer, Slot((head + size) % capacity_), kConstruct);
  ++size;
}

bool ChannelWaiterState::Rd::Handle(CaseState* state, bool may_register)
    ABSL_NO_THREAD_SAFETY_ANALYSIS {
  ChannelWaiterState* ch = ch_;
  absl::MutexLock l(&ch->mu);
  void* dst = state->case_ref->arg1;
  if (ch->size > 0) {
    state->sel->mu.Lock();
    if (state->sel->picked != -1) {
      state->sel->mu.Unlock();
      return true;
    }
    ch->ops_.take_slot(ch->Slot(ch->head), dst);
    SetOk(state, true);
    if (++ch->head == ch->capacity_) ch->head = 0;
    --ch->size;
    UnlockAndRelease(&ch->waiting_readers_, state);
    if (CaseState* writer = ch->GetWaitingWriter()) {
      ch->BufferFromWriter(writer);
      UnlockAndRelease(&ch->waiting_writers_, writer);
    }
    return true;
  }
  if (CaseState* writer = ch->GetMatchingWriter(state)) {
    Transfer(writer, dst, kAssign);
    SetOk(state, true);
    UnlockAndRelease(&ch->waiting_readers_, state);
    UnlockAndRelease(&ch->waiting_writers_, writer);
    return true;
  }
  absl::MutexLock sl(&state->sel->mu);
  if (state->sel->picked != -1) return true;
  if (ch->closed_) {
    SetOk(state, false);
    Notify(&ch->waiting_readers_, state);
    return true;
  }
  if (may_register) LinkTail(&ch->waiting_readers_, state);
  return false;
}

void ChannelWaiterState::Rd::Unregister(CaseState* state) {
  absl::MutexLock l(&ch_->mu);
  if (state->prev != nullptr) Unlink(&ch_->waiting_readers_, state);
}

bool ChannelWaiterState::Wr::Handle(CaseState* state, bool may_register)
    ABSL_NO_THREAD_SAFETY_ANALYSIS {
  ChannelWaiterState* ch = ch_;
  absl::MutexLock l(&ch->mu);
  CHECK(!ch->closed_).AtLocation(kInternalSource, 315)
      << "Calling Write() on closed channel";
  if (CaseState* reader = ch->GetMatchingReader(state)) {
    Transfer(state, reader->case_ref->arg1, kAssign);
    SetOk(reader, true);
    UnlockAndRelease(&ch->waiting_readers_, reader);
    UnlockAndRelease(&ch->waiting_writers_, state);
    return true;
  }
  state->sel->mu.Lock();
  if (state->sel->picked != -1) {
    state->sel->mu.Unlock();
    return true;
  }
  if (ch->size < ch->capacity_) {
    ch->BufferFromWriter(state);
    UnlockAndRelease(&ch->waiting_writers_, state);
    return true;
  }
  if (may_register) LinkTail(&ch->waiting_writers_, state);
  state->sel->mu.Unlock();
  return false;
}

void ChannelWaiterState::Wr::Unregister(CaseState* state) {
  absl::MutexLock l(&ch_->mu);
  if (state->prev != nullptr) Unlink(&ch_->waiting_writers_, state);
}

bool WriteUnlessCancelledOrExpired(const Case& write_case, util::Clock* clock) {
  if (Cancelled()) return false;
  return SelectUntil(clock, base::CurrentContext().deadline(),
                     CaseArray{OnCancel(), write_case}) == 1;
}

}  // namespace internal
}  // namespace thread
