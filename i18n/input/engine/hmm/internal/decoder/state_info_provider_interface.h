// What the engine, the Viterbi pass and the candidate lists ask of the
// decoder that made a state.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_INFO_PROVIDER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_INFO_PROVIDER_INTERFACE_H_

#include <cstdint>
#include <string>

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
// CandidateStatus.Type of runtime_status.proto, declared here so that this
// header stays light.
enum CandidateStatus_Type : int;
}  // namespace proto

struct DecodingState;

class StateInfoProviderInterface {
 public:
  virtual ~StateInfoProviderInterface() = default;

  // The state's surface word.
  virtual bool GetWord(const DecodingState& state, std::string* word) = 0;
  // A 16-bit fingerprint of the word; false when there is none.
  virtual bool GetWordFingerprint(const DecodingState& state,
                                  uint16_t* fingerprint) = 0;
  // The data source the word mainly comes from; -1 for none.
  virtual int GetPrimaryDataSource(const DecodingState& state) = 0;
  virtual proto::CandidateStatus_Type GetCandidateType(
      const DecodingState& state) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_INFO_PROVIDER_INTERFACE_H_
