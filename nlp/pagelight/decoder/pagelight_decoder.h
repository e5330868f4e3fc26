// The phrase-based decoder as the package engine sees it, and the seam the
// engine creates it through. This library registers `PagelightDecoder::Create`
// there at start-up; tests may swap in doubles.
#ifndef NLP_PAGELIGHT_DECODER_PAGELIGHT_DECODER_H_
#define NLP_PAGELIGHT_DECODER_PAGELIGHT_DECODER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/optional.h"
#include "nlp/corvin/base/hybrid_vector.h"
#include "nlp/corvin/nlp/config.h"
#include "nlp/pagelight/decoder/decoder_options.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"

namespace corvin_mt {
class Chart;
class Decoder;
class FF;
}  // namespace corvin_mt

// One candidate translation of a source phrase.
struct DecoderTargetAndCost {
  std::string target;
  float cost = 0;
};

// By target text in byte order, then by cost ascending.
struct CompareTandC {
  bool operator()(const DecoderTargetAndCost& a,
                  const DecoderTargetAndCost& b) const {
    if (a.target != b.target) return a.target < b.target;
    return a.cost < b.cost;
  }
};

using PhraseTable =
    std::map<std::string, std::set<DecoderTargetAndCost, CompareTandC>>;

// One piece of a decoded sentence: the source tokens it covers (the first
// one's index and their number) and its text.
struct TranslationEntry {
  int16_t src_start = 0;
  int16_t src_length = 0;
  std::string target;
};

// Candidates of a source phrase as plain target texts, for `Decode`.
using PhraseStringTable = std::map<std::string, std::set<std::string>>;

// The phrase-based decoder: a front over the beam search that turns the
// text mode's options into feature functions and weights, and each sentence
// with its dictionary candidates into the pieces of the single best path.
// One instance serves one thread at a time; the language model is borrowed.
class PagelightDecoder : public OfflineDecoderBase {
 public:
  // The options must pass `CheckOptions`; anything they refuse stops the
  // process here or at the first decode.
  explicit PagelightDecoder(const DecoderOptions& options);
  ~PagelightDecoder() override;

  PagelightDecoder(const PagelightDecoder&) = delete;
  PagelightDecoder& operator=(const PagelightDecoder&) = delete;

  // A decoder for package data: INVALID_ARGUMENT, naming the failed check,
  // for options the construction or a decode would stop on.
  static absl::StatusOr<std::unique_ptr<PagelightDecoder>> Create(
      const DecoderOptions& options);
  static absl::Status CheckOptions(const DecoderOptions& options);

  // Rebuilds the specification, weights and search from the mode options.
  void InitDecoder() override;

  // Decodes the (position, token) pairs with the phrase table; with an
  // empty table or `word_by_word` every token is its own piece at its given
  // position, copied through. A search without a complete path, or a
  // sentence too long for 16-bit positions, also gives that copy (callers
  // cut long sentences into shorter pieces first).
  virtual std::vector<TranslationEntry> Decode2(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseTable& phrases, bool word_by_word);
  // Candidates without costs: one-word sources cost 65536, longer ones
  // 32768.
  std::vector<TranslationEntry> Decode(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseStringTable& phrases);
  virtual const DecoderModeOptions& GetModeOptions() const;
  virtual const DecoderOptions& GetOptions() const;

  // One message per feature function, in feature order, and the weight of
  // every feature value.
  const std::vector<corvin_mt::FF>& feature_messages() const {
    return feature_messages_;
  }
  const std::vector<double>& weights() const { return weights_.dense(); }

  // Segments for preprocessing this decoder's sentences one after another
  // (OfflineDecoderBase::PreprocessWithSource), kept so that each lends its
  // memory to the next sentence's.
  std::vector<nlp::Segment>* preprocessing_segments() {
    return &preprocessing_segments_;
  }

  // The pieces of a traceback (target text, source-token count) between
  // its start and end items, each starting where the previous one ended;
  // empty for fewer than three items.
  static std::vector<TranslationEntry> EntriesFromTraceback(
      const std::vector<std::pair<std::string, int16_t>>& traceback);

 protected:
  // For test doubles that override every operation: no mode, no search.
  PagelightDecoder();

 private:
  std::vector<TranslationEntry> WordByWord(
      const std::vector<std::pair<int, std::string>>& tokens) const;

  std::unique_ptr<corvin_mt::Decoder> decoder_;
  // Kept across sentences: making them is dear.
  std::unique_ptr<corvin_mt::Chart> chart_;
  absl::optional<corvin_nlp::Config> language_pair_;
  std::vector<corvin_mt::FF> feature_messages_;
  std::vector<nlp::Segment> preprocessing_segments_;
  int32_t num_features_ = 0;
  corvin_base::HybridVectorT<unsigned long long, double> weights_;
  DecoderOptions options_;
  pagelight::ProcessMode mode_ = pagelight::TEXT;
  const DecoderModeOptions* mode_options_ = nullptr;
};

using PagelightDecoderFactory =
    std::function<absl::StatusOr<std::unique_ptr<PagelightDecoder>>(
        const DecoderOptions&)>;
void RegisterPagelightDecoderFactory(PagelightDecoderFactory factory);
// A decoder over a copy of the options; FailedPrecondition when no decoder
// library is registered.
absl::StatusOr<std::unique_ptr<PagelightDecoder>> CreatePagelightDecoder(
    const DecoderOptions& options);

#endif  // NLP_PAGELIGHT_DECODER_PAGELIGHT_DECODER_H_
