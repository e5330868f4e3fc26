#include "i18n/input/engine/lib/internal/range_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "i18n/input/engine/lib/internal/checksummer.h"

namespace i18n_input {
namespace engine {
namespace {

constexpr char kRangeTableMagic[8] = {'P', '-', 'T', 'A', 'B', 'L', 'E', '\0'};
constexpr uint64_t kRangeTableHeadSize = 24;
constexpr int32_t kInUseBit = static_cast<int32_t>(0x80000000u);

// The head of the free list: a pseudo free range of length 2 at slot 0.
constexpr RangeTable::Range kHead = {0, 2};

int64_t EndOf(const RangeTable::Range& range) {
  return static_cast<int64_t>(range.start) + range.length;
}

}  // namespace

RangeTable::RangeTable() : slots_(nullptr) {}

RangeTable::~RangeTable() = default;

bool RangeTable::Initialize() {
  RangeTable fresh;
  const RangeTableHeader header = {0, 2};
  const int32_t slots[2] = {2, 0};
  if (!fresh.header_chunk_.Resize(sizeof(header)) ||
      !fresh.slot_chunk_.Resize(sizeof(slots))) {
    return false;
  }
  char* header_bytes = fresh.header_chunk_.GetBasePointer();
  fresh.slots_ = fresh.slot_chunk_.GetBasePointer();
  if (header_bytes == nullptr || fresh.slots_ == nullptr) return false;
  std::memcpy(header_bytes, &header, sizeof(header));
  std::memcpy(fresh.slots_, slots, sizeof(slots));
  Swap(fresh);
  return true;
}

uint64_t RangeTable::Load(const MemoryChunk& chunk) {
  const char* bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  if (bytes == nullptr || size < kRangeTableHeadSize ||
      std::memcmp(bytes, kRangeTableMagic, sizeof(kRangeTableMagic)) != 0) {
    return 0;
  }
  uint64_t stored_checksum = 0;
  RangeTableHeader header;
  std::memcpy(&stored_checksum, bytes + 8, sizeof(stored_checksum));
  std::memcpy(&header, bytes + 16, sizeof(header));
  const uint64_t slot_bytes = uint64_t{4} * header.slot_count;
  if (header.slot_count < 2 || size - kRangeTableHeadSize < slot_bytes ||
      CalculateChecksum(&header, reinterpret_cast<const int8_t*>(
                                     bytes + kRangeTableHeadSize)) !=
          stored_checksum) {
    return 0;
  }

  RangeTable loaded;
  loaded.header_chunk_ = chunk.GetSubChunk(16, sizeof(header));
  loaded.slot_chunk_ = chunk.GetSubChunk(kRangeTableHeadSize, slot_bytes);
  // The header is read in place where its address allows.
  const char* header_bytes = loaded.header_chunk_.GetConstBasePointer();
  if (reinterpret_cast<uintptr_t>(header_bytes) % alignof(RangeTableHeader) !=
      0) {
    header_bytes = loaded.header_chunk_.GetBasePointer();
  }
  loaded.slots_ = loaded.slot_chunk_.GetBasePointer();
  if (header_bytes == nullptr || loaded.slots_ == nullptr ||
      !loaded.IsValid()) {
    return 0;
  }
  Swap(loaded);
  return kRangeTableHeadSize + slot_bytes;
}

bool RangeTable::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || slots_ == nullptr) return false;
  const uint64_t checksum = GetChecksum();
  return persister->Append(kRangeTableMagic, sizeof(kRangeTableMagic)) &&
         persister->Append(&checksum, sizeof(checksum)) &&
         persister->Append(header_chunk_.GetConstBasePointer(),
                           sizeof(RangeTableHeader)) &&
         persister->Append(slots_, uint64_t{4} * SlotCount());
}

uint64_t RangeTable::Write(MemoryChunk* chunk) const {
  const uint64_t size = GetSerializedSizeInBytes();
  if (chunk == nullptr || size == 0 || !chunk->Resize(size)) return 0;
  chunk->SetZeroMemory();
  char* bytes = chunk->GetBasePointer();
  return bytes == nullptr ? 0 : Write(bytes);
}

uint64_t RangeTable::Write(void* buffer) const {
  if (buffer == nullptr || slots_ == nullptr ||
      header_chunk_.GetConstBasePointer() == nullptr) {
    return 0;
  }
  char* out = static_cast<char*>(buffer);
  const uint64_t checksum = GetChecksum();
  std::memcpy(out, kRangeTableMagic, sizeof(kRangeTableMagic));
  std::memcpy(out + 8, &checksum, sizeof(checksum));
  std::memcpy(out + 16, header_chunk_.GetConstBasePointer(),
              sizeof(RangeTableHeader));
  std::memcpy(out + kRangeTableHeadSize, slots_, uint64_t{4} * SlotCount());
  return GetSerializedSizeInBytes();
}

uint64_t RangeTable::Append(MemoryChunk* chunk) const {
  const uint64_t size = GetSerializedSizeInBytes();
  if (chunk == nullptr || size == 0) return 0;
  const uint64_t old_size = chunk->GetSize();
  if (!chunk->Resize(old_size + size)) return 0;
  char* bytes = chunk->GetBasePointer();
  return bytes == nullptr ? 0 : Write(bytes + old_size);
}

uint64_t RangeTable::GetSerializedSizeInBytes() const {
  if (slots_ == nullptr) return 0;
  RangeTableHeader header;
  header.slot_count = SlotCount();
  return GetSerializedSizeInBytes(header);
}

uint64_t RangeTable::GetSerializedSizeInBytes(const RangeTableHeader& header) {
  return kRangeTableHeadSize + uint64_t{4} * header.slot_count;
}

uint64_t RangeTable::GetChecksum() const {
  const char* header = header_chunk_.GetConstBasePointer();
  if (header == nullptr || slots_ == nullptr) return 0;
  return CalculateChecksum(reinterpret_cast<const RangeTableHeader*>(header),
                           reinterpret_cast<const int8_t*>(slots_));
}

uint64_t RangeTable::CalculateChecksum(const RangeTableHeader* header,
                                       const int8_t* slots) {
  RangeTableHeader copy;
  std::memcpy(&copy, header, sizeof(copy));
  Checksummer checksummer(64);
  checksummer.Extend(&copy, sizeof(copy));
  checksummer.Extend(slots, uint64_t{4} * copy.slot_count);
  return checksummer.Value();
}

uint64_t RangeTable::GetMemoryConsumptionInBytes() const {
  return slot_chunk_.GetSize() + sizeof(RangeTableHeader);
}

void RangeTable::GetMemoryConsumption(int* slot_bytes, int* used_bytes) const {
  if (slot_bytes != nullptr) *slot_bytes = static_cast<int>(slot_chunk_.GetSize());
  if (used_bytes != nullptr) {
    *used_bytes = slots_ == nullptr ? 0 : static_cast<int>(4 * SlotCount());
  }
}

const RangeTable::RangeTableHeader* RangeTable::GetConstRangeTableHeader()
    const {
  return reinterpret_cast<const RangeTableHeader*>(
      header_chunk_.GetConstBasePointer());
}

RangeTable::RangeTableHeader* RangeTable::GetRangeTableHeader() {
  return reinterpret_cast<RangeTableHeader*>(header_chunk_.GetBasePointer());
}

int32_t RangeTable::GetValue(uint64_t index) const {
  if (slots_ == nullptr || index < 2 || index >= SlotCount() || !InUse(index)) {
    return -1;
  }
  return Slot(index) & 0x7FFFFFFF;
}

bool RangeTable::GetElementAt(int index, int* value) const {
  if (index < 0) return false;
  const int32_t found = GetValue(static_cast<uint64_t>(index));
  if (found < 0) return false;
  if (value != nullptr) *value = found;
  return true;
}

bool RangeTable::SetValue(uint64_t index, int value) {
  // A free slot carries the list: writing it would break the table.
  if (value < 0 || GetValue(index) < 0) return false;
  SetSlot(index, value | kInUseBit);
  return true;
}

int64_t RangeTable::NextValuePosition(uint64_t index) const {
  const uint64_t count = slots_ == nullptr ? 0 : SlotCount();
  if (index >= count) return -1;
  for (uint64_t i = std::max<uint64_t>(index + 1, 2); i < count; ++i) {
    if (InUse(i)) return static_cast<int64_t>(i);
  }
  return -1;
}

bool RangeTable::IsValidRange(const Range& range) const {
  return slots_ != nullptr && range.start >= 0 && range.length >= 1 &&
         EndOf(range) <= SlotCount();
}

bool RangeTable::GetValuesInRange(const Range& range,
                                  std::vector<int>* values) const {
  if (values == nullptr) return false;
  values->clear();
  if (!IsValidRange(range) || range.start < 2 || !AllInUse(range)) return false;
  for (int32_t i = 0; i < range.length; ++i) {
    values->push_back(Slot(range.start + i) & 0x7FFFFFFF);
  }
  return true;
}

bool RangeTable::Insert(int value, Range* range) {
  if (value < 0 || range == nullptr) return false;
  Range taken;
  if (!AllocateRange(1, &taken)) return false;
  SetSlot(taken.start, value | kInUseBit);
  *range = taken;
  return true;
}

bool RangeTable::Insert(int value, int position, Range* range) {
  std::vector<int> values;
  if (value < 0 || range == nullptr || position < 0 ||
      position > range->length || !GetValuesInRange(*range, &values)) {
    return false;
  }
  values.insert(values.begin() + position, value);
  const int length = static_cast<int>(values.size());

  // When the free space around the range will not hold it, a new range is
  // allocated after freeing it: make sure that allocation cannot fail, so
  // the values are never lost.
  Range before, after;
  if (!FindAdjacentFreeRanges(*range, &before, &after)) return false;
  if (before.length + range->length + after.length < length &&
      !ReserveSlots(length, length + (length & 1))) {
    return false;
  }

  Range freed = *range;
  if (!Free(&freed)) return false;
  Range taken;
  if (freed.length > range->length) {
    if (!InsertToFreeRange(freed, length, &taken)) return false;
  } else if (!AllocateRange(length, &taken)) {
    return false;
  }
  for (int i = 0; i < length; ++i) SetSlot(taken.start + i, values[i] | kInUseBit);
  *range = taken;
  return true;
}

bool RangeTable::Remove(uint64_t position, Range* range) {
  if (range == nullptr || !IsValidRange(*range) || range->start < 2 ||
      position >= static_cast<uint64_t>(range->length) || !AllInUse(*range)) {
    return false;
  }
  if (range->length == 1) {
    Range slot = *range;
    if (!Free(&slot)) return false;
    range->length = 0;
    return true;
  }
  Range before, after;
  if (!FindAdjacentFreeRanges(*range, &before, &after)) return false;
  const int64_t start = range->start;
  if (start > 2 && before.length > after.length) {
    // Close the gap towards the free space before the range.
    for (int64_t i = static_cast<int64_t>(position); i > 0; --i) {
      SetSlot(start + i, Slot(start + i - 1));
    }
    Range first = {range->start, 1};
    if (!Free(&first)) return false;
    *range = {range->start + 1, range->length - 1};
  } else {
    for (int64_t i = static_cast<int64_t>(position); i + 1 < range->length;
         ++i) {
      SetSlot(start + i, Slot(start + i + 1));
    }
    Range last = {range->start + range->length - 1, 1};
    if (!Free(&last)) return false;
    range->length -= 1;
  }
  return true;
}

bool RangeTable::Remove(const Range& range) {
  Range freed = range;
  return Free(&freed);
}

bool RangeTable::Free(Range* range) {
  // Freeing a free slot would break the list.
  if (range == nullptr || !IsValidRange(*range) || range->start < 2 ||
      !AllInUse(*range)) {
    return false;
  }
  return MergeWithFreeRangeNeighbors(range);
}

bool RangeTable::AllocateRange(int length, Range* range) {
  if (length < 1 || range == nullptr || slots_ == nullptr) return false;
  Range free;
  if (!SeekFreeRangeWithLength(length, &free) && !Grow(length, &free)) {
    return false;
  }
  return InsertToFreeRange(free, length, range);
}

bool RangeTable::IsValid() const {
  if (slots_ == nullptr || header_chunk_.GetConstBasePointer() == nullptr) {
    return false;
  }
  const uint64_t count = SlotCount();
  if (count < 2 || SlotCapacity() < count || InUse(0) || InUse(1) ||
      (Slot(0) & 3) != kHead.length) {
    return false;
  }
  Range prev = kHead;
  uint64_t end_of_prev = 2;
  for (uint64_t steps = 0;; ++steps) {
    const uint64_t next = (static_cast<uint32_t>(Slot(prev.start)) >> 2) &
                          (kMaxSlotCount - 1);
    if (next == 0) break;
    if (steps >= count || next < end_of_prev || next >= count) return false;
    const Range range = {static_cast<int32_t>(next),
                         ParseFreeRangeLength(next)};
    if (range.length < 1 || static_cast<uint64_t>(EndOf(range)) > count ||
        InUse(next) || !CheckFreeRange(range)) {
      return false;
    }
    if (range.length >= 2 && Slot(next + 1) != prev.start) return false;
    for (uint64_t i = end_of_prev; i < next; ++i) {
      if (!InUse(i)) return false;
    }
    prev = range;
    end_of_prev = EndOf(range);
  }
  for (uint64_t i = end_of_prev; i < count; ++i) {
    if (!InUse(i)) return false;
  }
  return Slot(1) == prev.start;
}

void RangeTable::GetFreeRanges(std::vector<Range>* ranges) const {
  if (ranges == nullptr || slots_ == nullptr) return;
  ranges->push_back(kHead);
  Range range = kHead;
  const uint64_t count = SlotCount();
  for (uint64_t steps = 0; steps < count; ++steps) {
    Range next;
    if (!ParseNextFreeRangeInfo(range, &next) || next.start == 0) return;
    ranges->push_back(next);
    range = next;
  }
}

void RangeTable::GetTableState(int* range_count, int* reserved,
                               int* used) const {
  std::vector<Range> ranges;
  GetFreeRanges(&ranges);
  int64_t free_slots = 0;
  for (size_t i = 1; i < ranges.size(); ++i) free_slots += ranges[i].length;
  if (range_count != nullptr) {
    *range_count = ranges.empty() ? 0 : static_cast<int>(ranges.size() - 1);
  }
  if (reserved != nullptr) *reserved = ranges.empty() ? 0 : kHead.length;
  if (used != nullptr) {
    *used = ranges.empty()
                ? 0
                : static_cast<int>(SlotCount() - kHead.length - free_slots);
  }
}

bool RangeTable::SeekFreeRangeWithLength(int length, Range* range) const {
  if (slots_ == nullptr || range == nullptr) return false;
  Range current = kHead;
  const uint64_t count = SlotCount();
  for (uint64_t steps = 0; steps < count; ++steps) {
    Range next;
    if (!ParseNextFreeRangeInfo(current, &next) || next.start == 0) {
      return false;
    }
    if (next.length >= length) {
      *range = next;
      return true;
    }
    current = next;
  }
  return false;
}

bool RangeTable::SeekLastFreeRange(Range* range) const {
  if (slots_ == nullptr || range == nullptr) return false;
  return ParsePrevFreeRangeInfo(kHead, range);
}

bool RangeTable::FindNextFreeRange(int64_t position, Range* range) const {
  Range prev_of_prev, prev, next;
  if (range == nullptr || !WalkTo(position, &prev_of_prev, &prev, &next)) {
    return false;
  }
  if (prev.start != 0 && prev.start == position) {
    *range = prev;
    return true;
  }
  if (next.start == 0) return false;
  *range = next;
  return true;
}

bool RangeTable::FindPrevFreeRange(int64_t position, Range* range) const {
  Range prev_of_prev, prev, next;
  if (range == nullptr || !WalkTo(position - 1, &prev_of_prev, &prev, &next)) {
    return false;
  }
  *range = prev;
  return true;
}

bool RangeTable::FindAdjacentFreeRanges(const Range& range, Range* before,
                                        Range* after) const {
  Range prev_of_prev, prev, next;
  if (before == nullptr || after == nullptr ||
      !WalkTo(range.start, &prev_of_prev, &prev, &next)) {
    return false;
  }
  *before = (prev.start != 0 && EndOf(prev) == range.start)
                ? prev
                : Range{range.start, 0};
  *after = (next.start != 0 && next.start == EndOf(range))
               ? next
               : Range{static_cast<int32_t>(EndOf(range)), 0};
  return true;
}

bool RangeTable::FindFreeRangeNeighbors(const Range& range, Range* prev,
                                        Range* next) const {
  Range prev_of_prev;
  return prev != nullptr && next != nullptr &&
         WalkTo(range.start, &prev_of_prev, prev, next);
}

bool RangeTable::CheckFreeRange(const Range& range) const {
  if (slots_ == nullptr || range.start < 2 || range.length < 1 ||
      EndOf(range) > SlotCount() || InUse(range.start)) {
    return false;
  }
  return ParseFreeRangeLength(range.start) == range.length;
}

int32_t RangeTable::ParseFreeRangeLength(int64_t start) const {
  if (slots_ == nullptr || start < 0 || start >= SlotCount()) return -1;
  const int32_t code = Slot(start) & 3;
  if (code != 3) return code;
  if (start + 2 >= SlotCount()) return -1;
  // A length of 3 or more is kept in the third slot.
  const int32_t length = Slot(start + 2);
  return length >= 3 ? length : -1;
}

bool RangeTable::ParseNextFreeRangeInfo(const Range& range, Range* next) const {
  if (slots_ == nullptr || next == nullptr || range.start < 0 ||
      range.start >= SlotCount()) {
    return false;
  }
  const int64_t start =
      (static_cast<uint32_t>(Slot(range.start)) >> 2) & (kMaxSlotCount - 1);
  if (start == 0) {
    *next = kHead;
    return true;
  }
  const int32_t length = ParseFreeRangeLength(start);
  if (length < 1) return false;
  *next = {static_cast<int32_t>(start), length};
  return true;
}

bool RangeTable::ParsePrevFreeRangeInfo(const Range& range, Range* prev) const {
  if (slots_ == nullptr || prev == nullptr || range.start < 0 ||
      range.start >= SlotCount()) {
    return false;
  }
  if (range.length >= 2) {
    const int64_t start = Slot(range.start + 1);
    if (start == 0) {
      *prev = kHead;
      return true;
    }
    const int32_t length = ParseFreeRangeLength(start);
    if (start < 2 || length < 1) return false;
    *prev = {static_cast<int32_t>(start), length};
    return true;
  }
  // Ranges of length 1 keep no back link: walk from the head.
  Range prev_of_prev, found, next;
  if (!WalkTo(range.start - 1, &prev_of_prev, &found, &next) ||
      next.start != range.start) {
    return false;
  }
  *prev = found;
  return true;
}

bool RangeTable::WalkTo(int64_t position, Range* prev_of_prev, Range* prev,
                        Range* next) const {
  if (slots_ == nullptr) return false;
  Range before = kHead;
  Range current = kHead;
  const uint64_t count = SlotCount();
  for (uint64_t steps = 0; steps <= count; ++steps) {
    Range following;
    if (!ParseNextFreeRangeInfo(current, &following)) return false;
    if (following.start == 0 || following.start > position) {
      *prev_of_prev = before;
      *prev = current;
      *next = following;
      return true;
    }
    before = current;
    current = following;
  }
  return false;
}

void RangeTable::BuildLink(const Range& from, const Range& to) {
  SetSlot(from.start, std::min(from.length, 3) | (to.start << 2));
  if (from.length > 2) SetSlot(from.start + 2, from.length);
  if (to.length > 1) SetSlot(to.start + 1, from.start);
}

bool RangeTable::MergeWithFreeRangeNeighbors(Range* range) {
  Range prev_of_prev, prev, next;
  if (!WalkTo(range->start, &prev_of_prev, &prev, &next)) return false;
  Range merged = *range;
  Range left = prev;
  Range right = next;
  if (prev.start != 0 && EndOf(prev) == range->start) {
    merged = {prev.start, prev.length + merged.length};
    left = prev_of_prev;
  }
  if (next.start != 0 && next.start == EndOf(*range)) {
    if (!ParseNextFreeRangeInfo(next, &right)) return false;
    merged.length += next.length;
  }
  ZeroSlots(merged);
  BuildLink(left, merged);
  BuildLink(merged, right);
  *range = merged;
  return true;
}

bool RangeTable::InsertToFreeRange(const Range& free, int length,
                                   Range* taken) {
  if (taken == nullptr || length < 1 || !CheckFreeRange(free) ||
      free.length < length) {
    return false;
  }
  Range prev, next;
  if (!ParsePrevFreeRangeInfo(free, &prev) ||
      !ParseNextFreeRangeInfo(free, &next)) {
    return false;
  }
  for (int i = 0; i < length; ++i) SetSlot(free.start + i, kInUseBit);
  if (free.length > length) {
    const Range rest = {free.start + length, free.length - length};
    ZeroSlots(rest);
    BuildLink(prev, rest);
    BuildLink(rest, next);
  } else {
    BuildLink(prev, next);
  }
  *taken = {free.start, length};
  return true;
}

bool RangeTable::ReserveSlots(int64_t length, int64_t need) {
  const uint64_t count = SlotCount();
  if (count + need > kMaxSlotCount) return false;
  if (SlotCapacity() >= count + need) return true;
  uint64_t capacity = std::max<uint64_t>(count + count / 4, count + 3 * length);
  capacity = std::min<uint64_t>(capacity + (capacity & 1), kMaxSlotCount);
  capacity = std::max<uint64_t>(capacity, count + need);
  if (!slot_chunk_.Resize(4 * capacity)) return false;
  char* slots = slot_chunk_.GetBasePointer();
  if (slots == nullptr) return false;
  slots_ = slots;
  return true;
}

bool RangeTable::Grow(int length, Range* free) {
  Range last;
  if (!SeekLastFreeRange(&last)) return false;
  const uint32_t count = SlotCount();
  // A free range that ends the table counts towards the new range.
  const int64_t counted =
      (last.start != 0 && EndOf(last) == count) ? last.length : 0;
  int64_t need = length - counted;
  need += need & 1;
  if (!ReserveSlots(length, need)) return false;
  for (uint64_t i = count; i < count + need; ++i) SetSlot(i, kInUseBit);
  SetSlotCount(static_cast<uint32_t>(count + need));
  Range added = {static_cast<int32_t>(count), static_cast<int32_t>(need)};
  if (!Free(&added)) return false;
  *free = added;
  return true;
}

bool RangeTable::AllInUse(const Range& range) const {
  for (int32_t i = 0; i < range.length; ++i) {
    if (!InUse(range.start + i)) return false;
  }
  return true;
}

void RangeTable::ZeroSlots(const Range& range) {
  std::memset(slots_ + 4 * static_cast<uint64_t>(range.start), 0,
              4 * static_cast<uint64_t>(range.length));
}

uint32_t RangeTable::SlotCount() const {
  const char* header = header_chunk_.GetConstBasePointer();
  if (header == nullptr) return 0;
  RangeTableHeader copy;
  std::memcpy(&copy, header, sizeof(copy));
  return copy.slot_count;
}

void RangeTable::SetSlotCount(uint32_t count) {
  RangeTableHeader* header = GetRangeTableHeader();
  if (header != nullptr) header->slot_count = count;
}

uint64_t RangeTable::SlotCapacity() const { return slot_chunk_.GetSize() / 4; }

int32_t RangeTable::Slot(uint64_t index) const {
  int32_t value;
  std::memcpy(&value, slots_ + 4 * index, sizeof(value));
  return value;
}

void RangeTable::SetSlot(uint64_t index, int32_t value) {
  std::memcpy(slots_ + 4 * index, &value, sizeof(value));
}

void RangeTable::Swap(RangeTable& other) {
  std::swap(header_chunk_, other.header_chunk_);
  std::swap(slot_chunk_, other.slot_chunk_);
  std::swap(slots_, other.slots_);
}

}  // namespace engine
}  // namespace i18n_input
