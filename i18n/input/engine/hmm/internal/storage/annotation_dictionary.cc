#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kAnnotationDictionaryRegistration =
    RegisterDataModel<AnnotationDictionary>("AnnotationDictionary",
                                            {"AnnotationDictionary"}, __FILE__);

constexpr uint64_t kAnnotationAlignment = 8;

}  // namespace

AnnotationDictionary::AnnotationDictionary() = default;
AnnotationDictionary::~AnnotationDictionary() = default;

absl::StatusOr<size_t> AnnotationDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  if (annotations_ == nullptr) {
    annotations_.reset(new absl::flat_hash_map<std::string, std::string>);
  } else {
    annotations_->clear();
  }
  const char* const base = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  while (position < size) {
    uint64_t next = position;
    std::string key;
    std::string value;
    if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
            base, size, kAnnotationAlignment, &next, &key) ||
        !buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
            base, size, kAnnotationAlignment, &next, &value)) {
      break;
    }
    (*annotations_)[std::move(key)] = std::move(value);
    position = next;
  }
  // The padding of the last value may be missing at the end of the chunk;
  // the dictionary still occupies no more than the chunk.
  return std::min(position, size);
}

absl::optional<std::string> AnnotationDictionary::LookUp(
    absl::string_view word) const {
  if (annotations_ == nullptr) return absl::nullopt;
  const auto found = annotations_->find(word);
  if (found == annotations_->end()) return absl::nullopt;
  return found->second;
}

bool AnnotationDictionary::Persist(StoragePersisterInterface* persister) const {
  if (annotations_ == nullptr) return true;
  for (const auto& pair : *annotations_) {
    if (!buffer_utils::PersistStringAligned(pair.first, kAnnotationAlignment,
                                            persister) ||
        !buffer_utils::PersistStringAligned(pair.second, kAnnotationAlignment,
                                            persister)) {
      return false;
    }
  }
  return true;
}

size_t AnnotationDictionary::GetSerializedSizeInBytes() const {
  size_t size = 0;
  if (annotations_ == nullptr) return size;
  for (const auto& pair : *annotations_) {
    size +=
        buffer_utils::PaddedSize(4 + pair.first.size(), kAnnotationAlignment) +
        buffer_utils::PaddedSize(4 + pair.second.size(), kAnnotationAlignment);
  }
  return size;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
