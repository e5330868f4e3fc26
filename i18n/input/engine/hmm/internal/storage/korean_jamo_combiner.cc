#include "i18n/input/engine/hmm/internal/storage/korean_jamo_combiner.h"

#include <cstring>
#include <limits>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr uint64_t kJamoCombinerAlignment = 8;
constexpr uint64_t kJamoCombinerEntrySize = 3 * sizeof(uint16_t);

// The code point of a one-character text below U+10000.
bool StorableJamo(const std::string& text, uint16_t* jamo) {
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(text, &code_point) ||
      code_point > std::numeric_limits<uint16_t>::max()) {
    return false;
  }
  *jamo = static_cast<uint16_t>(code_point);
  return true;
}

}  // namespace

bool KoreanJamoCombiner::Init(
    const std::map<JamoPair, std::string>& combinations) {
  combinations_.clear();
  bool all_stored = true;
  for (const auto& combination : combinations) {
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t combined = 0;
    if (combinations_.size() == std::numeric_limits<uint16_t>::max() ||
        !StorableJamo(combination.first.first, &first) ||
        !StorableJamo(combination.first.second, &second) ||
        !StorableJamo(combination.second, &combined)) {
      all_stored = false;
      continue;
    }
    combinations_[{first, second}] = combined;
  }
  return all_stored;
}

uint64_t KoreanJamoCombiner::Load(const MemoryChunk& chunk) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  uint16_t count = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(count), &position,
                                 &count)) {
    return 0;
  }
  const uint64_t used = buffer_utils::PaddedSize(
      sizeof(count) + count * kJamoCombinerEntrySize, kJamoCombinerAlignment);
  if (used > size) return 0;
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> combinations;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t entry[3];
    std::memcpy(entry, bytes + position, sizeof(entry));
    position += sizeof(entry);
    combinations[{entry[0], entry[1]}] = entry[2];
  }
  combinations_ = std::move(combinations);
  return used;
}

bool KoreanJamoCombiner::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr) return false;
  std::vector<uint16_t> words;
  words.reserve(1 + 3 * combinations_.size());
  words.push_back(static_cast<uint16_t>(combinations_.size()));
  for (const auto& combination : combinations_) {
    words.push_back(combination.first.first);
    words.push_back(combination.first.second);
    words.push_back(combination.second);
  }
  return buffer_utils::PersistAligned(words.data(),
                                      words.size() * sizeof(uint16_t),
                                      kJamoCombinerAlignment, persister);
}

uint64_t KoreanJamoCombiner::GetSerializedSizeInBytes() const {
  return buffer_utils::PaddedSize(
      sizeof(uint16_t) + combinations_.size() * kJamoCombinerEntrySize,
      kJamoCombinerAlignment);
}

bool KoreanJamoCombiner::Combine(uint16_t first, uint16_t second,
                                 uint16_t* combined) const {
  const auto found = combinations_.find({first, second});
  if (found == combinations_.end()) return false;
  *combined = found->second;
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
