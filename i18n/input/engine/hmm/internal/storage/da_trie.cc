#include "i18n/input/engine/hmm/internal/storage/da_trie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "util/hash/crc.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr char kDATrieMagic[8] = {'D', 'A', '-', 'T', 'R', 'I', 'E', '\0'};
constexpr uint64_t kDATrieHeaderSize = sizeof(DATrie::TrieHeader);
constexpr uint64_t kDATrieCellSize = sizeof(DATrie::ArrayEntry);
constexpr uint32_t kDATrieRoot = DATrie::kRootCell;
constexpr uint32_t kDATrieFreeListHead = 0;
// Cell indices are stored as int32.
constexpr uint32_t kDATrieMaxCells = 0x7FFFFFFF;

static_assert(kDATrieHeaderSize == 536, "stored header layout");
static_assert(kDATrieCellSize == 8, "stored cell layout");

// Header field offsets.
constexpr uint64_t kDATrieWildcardOffset = 4;
constexpr uint64_t kDATrieNumKeysOffset = 8;
constexpr uint64_t kDATrieArraySizeOffset = 12;
constexpr uint64_t kDATrieAlphabetSizeOffset = 16;
constexpr uint64_t kDATrieAlphabetOffset = 20;
constexpr uint64_t kDATrieCharToCodeOffset = 276;

uint64_t DATrieChecksum(const MemoryChunk& header, const MemoryChunk& array,
                        uint64_t array_bytes) {
  const CRC* crc = CRC::Default(64, 0);
  uint64_t low = 0;
  uint64_t high = 0;
  crc->Empty(&low, &high);
  crc->Extend(&low, &high, header.GetConstBasePointer(), kDATrieHeaderSize);
  crc->Extend(&low, &high, array.GetConstBasePointer(), array_bytes);
  return low;
}

bool ReadDATrieValueChunk(const MemoryChunk& chunk, int32_t* value) {
  if (chunk.GetSize() < sizeof(*value)) return false;
  std::memcpy(value, chunk.GetConstBasePointer(), sizeof(*value));
  return true;
}

}  // namespace

DATrie::DATrie() = default;
DATrie::~DATrie() = default;

// ------------------------------------------------- header and cell access --

uint32_t DATrie::HeaderField(uint64_t offset) const {
  uint32_t value;
  std::memcpy(&value, header_.GetConstBasePointer() + offset, sizeof(value));
  return value;
}

void DATrie::SetHeaderField(uint64_t offset, uint32_t value) {
  std::memcpy(header_.GetBasePointer() + offset, &value, sizeof(value));
}

uint32_t DATrie::ArraySize() const { return HeaderField(kDATrieArraySizeOffset); }

uint32_t DATrie::AlphabetSize() const {
  return HeaderField(kDATrieAlphabetSizeOffset);
}

uint8_t DATrie::Alphabet(int position) const {
  return static_cast<uint8_t>(
      header_.GetConstBasePointer()[kDATrieAlphabetOffset + position]);
}

uint8_t DATrie::CharToCode(uint8_t byte) const {
  return static_cast<uint8_t>(
      header_.GetConstBasePointer()[kDATrieCharToCodeOffset + byte]);
}

int32_t DATrie::Base(uint32_t cell) const {
  int32_t value;
  std::memcpy(&value, array_.GetConstBasePointer() + kDATrieCellSize * cell,
              sizeof(value));
  return value;
}

int32_t DATrie::Check(uint32_t cell) const {
  int32_t value;
  std::memcpy(&value, array_.GetConstBasePointer() + kDATrieCellSize * cell + 4,
              sizeof(value));
  return value;
}

void DATrie::SetBase(uint32_t cell, int32_t value) {
  std::memcpy(array_.GetBasePointer() + kDATrieCellSize * cell, &value,
              sizeof(value));
}

void DATrie::SetCheck(uint32_t cell, int32_t value) {
  std::memcpy(array_.GetBasePointer() + kDATrieCellSize * cell + 4, &value,
              sizeof(value));
}

// ------------------------------------------------------- cell operations --

bool DATrie::IsFreeCell(uint32_t cell) const {
  return Base(cell) <= 0 && Check(cell) <= 0;
}

bool DATrie::IsLeaf(uint32_t cell) const {
  if (cell < 2 || cell >= ArraySize() || IsFreeCell(cell)) return false;
  const int32_t parent = Check(cell);
  return parent >= 1 && static_cast<uint32_t>(parent) < ArraySize() &&
         Base(parent) == static_cast<int32_t>(cell);
}

uint32_t DATrie::ChildFor(uint32_t node, uint8_t byte) const {
  // 64 bits: a negative base never wraps into the array.
  const int64_t cell = int64_t{Base(node)} + byte;
  if (cell < 0 || cell >= ArraySize() ||
      Check(static_cast<uint32_t>(cell)) != static_cast<int32_t>(node)) {
    return 0;
  }
  return static_cast<uint32_t>(cell);
}

uint32_t DATrie::ChildAt(uint32_t node, int position) const {
  return ChildFor(node, Alphabet(position));
}

int DATrie::PositionInParent(uint32_t cell, uint32_t* parent) const {
  const int32_t check = Check(cell);
  if (check < 1 || static_cast<uint32_t>(check) >= ArraySize()) return -1;
  const int64_t label = int64_t{cell} - Base(check);
  if (label < 0 || label > 255) return -1;
  const int position = label == 0 ? 0 : CharToCode(static_cast<uint8_t>(label));
  if (label != 0 && position == 0) return -1;
  *parent = static_cast<uint32_t>(check);
  return position;
}

bool DATrie::HasAnyChild(uint32_t node) const {
  for (int position = 0; position < static_cast<int>(AlphabetSize());
       ++position) {
    const uint32_t child = ChildAt(node, position);
    if (child != 0 && child != node) return true;
  }
  return false;
}

bool DATrie::PathBytes(uint32_t node, std::string* bytes) const {
  bytes->clear();
  uint32_t cell = node;
  // A stored trie is a tree; the bound only guards against a damaged one.
  for (uint32_t steps = 0; cell != kDATrieRoot; ++steps) {
    uint32_t parent = 0;
    const int position = PositionInParent(cell, &parent);
    if (position < 0 || steps >= ArraySize()) return false;
    bytes->push_back(static_cast<char>(Alphabet(position)));
    cell = parent;
  }
  std::reverse(bytes->begin(), bytes->end());
  return true;
}

bool DATrie::IsUnder(uint32_t cell, uint32_t ancestor) const {
  for (uint32_t steps = 0; cell != ancestor; ++steps) {
    uint32_t parent = 0;
    if (cell == kDATrieRoot || steps >= ArraySize() ||
        PositionInParent(cell, &parent) < 0) {
      return false;
    }
    cell = parent;
  }
  return true;
}

void DATrie::UnlinkFreeCell(uint32_t cell) {
  const int32_t previous = -Base(cell);
  const int32_t next = -Check(cell);
  SetCheck(previous, -next);
  SetBase(next, -previous);
}

uint32_t DATrie::InsertFreeCell(uint32_t cell, uint32_t hint) {
  uint32_t at = hint;
  for (;;) {
    const uint32_t next = static_cast<uint32_t>(-Check(at));
    if (next == kDATrieFreeListHead || next > cell) break;
    at = next;
  }
  const uint32_t next = static_cast<uint32_t>(-Check(at));
  SetBase(cell, -static_cast<int32_t>(at));
  SetCheck(cell, -static_cast<int32_t>(next));
  SetCheck(at, -static_cast<int32_t>(cell));
  SetBase(next, -static_cast<int32_t>(cell));
  return cell;
}

// --------------------------------------------------------- trie contract --

std::string DATrie::GetClassName() const { return "DATrie"; }

uint64_t DATrie::Load(const MemoryChunk& chunk) {
  const uint64_t size = chunk.GetSize();
  if (size < kHeaderOffset ||
      std::memcmp(chunk.GetConstBasePointer(), kDATrieMagic,
                  sizeof(kDATrieMagic)) != 0) {
    return 0;
  }
  uint64_t stored_checksum;
  std::memcpy(&stored_checksum, chunk.GetConstBasePointer() + 8,
              sizeof(stored_checksum));
  DATrie candidate;
  candidate.header_ = chunk.GetSubChunk(kHeaderOffset, kDATrieHeaderSize);
  if (candidate.header_.GetSize() != kDATrieHeaderSize) return 0;
  const uint32_t array_size = candidate.ArraySize();
  const uint32_t alphabet_size = candidate.AlphabetSize();
  const uint64_t array_bytes = kDATrieCellSize * array_size;
  if (array_size < kMinArraySize || array_size > kMaxArraySize ||
      size < kArrayOffset + array_bytes || alphabet_size < 1 ||
      alphabet_size > 256) {
    return 0;
  }
  candidate.array_ = chunk.GetSubChunk(kArrayOffset, array_bytes);
  candidate.loaded_ = true;
  if (DATrieChecksum(candidate.header_, candidate.array_, array_bytes) !=
          stored_checksum ||
      !candidate.IsValid()) {
    return 0;
  }
  header_ = candidate.header_;
  array_ = candidate.array_;
  loaded_ = true;
  return kArrayOffset + array_bytes;
}

bool DATrie::HasStorableSize() const {
  const uint32_t array_size = ArraySize();
  return array_size >= kMinArraySize && array_size <= kMaxArraySize;
}

void DATrie::SerializeTo(char* out) const {
  const uint64_t checksum = GetChecksum();
  std::memcpy(out, kDATrieMagic, sizeof(kDATrieMagic));
  std::memcpy(out + 8, &checksum, sizeof(checksum));
  std::memcpy(out + kHeaderOffset, header_.GetConstBasePointer(),
              kDATrieHeaderSize);
  std::memcpy(out + kArrayOffset, array_.GetConstBasePointer(),
              kDATrieCellSize * ArraySize());
}

bool DATrie::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_ || !HasStorableSize()) return false;
  const uint64_t checksum = GetChecksum();
  return persister->Append(kDATrieMagic, sizeof(kDATrieMagic)) &&
         persister->Append(&checksum, sizeof(checksum)) &&
         persister->Append(header_.GetConstBasePointer(), kDATrieHeaderSize) &&
         persister->Append(array_.GetConstBasePointer(),
                           kDATrieCellSize * ArraySize());
}

uint64_t DATrie::GetSerializedSizeInBytes() const {
  return loaded_ ? kArrayOffset + kDATrieCellSize * ArraySize() : 0;
}

uint64_t DATrie::Size() const {
  if (!loaded_) return 0;
  uint64_t count = 0;
  for (uint32_t cell = 2; cell < ArraySize(); ++cell) {
    if (IsLeaf(cell)) ++count;
  }
  return count;
}

TrieInterface::Iterator* DATrie::GetKeyIterator(LookupType lookup_type) const {
  if (!loaded_) return nullptr;
  switch (lookup_type) {
    case kExactMatch:
      return new ExactMatchIterator(this);
    case kPrefixMatch:
      return new PrefixMatchIterator(this);
    default:
      return nullptr;
  }
}

TrieInterface::BFSIterator* DATrie::GetBFSIterator(
    const BFSIteratorOptions& options) const {
  if (!loaded_) return nullptr;
  switch (options.lookup_type) {
    case kPrefixMatch:
      return new BFSPrefixIterator(this, options);
    case kExactMatch:
      if (options.wildcard >= 0 &&
          static_cast<uint32_t>(options.wildcard) ==
              HeaderField(kDATrieWildcardOffset)) {
        return new BFSWildcardMatchIterator(this, options);
      }
      return new BFSExactMatchIterator(this, options);
    default:
      return nullptr;
  }
}

bool DATrie::GetKey(uint32_t node_id, std::string* key) const {
  if (!loaded_ || key == nullptr || !IsLeaf(node_id)) return false;
  return PathBytes(static_cast<uint32_t>(Check(node_id)), key);
}

bool DATrie::GetValue(uint32_t node_id, uint64_t value_index,
                      MemoryChunk* value) const {
  if (!loaded_ || !IsLeaf(node_id)) return false;
  if (value != nullptr) {
    return memory_chunk_utils::ResizeAndCopy<int32_t>(Base(node_id), value);
  }
  return true;
}

bool DATrie::GetNodeId(absl::string_view key, uint32_t* node_id) const {
  if (!loaded_) return false;
  const uint32_t node = FindTrieNode(key);
  const uint32_t leaf = node == 0 ? 0 : FindLeafNode(node, nullptr);
  if (leaf == 0) return false;
  if (node_id != nullptr) *node_id = leaf;
  return true;
}

bool DATrie::IsValidKey(absl::string_view key) const {
  if (!loaded_) return false;
  for (char c : key) {
    if (!IsValidCharacter(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

bool DATrie::IsValidWildCardKey(absl::string_view key) const {
  if (!loaded_) return false;
  const uint32_t wildcard = HeaderField(kDATrieWildcardOffset);
  for (char c : key) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (!IsValidCharacter(byte) && byte != wildcard) return false;
  }
  return true;
}

TrieInterface::Editor* DATrie::Edit() const {
  if (!loaded_) return nullptr;
  return new DATrieEditor(const_cast<DATrie*>(this));
}

bool DATrie::GetRootTraversableNodeId(uint32_t* node) const {
  if (!loaded_ || node == nullptr) return false;
  *node = kDATrieRoot;
  return true;
}

bool DATrie::GetChildrenByTraversableNodeId(
    uint32_t node, std::vector<std::string>* labels,
    std::vector<uint32_t>* children) const {
  if (!loaded_ || labels == nullptr || children == nullptr || node == 0 ||
      node >= ArraySize() || Base(node) <= 0) {
    return false;
  }
  labels->clear();
  children->clear();
  for (int position = 1; position < static_cast<int>(AlphabetSize());
       ++position) {
    const uint32_t child = ChildAt(node, position);
    if (child == 0) continue;
    labels->push_back(std::string(1, static_cast<char>(Alphabet(position))));
    children->push_back(child);
  }
  return !children->empty();
}

bool DATrie::GetKeyByTraversableNodeId(uint32_t node, std::string* key) const {
  if (!loaded_ || key == nullptr || node <= kDATrieRoot || node >= ArraySize()) {
    return false;
  }
  return PathBytes(node, key);
}

bool DATrie::GetIncomeEdgeByTraversableNodeId(uint32_t node,
                                              std::string* label) const {
  if (label == nullptr || !loaded_ || node <= kDATrieRoot ||
      node >= ArraySize()) {
    return false;
  }
  uint32_t parent = 0;
  const int position = PositionInParent(node, &parent);
  if (position < 0) return false;
  label->assign(1, static_cast<char>(Alphabet(position)));
  return true;
}

bool DATrie::GetNodeIdByTraversableNodeId(uint32_t node,
                                          uint32_t* node_id) const {
  if (node_id == nullptr || !loaded_ || node <= kDATrieRoot ||
      node >= ArraySize()) {
    return false;
  }
  const uint32_t leaf = FindLeafNode(node, nullptr);
  if (leaf == 0) return false;
  *node_id = leaf;
  return true;
}

// ---------------------------------------------------------------- lookup --

uint32_t DATrie::FindTrieNode(absl::string_view key) const {
  return FindTrieNode(key, kDATrieRoot);
}

uint32_t DATrie::FindTrieNode(absl::string_view key, uint32_t start) const {
  if (header_.GetSize() == 0 || start == 0 || start >= ArraySize()) return 0;
  uint32_t node = start;
  for (char c : key) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte != 0 && CharToCode(byte) == 0) return 0;
    node = ChildFor(node, byte);
    if (node == 0) return 0;
  }
  return node;
}

uint32_t DATrie::FindLeafNode(uint32_t node, int32_t* value) const {
  if (header_.GetSize() == 0 || node >= ArraySize()) return 0;
  const int32_t leaf = Base(node);
  if (leaf < 2 || static_cast<uint32_t>(leaf) >= ArraySize() ||
      IsFreeCell(leaf) || Check(leaf) != static_cast<int32_t>(node)) {
    return 0;
  }
  if (value != nullptr) *value = Base(leaf);
  return static_cast<uint32_t>(leaf);
}

bool DATrie::GetValue(absl::string_view key, int32_t* value) const {
  if (!loaded_) return false;
  const uint32_t node = FindTrieNode(key);
  return node != 0 && FindLeafNode(node, value) != 0;
}

bool DATrie::IsValidCharacter(uint8_t c) const {
  return c != 0 && header_.GetSize() != 0 && CharToCode(c) != 0;
}

// ------------------------------------------------------- ordered searches --

uint32_t DATrie::EdgeLeafUnder(uint32_t node, bool first) const {
  if (node == 0 || node >= ArraySize() || IsFreeCell(node) || IsLeaf(node)) {
    return 0;
  }
  const int last_position = static_cast<int>(AlphabetSize()) - 1;
  const int step = first ? 1 : -1;
  struct Frame {
    uint32_t node;
    int position;
  };
  // A stored trie may hold a path as deep as its array: no recursion.
  std::vector<Frame> stack = {{node, first ? 0 : last_position}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.position < 0 || frame.position > last_position) {
      stack.pop_back();
      continue;
    }
    const uint32_t parent = frame.node;
    const int position = frame.position;
    frame.position += step;
    const uint32_t child = ChildAt(parent, position);
    if (child == 0 || child == parent) continue;
    if (Alphabet(position) == 0) {
      if (parent != kDATrieRoot) return child;
      continue;
    }
    stack.push_back({child, first ? 0 : last_position});
  }
  return 0;
}

uint32_t DATrie::PrefixNode(absl::string_view prefix) const {
  uint32_t node = kDATrieRoot;
  for (char c : prefix) {
    if (Base(node) < 1) return 0;
    node = ChildFor(node, static_cast<uint8_t>(c));
    if (node == 0) return 0;
  }
  return node;
}

uint32_t DATrie::PrefixEdgeValue(absl::string_view prefix, bool first,
                                 int32_t* value) const {
  if (!loaded_) return 0;
  const uint32_t node = PrefixNode(prefix);
  const uint32_t leaf = node == 0 ? 0 : EdgeLeafUnder(node, first);
  if (leaf == 0 || !IsLeaf(leaf)) return 0;
  if (value != nullptr) *value = Base(leaf);
  return leaf;
}

uint32_t DATrie::PrefixFindFirstValue(absl::string_view prefix,
                                      int32_t* value) const {
  return PrefixEdgeValue(prefix, /*first=*/true, value);
}

uint32_t DATrie::PrefixFindLastValue(absl::string_view prefix,
                                     int32_t* value) const {
  return PrefixEdgeValue(prefix, /*first=*/false, value);
}

uint32_t DATrie::PrefixStepValue(absl::string_view prefix, uint32_t leaf,
                                 bool forward, int32_t* value) const {
  if (!loaded_) return 0;
  const uint32_t prefix_node = PrefixNode(prefix);
  if (prefix_node == 0 || !IsLeaf(leaf) || !IsUnder(leaf, prefix_node)) {
    return 0;
  }
  const int last_position = static_cast<int>(AlphabetSize()) - 1;
  uint32_t cell = leaf;
  for (;;) {
    uint32_t parent = 0;
    const int position = PositionInParent(cell, &parent);
    if (position < 0) return 0;
    if (forward) {
      for (int next = position + 1; next <= last_position; ++next) {
        const uint32_t child = ChildAt(parent, next);
        const uint32_t found = child == 0 ? 0 : EdgeLeafUnder(child, true);
        if (found != 0) {
          if (value != nullptr) *value = Base(found);
          return found;
        }
      }
    } else {
      for (int previous = position - 1; previous >= 0; --previous) {
        const uint32_t child = ChildAt(parent, previous);
        if (child == 0 || child == parent) continue;
        // Position 0 is the terminator: the parent's own key.
        const uint32_t found =
            previous == 0 ? (parent == kDATrieRoot ? 0 : child)
                          : EdgeLeafUnder(child, false);
        if (found != 0) {
          if (value != nullptr) *value = Base(found);
          return found;
        }
      }
    }
    if (parent == prefix_node) return 0;
    cell = parent;
  }
}

uint32_t DATrie::PrefixFindNextValue(absl::string_view prefix, uint32_t leaf,
                                     int32_t* value) const {
  return PrefixStepValue(prefix, leaf, /*forward=*/true, value);
}

uint32_t DATrie::PrefixFindPrevValue(absl::string_view prefix, uint32_t leaf,
                                     int32_t* value) const {
  return PrefixStepValue(prefix, leaf, /*forward=*/false, value);
}

uint32_t DATrie::CompletePattern(absl::string_view pattern, uint32_t node,
                                 size_t depth, int from_position, bool forward,
                                 int32_t* value) const {
  const uint32_t wildcard = HeaderField(kDATrieWildcardOffset);
  const int last_position = static_cast<int>(AlphabetSize()) - 1;
  // The alphabet positions that the pattern byte at a depth stands for.
  auto range_at = [&](size_t at, int* low, int* high) {
    const uint8_t byte = static_cast<uint8_t>(pattern[at]);
    if (byte == wildcard) {
      *low = 1;
      *high = last_position;
    } else {
      *low = *high = byte == 0 ? 0 : CharToCode(byte);
      if (*low == 0) *high = -1;  // not a key byte: nothing matches
    }
  };
  struct Frame {
    uint32_t node;
    int position;
    int low;
    int high;
  };
  const int step = forward ? 1 : -1;
  std::vector<Frame> stack;
  Frame start = {node, 0, 0, 0};
  range_at(depth, &start.low, &start.high);
  start.position = forward ? std::max(start.low, from_position)
                           : std::min(start.high, from_position);
  stack.push_back(start);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.position < frame.low || frame.position > frame.high) {
      stack.pop_back();
      continue;
    }
    const size_t at = depth + stack.size() - 1;
    const uint32_t child = ChildAt(frame.node, frame.position);
    frame.position += step;
    if (child == 0) continue;
    if (at + 1 == pattern.size()) {
      const uint32_t leaf = FindLeafNode(child, value);
      if (leaf != 0) return leaf;
      continue;
    }
    Frame next = {child, 0, 0, 0};
    range_at(at + 1, &next.low, &next.high);
    next.position = forward ? next.low : next.high;
    stack.push_back(next);
  }
  return 0;
}

uint32_t DATrie::FindFirstValue(absl::string_view pattern,
                                int32_t* value) const {
  int32_t ignored = 0;
  if (value == nullptr) value = &ignored;
  *value = 0;
  if (!loaded_ || pattern.empty()) return 0;
  return CompletePattern(pattern, kDATrieRoot, 0, 0, /*forward=*/true, value);
}

uint32_t DATrie::FindLastValue(absl::string_view pattern,
                               int32_t* value) const {
  int32_t ignored = 0;
  if (value == nullptr) value = &ignored;
  *value = 0;
  if (!loaded_ || pattern.empty()) return 0;
  return CompletePattern(pattern, kDATrieRoot, 0, 255, /*forward=*/false, value);
}

uint32_t DATrie::PatternStepValue(absl::string_view pattern, uint32_t leaf,
                                  bool forward, int32_t* value) const {
  int32_t ignored = 0;
  if (value == nullptr) value = &ignored;
  *value = 0;
  if (!loaded_ || pattern.empty() || !IsLeaf(leaf)) return 0;
  const uint32_t wildcard = HeaderField(kDATrieWildcardOffset);
  // The leaf's path must spell a key of the pattern's length matching it.
  std::vector<uint32_t> nodes(pattern.size() + 1);
  std::vector<int> positions(pattern.size());
  nodes[pattern.size()] = static_cast<uint32_t>(Check(leaf));
  for (size_t at = pattern.size(); at-- > 0;) {
    uint32_t parent = 0;
    if (nodes[at + 1] == kDATrieRoot) return 0;
    const int position = PositionInParent(nodes[at + 1], &parent);
    const uint8_t byte = static_cast<uint8_t>(pattern[at]);
    if (position <= 0 || (byte != wildcard && byte != Alphabet(position))) {
      return 0;
    }
    nodes[at] = parent;
    positions[at] = position;
  }
  if (nodes[0] != kDATrieRoot) return 0;
  for (size_t at = pattern.size(); at-- > 0;) {
    if (static_cast<uint8_t>(pattern[at]) != wildcard) continue;
    const uint32_t found =
        CompletePattern(pattern, nodes[at], at,
                        positions[at] + (forward ? 1 : -1), forward, value);
    if (found != 0) return found;
  }
  return 0;
}

uint32_t DATrie::FindNextValue(absl::string_view pattern, uint32_t leaf,
                               int32_t* value) const {
  return PatternStepValue(pattern, leaf, /*forward=*/true, value);
}

uint32_t DATrie::FindPrevValue(absl::string_view pattern, uint32_t leaf,
                               int32_t* value) const {
  return PatternStepValue(pattern, leaf, /*forward=*/false, value);
}

// --------------------------------------------------------------- editing --

bool DATrie::MakeWritable() {
  return header_.GetBasePointer() != nullptr &&
         array_.GetBasePointer() != nullptr;
}

bool DATrie::Initialize(absl::Span<const uint8_t> alphabet, uint8_t wildcard) {
  MemoryChunk header;
  MemoryChunk array;
  if (!header.Resize(kDATrieHeaderSize) ||
      !array.Resize(kDATrieCellSize * kMinArraySize)) {
    return false;
  }
  bool marked[256] = {};
  for (uint8_t byte : alphabet) marked[byte] = true;
  marked[wildcard] = false;
  marked[0] = true;
  header_ = header;
  array_ = array;
  loaded_ = true;
  SetHeaderField(kDATrieWildcardOffset, wildcard);
  SetHeaderField(kDATrieArraySizeOffset, kMinArraySize);
  char* bytes = header_.GetBasePointer();
  uint32_t code = 0;
  for (int byte = 0; byte < 256; ++byte) {
    if (!marked[byte]) continue;
    bytes[kDATrieCharToCodeOffset + byte] = static_cast<char>(code);
    bytes[kDATrieAlphabetOffset + code] = static_cast<char>(byte);
    ++code;
  }
  SetHeaderField(kDATrieAlphabetSizeOffset, code);
  ResetDoubleArray(kMinArraySize);
  return true;
}

void DATrie::ResetDoubleArray(uint32_t size) {
  for (uint32_t cell = 2; cell < size; ++cell) {
    SetBase(cell, -static_cast<int32_t>(cell - 1));
    SetCheck(cell, -static_cast<int32_t>(cell + 1));
  }
  SetBase(2, 0);
  SetCheck(size - 1, 0);
  SetBase(0, -static_cast<int32_t>(size - 1));
  SetCheck(0, -2);
  SetBase(kDATrieRoot, 1);
  SetCheck(kDATrieRoot, 1);
}

void DATrie::Clear() {
  if (!loaded_ || !MakeWritable()) return;
  SetHeaderField(kDATrieNumKeysOffset, 0);
  SetHeaderField(kDATrieArraySizeOffset, kMinArraySize);
  ResetDoubleArray(kMinArraySize);
}

bool DATrie::ExpandArrays() {
  const uint32_t size = ArraySize();
  if (size > kDATrieMaxCells - 256) return false;
  const uint64_t capacity = array_.GetSize() / kDATrieCellSize;
  if (size + 256 >= capacity) {
    const uint64_t grown = std::max(capacity + 512, capacity + capacity / 4);
    if (!array_.Resize(grown * kDATrieCellSize)) return false;
    char* cells = array_.GetBasePointer();
    if (cells == nullptr) return false;
    std::memset(cells + capacity * kDATrieCellSize, 0xFF,
                (grown - capacity) * kDATrieCellSize);
  }
  const int32_t last_free = -Base(kDATrieFreeListHead);
  for (uint32_t cell = size; cell < size + 256; ++cell) {
    SetBase(cell, -static_cast<int32_t>(cell - 1));
    SetCheck(cell, -static_cast<int32_t>(cell + 1));
  }
  SetBase(size, -last_free);
  SetCheck(size + 255, -static_cast<int32_t>(kDATrieFreeListHead));
  SetCheck(last_free, -static_cast<int32_t>(size));
  SetBase(kDATrieFreeListHead, -static_cast<int32_t>(size + 255));
  SetHeaderField(kDATrieArraySizeOffset, size + 256);
  return true;
}

uint32_t DATrie::FindNewBase(const uint8_t* labels, int count, uint8_t pivot) {
  // Steps to the next free cell above the pivot, growing the array when
  // the list runs out; 0 when it cannot grow.
  auto next_free_above_pivot = [&](uint32_t from) -> uint32_t {
    uint32_t cell = from;
    for (;;) {
      const uint32_t next = static_cast<uint32_t>(-Check(cell));
      if (next == kDATrieFreeListHead) {
        if (!ExpandArrays()) return 0;
        continue;
      }
      cell = next;
      if (cell > pivot) return cell;
    }
  };
  uint32_t cell = next_free_above_pivot(kDATrieFreeListHead);
  while (cell != 0) {
    while (uint64_t{cell} - pivot + 256 >= uint64_t{ArraySize()} - 1) {
      if (!ExpandArrays()) return 0;
    }
    const uint32_t base = cell - pivot;
    bool all_free = true;
    for (int i = 0; i < count && all_free; ++i) {
      all_free = Check(base + labels[i]) < 0;
    }
    if (all_free) return base;
    cell = next_free_above_pivot(cell);
  }
  return 0;
}

int DATrie::GetBranches(uint32_t node, uint8_t* labels) const {
  int count = 0;
  for (int position = 0; position < static_cast<int>(AlphabetSize());
       ++position) {
    const uint32_t child = ChildAt(node, position);
    if (child != 0 && child != node) labels[count++] = Alphabet(position);
  }
  return count;
}

uint32_t DATrie::MoveBase(uint32_t tracked, uint32_t node, uint32_t new_base,
                          const uint8_t* labels, int count,
                          Callback2<uint32_t, uint32_t>* on_node_moved) {
  const int64_t old_base = Base(node);
  int32_t moved_bases[256];
  uint32_t old_leaf = 0;
  uint32_t cursor = kDATrieFreeListHead;
  for (int i = 0; i < count; ++i) {
    const uint8_t label = labels[i];
    const uint32_t to = new_base + label;
    const uint32_t from = static_cast<uint32_t>(old_base + label);
    UnlinkFreeCell(to);
    SetCheck(to, static_cast<int32_t>(node));
    moved_bases[i] = Base(from);
    if (label != 0) {
      if (moved_bases[i] >= 1) {
        for (int position = 0; position < static_cast<int>(AlphabetSize());
             ++position) {
          const uint32_t grandchild = ChildAt(from, position);
          if (grandchild != 0) {
            SetCheck(grandchild, static_cast<int32_t>(to));
          }
        }
      }
      if (from == tracked) tracked = to;
    } else {
      old_leaf = from;
    }
    // The freed cells rise with the labels, so the search goes on from the
    // last one.
    cursor = InsertFreeCell(from, cursor);
  }
  SetBase(node, static_cast<int32_t>(new_base));
  for (int i = 0; i < count; ++i) {
    const uint32_t to = new_base + labels[i];
    SetBase(to, moved_bases[i]);
    if (labels[i] == 0 && on_node_moved != nullptr) {
      on_node_moved->Run(old_leaf, to);
    }
  }
  return tracked;
}

uint32_t DATrie::AddBranchAtNode(uint32_t node, uint8_t byte,
                                 Callback2<uint32_t, uint32_t>* on_node_moved) {
  const uint32_t cell = static_cast<uint32_t>(Base(node)) + byte;
  if (IsFreeCell(cell)) {
    UnlinkFreeCell(cell);
    SetCheck(cell, static_cast<int32_t>(node));
    return node;
  }
  const uint32_t other = static_cast<uint32_t>(Check(cell));
  uint8_t node_labels[256];
  uint8_t other_labels[256];
  const int node_count = GetBranches(node, node_labels);
  const int other_count = GetBranches(other, other_labels);
  if (other == kDATrieRoot ||
      (node != kDATrieRoot && node_count + 1 < other_count)) {
    const uint32_t base = FindNewBase(node_labels, node_count, byte);
    if (base == 0) return 0;
    MoveBase(node, node, base, node_labels, node_count, on_node_moved);
  } else {
    const uint32_t base = FindNewBase(other_labels, other_count - 1,
                                      other_labels[other_count - 1]);
    if (base == 0) return 0;
    node = MoveBase(node, other, base, other_labels, other_count,
                    on_node_moved);
  }
  const uint32_t freed = static_cast<uint32_t>(Base(node)) + byte;
  UnlinkFreeCell(freed);
  SetCheck(freed, static_cast<int32_t>(node));
  return node;
}

bool DATrie::AddKeyValue(absl::string_view key, int32_t value,
                         uint32_t* node_id,
                         Callback2<uint32_t, uint32_t>* on_node_moved) {
  if (!loaded_ || key.empty() || !IsValidKey(key) || !MakeWritable()) {
    return false;
  }
  uint32_t node = kDATrieRoot;
  bool added = false;
  for (size_t i = 0; i <= key.size(); ++i) {
    const uint8_t byte = i < key.size() ? static_cast<uint8_t>(key[i]) : 0;
    if (Base(node) < 1) {
      // A node left without children by an insertion that ran out of
      // memory: give it a base before walking on.
      const uint32_t base = FindNewBase(nullptr, 0, byte);
      if (base == 0) return false;
      SetBase(node, static_cast<int32_t>(base));
    }
    uint32_t cell = static_cast<uint32_t>(Base(node)) + byte;
    while (cell >= ArraySize()) {
      if (!ExpandArrays()) return false;
    }
    if (Check(cell) != static_cast<int32_t>(node)) {
      node = AddBranchAtNode(node, byte, on_node_moved);
      if (node == 0) return false;
      cell = static_cast<uint32_t>(Base(node)) + byte;
      if (byte != 0) {
        const uint8_t pivot =
            i + 1 < key.size() ? static_cast<uint8_t>(key[i + 1]) : 0;
        const uint32_t base = FindNewBase(nullptr, 0, pivot);
        if (base == 0) return false;
        SetBase(cell, static_cast<int32_t>(base));
      }
      added = true;
    }
    node = cell;
  }
  if (node_id != nullptr) *node_id = node;
  if (added) {
    SetHeaderField(kDATrieNumKeysOffset, HeaderField(kDATrieNumKeysOffset) + 1);
  }
  SetBase(node, value);
  return true;
}

bool DATrie::RemoveKey(absl::string_view key) {
  if (!loaded_ || key.empty() || !IsValidKey(key)) return false;
  std::vector<uint32_t> parents;
  parents.reserve(key.size() + 1);
  uint32_t node = kDATrieRoot;
  for (size_t i = 0; i <= key.size(); ++i) {
    const uint8_t byte = i < key.size() ? static_cast<uint8_t>(key[i]) : 0;
    const uint32_t child = ChildFor(node, byte);
    if (child == 0 || child == node) return false;
    parents.push_back(node);
    node = child;
  }
  if (!MakeWritable()) return false;
  InsertFreeCell(node, kDATrieFreeListHead);
  const uint32_t num_keys = HeaderField(kDATrieNumKeysOffset);
  if (num_keys > 0) SetHeaderField(kDATrieNumKeysOffset, num_keys - 1);
  for (size_t i = parents.size(); i-- > 0;) {
    const uint32_t parent = parents[i];
    if (parent == kDATrieRoot || HasAnyChild(parent)) break;
    InsertFreeCell(parent, kDATrieFreeListHead);
  }
  return true;
}

// ------------------------------------------------------ stored-form checks --

bool DATrie::CheckTrieInternal() const {
  const uint32_t size = ArraySize();
  if (!(Base(0) <= 0 && Check(0) <= 0) ||
      !(Base(kDATrieRoot) >= 1 && Check(kDATrieRoot) >= 1)) {
    return false;
  }
  std::vector<bool> visited(size);
  std::vector<bool> in_chain(size);
  std::vector<uint32_t> chain;
  for (uint32_t cell = 2; cell < size; ++cell) {
    if (visited[cell] || IsFreeCell(cell)) continue;
    chain.assign(1, cell);
    in_chain[cell] = true;
    bool ok = true;
    for (uint32_t current = cell; !visited[current];) {
      const int32_t parent = Check(current);
      if (parent < 0 || static_cast<uint32_t>(parent) >= size) {
        LOG(ERROR) << "Cross boundary: Cur" << current << ", check " << parent;
        ok = false;
      } else if (in_chain[parent]) {
        LOG(ERROR) << "Loop detected. Cur " << current << ", check " << parent;
        ok = false;
      }
      if (!ok) break;
      chain.push_back(parent);
      in_chain[parent] = true;
      current = parent;
      if (current == kDATrieRoot) break;
    }
    for (uint32_t member : chain) {
      visited[member] = true;
      in_chain[member] = false;
    }
    if (!ok) return false;
  }
  return true;
}

bool DATrie::CheckFreeLinkInternal() const {
  const uint32_t size = ArraySize();
  int64_t previous = kDATrieFreeListHead;
  int64_t cell = -int64_t{Check(kDATrieFreeListHead)};
  uint64_t linked = 0;
  while (cell != kDATrieFreeListHead) {
    // Increasing order (an invariant of the list) also ends the walk.
    if (cell <= previous || cell >= size) return false;
    const uint32_t at = static_cast<uint32_t>(cell);
    if (Base(at) != -previous || Check(at) > 0) return false;
    ++linked;
    previous = cell;
    cell = -int64_t{Check(at)};
  }
  if (Base(kDATrieFreeListHead) != -previous) return false;
  // Every free cell is on the list, so taking one keeps the list whole.
  uint64_t free_cells = 0;
  for (uint32_t at = 2; at < size; ++at) {
    if (IsFreeCell(at)) ++free_cells;
  }
  return free_cells == linked;
}

bool DATrie::CheckAlphabet() const {
  // Ordered searches step through alphabet positions; tables that disagree
  // would make them revisit keys.
  const uint32_t alphabet_size = AlphabetSize();
  if (alphabet_size < 1 || alphabet_size > 256 || Alphabet(0) != 0) {
    return false;
  }
  bool in_alphabet[256] = {};
  for (uint32_t position = 0; position < alphabet_size; ++position) {
    const uint8_t byte = Alphabet(static_cast<int>(position));
    if ((position > 0 && byte <= Alphabet(static_cast<int>(position) - 1)) ||
        CharToCode(byte) != position) {
      return false;
    }
    in_alphabet[byte] = true;
  }
  for (int byte = 1; byte < 256; ++byte) {
    if (!in_alphabet[byte] && CharToCode(static_cast<uint8_t>(byte)) != 0) {
      return false;
    }
  }
  return true;
}

bool DATrie::CheckTransitions() const {
  // Every used cell must be its parent's child by a byte of the alphabet,
  // under a parent that has a base and is no leaf: edits then find every
  // cell they move or take, and walks never leave the tree.
  const uint32_t size = ArraySize();
  for (uint32_t cell = 2; cell < size; ++cell) {
    if (IsFreeCell(cell)) continue;
    uint32_t parent = 0;
    if (PositionInParent(cell, &parent) < 0 || Base(parent) < 1 ||
        (parent != kDATrieRoot && IsLeaf(parent))) {
      return false;
    }
  }
  return true;
}

bool DATrie::IsValid() const {
  return loaded_ && CheckAlphabet() && CheckTrieInternal() &&
         CheckFreeLinkInternal() && CheckTransitions();
}

// ------------------------------------------------------------- the rest --

uint64_t DATrie::GetSerializeSizeInBytes(const TrieHeader& header) {
  return kArrayOffset + kDATrieCellSize * header.array_size;
}

uint64_t DATrie::GetChecksum() const {
  if (!loaded_) return 0;
  return DATrieChecksum(header_, array_, kDATrieCellSize * ArraySize());
}

uint32_t DATrie::GetNumberOfKeys() const {
  return loaded_ ? HeaderField(kDATrieNumKeysOffset) : 0;
}

uint64_t DATrie::GetMemoryConsumptionInBytes() const {
  return loaded_ ? array_.GetSize() + kDATrieHeaderSize : 0;
}

bool DATrie::Equals(const DATrie& other) const {
  if (!loaded_ || !other.loaded_ || other.ArraySize() < ArraySize()) {
    return false;
  }
  return std::memcmp(header_.GetConstBasePointer() + kDATrieAlphabetSizeOffset,
                     other.header_.GetConstBasePointer() + kDATrieAlphabetSizeOffset,
                     kDATrieHeaderSize - kDATrieAlphabetSizeOffset) == 0 &&
         std::memcmp(array_.GetConstBasePointer(),
                     other.array_.GetConstBasePointer(),
                     kDATrieCellSize * ArraySize()) == 0;
}

uint64_t DATrie::Write(MemoryChunk* chunk) const {
  if (chunk == nullptr || !loaded_ || !HasStorableSize()) return 0;
  const uint64_t size = GetSerializedSizeInBytes();
  if (!chunk->Resize(size)) return 0;
  char* out = chunk->GetBasePointer();
  if (out == nullptr) return 0;
  SerializeTo(out);
  LOG(INFO) << "DATrie is serialized successful.";
  return size;
}

uint64_t DATrie::Append(MemoryChunk* chunk) const {
  if (chunk == nullptr || !loaded_ || !HasStorableSize()) return 0;
  const uint64_t size = GetSerializedSizeInBytes();
  const uint64_t old_size = chunk->GetSize();
  if (!chunk->Resize(old_size + size)) return 0;
  char* out = chunk->GetBasePointer();
  if (out == nullptr) return 0;
  SerializeTo(out + old_size);
  LOG(INFO) << "DATrie is serialized successful.";
  return size;
}

void DATrie::Print() const {
  if (!loaded_) return;
  std::string key;
  for (uint32_t cell = 2; cell < ArraySize(); ++cell) {
    if (!GetKey(cell, &key)) continue;
    std::printf("%s: %d, ", key.c_str(), Base(cell));
  }
}

void DATrie::PrintPath(uint32_t node) const {
  if (!loaded_ || node >= ArraySize()) return;
  if (node != kDATrieRoot && IsFreeCell(node)) {
    std::printf("Path is empty.");
    return;
  }
  std::printf("Path: ");
  uint32_t cell = node;
  for (uint32_t steps = 0; cell != kDATrieRoot && steps < ArraySize(); ++steps) {
    std::printf("%d ", static_cast<int>(cell));
    const int32_t parent = Check(cell);
    if (parent < 1 || static_cast<uint32_t>(parent) >= ArraySize()) break;
    cell = static_cast<uint32_t>(parent);
  }
  std::printf("\r\n");
}

// ------------------------------------------------------------- iterators --

bool DATrie::IteratorBase::Push(absl::string_view segment) {
  const uint32_t from = segments_.empty() ? kDATrieRoot : segments_.back().node;
  const uint32_t node = trie_->FindTrieNode(segment, from);
  if (node == 0) {
    entry_ = 0;
    return false;
  }
  segments_.push_back({query_.size(), node});
  query_.append(segment.data(), segment.size());
  FindFirstMatchedEntry();
  return true;
}

bool DATrie::IteratorBase::Pop() {
  entry_ = 0;
  value_ = 0;
  if (segments_.empty()) return false;
  query_.resize(segments_.back().query_length_before);
  segments_.pop_back();
  return true;
}

int DATrie::IteratorBase::GetNumQuerySegments() const {
  return static_cast<int>(segments_.size());
}

bool DATrie::IteratorBase::GetKey(std::string* key) const {
  return trie_->GetKey(entry_, key);
}

bool DATrie::IteratorBase::GetValue(MemoryChunk* value) const {
  if (value != nullptr) {
    return memory_chunk_utils::ResizeAndCopy<int32_t>(value_, value);
  }
  return true;
}

bool DATrie::IteratorBase::GetValueIndex(uint64_t* value_index) const {
  if (value_index != nullptr) *value_index = 0;
  return true;
}

bool DATrie::IteratorBase::GetNodeId(uint32_t* node_id) const {
  if (node_id != nullptr) *node_id = entry_;
  return true;
}

bool DATrie::IteratorBase::Done() const { return entry_ == 0; }

void DATrie::IteratorBase::Reset() {
  query_.clear();
  segments_.clear();
  entry_ = 0;
  value_ = 0;
}

void DATrie::IteratorBase::Destroy() { delete this; }

void DATrie::ExactMatchIterator::FindFirstMatchedEntry() {
  value_ = 0;
  entry_ = trie_->FindLeafNode(segments_.back().node, &value_);
}

void DATrie::ExactMatchIterator::Next() { entry_ = 0; }

void DATrie::PrefixMatchIterator::FindFirstMatchedEntry() {
  value_ = 0;
  entry_ = trie_->PrefixFindFirstValue(query_, &value_);
}

void DATrie::PrefixMatchIterator::Next() {
  if (entry_ == 0) return;
  entry_ = trie_->PrefixFindNextValue(query_, entry_, &value_);
}

// ---------------------------------------------------------------- editor --

bool DATrie::DATrieEditor::Add(absl::string_view key, const MemoryChunk& value,
                               uint32_t* node_id,
                               Callback2<uint32_t, uint32_t>* on_node_moved) {
  int32_t number = 0;
  return ReadDATrieValueChunk(value, &number) &&
         trie_->AddKeyValue(key, number, node_id, on_node_moved);
}

bool DATrie::DATrieEditor::Update(absl::string_view key,
                                  const MemoryChunk& value) {
  int32_t number = 0;
  if (!ReadDATrieValueChunk(value, &number)) return false;
  const uint32_t node = trie_->FindTrieNode(key);
  const uint32_t leaf = node == 0 ? 0 : trie_->FindLeafNode(node, nullptr);
  if (leaf == 0 || !trie_->MakeWritable()) return false;
  trie_->SetBase(leaf, number);
  return true;
}

bool DATrie::DATrieEditor::Remove(absl::string_view key) {
  return trie_->RemoveKey(key);
}

void DATrie::DATrieEditor::Destroy() { delete this; }

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
