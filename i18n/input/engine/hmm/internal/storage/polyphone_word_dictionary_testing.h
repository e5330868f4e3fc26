// The record chunks of polyphone word dictionaries as bytes, for tests and
// fuzz seeds.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POLYPHONE_WORD_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POLYPHONE_WORD_DICTIONARY_TESTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/base_polyphone_word_dictionary.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace polyphone_testing {

using CharacterRecord = BasePolyphoneWordDictionary::CharacterRecord;
using WordRecord = BasePolyphoneWordDictionary::WordRecord;

template <typename T>
void AppendRecordValue(T value, std::string* bytes) {
  bytes->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

inline std::string CharacterRecords(
    const std::vector<CharacterRecord>& records) {
  std::string bytes;
  for (const CharacterRecord& record : records) {
    AppendRecordValue(record.character, &bytes);
    AppendRecordValue(record.first_word, &bytes);
    AppendRecordValue(record.token_offset, &bytes);
  }
  return bytes;
}

inline std::string WordRecords(const std::vector<WordRecord>& records) {
  std::string bytes;
  for (const WordRecord& record : records) {
    AppendRecordValue(record.token_index, &bytes);
    for (const int32_t id : record.context) AppendRecordValue(id, &bytes);
    AppendRecordValue(record.probability, &bytes);
  }
  return bytes;
}

// One 8-byte slot per token; shorter tokens end with zero bytes.
inline std::string TokenSlots(const std::vector<std::string>& tokens) {
  std::string bytes;
  for (std::string slot : tokens) {
    slot.resize(8, '\0');
    bytes += slot;
  }
  return bytes;
}

}  // namespace polyphone_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POLYPHONE_WORD_DICTIONARY_TESTING_H_
