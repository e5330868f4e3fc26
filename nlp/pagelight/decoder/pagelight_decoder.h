// The phrase-based decoder as the package engine sees it. The decoder itself
// lives in its own library, which registers its factory at start-up; until
// then creating one reports an error.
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

#include "absl/status/statusor.h"
#include "nlp/pagelight/decoder/decoder_options.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"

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

// One piece of a decoded sentence: the source span it covers and its text.
struct TranslationEntry {
  uint16_t first = 0;
  uint16_t last = 0;
  std::string target;
};

class PagelightDecoder : public OfflineDecoderBase {
 public:
  ~PagelightDecoder() override = default;

  // Decodes the (position, token) pairs with the phrase table.
  virtual std::vector<TranslationEntry> Decode2(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseTable& phrases, bool flag) = 0;
  virtual const DecoderModeOptions& GetModeOptions() const = 0;
  virtual const DecoderOptions& GetOptions() const = 0;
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
