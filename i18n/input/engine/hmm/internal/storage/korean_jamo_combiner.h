// Combines two Korean jamo of one kind (initial consonants, vowels or final
// consonants) into one, as typing the two in a row does: ㄱ and ㅅ give the
// final ㄳ, ㅗ and ㅏ the vowel ㅘ.
//
// Stored form (little-endian): a uint16 count, then per pair three uint16
// code points {first, second, combined} in ascending order of the pair,
// zero-padded to a multiple of 8.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_JAMO_COMBINER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_JAMO_COMBINER_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class KoreanJamoCombiner {
 public:
  // The jamo kinds of the three combiners of a Korean dictionary.
  static constexpr int kInitialJamoType = 4;
  static constexpr int kMedialJamoType = 6;
  static constexpr int kFinalJamoType = 8;

  using JamoPair = std::pair<std::string, std::string>;

  explicit KoreanJamoCombiner(int jamo_type) : jamo_type_(jamo_type) {}

  // Replaces the pairs. Pairs whose three texts are not each one code point
  // below U+10000 cannot be stored and are left out (false).
  bool Init(const std::map<JamoPair, std::string>& combinations);
  // The bytes used, padding included; 0, changing nothing, when the chunk
  // is shorter than its count announces.
  uint64_t Load(const MemoryChunk& chunk);
  bool Persist(StoragePersisterInterface* persister) const;
  uint64_t GetSerializedSizeInBytes() const;

  // Whether `first` then `second` combine, and into what.
  bool Combine(uint16_t first, uint16_t second, uint16_t* combined) const;

  int jamo_type() const { return jamo_type_; }
  size_t size() const { return combinations_.size(); }

 private:
  int jamo_type_;
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> combinations_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_JAMO_COMBINER_H_
