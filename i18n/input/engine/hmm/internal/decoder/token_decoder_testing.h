// A token decoder for tests, registered as "TestTokenDecoder": every input
// edge becomes one token edge over the same range, whose token is the token
// dictionary's token of the edge's text, or an unknown token carrying the
// text when the dictionary has none; its path is that one input edge.
// Tests name it in the decoder setting
// as the product names its own decoder.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_DECODER_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_DECODER_TESTING_H_

#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/hmm/proto/correction_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace decoder_testing {

inline constexpr char kTestTokenDecoderName[] = "TestTokenDecoder";

class TestTokenDecoder : public TokenDecoderBase {
 public:
  // Token edges kept per vertex.
  static constexpr int kMaxInEdges = 64;

  // Nothing is owned; the token edges are recorded in `token_recorder`.
  TestTokenDecoder(const InputLattice* input_lattice,
                   LatticeBestPathToEndRecorder* token_recorder,
                   const proto::TokenDecoderSetting& setting);

  // Replaces the token edges ending at `vertex` or later; returns `vertex`.
  int DecodeFrom(int vertex) override;
  void ResetFrom(int vertex) override;
  void ResetDecoderSetting(const proto::TokenDecoderSetting& setting) override {
    setting_ = setting;
  }
  void SetTokenDictionary(
      const TokenDictionaryInterface* token_dictionary) override {
    token_dictionary_ = token_dictionary;
  }
  void SetForwardOrderTokenDictionary(
      const TokenDictionaryInterface* token_dictionary) override {}
  void SetTokenLanguageModel(
      const LanguageModelReaderBase* language_model) override {}
  void SetTokenExpanderManager(TokenExpanderManager* manager) override {}
  void SetTokenSelectionManager(
      const TokenSelectionManager* manager) override {}
  bool Compact(const lib::lattice::Range& range) override { return true; }
  const TokenLattice& token_lattice() const override { return token_lattice_; }
  // The one input edge the token edge was made from.
  Iterator GetIterator(const TokenEdge& edge) const override;

  const proto::TokenDecoderSetting& setting() const { return setting_; }

 private:
  // The dictionary's token of the text, else an unknown one carrying it.
  TokenValue TokenOf(const InputEdge& edge) const;

  const InputLattice* input_lattice_;
  LatticeBestPathToEndRecorder* token_recorder_;
  proto::TokenDecoderSetting setting_;
  const TokenDictionaryInterface* token_dictionary_ = nullptr;
  TokenLattice token_lattice_;
};

}  // namespace decoder_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_DECODER_TESTING_H_
