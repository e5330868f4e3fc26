// Memory that someone else owns, seen as a mapping so that a memory chunk
// can window it; never freed here.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POINTER_WRAPPER_MMAP_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POINTER_WRAPPER_MMAP_H_

#include <cstdint>

#include "i18n/input/engine/lib/internal/mmap.h"

namespace i18n_input {
namespace engine {

class PointerWrapperMMap : public MMap {
 public:
  PointerWrapperMMap(const char* base_pointer, uint64_t size,
                     AccessAttribute access = kReadOnly)
      : access_(access), base_pointer_(base_pointer), size_(size) {}

  AccessAttribute GetAccessAttribute() const override { return access_; }
  const char* GetBasePointer() const override { return base_pointer_; }
  uint64_t GetSize() const override { return size_; }

 private:
  const AccessAttribute access_;
  const char* const base_pointer_;
  const uint64_t size_;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POINTER_WRAPPER_MMAP_H_
