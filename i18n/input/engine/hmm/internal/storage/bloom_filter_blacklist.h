// The sensitive-word blacklist: four Bloom filters (A, B, C, D, in stored
// order) over the Fingerprint2011 of words, never the words themselves. A
// word outside A is not listed; inside it, C gives level 2, else B level 1,
// and D adds the independent mark 4.
//
// Stored form: magic 0xA9E26A4A and version 1, each a uint32 padded to 8,
// then the four filters, each at a multiple of 8. Registered as the data
// model "BloomFilterBlacklist" (alias "PostprocesseTable"); a loaded
// blacklist is immutable and may be queried from any thread.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BLOOM_FILTER_BLACKLIST_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BLOOM_FILTER_BLACKLIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/existence_filter.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class BloomFilterBlacklist : public DataModelInterface {
 public:
  static constexpr uint32_t kMagicNumber = 0xA9E26A4A;
  static constexpr uint32_t kVersion = 1;

  BloomFilterBlacklist();
  ~BloomFilterBlacklist() override;
  BloomFilterBlacklist(const BloomFilterBlacklist&) = delete;
  BloomFilterBlacklist& operator=(const BloomFilterBlacklist&) = delete;

  // INVALID_ARGUMENT for another magic, version or a filter that does not
  // load; the filters held before are kept then. The load option is not
  // used.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

  // For building a blacklist in memory.
  void InitializeWithFilters(std::unique_ptr<ExistenceFilter> a,
                             std::unique_ptr<ExistenceFilter> b,
                             std::unique_ptr<ExistenceFilter> c,
                             std::unique_ptr<ExistenceFilter> d);
  // False without all four filters.
  bool Persist(StoragePersisterInterface* persister) const;
  size_t GetSerializedSizeInBytes() const;

  // 0 when not listed; else the level (1 or 2) plus 4 for the mark.
  int GetSensitiveFlag(absl::string_view word) const;

 private:
  static constexpr int kNumFilters = 4;
  std::unique_ptr<ExistenceFilter> filters_[kNumFilters];
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BLOOM_FILTER_BLACKLIST_H_
