// Stored marisa tries as byte strings for tests and fuzzing: keys built into
// a LOUDS trie image, followed by their values in key-id order.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_TESTING_H_

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "louds_trie/keyset.h"
#include "louds_trie/trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace marisa_trie_testing {

// The stored form of a MarisaTrie holding `keys`, where `values[i]` (V
// bytes, cut or zero-filled to V) is the value of keys[i]. Equal keys share
// the value of the last of them.
inline std::string MarisaTrieBytes(const std::vector<std::string>& keys,
                                   const std::vector<std::string>& values,
                                   uint64_t value_length,
                                   int config_flags = 0) {
  marisa_quillon::Keyset keyset;
  for (const std::string& key : keys) keyset.push_back(key.data(), key.size());
  marisa_quillon::Trie trie;
  trie.build(keyset, config_flags);
  std::ostringstream image;
  marisa_quillon::write(image, trie);

  std::string block(trie.size() * value_length, '\0');
  for (size_t i = 0; i < keyset.size() && i < values.size(); ++i) {
    const std::string& value = values[i];
    std::memcpy(&block[keyset[i].id() * value_length], value.data(),
                value.size() < value_length ? value.size() : value_length);
  }
  auto padded = [](std::string bytes) {
    bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    return bytes;
  };
  const uint64_t image_length = image.str().size();
  std::string stored(16, '\0');
  std::memcpy(&stored[0], &image_length, 8);
  std::memcpy(&stored[8], &value_length, 8);
  return stored + padded(image.str()) + padded(block);
}

}  // namespace marisa_trie_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_TESTING_H_
