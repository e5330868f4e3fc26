// Greedy search over the recurrent network: the source words of a batch are
// mapped to ids, encoded once, and every step takes the single best target
// id per sentence until each has produced "</s>" or the length limit is
// reached. Target ids that stand for unknown words copy the most attended
// source word.
//
// Immutable after construction: several threads may search at once, each
// search owning its network state.
#ifndef NLP_PAGELIGHT_NMT_DECODER_OFFLINE_GREEDY_DECODER_EIGEN_H_
#define NLP_PAGELIGHT_NMT_DECODER_OFFLINE_GREEDY_DECODER_EIGEN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "nlp/pagelight/nmt_decoder/decode_out.h"
#include "nlp/pagelight/nmt_decoder/offline_decoder_spec.h"

namespace corvin_nmt {

class OfflineGraphDecoderEigen;
class Vocab;

class OfflineGreedyDecoderEigen {
 public:
  // Working record of one sentence in a search.
  struct Sentence {
    std::vector<std::string> src_words;  // reversed, ending with "</s>"
    std::vector<int32_t> src_ids;
    std::vector<int32_t> trg_ids;  // "<s>" and every emitted id
    bool done = false;
  };

  // Stops the process on a bad specification, model or vocabulary.
  explicit OfflineGreedyDecoderEigen(const OfflineGreedyDecoderSpec& spec);
  // The same checks as INVALID_ARGUMENT statuses carrying the condition;
  // also refuses vocabularies with more entries than the model has rows.
  static absl::StatusOr<std::unique_ptr<OfflineGreedyDecoderEigen>> Create(
      const OfflineGreedyDecoderSpec& spec);
  ~OfflineGreedyDecoderEigen();

  // The words the encoder reads: space-separated pieces (blank ones
  // dropped, a final "</s>" too), reversed, then "</s>".
  static std::vector<std::string> ToWords(const std::string& sentence);

  // One result per input, in input order.
  void Search(const std::vector<std::string>& inputs,
              std::vector<std::unique_ptr<translating::offline::DecodeOut>>*
                  decode_outs) const;
  // Over word lists already in ToWords form.
  void Search(const std::vector<std::vector<std::string>>& inputs,
              std::vector<std::unique_ptr<translating::offline::DecodeOut>>*
                  decode_outs) const;
  // The common core; `max_src_len` is the longest `src_ids`.
  void Search(std::vector<Sentence>* sentences, int32_t max_src_len,
              std::vector<std::unique_ptr<translating::offline::DecodeOut>>*
                  decode_outs) const;

 private:
  OfflineGreedyDecoderEigen();
  absl::Status Load(const OfflineGreedyDecoderSpec& decoder_spec);
  void SearchWords(std::vector<std::vector<std::string>> words,
                   std::vector<std::unique_ptr<translating::offline::DecodeOut>>*
                       decode_outs) const;

  std::shared_ptr<const Vocab> src_vocab_;
  std::shared_ptr<const Vocab> trg_vocab_;
  // Per target id: whether it stands for an unknown word.
  std::vector<bool> trg_unknown_form_;
  std::unique_ptr<OfflineGraphDecoderEigen> decoder_;
  float max_length_factor_ = 0;
};

}  // namespace corvin_nmt

#endif  // NLP_PAGELIGHT_NMT_DECODER_OFFLINE_GREEDY_DECODER_EIGEN_H_
