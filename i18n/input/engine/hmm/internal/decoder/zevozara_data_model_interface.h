// A data model that may rearrange the path candidates of the candidate list
// once they are made, given the normalised input they were read from. The
// engine loads it from the zevozara data setting; this system has no
// implementation of its own, so data naming one yields no model.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_ZEVOZARA_DATA_MODEL_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_ZEVOZARA_DATA_MODEL_INTERFACE_H_

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class CandidateList;

class ZevozaraDataModelInterface : public DataModelInterface {
 public:
  // `input` joins the normalised strings of candidate 0's tokens; the list
  // holds the path candidates only, each with its text cached.
  virtual void TwiddleCandidates(absl::string_view input,
                                 CandidateList* candidate_list) const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_ZEVOZARA_DATA_MODEL_INTERFACE_H_
