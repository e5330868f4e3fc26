// The token category of a data item: the category a key-value dictionary's
// keys are built for, or a token dictionary's own.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_CATEGORY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_CATEGORY_H_

#include <cstdint>
#include <string>

#include "i18n/input/engine/hmm/internal/storage/data_manager_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_category {

// -2 when the item is not enrolled, its model is missing, or its data type
// is neither a static, user or optional dictionary (one- or single-trie)
// nor a token dictionary.
int32_t GetTokenCategory(const std::string& data_id,
                         DataManagerInterface* data_manager);

}  // namespace token_category
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_CATEGORY_H_
