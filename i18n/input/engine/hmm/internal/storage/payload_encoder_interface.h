// Turns the fields of a user-dictionary entry into its key-value payload and
// back. The user dictionaries implement it; the single-trie mutable
// dictionary reads only the first field, the entry's count, to order its
// ranges.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_PAYLOAD_ENCODER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_PAYLOAD_ENCODER_INTERFACE_H_

#include <cstdint>

#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class PayloadEncoderInterface {
 public:
  virtual ~PayloadEncoderInterface() = default;

  virtual bool WriteToPayload(int count, bool flag, bool second_flag,
                              bool third_flag, uint16_t fingerprint,
                              int state, MemoryChunk* payload) const = 0;
  // Every output may be null.
  virtual bool FromPayload(const MemoryChunk& payload, int* count, bool* flag,
                           bool* second_flag, bool* third_flag,
                           uint16_t* fingerprint, int* state) const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_PAYLOAD_ENCODER_INTERFACE_H_
