#include "i18n/input/engine/hmm/internal/storage/simple_array.h"

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <typename T>
size_t SimpleArray<T>::Load(const MemoryChunk& chunk) {
  uint64_t position = 0;
  MemoryChunk elements;
  // The padding must be there too: a load never reports more bytes than
  // the chunk has.
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, 8, &position, &elements) ||
      position > chunk.GetSize()) {
    LOG(ERROR) << "Failed to read edge chunk.";
    return 0;
  }
  element_chunk_ = elements;
  elements_ = element_chunk_.GetConstBasePointer();
  size_ = element_chunk_.GetSize() / sizeof(T);
  return position;
}

template class SimpleArray<unsigned char>;
template class SimpleArray<unsigned short>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
