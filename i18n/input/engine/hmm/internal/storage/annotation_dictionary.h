// Text annotations of candidate words, copied from their stored form into a
// hash map when loaded.
//
// Stored form: (key, annotation) pairs up to the end of the chunk, each
// string a uint32 length, its bytes and zero padding until 4 + length is a
// multiple of 8. A later pair of the same key replaces the earlier one.
// Registered as the data model "AnnotationDictionary"; loaded once, then
// read-only and used from any thread.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ANNOTATION_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ANNOTATION_DICTIONARY_H_

#include <cstddef>
#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class AnnotationDictionary : public DataModelInterface {
 public:
  AnnotationDictionary();
  ~AnnotationDictionary() override;
  AnnotationDictionary(const AnnotationDictionary&) = delete;
  AnnotationDictionary& operator=(const AnnotationDictionary&) = delete;

  // Never fails: a pair cut short by the end of the chunk is dropped, and
  // the bytes used end after the last whole pair. The load option is not
  // used.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

  // A copy of the word's annotation.
  absl::optional<std::string> LookUp(absl::string_view word) const;

  // The pairs in the map's order; nothing for an empty dictionary.
  bool Persist(StoragePersisterInterface* persister) const;
  size_t GetSerializedSizeInBytes() const;

 private:
  // Absent until the first load.
  std::unique_ptr<absl::flat_hash_map<std::string, std::string>> annotations_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_ANNOTATION_DICTIONARY_H_
