// Viterbi delegates that score a transition with an n-gram language model,
// and the contextual ones that also correct polyphone words by what their
// neighbours say about their reading.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_NGRAM_VITERBI_DECODER_DELEGATE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_NGRAM_VITERBI_DECODER_DELEGATE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/lib/viterbi/node.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LanguageModelReaderBase;
class PolyphoneWordDictionaryInterface;
class TokenBuilder;

class NGramViterbiDecoderDelegate
    : public lib::viterbi::ViterbiDecoderDelegate<DecodingState> {
 public:
  using NGram = lib::viterbi::NGram<DecodingState>;
  using Node = lib::viterbi::Node;

  NGramViterbiDecoderDelegate();

  void ResetDecoderSetting(const proto::DecoderSetting& setting);
  // Not owned; null scores without a model.
  void SetNGramModelReader(LanguageModelReaderBase* language_model);
  // In fallback mode: the out-of-vocabulary word's unigram cost becomes the
  // quota its states pay.
  void ResetFallbackUnigramQuota();
  // ln(λ·e^word_score + (1 − λ)·e^lm_score).
  float GetInterpolationScore(float word_score, float lm_score) const;

  float GetHmmScore(const NGram& ngram, uint64_t* history,
                    uint64_t* context) override;
  int GetBeamWidth(int vertex) override;
  bool PrecheckNGram(const NGram& ngram) override;
  uint64_t SentenceStartHistory() override;
  bool IsHistorySupported() override;
  int GetNgramOrder() override;
  // An auto-completion state ends its path.
  bool IsFinalState(const DecodingState* state) override;

 protected:
  // Takes λ or the quota for the current combining mode.
  void ApplyCombiningMode();
  // 1 without a model.
  int ModelOrder() const { return order_; }

  float weight_ = 0.0f;
  float log_weight_;
  float log_complement_ = 0.0f;
  int32_t beam_width_ = 0;
  LanguageModelReaderBase* language_model_ = nullptr;  // not owned
  std::vector<const DecodingState*> state_window_;
  std::vector<uint32_t> word_ids_;
  int32_t order_ = 1;
  int32_t sentence_start_id_ = -1;
  int32_t combining_mode_ = proto::DecoderSetting::INTERPOLATION;
};

// What a dictionary said about one polyphone target in one window.
struct ContextScoreInfo {
  // Real words of the window, besides the target, that the score used.
  int32_t context_length = 0;
  float score = 0.0f;
  // The target's combined context score after this step.
  float accumulated_score = 0.0f;
  // The target's position relative to the node that made the record.
  int32_t target_offset = 0;
};

class ContextualNGramViterbiDecoderDelegate
    : public NGramViterbiDecoderDelegate {
 public:
  ContextualNGramViterbiDecoderDelegate();

  // Neither is owned; both may be null.
  void SetPolyphoneWordDictionary(
      const PolyphoneWordDictionaryInterface* dictionary);
  void SetTokenBuilder(const TokenBuilder* token_builder) {
    token_builder_ = token_builder;
  }

  float GetHmmScore(const NGram& ngram, uint64_t* history,
                    uint64_t* context) override;
  int GetNgramOrder() override;
  void ResetFrom(int vertex) override;
  // 1 for a polyphone state, else 0.
  void PrepareContext(const DecodingState* state, uint64_t* context) override;

  virtual bool IsPolyphoneState(const DecodingState* state);
  // The id the dictionary knows the node's word by, and, for a polyphone
  // node, its reading.
  virtual std::pair<int32_t, std::string> GetPolyphoneIdAndToken(
      const Node* node);

  static const DecodingState* GetState(const Node* node);
  // The records stored under the node's context; empty for contexts 0, 1.
  const std::vector<ContextScoreInfo>& GetContextScoreInfos(
      const Node* node) const;
  // (vertex, index) of a context value.
  static std::pair<int32_t, int32_t> GetContextLocation(uint64_t context);
  uint64_t AddContextScoreInfos(int vertex, uint64_t polyphone_bit,
                                const std::vector<ContextScoreInfo>& infos);
  float CalculateTotalAccumulateAdjustScore(
      const NGram& ngram, std::vector<ContextScoreInfo>* infos);
  float CalculateAccumulateAdjustScore(std::vector<const Node*> window,
                                       int target, ContextScoreInfo* new_info,
                                       float path_score) const;
  bool IsValidQuery(const std::vector<int>& ids) const;

 protected:
  const PolyphoneWordDictionaryInterface* polyphone_dictionary_ = nullptr;
  const TokenBuilder* token_builder_ = nullptr;

 private:
  using ContextScoreInfoList = std::vector<std::vector<ContextScoreInfo>>;

  std::vector<std::unique_ptr<ContextScoreInfoList>> context_store_;
  std::vector<const Node*> node_window_;
};

// For reverse transliteration: polyphone states are known by their first
// token.
class ContextualRt13nViterbiDecoderDelegate
    : public ContextualNGramViterbiDecoderDelegate {
 public:
  // A state that yields no token is not a polyphone state.
  bool IsPolyphoneState(const DecodingState* state) override;
  std::pair<int32_t, std::string> GetPolyphoneIdAndToken(
      const Node* node) override;

 private:
  // The low 21 bits of the state's first token id; false without a token.
  bool FirstTokenId(const DecodingState& state, int32_t* id) const;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_NGRAM_VITERBI_DECODER_DELEGATE_H_
