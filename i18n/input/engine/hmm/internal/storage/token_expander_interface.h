// Token expanders rewrite one token into scored alternatives (initials,
// fuzzy variants, reconversions, reverse initials), each score added to the
// score of the token it came from. What maps to what is the expander's data;
// its metadata says what the expander is for and which tokens it takes.
//
// Expanders are data models of type TOKEN_EXPANDER_DICTIONARY_DATA whose
// bytes start with the name header of their class. Iterators are made with
// new, belong to the caller, are released with their Destroy() and may not
// outlive their expander.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_INTERFACE_H_

#include <cstdint>
#include <string>

#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class TokenExpanderInterface : public DataModelInterface {
 public:
  class Iterator {
   public:
    // Positions on the expansions of `source`; false when the expander does
    // not take it (ExpanderTakesToken). True even when nothing is produced.
    virtual bool Reset(const TokenValue& source) = 0;
    // False when done. Writes only the fields the expander defines; callers
    // that need the encoded string recompute it from the token dictionary.
    virtual bool Get(TokenValue* value, float* score) const = 0;
    virtual void Next() = 0;
    virtual bool Done() const = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~Iterator() = default;
  };

  ~TokenExpanderInterface() override = default;

  virtual std::string GetClassName() const = 0;
  // Writes exactly what LoadFromMemoryChunk reads.
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  virtual uint64_t GetSerializedSizeInBytes() const = 0;
  virtual proto::TokenExpansionType GetExpansionType() const = 0;
  // May be null.
  virtual Iterator* GetIterator() const = 0;
};

// Whether an expander of this metadata takes `source`: the category is -1
// or that of the token id (bits 29-31), and the language is 26 on either
// side or the same on both.
bool ExpanderTakesToken(const proto::TokenExpanderMetaData& metadata,
                        const TokenValue& source);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_EXPANDER_INTERFACE_H_
