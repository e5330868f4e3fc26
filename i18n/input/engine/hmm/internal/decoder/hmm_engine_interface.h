// The input-method engine as its host sees it: input in, candidates,
// segments, tokens and predictions out. A transliteration host calls, per
// text, Reset, Append (the whole text as one input of type 4),
// FillCandidateList over (0, what Append returned), GetCandidateCount and,
// when that is not 0, GetCandidateString(0).
//
// Vertex 0x7fff in a range or position stands for the last input vertex.
// An invalid index or range gives the neutral result (false, 0, -1, null,
// "") and changes nothing.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace keyboard {
namespace decoder {
class TouchPoint;
}  // namespace decoder
}  // namespace keyboard

namespace i18n_input {
namespace engine {
namespace hmm {

class Segment;
struct Token;

class HmmEngineInterface {
 public:
  using Range = lib::lattice::Range;

  virtual ~HmmEngineInterface() = default;

  // Picks up changed settings and replaced data.
  virtual void RefreshData() = 0;
  // Whether input can give candidates at all: false while no token decoder
  // could be made for the decoder setting (none registered under its name,
  // or no setting yet).
  virtual bool CanDecode() const = 0;
  virtual void ResetUserId(const std::string& user_id) = 0;

  // The vertex reached, or -1.
  virtual int Append(const std::vector<ScoredInput>& inputs,
                     InputType input_type) = 0;
  virtual int AppendTouchPoint(const keyboard::decoder::TouchPoint& point) = 0;
  // The range decoded, or an invalid one when refused.
  virtual Range BulkInput(const std::vector<ScoredTokenSequence>& sequences,
                          const Range& range) = 0;
  virtual Range BulkInputTargetTokens(
      const std::vector<ScoredTokenSequence>& sequences,
      const Range& range) = 0;
  virtual int AddInputEdge(int from, int to, const ScoredInput& input,
                           InputType input_type) = 0;
  virtual bool SetTokenSeparator(int position) = 0;
  virtual bool RemoveTokenSeparator(int position) = 0;
  virtual bool HasTokenSeparator(int position) = 0;
  virtual bool SetSeparator(int position, int level) = 0;
  virtual int GetSeparator(int position) = 0;
  // Only a suffix of the input can be deleted.
  virtual bool Delete(const Range& range) = 0;
  virtual bool SelectRange(const Range& range) = 0;
  virtual bool SelectRangeText(const Range& range, const std::string& text) = 0;
  virtual void Reset() = 0;
  virtual void BeginBatchEditing() = 0;
  virtual void EndBatchEditing() = 0;
  virtual Range GetDecodingRange() = 0;
  virtual Range GetConvertedSegmentsRange() = 0;

  virtual int GetSegmentCount() = 0;
  virtual const Segment* GetSegment(int index) = 0;
  virtual bool IsSegmentConverted(int index) = 0;
  virtual bool IsSegmentConvertible(int index) = 0;
  virtual bool IsSegmentTargeted(int index) = 0;
  virtual bool IsSegmentTokenFullyMatched(int index) = 0;
  virtual Range GetSegmentRange(int index) = 0;
  virtual std::string GetSegmentConvertedString(int index) = 0;
  virtual int GetSegmentTokenCount(int index) = 0;
  virtual const Token* GetSegmentToken(int segment, int index) = 0;

  // Tokens as GetSegmentToken and GetCandidateToken give them; null is
  // invalid.
  virtual bool IsTokenSelected(const Token* token) = 0;
  virtual Range GetTokenRange(const Token* token) = 0;
  virtual std::string GetTokenString(const Token* token) = 0;
  virtual InputType GetTokenInputType(const Token* token) = 0;
  virtual std::string GetTokenConfidentString(const Token* token) = 0;
  virtual bool IsTokenConfident(const Token* token) = 0;
  virtual std::string GetTokenNormalizedString(const Token* token) = 0;
  virtual int GetTokenCategory(const Token* token) = 0;
  virtual int GetTokenLanguage(const Token* token) = 0;
  virtual int GetTokenInputUnitCount(const Token* token) = 0;
  virtual const InputUnit* GetTokenInputUnit(const Token* token,
                                             int index) = 0;

  virtual Range GetInputUnitRange(const InputUnit* unit) = 0;
  virtual std::string GetInputUnitString(const InputUnit* unit) = 0;
  virtual std::string GetInputUnitConfidentString(const InputUnit* unit) = 0;
  virtual bool IsInputUnitConfident(const InputUnit* unit) = 0;
  virtual bool IsInputUnitEmpty(const InputUnit* unit) = 0;

  virtual int FillTokenCandidateList(const Range& range) = 0;
  virtual int GetTokenCandidateCount() = 0;
  virtual std::string GetTokenCandidateString(int index) = 0;
  virtual Range GetTokenCandidateRange(int index) = 0;
  virtual bool SelectTokenCandidate(int index) = 0;
  // The number of tokens handled before the first failure.
  virtual int SelectTokens(const std::vector<Token>& tokens) = 0;

  // True when at least one candidate was made.
  virtual bool FillCandidateList(const Range& range) = 0;
  virtual int GetCandidateCount() = 0;
  virtual bool SelectCandidate(int index) = 0;
  virtual bool DeleteCandidate(int index) = 0;
  virtual bool IsCandidateCorrected(int index) = 0;
  virtual bool HighlightCandidate(int index) = 0;
  virtual int GetHighlightedCandidate() = 0;
  virtual std::string GetCandidateString(int index) = 0;
  virtual std::string GetCandidateAnnotation(int index) = 0;
  virtual int GetCandidateSegmentCount(int index) = 0;
  virtual const Segment* GetCandidateSegment(int index, int segment) = 0;
  virtual Range GetCandidateRange(int index) = 0;
  // A CandidateStatus type.
  virtual int GetCandidateType(int index) = 0;
  virtual bool IsCandidateDuplicated(int index) = 0;
  virtual int GetCandidateTokenCount(int index) = 0;
  // `feature` is a TokenFeatureType.
  virtual int GetCandidateTokenFeatureCount(int index, int feature) = 0;
  virtual const Token* GetCandidateToken(int index, int token) = 0;
  virtual int GetCandidatePrimaryDataSource(int index) = 0;
  virtual uint32_t GetCandidateDataSourceMask(int index) = 0;
  virtual bool IsCandidateFromSingleDataSource(int index) = 0;
  virtual int GetDataSourceIndex(const std::string& name) = 0;
  virtual float GetInputChannelScore() = 0;

  virtual bool FillPredictionCandidateList() = 0;
  virtual int GetPredictionCandidateCount() = 0;
  virtual std::string GetPredictionCandidateString(int index) = 0;
  virtual uint32_t GetPredictionCandidateDataSourceMask(int index) = 0;
  virtual uint32_t GetPredictionCandidateContextLength(int index) = 0;
  virtual uint32_t GetPredictionCandidateContextWordCount(int index) = 0;

  virtual bool UnconvertSegments(const Range& range) = 0;
  virtual bool UnselectTokens(const Range& range) = 0;

  virtual float GetCandidateRankingScore(int index) = 0;
  virtual float GetCandidateChannelScore(int index) = 0;
  virtual float GetCandidateWordScore(int index) = 0;

  virtual void SetLeastContextTermsNum(int count) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_HMM_ENGINE_INTERFACE_H_
