// Dictionaries that are edited in place and stored inside a user dictionary's
// versioned file: loads under the file's version header, the fixed payload
// size, and lookups of an entry's neighbours.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_INTERFACE_H_

#include <cstddef>
#include <cstdint>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/payload_encoder_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class MutableDictionaryInterface : public DictionaryInterface {
 public:
  ~MutableDictionaryInterface() override = default;

  // The bytes consumed, 0 on failure (the dictionary unchanged). Headers
  // below major version 3 carry the legacy 24-byte metadata.
  virtual size_t Load(const MemoryChunk& chunk,
                      const DataVersionHeader& header) = 0;
  virtual int GetBytesPerKeyValuePayload() const = 0;
  // The number of values of the id's key (key-side id) or of keys of its
  // value (value-side id); 0 when unreadable.
  virtual int GetCorrespondingSize(uint64_t entry_id) const = 0;
  virtual bool GetKeyValuePayloadByString(absl::string_view key,
                                          absl::string_view value,
                                          MemoryChunk* payload) const = 0;
  // Not owned; nothing here.
  virtual void SetPayloadEncoder(const PayloadEncoderInterface* encoder) {}
  // Writes the image in the layout the header reads back: the legacy
  // metadata below major version 3, the message form otherwise.
  virtual bool Persist(StoragePersisterInterface* persister,
                       const DataVersionHeader& header) const = 0;

  using DictionaryInterface::Persist;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_INTERFACE_H_
