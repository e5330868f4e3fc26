#include "iobuffer/data_buffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "strings/size_returning_new.h"

ABSL_RETIRED_FLAG(bool, databuffer_expensive_check, false,
                  "Retired; no effect.");

namespace {

constexpr int kMinMaxBlockSize = 128;
// AppendBuffer copies a source of at most this many bytes into free room
// instead of splicing its blocks.
constexpr int64_t kAppendBufferCopyLimit = 999;
// CopyFrom of fewer bytes always copies.
constexpr int64_t kCopyFromShareMinimum = 1000;
// AppendRawBlock copies at most this many bytes instead of referencing.
constexpr int64_t kRawBlockCopyLimit = 64;

int ClampMaxBlockSize(int n) {
  return n > kMinMaxBlockSize ? n : kMinMaxBlockSize;
}

}  // namespace

template <typename Fn>
void DataBuffer::ForEachPosition(Fn fn) const {
  TrackingDataPosition* const head = positions_;
  if (head == nullptr) return;
  TrackingDataPosition* p = head;
  do {
    TrackingDataPosition* next = p->next_;
    fn(p);
    p = next;
  } while (p != head);
}

void DataBufferBlock::BlockReference::Ref(const BlockReference* source) {
  std::atomic<int64_t>* count = source->count_.load(std::memory_order_acquire);
  if (count == nullptr) {
    auto* fresh = new std::atomic<int64_t>(2);
    if (source->count_.compare_exchange_strong(count, fresh,
                                               std::memory_order_release,
                                               std::memory_order_acquire)) {
      count_.store(fresh, std::memory_order_release);
      return;
    }
    delete fresh;  // another user installed one first: `count` holds it
  }
  count->fetch_add(1, std::memory_order_relaxed);
  count_.store(count, std::memory_order_release);
}

bool DataBufferBlock::BlockReference::Unref() {
  std::atomic<int64_t>* count = count_.load(std::memory_order_acquire);
  if (count == nullptr) return true;
  count_.store(nullptr, std::memory_order_relaxed);
  if (count->fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete count;
    return true;
  }
  return false;
}

void DataBufferBlock::ReleaseMemory(void* record) {
  ::operator delete(static_cast<DataBufferBlock*>(record)->start);
}

void DataBufferBlock::ReleaseRaw(void*) {}

void DataBufferBlock::InitAlias(const DataBufferBlock* source, const char* p,
                                int64_t n) {
  reference.Ref(&source->reference);
  start = source->start;
  limit = source->limit;
  release = source->release;
  // A record that names itself as the release argument is replaced by this
  // one, since the source record may be gone when the memory is released.
  release_arg = source->release_arg == source ? this : source->release_arg;
  begin = const_cast<char*>(p);
  end = begin + n;
  next = nullptr;
}

std::string DataBufferBlock::DebugString() const {
  return absl::StrCat("[Length: ", length(), " Real length: ", capacity(),
                      "]");
}

DataBuffer::DataBuffer(int max_block_size, int prepend_headroom,
                       int block_size)
    : max_block_size_(ClampMaxBlockSize(max_block_size)),
      block_size_(block_size > 0 && block_size < max_block_size_
                      ? block_size
                      : max_block_size_),
      // Negative headroom would place data before the block's memory.
      prepend_headroom_(std::max(prepend_headroom, 0)) {}

DataBuffer::~DataBuffer() {
  while (positions_ != nullptr) {
    TrackingDataPosition* position = positions_;
    RemovePosition(position);
    position->ZeroFields();
  }
  while (first_ != nullptr) {
    DataBufferBlock* block = first_;
    first_ = block->next;
    FreeBlock(block, nullptr);
    delete block;
  }
  while (cache_ != nullptr) {
    DataBufferBlock* record = cache_;
    cache_ = record->next;
    delete record;
  }
}

void DataBuffer::set_max_block_size(int n) {
  const int v = ClampMaxBlockSize(n);
  if (v == max_block_size_) return;
  max_block_size_ = v;
  block_size_ = std::min(block_size_, v);
}

void DataBuffer::set_block_size(int n) {
  const int v = ClampMaxBlockSize(n);
  if (v == max_block_size_) return;
  max_block_size_ = block_size_ = v;
}

// Blocks and records.

DataBufferBlock* DataBuffer::NewBlock() {
  DataBufferBlock* block;
  if (cache_ != nullptr) {
    block = cache_;
    cache_ = block->next;
    --num_cached_;
  } else {
    block = new DataBufferBlock;
  }
  block->release = nullptr;
  block->release_arg = nullptr;
  block->next = nullptr;
  return block;
}

DataBufferBlock* DataBuffer::Alloc(char* start, char* limit, char* begin,
                                   char* end) {
  DataBufferBlock* block = NewBlock();
  block->start = start;
  block->limit = limit;
  block->begin = begin;
  block->end = end;
  return block;
}

DataBufferBlock* DataBuffer::AllocNew(int64_t size, int64_t headroom) {
  const VANTRx_sized_ptr_t memory =
      VANTRx_tcmalloc_size_returning_operator_new(size);
  char* const start = static_cast<char*>(memory.p);
  DataBufferBlock* block = Alloc(start, start + memory.n, start + headroom,
                                 start + headroom);
  block->release_arg = block;
  return block;
}

DataBufferBlock* DataBuffer::AllocNormal(bool first) {
  const int64_t headroom = first ? prepend_headroom_ : 0;
  return AllocNew(block_size_ + headroom, headroom);
}

DataBufferBlock* DataBuffer::AllocMemory(int64_t size) {
  DataBufferBlock* block = AllocNew(size, 0);
  block->release = &DataBufferBlock::ReleaseMemory;
  return block;
}

DataBufferBlock* DataBuffer::AllocRawBlock(const char* p, int64_t n) {
  char* const begin = const_cast<char*>(p);
  DataBufferBlock* block = Alloc(begin, begin + n, begin, begin + n);
  block->release = &DataBufferBlock::ReleaseRaw;
  return block;
}

DataBufferBlock* DataBuffer::AllocAlias(const DataBufferBlock* source,
                                        const char* p, int64_t n) {
  DataBufferBlock* block = NewBlock();
  block->InitAlias(source, p, n);
  return block;
}

void DataBuffer::FreeBlock(DataBufferBlock* block, DataBuffer* owner) {
  if (block->reference.Unref()) {
    if (block->release != nullptr) {
      block->release(block->release_arg);
    } else {
      ::operator delete(block->start);
    }
  }
  if (owner == nullptr) return;
  if (owner->num_cached_ >= kMaxCachedBlocks) {
    delete block;
  } else {
    block->next = owner->cache_;
    owner->cache_ = block;
    ++owner->num_cached_;
  }
}

void DataBuffer::InternalAppendBlock(DataBufferBlock* block) {
  block->next = nullptr;
  if (last_ != nullptr) {
    last_->next = block;
  } else {
    first_ = block;
  }
  last_ = block;
}

void DataBuffer::InternalPrependBlock(DataBufferBlock* block) {
  block->next = first_;
  first_ = block;
  if (last_ == nullptr) last_ = block;
}

void DataBuffer::InternalDeleteBlock(DataBufferBlock* block,
                                     DataBufferBlock* previous) {
  if (previous != nullptr) {
    previous->next = block->next;
  } else {
    first_ = block->next;
  }
  if (last_ == block) last_ = previous;
  FreeBlock(block, this);
}

// Appending.

void DataBuffer::InternalAppendBytes(const char* p, size_t n) {
  DataBufferBlock* last = last_;
  if (last != nullptr && last->writable() &&
      static_cast<size_t>(last->room()) >= n) {
    if (n > 0 && p != last->end) std::memcpy(last->end, p, n);
    last->end += n;
  } else if (n > 0) {
    InternalAppendFallback(p, n);
  }
}

void DataBuffer::InternalAppendFallback(const char* p, size_t n) {
  if (last_ != nullptr && last_->writable()) {
    const size_t k = std::min<size_t>(n, last_->room());
    if (k > 0) {
      std::memcpy(last_->end, p, k);
      last_->end += k;
      p += k;
      n -= k;
    }
  }
  while (n > 0) {
    DataBufferBlock* block;
    if (last_ == nullptr) {
      block = AllocNormal(/*first=*/true);
    } else if (n > static_cast<size_t>(max_block_size_)) {
      // The rest of a large piece goes into one block of its size, as
      // AppendN does: one allocation instead of one per ordinary block.
      block = AllocMemory(static_cast<int64_t>(n));
    } else {
      if (block_size_ < max_block_size_ && last_->writable()) {
        block_size_ = std::min(2 * block_size_, max_block_size_);
      }
      block = AllocNormal(/*first=*/false);
    }
    InternalAppendBlock(block);
    const size_t k = std::min<size_t>(n, block->room());
    std::memcpy(block->end, p, k);
    block->end += k;
    p += k;
    n -= k;
  }
}

char* DataBuffer::AppendN(int64_t n) {
  if (n < 0) return nullptr;
  if (first_ == nullptr) InternalAppendBlock(AllocNormal(/*first=*/true));
  DataBufferBlock* last = last_;
  char* result;
  if (last->writable() && last->room() >= n) {
    result = last->end;
  } else if (n >= 1) {
    const int64_t size =
        n > block_size_ ? std::max<int64_t>(n, max_block_size_) : block_size_;
    last = AllocMemory(size);
    InternalAppendBlock(last);
    result = last->end;
  } else {
    return nullptr;
  }
  last->end += n;
  length_ += n;
  FixEmptyPositions();
  return result;
}

void DataBuffer::AppendPieces(std::initializer_list<absl::string_view> pieces) {
  int64_t total = 0;
  for (absl::string_view piece : pieces) {
    if (piece.empty()) continue;
    InternalAppendBytes(piece.data(), piece.size());
    total += piece.size();
  }
  length_ += total;
  FixEmptyPositions();
}

void DataBuffer::AppendRawBlock(const char* p, int64_t n) {
  if (n <= kRawBlockCopyLimit) {
    if (n > 0) Append(p, n);
    return;
  }
  InternalAppendBlock(AllocRawBlock(p, n));
  length_ += n;
  FixEmptyPositions();
}

void DataBuffer::AppendExternalMemory(absl::string_view data, void* arg,
                                      void (*release)(void*)) {
  if (data.empty()) {
    if (release != nullptr) release(arg);
    return;
  }
  DataBufferBlock* block = AllocRawBlock(data.data(), data.size());
  // Memory with no release function is the caller's to keep, as raw.
  if (release != nullptr) {
    block->release = release;
    block->release_arg = arg;
  }
  InternalAppendBlock(block);
  length_ += data.size();
  FixEmptyPositions();
}

size_t DataBuffer::MinAppendExternalMemoryLength() const {
  if (last_ != nullptr && last_->writable()) return last_->room() + 1;
  return 1;
}

char* DataBuffer::GetAppendBuffer(size_t min_capacity,
                                  size_t desired_capacity_hint, char* scratch,
                                  size_t scratch_capacity,
                                  size_t* allocated_size) {
  CHECK(min_capacity >= 1);
  CHECK(scratch_capacity >= min_capacity);
  if (last_ != nullptr && last_->writable() &&
      static_cast<size_t>(last_->room()) >= min_capacity) {
    *allocated_size = last_->room();
    return last_->end;
  }
  if (static_cast<size_t>(max_block_size_) < min_capacity) {
    *allocated_size = scratch_capacity;
    return scratch;
  }
  const size_t wanted = std::max(min_capacity, desired_capacity_hint);
  DataBufferBlock* block = AllocMemory(
      wanted > static_cast<size_t>(block_size_) ? max_block_size_
                                                : block_size_);
  InternalAppendBlock(block);
  *allocated_size = block->room();
  return block->end;
}

char* DataBuffer::InternalEnsureRoom(int64_t* room) {
  DataBufferBlock* last = last_;
  if (last == nullptr || !last->writable() || last->room() == 0) {
    if (last != nullptr && last->writable() &&
        block_size_ < max_block_size_) {
      block_size_ = std::min(2 * block_size_, max_block_size_);
    }
    last = AllocNormal(/*first=*/false);
    InternalAppendBlock(last);
  }
  *room = last->room();
  return last->end;
}

void DataBuffer::AppendBuffer(DataBuffer* src) {
  CHECK(src != this);
  const int64_t n = src->length_;
  if (n == 0) return;
  if (n <= kAppendBufferCopyLimit && last_ != nullptr && last_->writable() &&
      last_->room() >= n) {
    for (const DataBufferBlock* block = src->first_; block != nullptr;
         block = block->next) {
      const int64_t k = block->length();
      if (k == 0) continue;
      std::memcpy(last_->end, block->begin, k);
      last_->end += k;
    }
    length_ += n;
    FixEmptyPositions();
    src->Clear();
    return;
  }
  if (last_ != nullptr) {
    last_->next = src->first_;
  } else {
    first_ = src->first_;
  }
  last_ = src->last_;
  src->first_ = src->last_ = nullptr;
  src->length_ = 0;
  src->AdjustPositionsAfterClear();
  length_ += n;
  FixEmptyPositions();
}

void DataBuffer::AppendBufferN(DataBuffer* src, int64_t n) {
  CHECK(src != this);
  CHECK_GE(n, 0);
  CHECK_LE(n, src->length());
  if (n == 0) return;
  // An empty first block stays with src if src would otherwise have none.
  DataBufferBlock* aside = nullptr;
  if (src->first_->length() == 0) {
    aside = src->first_;
    src->first_ = aside->next;
    if (src->first_ == nullptr) src->last_ = nullptr;
    aside->next = nullptr;
  }
  int64_t remaining = n;
  while (remaining > 0 && src->first_ != nullptr &&
         remaining >= src->first_->length()) {
    DataBufferBlock* block = src->first_;
    src->first_ = block->next;
    if (src->first_ == nullptr) src->last_ = nullptr;
    remaining -= block->length();
    InternalAppendBlock(block);
  }
  if (src->first_ == nullptr && aside != nullptr) {
    src->first_ = src->last_ = aside;
    aside = nullptr;
  }
  if (remaining > 0) {
    DataBufferBlock* block = src->first_;
    if (block->ShouldShare(remaining)) {
      InternalAppendBlock(AllocAlias(block, block->begin, remaining));
    } else {
      InternalAppendBytes(block->begin, remaining);
    }
    block->begin += remaining;
  }
  src->length_ -= n;
  length_ += n;
  src->AdjustPositionsAfterRemoveBefore(n);
  FixEmptyPositions();
  if (aside != nullptr) FreeBlock(aside, this);
}

int64_t DataBuffer::InternalCopyRegion(DataPositionBase* pos, int64_t n,
                                       bool share) {
  return pos->ForEachRun(
      n, [this, share](DataBufferBlock* block, const char* p, int64_t k) {
        if (share && block->ShouldShare(k)) {
          InternalAppendBlock(AllocAlias(block, p, k));
        } else {
          InternalAppendBytes(p, k);
        }
      });
}

void DataBuffer::CopyFrom(DataPositionBase* pos, int64_t n) {
  CHECK(pos->buffer() != this);
  if (n <= 0) return;
  const int64_t copied = n < kCopyFromShareMinimum
                             ? InternalCopySmallRegion(pos, n)
                             : InternalCopyRegion(pos, n, /*share=*/true);
  if (copied < n) LOG(ERROR) << "DataBuffer::CopyFrom() overran input";
  pos->offset_ += copied;
  length_ += copied;
  FixEmptyPositions();
}

void DataBuffer::CopyBuffer(const DataBuffer* src) {
  // Bounded by src's length before the first byte lands, so that a buffer
  // may copy itself.
  DataPosition pos(src);
  const int64_t copied = InternalCopySmallRegion(&pos, src->length_);
  length_ += copied;
  FixEmptyPositions();
}

// Prepending and removing.

void DataBuffer::Prepend(const char* p, int64_t n) {
  if (n <= 0) return;
  DataBufferBlock* first = first_;
  if (first != nullptr && first->writable() && first->headroom() >= n) {
    first->begin -= n;
    std::memcpy(first->begin, p, n);
  } else {
    InternalPrependFallback(p, n);
  }
  length_ += n;
  AdjustPositionsAfterPrepend(n);
}

void DataBuffer::InternalPrependFallback(const char* p, int64_t n) {
  DataBufferBlock* first = first_;
  if (first != nullptr && first->writable() && first->headroom() > 0) {
    const int64_t h = first->headroom();
    std::memcpy(first->start, p + n - h, h);
    first->begin = first->start;
    n -= h;
  }
  DataBufferBlock* block =
      AllocMemory(std::max<int64_t>(n, block_size_ + prepend_headroom_));
  block->end = block->limit;
  block->begin = block->limit - n;
  std::memcpy(block->begin, p, n);
  InternalPrependBlock(block);
}

DataBufferBlock* DataBuffer::InternalPlaceOf(const DataPositionBase& pos,
                                             char** ptr) const {
  CHECK(pos.buffer() == this);
  CHECK_LE(pos.offset(), length_);
  if (pos.block_ != nullptr) {
    *ptr = const_cast<char*>(pos.ptr_);
    return pos.block_;
  }
  *ptr = first_ != nullptr ? first_->begin : nullptr;
  return first_;
}

void DataBuffer::RemoveBefore(const DataPositionBase& pos) {
  const int64_t n = pos.offset_;
  char* new_begin;
  const DataBufferBlock* target = InternalPlaceOf(pos, &new_begin);
  if (target != nullptr) {
    while (first_ != target) {
      CHECK(first_->next != nullptr) << "position outside its buffer";
      InternalDeleteBlock(first_, nullptr);
    }
    first_->begin = new_begin;
    if (first_->length() == 0) InternalDeleteBlock(first_, nullptr);
  }
  length_ -= n;
  AdjustPositionsAfterRemoveBefore(n);
}

void DataBuffer::RemoveAfter(const DataPositionBase& pos) {
  const int64_t new_length = pos.offset_;
  char* new_end;
  DataBufferBlock* target = InternalPlaceOf(pos, &new_end);
  if (target != nullptr) {
    while (target->next != nullptr) InternalDeleteBlock(target->next, target);
    target->end = new_end;
    if (target->length() == 0 && target == first_) {
      InternalDeleteBlock(target, nullptr);
    }
  }
  length_ = new_length;
  AdjustPositionsAfterRemoveAfter();
}

void DataBuffer::RemoveLast(int64_t n) {
  CHECK_GE(n, 0);
  CHECK_LE(n, length_);
  if (n == 0) return;
  if (last_->length() >= n) {
    last_->end -= n;
    length_ -= n;
    // Positions in the removed bytes move to the new end.
    AdjustPositionsAfterRemoveAfter();
    return;
  }
  DataPosition pos(this);
  pos.Skip(length_ - n);
  RemoveAfter(pos);
}

// Whole-buffer operations.

void DataBuffer::Clear() {
  while (first_ != nullptr) InternalDeleteBlock(first_, nullptr);
  length_ = 0;
  AdjustPositionsAfterClear();
}

void DataBuffer::Swap(DataBuffer* other) {
  if (other == this) return;
  std::swap(first_, other->first_);
  std::swap(last_, other->last_);
  std::swap(length_, other->length_);
  std::swap(max_block_size_, other->max_block_size_);
  std::swap(block_size_, other->block_size_);
  std::swap(prepend_headroom_, other->prepend_headroom_);
  std::swap(positions_, other->positions_);
  for (DataBuffer* buffer : {this, other}) {
    buffer->ForEachPosition(
        [buffer](TrackingDataPosition* p) { p->buffer_ = buffer; });
  }
}

bool DataBuffer::Equals(const DataBuffer& other) const {
  if (&other == this) return true;
  if (other.length_ != length_) return false;
  DataPosition other_pos(&other);
  std::string scratch;
  for (const DataBufferBlock* block = first_; block != nullptr;
       block = block->next) {
    const int64_t k = block->length();
    if (k == 0) continue;
    absl::string_view run = other_pos.PeekFast();
    const char* theirs = static_cast<int64_t>(run.size()) >= k
                             ? run.data()
                             : other_pos.PeekFallback(k, nullptr, &scratch);
    if (std::memcmp(block->begin, theirs, k) != 0) return false;
    other_pos.Skip(k);
  }
  return true;
}

size_t DataBuffer::SpaceUsed() const {
  size_t total = sizeof(DataBuffer) + num_cached_ * sizeof(DataBufferBlock);
  for (const DataBufferBlock* block = first_; block != nullptr;
       block = block->next) {
    total += block->capacity() + sizeof(DataBufferBlock);
  }
  return total;
}

int64_t DataBuffer::SlowLength() const {
  int64_t total = 0;
  for (const DataBufferBlock* block = first_; block != nullptr;
       block = block->next) {
    total += block->length();
  }
  return total;
}

int64_t DataBuffer::SlowDiff(const DataBufferBlock* block_a, const char* ptr_a,
                             const DataBufferBlock* block_b,
                             const char* ptr_b) {
  if (block_a == block_b) return ptr_b - ptr_a;
  int64_t total = block_a->end - ptr_a;
  for (const DataBufferBlock* block = block_a->next; block != block_b;
       block = block->next) {
    CHECK(block != nullptr) << "the second position does not follow the first";
    total += block->length();
  }
  return total + (ptr_b - block_b->begin);
}

std::string DataBuffer::DebugString() const {
  if (first_ == nullptr) return "";
  std::string out = "DataBuffer blocks:\n";
  for (const DataBufferBlock* block = first_; block != nullptr;
       block = block->next) {
    absl::StrAppend(&out, "  ", block->DebugString(), "\n");
  }
  return out;
}

// Positions.

void DataBuffer::AddPosition(TrackingDataPosition* position) const {
  CHECK(!position->registered());
  TrackingDataPosition* head = positions_;
  if (head == nullptr) {
    position->next_ = position->prev_ = position;
  } else {
    position->next_ = head;
    position->prev_ = head->prev_;
    head->prev_->next_ = position;
    head->prev_ = position;
  }
  positions_ = position;
}

void DataBuffer::RemovePosition(TrackingDataPosition* position) const {
  if (!position->registered()) return;
  if (position->next_ == position) {
    positions_ = nullptr;
  } else {
    position->prev_->next_ = position->next_;
    position->next_->prev_ = position->prev_;
    if (positions_ == position) positions_ = position->next_;
  }
  position->next_ = position->prev_ = nullptr;
}

void DataBuffer::FixEmptyPositionsSlow() {
  ForEachPosition([this](TrackingDataPosition* p) {
    if (p->block_ == nullptr) {
      p->block_ = first_;
      p->ptr_ = first_->begin;
    }
  });
}

void DataBuffer::AdjustPositionsAfterClear() {
  ForEachPosition([](TrackingDataPosition* p) {
    p->block_ = nullptr;
    p->ptr_ = nullptr;
    p->offset_ = 0;
  });
}

void DataBuffer::AdjustPositionsAfterPrepend(int64_t n) {
  ForEachPosition([this, n](TrackingDataPosition* p) {
    if (p->block_ == nullptr) {
      p->block_ = last_;
      p->ptr_ = last_->end;
    }
    p->offset_ += n;
  });
}

void DataBuffer::AdjustPositionsAfterRemoveBefore(int64_t n) {
  char* const begin = first_ != nullptr ? first_->begin : nullptr;
  ForEachPosition([this, n, begin](TrackingDataPosition* p) {
    if (p->block_ != nullptr && p->offset_ > n) {
      p->offset_ -= n;
    } else {
      p->block_ = first_;
      p->ptr_ = begin;
      p->offset_ = 0;
    }
  });
}

void DataBuffer::AdjustPositionsAfterRemoveAfter() {
  ForEachPosition([this](TrackingDataPosition* p) {
    if (p->block_ == nullptr && first_ != nullptr) {
      p->block_ = first_;
      p->ptr_ = first_->begin;
    }
    if (p->offset_ >= length_) {
      p->block_ = last_;
      p->ptr_ = last_ != nullptr ? last_->end : nullptr;
      p->offset_ = length_;
    }
  });
}
