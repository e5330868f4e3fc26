#include "i18n/input/engine/lib/public/sparse_vector.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {

namespace {

// The element size of sorted items, or false when chunks differ in length.
bool CommonElementSize(
    const std::vector<std::pair<uint64_t, unsigned short>>& /*items*/,
    uint32_t* size) {
  *size = sizeof(unsigned short);
  return true;
}

bool CommonElementSize(
    const std::vector<std::pair<uint64_t, MemoryChunk>>& items,
    uint32_t* size) {
  const uint64_t first = items.empty() ? 0 : items.front().second.GetSize();
  for (const auto& item : items) {
    if (item.second.GetSize() != first) return false;
  }
  if (first > std::numeric_limits<uint32_t>::max()) return false;
  *size = static_cast<uint32_t>(first);
  return true;
}

const void* ElementBytes(const unsigned short& value) { return &value; }

const void* ElementBytes(const MemoryChunk& value) {
  return value.GetConstBasePointer();
}

// The element at `offset` of the values, when the values reach its end.
bool ReadSparseElement(const MemoryChunk& values, const char* bytes,
                       uint64_t offset, uint32_t /*element_size*/,
                       unsigned short* value) {
  if (values.GetSize() < offset ||
      values.GetSize() - offset < sizeof(*value)) {
    return false;
  }
  std::memcpy(value, bytes + offset, sizeof(*value));
  return true;
}

bool ReadSparseElement(const MemoryChunk& values, const char* /*bytes*/,
                       uint64_t offset, uint32_t element_size,
                       MemoryChunk* value) {
  if (values.GetSize() < offset ||
      values.GetSize() - offset < element_size) {
    return false;
  }
  *value = values.GetSubChunk(offset, element_size);
  return true;
}

}  // namespace

template <typename T>
SparseVector<T>::SparseVector() : presence_(std::make_unique<BitVector>()) {}

template <typename T>
SparseVector<T>::SparseVector(uint32_t element_size,
                              std::unique_ptr<BitVector> presence,
                              const MemoryChunk& values)
    : loaded_(presence != nullptr),
      element_size_(element_size),
      presence_(presence != nullptr ? std::move(presence)
                                    : std::make_unique<BitVector>()),
      values_(values),
      value_bytes_(values_.GetConstBasePointer()) {}

template <typename T>
SparseVector<T>::~SparseVector() = default;

template <typename T>
std::unique_ptr<SparseVector<T>> SparseVector<T>::Build(
    const std::vector<std::pair<uint64_t, T>>& items) {
  struct IndexComparator {
    bool operator()(const std::pair<uint64_t, T>& a,
                    const std::pair<uint64_t, T>& b) const {
      return a.first < b.first;
    }
  };
  std::vector<std::pair<uint64_t, T>> sorted = items;
  std::sort(sorted.begin(), sorted.end(), IndexComparator());
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].first == sorted[i - 1].first) {
      LOG(ERROR) << "Two values for the index " << sorted[i].first
                 << " of a sparse vector";
      return nullptr;
    }
  }
  // The bit vector holds at most 2^32 - 1 bits.
  if (!sorted.empty() &&
      sorted.back().first >= std::numeric_limits<uint32_t>::max()) {
    LOG(ERROR) << "The index " << sorted.back().first
               << " is too large for a sparse vector";
    return nullptr;
  }
  uint32_t element_size = 0;
  if (!CommonElementSize(sorted, &element_size)) {
    LOG(ERROR) << "The size of all memory chunk objects must be identical";
    return nullptr;
  }

  auto presence = std::make_unique<BitVector>();
  uint64_t next_index = 0;
  for (const auto& item : sorted) {
    for (; next_index < item.first; ++next_index) {
      if (!presence->push_back(false)) return nullptr;
    }
    if (!presence->push_back(true)) return nullptr;
    ++next_index;
  }
  if (!presence->build(false, false)) return nullptr;

  MemoryChunk values;
  const uint64_t value_bytes = uint64_t{element_size} * sorted.size();
  if (value_bytes > 0) {
    if (!values.Resize(value_bytes)) return nullptr;
    char* out = values.GetBasePointer();
    if (out == nullptr) return nullptr;
    for (const auto& item : sorted) {
      std::memcpy(out, ElementBytes(item.second), element_size);
      out += element_size;
    }
  }
  return std::make_unique<SparseVector>(element_size, std::move(presence),
                                        values);
}

template <typename T>
bool SparseVector<T>::Persist(StoragePersisterInterface* persister) const {
  if (!loaded_ || persister == nullptr) return false;
  return storage_utils::PersistModelAligned(*presence_, 8, persister) &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             values_, 8, persister) &&
         persister->Append(&element_size_, sizeof(element_size_));
}

template <typename T>
size_t SparseVector<T>::Load(const MemoryChunk& chunk) {
  loaded_ = false;
  presence_ = std::make_unique<BitVector>();
  uint64_t position = 0;
  if (storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8, &position,
                                                     presence_.get()) == 0) {
    return 0;
  }
  MemoryChunk values;
  uint32_t element_size = 0;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, 8, &position, &values) ||
      !buffer_utils::ReadFromPtr(chunk.GetConstBasePointer(), chunk.GetSize(),
                                 sizeof(element_size), &position,
                                 &element_size)) {
    return 0;
  }
  // Every present element must lie inside the values; both factors stay
  // below 2^32, so the product does not wrap.
  if (values.GetSize() < presence_->num_1s() * uint64_t{element_size}) {
    return 0;
  }
  element_size_ = element_size;
  values_ = values;
  value_bytes_ = values_.GetConstBasePointer();
  loaded_ = true;
  return position;
}

template <typename T>
bool SparseVector<T>::Get(uint64_t index, T* value) const {
  if (!loaded_ || index >= presence_->size() || !(*presence_)[index]) {
    return false;
  }
  const uint64_t rank = presence_->rank1(index);
  return ReadSparseElement(values_, value_bytes_, rank * element_size_,
                           element_size_, value);
}

template class SparseVector<unsigned short>;
template class SparseVector<MemoryChunk>;

}  // namespace engine
}  // namespace i18n_input
