// A small stored model and its factory for tests of the model framing: a
// 4-byte length and that many payload bytes, read with memcpy so that it
// loads from any position; with a version header of 2 or more a 4-byte tag
// follows the payload.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_UTILS_TESTING_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_UTILS_TESTING_H_

#include <cstdint>
#include <string>
#include <utility>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace engine_testing {

struct FramingTestVersionHeader {
  uint32_t version = 1;
};

class FramingTestModel {
 public:
  static constexpr absl::string_view kClassName = "FramingTestModel";

  FramingTestModel() = default;
  explicit FramingTestModel(std::string payload, uint32_t tag = 0)
      : payload_(std::move(payload)), tag_(tag) {}

  std::string GetClassName() const { return std::string(kClassName); }
  const std::string& payload() const { return payload_; }
  uint32_t tag() const { return tag_; }

  uint64_t Load(const MemoryChunk& chunk) {
    return Load(chunk, FramingTestVersionHeader());
  }
  uint64_t Load(const MemoryChunk& chunk,
                const FramingTestVersionHeader& header) {
    uint64_t position = 0;
    std::string payload;
    uint32_t tag = 0;
    if (!buffer_utils::ReadStringFromPtrWithLengthHeader(
            chunk.GetConstBasePointer(), chunk.GetSize(), &position,
            &payload) ||
        (HasTag(header) &&
         !buffer_utils::ReadFromPtr(chunk.GetConstBasePointer(),
                                    chunk.GetSize(), sizeof(tag), &position,
                                    &tag))) {
      return 0;
    }
    payload_ = std::move(payload);
    tag_ = tag;
    return position;
  }

  bool Persist(StoragePersisterInterface* persister) const {
    return Persist(persister, FramingTestVersionHeader());
  }
  bool Persist(StoragePersisterInterface* persister,
               const FramingTestVersionHeader& header) const {
    const uint32_t length = static_cast<uint32_t>(payload_.size());
    return persister->Append(&length, sizeof(length)) &&
           persister->Append(payload_.data(), payload_.size()) &&
           (!HasTag(header) || persister->Append(&tag_, sizeof(tag_)));
  }

  uint64_t GetSerializedSizeInBytes() const {
    return GetSerializedSizeInBytes(FramingTestVersionHeader());
  }
  uint64_t GetSerializedSizeInBytes(
      const FramingTestVersionHeader& header) const {
    return sizeof(uint32_t) + payload_.size() +
           (HasTag(header) ? sizeof(tag_) : 0);
  }

 private:
  static bool HasTag(const FramingTestVersionHeader& header) {
    return header.version >= 2;
  }

  std::string payload_;
  uint32_t tag_ = 0;
};

struct FramingTestModelFactory {
  static FramingTestModel* CreateByTypeName(absl::string_view name) {
    return name == FramingTestModel::kClassName ? new FramingTestModel()
                                                : nullptr;
  }
};

}  // namespace engine_testing
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_UTILS_TESTING_H_
