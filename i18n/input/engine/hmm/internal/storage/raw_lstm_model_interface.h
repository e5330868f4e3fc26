// The recurrent (LSTM) language model behind the engine's LSTM wrappers, a
// data model over word ids of its vocabulary. No class of this system
// implements it: data of the LSTM data types names classes that are not
// registered and so yields no model.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_RAW_LSTM_MODEL_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_RAW_LSTM_MODEL_INTERFACE_H_

#include <cstdint>
#include <vector>

#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class RawLstmModelInterface : public DataModelInterface {
 public:
  // The ids of at most `count` likeliest next words after `context_ids`,
  // with their scores, index for index.
  virtual void Predict(const std::vector<uint32_t>& context_ids,
                       std::vector<uint32_t>* ids, std::vector<float>* scores,
                       int count) const = 0;
  // One score per position of `ids`; false when the model cannot score it.
  virtual bool EvaluateSequence(const std::vector<uint32_t>& ids,
                                std::vector<float>* scores) const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_RAW_LSTM_MODEL_INTERFACE_H_
