// The target characters that a Korean dictionary's breadth-first iterator
// lists at a vertex before its own matches: the target inputs kept by end
// vertex, the position of the enumeration among them, and the answers for
// their status ids (16-bit vertex, 16-bit index, bit 32 set). Inputs beyond
// those 16-bit fields are not kept: their ids would name another entry.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_BFS_TARGET_ENTRIES_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_BFS_TARGET_ENTRIES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class KoreanBFSTargetEntries {
 public:
  static constexpr uint64_t kTargetStatusBit = uint64_t{1} << 32;

  static uint64_t EncodeTokenStatusId(int vertex, int index, bool is_target);
  static bool IsTargetStatus(uint64_t status) {
    return (status & kTargetStatusBit) != 0;
  }

  // Keeps a target input (its text copied) under its end vertex.
  void Add(const TokenDictBFSIteratorInput& input);
  // Starts listing the entries of the vertex.
  void PrepareEntries(int vertex);
  // Drops the entries of the vertex and later, and the position when it
  // lies there.
  void ResetFrom(int vertex);

  // Whether the position names an entry.
  bool Remain() const;
  void Next() { ++index_; }
  uint64_t GetStatusId() const;
  // The current entry as a code-point token of the category and language;
  // false, with an error line, for a text other than one character.
  bool GetTokenValue(int32_t category, int32_t language,
                     TokenValue* value) const;

  // For a target status; false when it names no entry.
  bool GetReversedLatticeEdgePath(
      uint64_t status, std::vector<lib::lattice::EdgeStub>* path) const;
  bool GetPathRange(uint64_t status, lib::lattice::Range* range) const;
  bool GetPathWeight(uint64_t status, float* weight) const;

 private:
  struct Entry {
    TokenDictBFSIteratorInput input;  // its text cleared
    std::string text;
  };

  const Entry* EntryOfStatus(uint64_t status) const;

  std::vector<std::vector<Entry>> entries_;  // by end vertex
  int32_t vertex_ = -1;  // -1: no position
  int32_t index_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_BFS_TARGET_ENTRIES_H_
