// A dictionary of Chinese polyphones: for each character read differently
// by its neighbours, the contexts of word ids it occurs in and the
// probability of each reading there, so that a generation model can score
// a reading of the character given the words around it.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POLYPHONE_WORD_DICTIONARY_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POLYPHONE_WORD_DICTIONARY_INTERFACE_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class PolyphoneWordDictionaryInterface : public DataModelInterface {
 public:
  virtual std::string GetClassName() const = 0;
  virtual bool IsPolyphoneCharacter(int character) const = 0;
  // (score, found): the natural-log score of reading `character` as `token`
  // after the first three ids of `context`. `character_index` is the
  // character's position among the polyphones, never -1. A known context
  // without the token scores the fallback factor plus `base_score`.
  virtual std::pair<float, bool> GetGenerationScore(
      int character, const std::string& token, int character_index,
      float base_score, const std::vector<int>& context) const = 0;
  // For set-up before the dictionary is shared.
  virtual void SetFallbackFactor(float factor) = 0;
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  virtual size_t GetSerializedSizeInBytes() const = 0;
  // The context is the three ids before a character.
  virtual int GetNgramOrder() const = 0;
  // The id that stands for no word before the sentence.
  virtual int BeginOfSentence() const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_POLYPHONE_WORD_DICTIONARY_INTERFACE_H_
