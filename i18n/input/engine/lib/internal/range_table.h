// An allocator of runs ("ranges") of 31-bit values inside one growable array
// of 32-bit slots, with its free list kept in the free slots themselves.
// The mutable dictionaries keep each key's phrase ids as one range.
//
// Slot encoding: a slot in use holds value | 0x80000000. A free range's
// first slot holds min(length, 3) in bits 0-1 and the start of the next
// free range in bits 2-30 (0 ends the list); its second slot, when it has
// one, the start of the previous free range; its third, the length. Slots 0
// and 1 are the list's head, a pseudo free range of length 2 whose second
// slot names the last free range. Free ranges are linked in increasing
// order of start.
//
// Stored form: "P-TABLE\0", a 64-bit CRC over the 8 header bytes and the
// slots, the header (a reserved 0 and the slot count N) and the N slots.
//
// Not locked: readers may share a table, a writer needs it alone.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_RANGE_TABLE_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_RANGE_TABLE_H_

#include <cstdint>
#include <vector>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {

class RangeTable {
 public:
  struct Range {
    int32_t start = 0;
    int32_t length = 0;
  };

  struct RangeTableHeader {
    uint32_t reserved = 0;
    uint32_t slot_count = 0;  // N
  };

  // Free-range starts are stored in 29 bits.
  static constexpr uint32_t kMaxSlotCount = 1u << 29;

  RangeTable();
  ~RangeTable();
  RangeTable(const RangeTable&) = delete;
  RangeTable& operator=(const RangeTable&) = delete;

  // An empty table: N = 2, slots [2, 0].
  bool Initialize();
  // 24 + 4 N, or 0 (the table unchanged) for a short chunk, another magic,
  // a checksum that differs, N below 2 or a free list that is not valid.
  // The slots are copied to the heap at once, so the table can be edited.
  uint64_t Load(const MemoryChunk& chunk);
  bool Persist(StoragePersisterInterface* persister) const;
  // Resizes the chunk to the serialized size and writes the stored form;
  // the size, or 0.
  uint64_t Write(MemoryChunk* chunk) const;
  // Writes the stored form to memory; 0 without a header or slots.
  uint64_t Write(void* buffer) const;
  // Writes the stored form after the chunk's bytes; the size, or 0.
  uint64_t Append(MemoryChunk* chunk) const;
  uint64_t GetSerializedSizeInBytes() const;
  static uint64_t GetSerializedSizeInBytes(const RangeTableHeader& header);
  uint64_t GetChecksum() const;
  static uint64_t CalculateChecksum(const RangeTableHeader* header,
                                    const int8_t* slots);
  uint64_t GetMemoryConsumptionInBytes() const;
  void GetMemoryConsumption(int* slot_bytes, int* used_bytes) const;
  const RangeTableHeader* GetConstRangeTableHeader() const;
  RangeTableHeader* GetRangeTableHeader();

  // The value of a slot in use at 2..N-1, else -1.
  int32_t GetValue(uint64_t index) const;
  bool GetElementAt(int index, int* value) const;
  // Overwrites the value of a slot in use at 2..N-1; false (nothing
  // changed) for a free slot, a reserved one or a negative value.
  bool SetValue(uint64_t index, int value);
  // The next index after `index` whose slot is in use, or -1.
  int64_t NextValuePosition(uint64_t index) const;
  // start >= 0, length >= 1 and start + length <= N.
  bool IsValidRange(const Range& range) const;
  // The values of a valid range whose slots are all in use; otherwise the
  // vector is emptied and the result is false.
  bool GetValuesInRange(const Range& range, std::vector<int>* values) const;

  // A new range of length 1 holding `value` (0 or more).
  bool Insert(int value, Range* range);
  // Inserts `value` at `position` (0 to length) of an existing range; the
  // range may move and is updated.
  bool Insert(int value, int position, Range* range);
  // Removes the value at `position`; the range is updated (length 0 after
  // its last value).
  bool Remove(uint64_t position, Range* range);
  // Return a whole range (all its slots in use, none reserved) to the free
  // list; Free sets `range` to the free range it merged into.
  bool Remove(const Range& range);
  bool Free(Range* range);
  // A new range of `length` slots holding 0; grows the table when no free
  // range is long enough.
  bool AllocateRange(int length, Range* range);

  // Header and slots present, N >= 2, slots 0 and 1 free, and the free list
  // well formed: links inside 2..N-1 in increasing order, lengths and back
  // links as encoded, every slot between two free ranges in use.
  bool IsValid() const;
  // Appends the head {0, 2} and every free range in list order.
  void GetFreeRanges(std::vector<Range>* ranges) const;
  // The number of free ranges, the head's length (2) and the slots in use.
  void GetTableState(int* range_count, int* reserved, int* used) const;

  // Free-list steps. Walks are bounded by N. A list entry of start 0 is the
  // head {0, 2}.
  // First fit: the first free range of at least `length` slots.
  bool SeekFreeRangeWithLength(int length, Range* range) const;
  // The last free range, or the head when the list is empty.
  bool SeekLastFreeRange(Range* range) const;
  // The first free range that starts at or after `position`.
  bool FindNextFreeRange(int64_t position, Range* range) const;
  // The last list entry (the head included) that starts before `position`.
  bool FindPrevFreeRange(int64_t position, Range* range) const;
  // The free ranges that end where `range` starts and start where it ends
  // (length 0 where there is none).
  bool FindAdjacentFreeRanges(const Range& range, Range* before,
                              Range* after) const;
  // The list entries between which `range` lies in start order.
  bool FindFreeRangeNeighbors(const Range& range, Range* prev,
                              Range* next) const;
  // `range` is a free range of the list as encoded.
  bool CheckFreeRange(const Range& range) const;
  // The length of the free range starting at `start`, or -1.
  int32_t ParseFreeRangeLength(int64_t start) const;
  bool ParseNextFreeRangeInfo(const Range& range, Range* next) const;
  bool ParsePrevFreeRangeInfo(const Range& range, Range* prev) const;

 private:
  // The list entries around `position`: prev (the last starting before
  // it), the entry before prev, and next (prev's successor).
  bool WalkTo(int64_t position, Range* prev_of_prev, Range* prev,
              Range* next) const;
  // Makes free range `to` follow free range `from`.
  void BuildLink(const Range& from, const Range& to);
  // Merges the free range `range` with free ranges next to it, zeroes it
  // and links it in; `range` becomes the merged range.
  bool MergeWithFreeRangeNeighbors(Range* range);
  // Takes the first `length` slots of the free range `free` (holding 0);
  // its rest stays free in its place.
  bool InsertToFreeRange(const Range& free, int length, Range* taken);
  // Room for a growth of `need` slots for a request of `length`.
  bool ReserveSlots(int64_t length, int64_t need);
  // Adds at least `length` free slots at the end; `free` is the free range
  // that then ends the table.
  bool Grow(int length, Range* free);
  bool AllInUse(const Range& range) const;
  void ZeroSlots(const Range& range);

  uint32_t SlotCount() const;
  void SetSlotCount(uint32_t count);
  uint64_t SlotCapacity() const;
  int32_t Slot(uint64_t index) const;
  void SetSlot(uint64_t index, int32_t value);
  bool InUse(uint64_t index) const { return Slot(index) < 0; }
  void Swap(RangeTable& other);

  MemoryChunk header_chunk_;
  MemoryChunk slot_chunk_;
  // Writable; slots are read and written with memcpy.
  char* slots_;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_RANGE_TABLE_H_
