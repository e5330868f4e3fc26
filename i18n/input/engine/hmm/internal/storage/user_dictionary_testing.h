// User-dictionary files written from chosen pairs (any major version,
// update days in the past) for tests and fuzz seeds, and the pairs a
// dictionary holds as text.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_TESTING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace user_dictionary_testing {

struct FileContents {
  uint32_t major_version = UserDictionary::kCurrentMajorVersion;
  uint32_t minor_version = UserDictionary::kCurrentMinorVersion;
  uint64_t dictionary_count = 0;
  uint64_t last_sync_time = 0;
  std::string property_payload;
  // Payloads in the layout of the major version (keys and values of
  // ordinary bytes, no 255).
  std::vector<UserDictionary::Entry> entries;
};

// The file a user dictionary of the variant ("DoubleTrieUserDictionary" or
// "SingleTrieUserDictionary") reads back with those contents; empty when
// building fails.
std::string UserDictionaryFile(const std::string& class_name,
                               const FileContents& contents);

// A new, unloaded user dictionary of the class, through the registry.
std::unique_ptr<UserDictionary> NewUserDictionary(const std::string& class_name);

// "key=value#count" plus " m" (modified), " f" (all full tokens), " t"
// (target key) and " k<type>", for every pair the traverse
// iterator yields, in its order.
std::vector<std::string> DescribePairs(const UserDictionary& dictionary);

// What Persist writes; empty on failure.
std::string PersistedBytes(const UserDictionary& dictionary);

}  // namespace user_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_TESTING_H_
