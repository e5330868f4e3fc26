// Bounded first-in-first-out channels whose reads and writes are select
// cases. Capacity 0 is a rendezvous: every value passes directly from a
// writer to a reader.
#ifndef THREAD_FIBER_CHANNEL_H_
#define THREAD_FIBER_CHANNEL_H_

#include <cstddef>
#include <new>
#include <utility>

#include "absl/synchronization/mutex.h"
#include "thread/fiber/select.h"

namespace thread {
namespace internal {

// Mode 0 constructs in raw storage; any other mode assigns to an object.
enum TransferMode : int { kConstruct = 0, kAssign = 1 };
using TransferFn = void (*)(void* src, void* dst, TransferMode mode);

template <typename T>
struct ObjectOps {
  static void CopyTransfer(void* src, void* dst, TransferMode mode) {
    const T& from = *static_cast<const T*>(src);
    if (mode == kConstruct) {
      new (dst) T(from);
    } else {
      *static_cast<T*>(dst) = from;
    }
  }
  static void MoveTransfer(void* src, void* dst, TransferMode mode) {
    T& from = *static_cast<T*>(src);
    if (mode == kConstruct) {
      new (dst) T(std::move(from));
    } else {
      *static_cast<T*>(dst) = std::move(from);
    }
  }
  // Moves the buffered value to the reader's destination, then destroys it.
  static void TakeSlot(void* slot, void* dst) {
    *static_cast<T*>(dst) = std::move(*static_cast<T*>(slot));
    static_cast<T*>(slot)->~T();
  }
  static void Destroy(void* slot) { static_cast<T*>(slot)->~T(); }
};

struct ValueOps {
  size_t size;
  size_t align;
  void (*take_slot)(void* slot, void* dst);
  void (*destroy)(void* slot);
};

// The part of a channel shared by all value types.
class ChannelWaiterState {
 public:
  ChannelWaiterState(size_t capacity, const ValueOps& ops);
  ~ChannelWaiterState();
  ChannelWaiterState(const ChannelWaiterState&) = delete;
  ChannelWaiterState& operator=(const ChannelWaiterState&) = delete;

  void Close();

  class Rd : public Selectable {
   public:
    explicit Rd(ChannelWaiterState* ch) : ch_(ch) {}
    bool Handle(CaseState* state, bool may_register) override;
    void Unregister(CaseState* state) override;

   private:
    ChannelWaiterState* ch_;
  };
  class Wr : public Selectable {
   public:
    explicit Wr(ChannelWaiterState* ch) : ch_(ch) {}
    bool Handle(CaseState* state, bool may_register) override;
    void Unregister(CaseState* state) override;

   private:
    ChannelWaiterState* ch_;
  };

  Rd* rd() { return &rd_; }
  Wr* wr() { return &wr_; }

 private:
  void* Slot(size_t i) { return buffer_ + i * ops_.size; }
  // Transfers a waiting writer's value into the slot behind the buffered
  // ones; the writer's selector is locked.
  void BufferFromWriter(CaseState* writer) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu);
  CaseState* GetMatchingReader(CaseState* writer)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu);
  CaseState* GetMatchingWriter(CaseState* reader)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu);
  CaseState* GetWaitingWriter() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu);
  void CloseAndReleaseReaders() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu);

  CaseState* waiting_readers_ ABSL_GUARDED_BY(mu) = nullptr;
  CaseState* waiting_writers_ ABSL_GUARDED_BY(mu) = nullptr;
  size_t capacity_;
  absl::Mutex mu;
  const ValueOps ops_;
  char* buffer_;
  size_t head ABSL_GUARDED_BY(mu) = 0;
  size_t size ABSL_GUARDED_BY(mu) = 0;
  bool closed_ ABSL_GUARDED_BY(mu) = false;
  Rd rd_{this};
  Wr wr_{this};
};

// A select over the current fiber's cancellation and `write_case` until the
// current context's deadline on `clock`; false at once when the fiber is
// already cancelled. True exactly when the write was chosen.
bool WriteUnlessCancelledOrExpired(const Case& write_case, util::Clock* clock);

template <typename T>
class ChannelState : public ChannelWaiterState {
 public:
  explicit ChannelState(size_t capacity)
      : ChannelWaiterState(capacity, kOps) {}

  Case ReadCase(T* dst, bool* ok) { return Case{rd(), dst, ok}; }
  Case WriteCase(const T* src) {
    return Case{wr(), const_cast<T*>(src),
                reinterpret_cast<void*>(&ObjectOps<T>::CopyTransfer)};
  }
  Case MoveWriteCase(T* src) {
    return Case{wr(), src,
                reinterpret_cast<void*>(&ObjectOps<T>::MoveTransfer)};
  }
  // The blocking read: false once the channel is closed and drained.
  bool Get(T* dst) {
    bool ok = false;
    Select(CaseArray{ReadCase(dst, &ok)});
    return ok;
  }

 private:
  static constexpr ValueOps kOps = {sizeof(T), alignof(T),
                                    &ObjectOps<T>::TakeSlot,
                                    &ObjectOps<T>::Destroy};
};

}  // namespace internal

template <typename T>
class Reader {
 public:
  explicit Reader(internal::ChannelState<T>* ch) : ch_(ch) {}
  // A case that, when chosen, has assigned the next value to `*dst` and set
  // `*ok`, or set `*ok` false on a closed and drained channel.
  Case OnRead(T* dst, bool* ok) const { return ch_->ReadCase(dst, ok); }
  bool Read(T* dst) const { return ch_->Get(dst); }

 private:
  internal::ChannelState<T>* ch_;
};

template <typename T>
class Writer {
 public:
  explicit Writer(internal::ChannelState<T>* ch) : ch_(ch) {}
  // A case that, when chosen, has handed `*src` over or buffered a copy.
  Case OnWrite(const T* src) const { return ch_->WriteCase(src); }
  // Returns when the value has been handed over or buffered.
  void Write(const T& value) const { Select(CaseArray{OnWrite(&value)}); }
  void Write(T&& value) const {
    Select(CaseArray{ch_->MoveWriteCase(&value)});
  }
  // False without writing when the current fiber is cancelled; otherwise
  // true once the value is handed over or buffered, false when the fiber is
  // cancelled or the current context's deadline passes first. A null clock
  // is real time.
  bool WriteUnlessCancelledOrExpired(const T& value,
                                     util::Clock* clock) const {
    return internal::WriteUnlessCancelledOrExpired(OnWrite(&value), clock);
  }
  void Close() const { ch_->Close(); }

 private:
  internal::ChannelState<T>* ch_;
};

template <typename T>
class Channel {
 public:
  explicit Channel(size_t capacity) : state_(capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  Reader<T> reader() { return Reader<T>(&state_); }
  Writer<T> writer() { return Writer<T>(&state_); }
  void Close() { state_.Close(); }

 private:
  internal::ChannelState<T> state_;
};

}  // namespace thread

#endif  // THREAD_FIBER_CHANNEL_H_
