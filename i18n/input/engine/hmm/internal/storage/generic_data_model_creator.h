// The one data-model creator: resolves the class of an enrolled data item
// from its data type (a fixed map), its type name or the name header in its
// bytes, and loads the model from the item's file, descriptor or memory.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERIC_DATA_MODEL_CREATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERIC_DATA_MODEL_CREATOR_H_

#include <string>

#include "absl/container/node_hash_map.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_creator_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class GenericDataModelCreator : public DataModelCreatorInterface {
 public:
  static constexpr char kName[] = "GenericDataModelCreator";

  explicit GenericDataModelCreator(Delegate* delegate) : delegate_(delegate) {}

  DataModelInterface* Create(const std::string& data_id,
                             const DataInfo* info) override;

  // The model names of the data types that name no class in their bytes,
  // built once per process; rows whose names no class registers yield no
  // model.
  static const absl::node_hash_map<int, std::string>& TypeIdNameMap();

 private:
  Delegate* const delegate_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERIC_DATA_MODEL_CREATOR_H_
