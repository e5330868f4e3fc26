// Append-only stores of values addressed by byte offset, behind one
// interface so that a stored table is re-created by its class name. The one
// implementation keeps values of one fixed length.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_PHRASE_TABLE_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_PHRASE_TABLE_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {

class PhraseTableInterface {
 public:
  virtual ~PhraseTableInterface() = default;
  virtual std::string GetClassName() const = 0;
  virtual bool Initialize() = 0;
  // The bytes used, 0 on failure (the table unchanged).
  virtual uint64_t Load(const MemoryChunk& chunk) = 0;
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  virtual uint64_t GetSerializedSizeInBytes() const = 0;
  virtual uint64_t Size() const = 0;
  virtual bool IsValid() const = 0;
  virtual bool GetPhrase(uint64_t offset, const void** data,
                         uint64_t* length) const = 0;
  // Copies a loaded table's bytes first.
  virtual bool GetMutablePhrase(uint64_t offset, void** data,
                                uint64_t* length) = 0;
  // `offset` (may be null) receives the new phrase's offset.
  virtual bool AddPhrase(const void* data, uint64_t length,
                         uint64_t* offset) = 0;
  virtual void Clear() = 0;
};

// Phrases of S bytes each, phrase k at offset k * S. Stored as the phrase
// count C and S (4 bytes each), then the C * S bytes, padded to 8.
class FixedPhraseTable : public PhraseTableInterface {
 public:
  static constexpr absl::string_view kClassName = "FixedPhraseTable";
  // Stored phrases vouch for their length; the length of a stored table
  // without phrases is vouched for by nothing, yet editors allocate it.
  static constexpr uint32_t kMaxEmptyTablePhraseLength = 1u << 16;

  // Phrase length 0: unusable until a Load.
  FixedPhraseTable();
  // A length of 0 or above 2^32 - 1 leaves the table unusable until a Load.
  explicit FixedPhraseTable(uint64_t phrase_length);
  ~FixedPhraseTable() override;
  FixedPhraseTable(const FixedPhraseTable&) = delete;
  FixedPhraseTable& operator=(const FixedPhraseTable&) = delete;

  std::string GetClassName() const override;
  // An empty table; false for phrase length 0.
  bool Initialize() override;
  // Reads the phrases as a window of the chunk; refuses phrase length 0,
  // and a length above kMaxEmptyTablePhraseLength in a table of no phrases.
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  // 0 when the table is not usable.
  uint64_t GetSerializedSizeInBytes() const override;
  uint64_t Size() const override;
  bool IsValid() const override;
  bool GetPhrase(uint64_t offset, const void** data,
                 uint64_t* length) const override;
  bool GetMutablePhrase(uint64_t offset, void** data,
                        uint64_t* length) override;
  // Only phrases of exactly the phrase length.
  bool AddPhrase(const void* data, uint64_t length, uint64_t* offset) override;
  // No phrases; the allocation stays.
  void Clear() override;

  uint32_t phrase_length() const { return phrase_length_; }

 private:
  // The phrase at `offset` lies inside the used bytes.
  bool HoldsPhraseAt(uint64_t offset) const;

  bool initialized_;
  uint32_t count_;
  uint32_t phrase_length_;
  MemoryChunk data_;
  uint64_t used_;
};

class PhraseTableFactory {
 public:
  // A new FixedPhraseTable for "FixedPhraseTable"; null for any other name.
  static PhraseTableInterface* CreateByTypeName(const std::string& name);
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_PHRASE_TABLE_H_
