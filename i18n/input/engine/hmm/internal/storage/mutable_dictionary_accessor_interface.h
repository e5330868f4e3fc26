// What the input engine asks of the door to a user's learned words: add
// words with what was typed for them, count, mark, remove and export them,
// and compact, persist, clear, copy or replace the dictionary.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ACCESSOR_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ACCESSOR_INTERFACE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// One exported entry.
struct MutableDictionaryEntry {
  // The key's tokens in text order; empty for an entry keyed by the
  // value's own characters.
  std::vector<std::string> source_tokens;
  std::vector<int> language_ids;  // one per source token
  std::string value;
  int count = 0;
  bool modified = false;  // changed since the last synchronisation
  bool all_full_tokens = true;
  int key_type = 0;
};

class MutableDictionaryAccessorInterface {
 public:
  // Export filter bits: leave out entries that are not modified, keys with
  // initials, and keys of type 2.
  static constexpr unsigned int kExportModifiedOnly = 1;
  static constexpr unsigned int kExportFullTokensOnly = 2;
  static constexpr unsigned int kExportWithoutWeakKeys = 4;

  virtual ~MutableDictionaryAccessorInterface() = default;

  virtual void RefreshData() = 0;
  virtual void ResetUser(const std::string& user_id,
                         const std::string& data_id) = 0;
  // Appends the entries the filter keeps.
  virtual bool Export(unsigned int filter,
                      std::vector<MutableDictionaryEntry>* entries) const = 0;
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  virtual bool Compact(unsigned long max_size) = 0;
  virtual size_t GetDictionarySize() const = 0;
  virtual size_t GetDictionaryCount() const = 0;
  virtual uint64_t GetLastSyncTime() const = 0;
  virtual void SetLastSyncTime(uint64_t time) = 0;
  virtual bool InsertOrUpdate(const std::vector<std::string>& source_tokens,
                              const std::vector<int>& language_ids,
                              const std::string& value, int count,
                              bool modified, bool whole_value) = 0;
  virtual bool InsertOrUpdate(const std::vector<std::string>& source_tokens,
                              const std::string& value, int count,
                              bool modified) = 0;
  virtual bool InsertOrUpdate(const std::string& value, int count,
                              bool modified) = 0;
  virtual bool AddCount(const std::vector<std::string>& source_tokens,
                        const std::vector<int>& language_ids,
                        const std::string& value, int count,
                        bool whole_value) = 0;
  virtual bool AddCount(const std::vector<std::string>& source_tokens,
                        const std::string& value, int count) = 0;
  virtual bool DecreaseCount(const std::vector<std::string>& source_tokens,
                             const std::vector<int>& language_ids,
                             const std::string& value, int count) = 0;
  virtual bool DecreaseCount(const std::vector<std::string>& source_tokens,
                             const std::string& value, int count) = 0;
  virtual bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                                const std::vector<int>& language_ids,
                                const std::string& value) = 0;
  virtual bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                                const std::string& value) = 0;
  // Only entries whose count equals `expected_count`.
  virtual bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                                const std::vector<int>& language_ids,
                                const std::string& value,
                                int expected_count) = 0;
  virtual bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                                const std::string& value,
                                int expected_count) = 0;
  virtual bool Remove(const std::vector<std::string>& source_tokens,
                      const std::vector<int>& language_ids,
                      const std::string& value) = 0;
  virtual bool Remove(const std::vector<std::string>& source_tokens,
                      const std::string& value) = 0;
  // Every key of the value.
  virtual bool Remove(const std::string& value) = 0;
  virtual bool Clear() = 0;
  // Detaches onto a private copy of the dictionary.
  virtual bool DuplicateDictionary() = 0;
  // Detaches onto a private, new, empty dictionary.
  virtual bool NewEmptyDictionary() = 0;
  virtual std::string GetSettingVersion() = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ACCESSOR_INTERFACE_H_
