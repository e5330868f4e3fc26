// Positions of a DataBuffer: their registration and their readers.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "iobuffer/data_buffer.h"
#include "util/coding/varint.h"

namespace {

// A scratch string more than this much larger than a request is released.
constexpr size_t kScratchSlack = 8 << 20;
// Strings growing past this size are logged.
constexpr size_t kBigAllocation = 100 << 20;
// Growth of a string's capacity: doubling, slower from this capacity on.
constexpr size_t kSlowGrowthCapacity = 1 << 20;
// The capacity a string's short (in-object) form is counted as when it
// starts to grow.
constexpr size_t kShortStringCapacity = 22;

bool IsShortString(const std::string& s) {
  const char* object = reinterpret_cast<const char*>(&s);
  return s.data() >= object && s.data() < object + sizeof(s);
}

}  // namespace

DataPositionBase::DataPositionBase(const DataBuffer* buffer)
    : buffer_(buffer) {
  if (buffer != nullptr && buffer->first_ != nullptr) {
    block_ = buffer->first_;
    ptr_ = block_->begin;
  }
}

void DataPositionBase::SwapFields(DataPositionBase* other) {
  std::swap(buffer_, other->buffer_);
  std::swap(block_, other->block_);
  std::swap(ptr_, other->ptr_);
  std::swap(offset_, other->offset_);
}

void DataPositionBase::Clear() { ZeroFields(); }

absl::string_view DataPositionBase::PeekFastFallback() const {
  const DataBufferBlock* block = block_;
  const char* p = ptr_;
  if (block == nullptr) {
    // A position taken before the buffer had bytes starts at its first one.
    if (buffer_ == nullptr || buffer_->first_ == nullptr) return {};
    block = buffer_->first_;
    p = block->begin;
  }
  while (p == block->end) {
    block = block->next;
    if (block == nullptr) return {};
    p = block->begin;
  }
  return absl::string_view(p, block->end - p);
}

void DataPositionBase::SkipFallback(size_t n) {
  if (n == 0) return;
  DCHECK_LE(n, Available());
  offset_ += ForEachRun(n, [](DataBufferBlock*, const char*, int64_t) {});
}

void DataPositionBase::InternalAdvanceFallback(int64_t n) {
  if (n <= 0) return;
  ForEachRun(n, [](DataBufferBlock*, const char*, int64_t) {});
}

size_t DataPositionBase::CopyTo(VANTRx_strings::ByteSink* sink, size_t n) {
  if (sink->GetTypeId() == VANTRx_strings::TypeId::For<DataBuffer>()) {
    const int64_t before = offset_;
    static_cast<DataBuffer*>(sink)->CopyFrom(this, n);
    return offset_ - before;
  }
  const size_t min_external = sink->MinAppendExternalMemoryLength();
  if (n < min_external) return ByteSource::CopyTo(sink, n);
  const int64_t copied = ForEachRun(
      n, [sink, min_external](DataBufferBlock* block, const char* p,
                              int64_t k) {
        if (!block->ShouldShare(k) || static_cast<size_t>(k) < min_external) {
          sink->Append(p, k);
          return;
        }
        auto* alias = new DataBufferBlock;
        alias->InitAlias(block, p, k);
        sink->AppendExternalMemory(absl::string_view(p, k), alias,
                                   &DeleteBlock);
      });
  if (static_cast<size_t>(copied) < n) {
    LOG(ERROR) << "DataPosition::CopyTo() overran input";
  }
  offset_ += copied;
  return copied;
}

void DataPositionBase::DeleteBlock(void* record) {
  if (record == nullptr) return;
  auto* block = static_cast<DataBufferBlock*>(record);
  DataBuffer::FreeBlock(block, nullptr);
  delete block;
}

const char* DataPositionBase::PeekFallback(int64_t n, char* scratch,
                                           std::string* scratch_string) const {
  if (n < 0 || static_cast<size_t>(n) > Available()) return nullptr;
  if (scratch == nullptr && scratch_string == nullptr) return nullptr;
  if (scratch_string != nullptr) {
    if (scratch_string->capacity() > n + kScratchSlack) {
      std::string().swap(*scratch_string);
    } else {
      scratch_string->clear();
    }
    scratch_string->reserve(n);
  }
  DataPositionBase walker;
  walker.CopyFields(*this);
  char* out = scratch;
  walker.ForEachRun(n, [&out, scratch_string](DataBufferBlock*, const char* p,
                                              int64_t k) {
    if (out != nullptr) {
      std::memcpy(out, p, k);
      out += k;
    } else {
      scratch_string->append(p, k);
    }
  });
  return scratch != nullptr ? scratch : scratch_string->data();
}

int DataPositionBase::GatherBytes(char* dst, int max) const {
  DataPositionBase walker;
  walker.CopyFields(*this);
  return walker.ForEachRun(
      max, [&dst](DataBufferBlock*, const char* p, int64_t k) {
        std::memcpy(dst, p, k);
        dst += k;
      });
}

int DataPositionBase::ReadVarint32Helper(uint32_t* value) {
  char gathered[Varint::kMax32];
  absl::string_view run = PeekFast();
  if (run.empty()) return 0;
  const char* bytes = run.data();
  int available = Varint::kMax32;
  if (run.size() < static_cast<size_t>(Varint::kMax32)) {
    available = GatherBytes(gathered, Varint::kMax32);
    bytes = gathered;
  }
  uint32_t result = 0;
  for (int i = 0; i < available; ++i) {
    const uint32_t byte = static_cast<uint8_t>(bytes[i]);
    if (i == Varint::kMax32 - 1) {
      // The fifth byte carries only the top 4 bits of 32.
      if (byte > 15) return 0;
      *value = result | byte << 28;
      Skip(Varint::kMax32);
      return Varint::kMax32;
    }
    result |= (byte & 0x7f) << (7 * i);
    if (byte < 0x80) {
      *value = result;
      Skip(i + 1);
      return i + 1;
    }
  }
  return 0;  // the bytes ended while a varint byte asked for more
}

int DataPositionBase::ReadVarint64Helper(uint64_t* value) {
  absl::string_view run = PeekFast();
  if (run.empty()) return 0;
  uint64_t result;
  const char* end =
      Varint::Parse64WithLimit(run.data(), run.data() + run.size(), &result);
  int used;
  if (end != nullptr) {
    used = end - run.data();
  } else if (run.size() >= static_cast<size_t>(Varint::kMax64)) {
    return 0;  // over-long
  } else {
    char gathered[Varint::kMax64];
    const int available = GatherBytes(gathered, Varint::kMax64);
    end = Varint::Parse64WithLimit(gathered, gathered + available, &result);
    if (end == nullptr) return 0;
    used = end - gathered;
  }
  *value = result;
  Skip(used);
  return used;
}

bool DataPositionBase::ReadToString(std::string* s, int64_t n) {
  if (n < 0 || static_cast<size_t>(n) > Available()) return false;
  if (n == 0) return true;
  const size_t needed = s->size() + n;
  if (s->capacity() < needed) {
    size_t target;
    if (IsShortString(*s)) {
      target = std::max(needed, 2 * kShortStringCapacity);
    } else if (s->capacity() < kSlowGrowthCapacity) {
      target = std::max(needed, 2 * s->capacity());
    } else {
      target = std::max(needed, static_cast<size_t>(1.2 * s->capacity()));
    }
    const bool big = needed > kBigAllocation;
    if (big) {
      LOG(INFO) << "  Big Alloc: DataPositionBase::ReadToString: "
                << "start_length=" << s->size() << "  N=" << n
                << "  Capacity=" << s->capacity();
    }
    s->reserve(target);
    if (big) {
      LOG(INFO) << "  Big Alloc: DataPositionBase::ReadToString: "
                << "reserve() successful.";
    }
  }
  offset_ += n;
  const DataBufferBlock* b = block_;
  const char* p = ptr_;
  if (b == nullptr) {
    b = buffer_->first_;
    p = b->begin;
  }
  while (true) {
    const int64_t k = std::min<int64_t>(n, b->end - p);
    s->append(p, k);
    p += k;
    n -= k;
    if (n == 0) break;
    b = b->next;
    CHECK(b != nullptr);
    p = b->begin;
  }
  block_ = const_cast<DataBufferBlock*>(b);
  ptr_ = p;
  return true;
}

bool DataPositionBase::ReadToBuffer(char* dst, int64_t n) {
  if (n < 0 || static_cast<size_t>(n) > Available()) return false;
  offset_ += ForEachRun(n, [&dst](DataBufferBlock*, const char* p, int64_t k) {
    std::memcpy(dst, p, k);
    dst += k;
  });
  return true;
}

std::string DataPositionBase::DebugString() const {
  return block_ == nullptr ? "Empty!" : block_->DebugString();
}

// Tracking positions.

TrackingDataPosition::TrackingDataPosition(const DataBuffer* buffer)
    : DataPositionBase(buffer) {
  if (buffer != nullptr) buffer->AddPosition(this);
}

TrackingDataPosition::TrackingDataPosition(const DataPositionBase& other) {
  CopyFields(other);
  if (buffer_ != nullptr) buffer_->AddPosition(this);
}

TrackingDataPosition::~TrackingDataPosition() { Unregister(); }

void TrackingDataPosition::Unregister() {
  if (registered()) buffer_->RemovePosition(this);
}

TrackingDataPosition& TrackingDataPosition::operator=(
    const DataPositionBase& other) {
  if (&other == this) return *this;
  if (other.buffer() != buffer_ || !registered()) {
    Unregister();
    CopyFields(other);
    if (buffer_ != nullptr) buffer_->AddPosition(this);
  } else {
    CopyFields(other);
  }
  return *this;
}

void TrackingDataPosition::Clear() {
  Unregister();
  ZeroFields();
}

void TrackingDataPosition::Swap(TrackingDataPosition* other) {
  if (other == this) return;
  Unregister();
  other->Unregister();
  SwapFields(other);
  if (buffer_ != nullptr) buffer_->AddPosition(this);
  if (other->buffer_ != nullptr) other->buffer_->AddPosition(other);
}
