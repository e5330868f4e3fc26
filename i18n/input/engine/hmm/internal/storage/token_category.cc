#include "i18n/input/engine/hmm/internal/storage/token_category.h"

#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_category {

int32_t GetTokenCategory(const std::string& data_id,
                         DataManagerInterface* data_manager) {
  if (data_manager == nullptr) return kNoTokenCategory;
  const DataInfo* const info = data_manager->GetDataInfo(data_id);
  if (info == nullptr) return kNoTokenCategory;
  const proto::DataType data_type = info->data_type;
  const bool is_dictionary =
      data_type == proto::STATIC_DICTIONARY_DATA ||
      data_type == proto::USER_DICTIONARY_DATA ||
      data_type == proto::OPTIONAL_DICTIONARY_DATA ||
      data_type == proto::SINGLE_TRIE_STATIC_DICTIONARY_DATA ||
      data_type == proto::SINGLE_TRIE_USER_DICTIONARY_DATA ||
      data_type == proto::SINGLE_TRIE_OPTIONAL_DICTIONARY_DATA;
  if (!is_dictionary && data_type != proto::TOKEN_DICTIONARY_DATA) {
    return kNoTokenCategory;
  }
  // Released on return.
  const refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>> model(
      data_manager->RefAndGetDataModel(data_id));
  if (model == nullptr || model->get() == nullptr) return kNoTokenCategory;
  if (is_dictionary) {
    const auto* const dictionary =
        dynamic_cast<const DictionaryInterface*>(model->get());
    return dictionary == nullptr ? kNoTokenCategory
                                 : dictionary->GetSupportedTokenCategory();
  }
  const auto* const dictionary =
      dynamic_cast<const TokenDictionaryInterface*>(model->get());
  return dictionary == nullptr ? kNoTokenCategory : dictionary->GetCategory();
}

}  // namespace token_category
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
