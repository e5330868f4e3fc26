// The input-method engine of one (engine id, user id): a chain of decoders
// over three lattices (input, token, state), the Viterbi search over the
// state lattice, and the candidate, composition and prediction lists built
// from it, each configured from the settings the engine's setting client
// reports. One engine serves one thread at a time and holds no lock.
//
// Until a decoder setting names a token decoder that is registered, the
// chain does not exist and every operation answers neutrally.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/hmm/internal/decoder/word_tags.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class AnnotationDictionary;
class BloomFilterBlacklist;
class Candidate;
class CandidateList;
class CompositionFirstTokenScoreProvider;
class CompositionManager;
class DataManager;
class DictionaryInterface;
class GenerationModel;
class InputDecoder;
class InputNormalizerInterface;
class LanguageModelReaderBase;
class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;
class NGramViterbiDecoderDelegate;
class PolyphoneWordDictionaryInterface;
class PredictionCandidateList;
class PredictionLstmModel;
class RerankLstmModel;
class SegmentBuilder;
class SensitiveWordFilter;
class SeparatorManager;
class SettingManager;
class StateCompatibleFilter;
class StateDecoder;
class StateSelectionManager;
class TokenBuilder;
class TokenCandidateList;
class TokenDecoderBase;
class TokenDictionaryManager;
class TokenExpanderManager;
class TokenSelectionManager;
class TokenStringProvider;
class TouchSpatialDecoder;
class ViterbiDecoder;
class ZevozaraDataModelInterface;
struct DecodingState;

// The settings an engine follows, in the order its client subscribes them.
inline constexpr proto::SettingType kHmmEngineSettingTypes[] = {
    proto::DECODER_SETTING,
    proto::LANGUAGE_MODEL_DATA_SETTING,
    proto::ZEVOZARA_DATA_SETTING,
    proto::PHONETIC_MAPPINGS_SETTING,
    proto::PREDICTION_LANGUAGE_MODEL_DATA_SETTING,
    proto::TOKEN_LANGUAGE_MODEL_DATA_SETTING,
    proto::EMOJI_DICTIONARY_DATA_SETTING,
    proto::ANNOTATION_DICTIONARY_DATA_SETTING,
    proto::BLACKLIST_DATA_SETTING,
    proto::PREDICTION_NGRAM_MODEL_DATA_SETTING,
};

class StateCompatibleFilterInterface;

namespace hmm_engine_internal {

// The states of one vertex (`count` from `states`, in lattice order) that
// go into the Viterbi pass: those with flag 0x004, at most `limit` of them,
// and of those starting before `selected_end` only the ones the filter
// accepts when `admit_before_selection`.
std::vector<const DecodingState*> StatesForViterbi(
    const DecodingState* states, size_t count, int limit, int selected_end,
    bool admit_before_selection, StateCompatibleFilterInterface* filter);

}  // namespace hmm_engine_internal

class HmmEngine : public HmmEngineInterface, public SettingDelegate {
 public:
  // Stands for the last vertex of the lattice concerned.
  static constexpr int kLastVertex = 0x7fff;
  // The most input steps the engine takes, whatever the decoder setting
  // allows: the lattices' reachability bitmaps grow with the square of the
  // vertex count (2 MB a lattice here, 130 MB at 32,000 steps). Input past
  // it is refused like input past the setting's limit.
  static constexpr int32_t kLongestInput = 4096;

  // Neither manager is owned; both must outlive the engine. No setting is
  // read before Initialize.
  HmmEngine(const std::string& engine_id, const std::string& user_id,
            DataManager* data_manager, SettingManager* setting_manager);
  HmmEngine(const HmmEngine&) = delete;
  HmmEngine& operator=(const HmmEngine&) = delete;
  ~HmmEngine() override;

  // The first RefreshData.
  void Initialize();

  void RefreshData() override;
  bool CanDecode() const override { return initialized_; }
  void ResetUserId(const std::string& user_id) override;

  int Append(const std::vector<ScoredInput>& inputs,
             InputType input_type) override;
  int AppendTouchPoint(const keyboard::decoder::TouchPoint& point) override;
  Range BulkInput(const std::vector<ScoredTokenSequence>& sequences,
                  const Range& range) override;
  Range BulkInputTargetTokens(const std::vector<ScoredTokenSequence>& sequences,
                              const Range& range) override;
  int AddInputEdge(int from, int to, const ScoredInput& input,
                   InputType input_type) override;
  bool SetTokenSeparator(int position) override;
  bool RemoveTokenSeparator(int position) override;
  bool HasTokenSeparator(int position) override;
  bool SetSeparator(int position, int level) override;
  int GetSeparator(int position) override;
  bool Delete(const Range& range) override;
  bool SelectRange(const Range& range) override;
  bool SelectRangeText(const Range& range, const std::string& text) override;
  void Reset() override;
  void BeginBatchEditing() override;
  void EndBatchEditing() override;
  Range GetDecodingRange() override;
  Range GetConvertedSegmentsRange() override;

  int GetSegmentCount() override;
  const Segment* GetSegment(int index) override;
  bool IsSegmentConverted(int index) override;
  bool IsSegmentConvertible(int index) override;
  bool IsSegmentTargeted(int index) override;
  bool IsSegmentTokenFullyMatched(int index) override;
  Range GetSegmentRange(int index) override;
  std::string GetSegmentConvertedString(int index) override;
  int GetSegmentTokenCount(int index) override;
  const Token* GetSegmentToken(int segment, int index) override;

  bool IsTokenSelected(const Token* token) override;
  Range GetTokenRange(const Token* token) override;
  std::string GetTokenString(const Token* token) override;
  InputType GetTokenInputType(const Token* token) override;
  std::string GetTokenConfidentString(const Token* token) override;
  bool IsTokenConfident(const Token* token) override;
  std::string GetTokenNormalizedString(const Token* token) override;
  int GetTokenCategory(const Token* token) override;
  int GetTokenLanguage(const Token* token) override;
  int GetTokenInputUnitCount(const Token* token) override;
  const InputUnit* GetTokenInputUnit(const Token* token, int index) override;

  Range GetInputUnitRange(const InputUnit* unit) override;
  std::string GetInputUnitString(const InputUnit* unit) override;
  std::string GetInputUnitConfidentString(const InputUnit* unit) override;
  bool IsInputUnitConfident(const InputUnit* unit) override;
  bool IsInputUnitEmpty(const InputUnit* unit) override;

  int FillTokenCandidateList(const Range& range) override;
  int GetTokenCandidateCount() override;
  std::string GetTokenCandidateString(int index) override;
  Range GetTokenCandidateRange(int index) override;
  bool SelectTokenCandidate(int index) override;
  int SelectTokens(const std::vector<Token>& tokens) override;

  bool FillCandidateList(const Range& range) override;
  int GetCandidateCount() override;
  bool SelectCandidate(int index) override;
  bool DeleteCandidate(int index) override;
  bool IsCandidateCorrected(int index) override;
  bool HighlightCandidate(int index) override;
  int GetHighlightedCandidate() override;
  std::string GetCandidateString(int index) override;
  std::string GetCandidateAnnotation(int index) override;
  int GetCandidateSegmentCount(int index) override;
  const Segment* GetCandidateSegment(int index, int segment) override;
  Range GetCandidateRange(int index) override;
  int GetCandidateType(int index) override;
  bool IsCandidateDuplicated(int index) override;
  int GetCandidateTokenCount(int index) override;
  int GetCandidateTokenFeatureCount(int index, int feature) override;
  const Token* GetCandidateToken(int index, int token) override;
  int GetCandidatePrimaryDataSource(int index) override;
  uint32_t GetCandidateDataSourceMask(int index) override;
  bool IsCandidateFromSingleDataSource(int index) override;
  int GetDataSourceIndex(const std::string& name) override;
  float GetInputChannelScore() override;

  bool FillPredictionCandidateList() override;
  int GetPredictionCandidateCount() override;
  std::string GetPredictionCandidateString(int index) override;
  uint32_t GetPredictionCandidateDataSourceMask(int index) override;
  uint32_t GetPredictionCandidateContextLength(int index) override;
  uint32_t GetPredictionCandidateContextWordCount(int index) override;

  bool UnconvertSegments(const Range& range) override;
  bool UnselectTokens(const Range& range) override;

  float GetCandidateRankingScore(int index) override;
  float GetCandidateChannelScore(int index) override;
  float GetCandidateWordScore(int index) override;

  void SetLeastContextTermsNum(int count) override {}

  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override;

  // Writes the inputs at the verbosity level, one line each.
  static void DebugLogScoredInputVector(int level,
                                        const std::vector<ScoredInput>& inputs);
  static void DebugLogScoredInputSequenceVector(
      int level, const std::vector<ScoredTokenSequence>& sequences);

  bool initialized() const { return initialized_; }
  const proto::DecoderSetting& decoder_setting() const {
    return decoder_setting_;
  }

 private:
  template <typename Model>
  using ModelPtr = ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>, Model>;

  // The models a data-id setting names: the first id's, or none.
  template <typename Model>
  void ReloadModel(const std::string& setting, const std::string& error,
                   ModelPtr<Model>* model);
  template <typename Model>
  static bool IsObsolete(const ModelPtr<Model>& model);

  // Input, with the vertex reached or -1.
  int AppendStr(const ScoredInput& input);
  int AddInputEdge(int from, int to, const ScoredInput& input,
                   InputType input_type, bool best,
                   const std::string& best_text);
  Range BulkInputInternal(const std::vector<ScoredTokenSequence>& sequences,
                          const Range& range, InputType kind);
  void EndBulkInput();
  bool CompactLattice(const Range& range);
  void ResetFrom(int vertex);

  // The decoding pass.
  void DecodeFromInputLattice(int vertex);
  void DecodeFromTokenLattice(int vertex);
  // Forgets what points to the states ending at the vertex or later.
  void DropStatesFrom(int vertex);
  void DecodeFromStateLattice(int vertex);
  void ViterbiDecode(int from, int to);
  bool UpdateDefaultComposition(int vertex);
  int GetSelectionCompatibleConfidientStateIndex(int vertex);
  bool ViterbiDecodeWithHighlightCandidate(const Candidate& candidate);
  // Composes after the candidate: a Viterbi pass behind it, else the
  // candidate itself.
  void UpdateCompositionForCandidate(int index);
  // Re-decodes when a refused selection changed the selected range.
  void AfterRefusedSelection(int selected_end, int start);
  // Re-decodes after a token selection changed the vertex.
  void RedecodeAfterTokenSelection(int vertex);

  // Settings.
  void ResetDecoderSetting(const std::string& serialized);
  bool InitByDecoderSetting(const proto::DecoderSetting& setting);
  void ReloadLanguageModel(const std::string& setting);
  void ReloadZevozara(const std::string& setting);
  void ReloadPredictionLanguageModel(const std::string& setting);
  void ReloadEmojiDictionary(const std::string& setting);
  void ReloadBlacklist(const std::string& setting);
  void ReloadTokenLanguageModel(const std::string& setting);
  void ReloadAnnotationDictionary(const std::string& setting);
  void ReloadPredictionNgramModel(const std::string& setting);
  void ReloadCandidateLimitSetting();
  void ReloadCandidateSeparatorSetting();
  void ReloadNoTokenCandidateLanguageSetting();
  // Refreshes from the setting of the type when the model is obsolete.
  void RefreshLanguageModels();

  // Vertices.
  int LastInputVertex() const;
  int LastStateVertex() const;
  int LastTokenVertex() const;
  // 0x7fff stands for `last`.
  static int Normalize(int position, int last) {
    return position == kLastVertex ? last : position;
  }
  bool IsValidCandidateIndex(int index) const;
  bool IsValidPredictionIndex(int index) const;
  bool IsValidTokenCandidateIndex(int index) const;
  // Fields 60 and 69: results carry word tags to strip.
  bool StripsWordTags() const;
  std::string StripTags(std::string text) const;
  bool SelectsTokensByString() const;

  const std::string engine_id_;
  proto::DecoderSetting decoder_setting_;
  DataManager* const data_manager_;
  SettingClient setting_client_;
  std::unique_ptr<TokenDictionaryManager> token_dictionary_manager_;
  std::unique_ptr<TokenDictionaryManager> forward_token_dictionary_manager_;
  std::unique_ptr<TokenExpanderManager> token_expander_manager_;
  ModelPtr<LanguageModelReaderBase> language_model_;
  ModelPtr<LanguageModelReaderBase> prediction_language_model_;
  ModelPtr<LanguageModelReaderBase> token_language_model_;
  std::unique_ptr<PredictionLstmModel> prediction_lstm_model_;
  std::unique_ptr<RerankLstmModel> rerank_lstm_model_;
  ModelPtr<DictionaryInterface> emoji_dictionary_;
  ModelPtr<AnnotationDictionary> annotation_dictionary_;
  std::unique_ptr<InputDecoder> input_decoder_;
  std::unique_ptr<SeparatorManager> separator_manager_;
  std::unique_ptr<LatticeBestPathToEndRecorder> input_best_path_recorder_;
  std::unique_ptr<LatticeBestPathToEndRecorder> token_best_path_recorder_;
  std::unique_ptr<TokenDecoderBase> token_decoder_;
  std::unique_ptr<TokenSelectionManager> token_selection_manager_;
  ModelPtr<PolyphoneWordDictionaryInterface> polyphone_dictionary_;
  std::unique_ptr<GenerationModel> decoding_generation_model_;
  std::unique_ptr<LatticeBestPathFromStartRecorder> state_from_start_recorder_;
  std::unique_ptr<LatticeBestPathToEndRecorder> state_to_end_recorder_;
  std::unique_ptr<NGramViterbiDecoderDelegate> ngram_delegate_;
  std::unique_ptr<ViterbiDecoder> viterbi_decoder_;
  std::unique_ptr<GenerationModel> prediction_generation_model_;
  std::unique_ptr<StateDecoder> state_decoder_;
  std::unique_ptr<StateSelectionManager> state_selection_manager_;
  std::unique_ptr<TokenBuilder> token_builder_;
  std::unique_ptr<SegmentBuilder> segment_builder_;
  std::unique_ptr<StateCompatibleFilter> state_compatible_filter_;
  ModelPtr<ZevozaraDataModelInterface> zevozara_;
  std::unique_ptr<CandidateList> candidate_list_;
  std::unique_ptr<TokenStringProvider> token_string_provider_;
  std::unique_ptr<CompositionFirstTokenScoreProvider> token_score_provider_;
  std::unique_ptr<TokenCandidateList> token_candidate_list_;
  std::unique_ptr<CompositionManager> composition_manager_;
  ModelPtr<BloomFilterBlacklist> blacklist_;
  std::unique_ptr<SensitiveWordFilter> sensitive_word_filter_;
  std::unique_ptr<PredictionCandidateList> prediction_candidate_list_;
  std::unique_ptr<TouchSpatialDecoder> touch_spatial_decoder_;
  int input_mark_ = 0;
  int viterbi_mark_ = 0;
  int bulk_input_start_ = -1;
  bool initialized_ = false;
  bool batch_editing_ = false;
  std::unique_ptr<InputNormalizerInterface> input_normalizer_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_H_
