// The words the engine offers after the typed text: next words from an
// n-gram or an LSTM model (or both), completions of the partly typed last
// word from the prediction dictionary, and one emoji for the last words.
// At most 20, best first, the emoji at a fixed place.
//
// Prediction starts from contexts: the last words of the input with a log
// score of the input leading to them, cut by the best Viterbi paths, by the
// "{" word brackets in their words, or by the separator levels of the input
// lattice. Used on the engine's thread; everything it reads is borrowed.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_PREDICTION_CANDIDATE_LIST_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_PREDICTION_CANDIDATE_LIST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
class DecoderSetting;
}  // namespace proto

class DictionaryInterface;
class LanguageModelReaderBase;
class LatticeBestPathFromStartRecorder;
class LstmModel;
class SensitiveWordFilter;
class SeparatorManager;
class ViterbiDecoder;

class PredictionCandidateList {
 public:
  // Bits of PredictionCandidate::data_source_mask.
  static constexpr uint32_t kNgramOrDictionarySource = 0x2;
  static constexpr uint32_t kLstmSource = 0x800;
  static constexpr uint32_t kEmojiSource = 0x20000;
  static constexpr uint32_t kInterpolatedNgramSource = 0x8000000;

  static constexpr int kMaxCandidates = 20;
  // Context words asked for when the LSTM model is ready; the n-gram
  // history must stay below it.
  static constexpr int kLSTMMaxOrder = 10;

  struct PredictionCandidate {
    PredictionCandidate() = default;
    // The mask comes last here, though it is stored before the counts.
    PredictionCandidate(float score, absl::string_view text,
                        uint32_t context_length, uint32_t context_word_count,
                        uint32_t data_source_mask);

    float score = 0.0f;
    std::string text;
    uint32_t data_source_mask = 0;
    // Code points of all context words; 0 for completions and the emoji.
    uint32_t context_length = 0;
    uint32_t context_word_count = 0;
  };

  // The last words of the input in reading order, with the log score of
  // the input leading to them.
  struct Context {
    std::vector<std::string> words;
    float score = 0.0f;
  };

  // Higher score first.
  static bool ComparePredictionCandidates(const PredictionCandidate& a,
                                          const PredictionCandidate& b);

  // Nothing is owned; the filter may be null.
  PredictionCandidateList(const InputLattice& input_lattice,
                          const ViterbiDecoder* viterbi_decoder,
                          const GenerationModelInterface* generation_model,
                          const SeparatorManager* separator_manager,
                          const LatticeBestPathFromStartRecorder* recorder,
                          SensitiveWordFilter* sensitive_word_filter);
  PredictionCandidateList(const PredictionCandidateList&) = delete;
  PredictionCandidateList& operator=(const PredictionCandidateList&) = delete;
  ~PredictionCandidateList();

  // Takes the context mode flags and the interpolation weight; clears the
  // candidates.
  void ResetDecoderSetting(const proto::DecoderSetting& setting);
  void ResetDecoderSettingforTest(bool use_viterbi_context);
  void ResetDecoderSettingforTest(bool use_viterbi_context,
                                  bool bow_eow_context);
  void Reset();

  // Rebuilds the candidates; false, with none, when the input lattice is
  // not a chain of single input-type-2 edges.
  bool Fill();

  int GetPredictionCandidateCount() const {
    return static_cast<int>(candidates_.size());
  }
  // No bounds check: 0 <= i < GetPredictionCandidateCount().
  const std::string& GetPredictionCandidateString(int i) const {
    return candidates_[i].text;
  }
  uint32_t GetPredictionCandidateDataSourceMask(int i) const {
    return candidates_[i].data_source_mask;
  }
  uint32_t GetPredictionCandidateContextLength(int i) const {
    return candidates_[i].context_length;
  }
  uint32_t GetPredictionCandidateContextWordCount(int i) const {
    return candidates_[i].context_word_count;
  }
  float GetPredictionCandidateScore(int i) const {
    return candidates_[i].score;
  }

  void DebugLogCandidateList(int level) const;

  // The contexts of at most n words each, by the configured mode.
  std::vector<Context> SegmentContext(int n) const;

  // Borrowed models, replaced or cleared by the engine between passes.
  void set_emoji_dictionary(const DictionaryInterface* dictionary) {
    emoji_dictionary_ = dictionary;
  }
  void set_ngram_model(LanguageModelReaderBase* model, float score_threshold) {
    ngram_model_ = model;
    ngram_score_threshold_ = score_threshold;
  }
  void set_lstm_model(LstmModel* model, int32_t min_context_words,
                      float score_threshold) {
    lstm_model_ = model;
    lstm_min_context_words_ = min_context_words;
    lstm_score_threshold_ = score_threshold;
  }

 private:
  std::vector<Context> SegmentContextByViterbi(int n) const;
  std::vector<Context> SegmentContextByBOWAndEOW(int n) const;
  std::vector<Context> SegmentContextBySeparator(int n) const;
  // The last input vertex: the vertex count - 1 as an int16, 0 when empty.
  int LastInputVertex() const;
  bool GetInputLatticeStringsTotalLength(int* total) const;
  bool IsNgramModelReadyForPrediction() const;
  bool IsLstmModelReadyForPrediction() const;
  void FillLanguageModelPredictionCandidates();
  void FillNGramModelPredictionCandidatesGivenContext(
      const Context& context, int context_word_limit,
      GenerationModelInterface::WordIterator* word_iterator);
  void FillLstmModelPredictionCandidatesGivenContext(const Context& context);
  void AddToCandidateList(absl::string_view text, float score,
                          uint32_t context_length, uint32_t context_word_count,
                          uint32_t data_source_mask);
  void FillPrefixMatchingPredictionCandidates();
  void AddPredictionCandidatesByPrefix(
      int start_vertex, absl::string_view prefix,
      GenerationModelInterface::WordIterator* word_iterator);
  void GetLastSegments(std::vector<std::string>* segments) const;
  void FillEmojiPredictionCandidates();

  const InputLattice& input_lattice_;
  const ViterbiDecoder* const viterbi_decoder_;
  const DictionaryInterface* emoji_dictionary_ = nullptr;
  LanguageModelReaderBase* ngram_model_ = nullptr;
  LstmModel* lstm_model_ = nullptr;
  const GenerationModelInterface* const generation_model_;
  const SeparatorManager* const separator_manager_;
  const LatticeBestPathFromStartRecorder* const best_path_recorder_;
  SensitiveWordFilter* const sensitive_word_filter_;
  bool use_viterbi_context_ = true;
  bool bow_eow_context_ = false;
  std::vector<PredictionCandidate> candidates_;
  // Index of each text added since Fill began; used only while filling.
  absl::node_hash_map<std::string, int32_t> text_index_;
  float lambda_ = 0.1f;
  float log_lambda_ = -2.3025851f;
  float log_one_minus_lambda_ = -0.10536055f;
  int32_t lstm_min_context_words_ = 0;
  float lstm_score_threshold_ = 0.0f;
  float ngram_score_threshold_ = 0.0f;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_PREDICTION_CANDIDATE_LIST_H_
