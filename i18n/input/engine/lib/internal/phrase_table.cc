#include "i18n/input/engine/lib/internal/phrase_table.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace {

constexpr uint64_t kPhraseTableAlignment = 8;

}  // namespace

FixedPhraseTable::FixedPhraseTable() : FixedPhraseTable(0) {}

FixedPhraseTable::FixedPhraseTable(uint64_t phrase_length)
    : initialized_(false),
      count_(0),
      phrase_length_(phrase_length > std::numeric_limits<uint32_t>::max()
                         ? 0
                         : static_cast<uint32_t>(phrase_length)),
      used_(0) {}

FixedPhraseTable::~FixedPhraseTable() = default;

std::string FixedPhraseTable::GetClassName() const {
  return std::string(kClassName);
}

bool FixedPhraseTable::Initialize() {
  if (phrase_length_ == 0) return false;
  initialized_ = true;
  count_ = 0;
  used_ = 0;
  data_.Free();
  return true;
}

uint64_t FixedPhraseTable::Load(const MemoryChunk& chunk) {
  uint64_t position = 0;
  uint32_t counts[2];  // phrase count, phrase length
  MemoryChunk phrases;
  if (!buffer_utils::ReadFromPtr(chunk.GetConstBasePointer(), chunk.GetSize(),
                                 sizeof(counts), &position, counts) ||
      counts[1] == 0 ||
      (counts[0] == 0 && counts[1] > kMaxEmptyTablePhraseLength)) {
    return 0;
  }
  const uint64_t bytes = uint64_t{counts[0]} * counts[1];
  if (!buffer_utils::GetSubMemoryChunkAligned(
          chunk, bytes, kPhraseTableAlignment, &position, &phrases)) {
    return 0;
  }
  initialized_ = true;
  count_ = counts[0];
  phrase_length_ = counts[1];
  data_ = phrases;
  used_ = bytes;
  return position;
}

bool FixedPhraseTable::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !initialized_) return false;
  const uint32_t counts[2] = {count_, phrase_length_};
  if (!buffer_utils::PersistAligned(counts, sizeof(counts),
                                    kPhraseTableAlignment, persister)) {
    return false;
  }
  return used_ == 0 ||
         buffer_utils::PersistAligned(data_.GetConstBasePointer(), used_,
                                      kPhraseTableAlignment, persister);
}

uint64_t FixedPhraseTable::GetSerializedSizeInBytes() const {
  return initialized_
             ? 8 + buffer_utils::PaddedSize(used_, kPhraseTableAlignment)
             : 0;
}

uint64_t FixedPhraseTable::Size() const { return initialized_ ? count_ : 0; }

bool FixedPhraseTable::IsValid() const { return initialized_; }

bool FixedPhraseTable::GetPhrase(uint64_t offset, const void** data,
                                 uint64_t* length) const {
  if (data == nullptr || length == nullptr || !HoldsPhraseAt(offset)) {
    return false;
  }
  *data = data_.GetConstBasePointer() + offset;
  *length = phrase_length_;
  return true;
}

bool FixedPhraseTable::GetMutablePhrase(uint64_t offset, void** data,
                                        uint64_t* length) {
  if (data == nullptr || length == nullptr || !HoldsPhraseAt(offset)) {
    return false;
  }
  char* bytes = data_.GetBasePointer();
  if (bytes == nullptr) return false;
  *data = bytes + offset;
  *length = phrase_length_;
  return true;
}

bool FixedPhraseTable::AddPhrase(const void* data, uint64_t length,
                                 uint64_t* offset) {
  if (!initialized_ || data == nullptr || length != phrase_length_ ||
      count_ == std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  // Grows by a quarter at a time.
  const uint64_t needed = used_ + phrase_length_;
  if (data_.GetSize() < needed &&
      !data_.Resize(std::max(needed, data_.GetSize() + data_.GetSize() / 4))) {
    return false;
  }
  char* bytes = data_.GetBasePointer();
  if (bytes == nullptr) return false;
  std::memcpy(bytes + used_, data, phrase_length_);
  if (offset != nullptr) *offset = used_;
  ++count_;
  used_ = needed;
  return true;
}

void FixedPhraseTable::Clear() {
  data_.SetZeroMemory();
  count_ = 0;
  used_ = 0;
}

bool FixedPhraseTable::HoldsPhraseAt(uint64_t offset) const {
  return initialized_ && phrase_length_ != 0 && offset % phrase_length_ == 0 &&
         used_ >= phrase_length_ && offset <= used_ - phrase_length_;
}

PhraseTableInterface* PhraseTableFactory::CreateByTypeName(
    const std::string& name) {
  if (name == FixedPhraseTable::kClassName) return new FixedPhraseTable();
  return nullptr;
}

}  // namespace engine
}  // namespace i18n_input
