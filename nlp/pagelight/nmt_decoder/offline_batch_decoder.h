// The recurrent neural decoder as the package engine sees it: a
// specification over views of package bytes, and a decoder that groups
// sentences of similar length into batches and decodes them greedily,
// optionally on a thread pool. The decoder's library registers
// OfflineBatchDecoderEigen::Create as the factory at start-up.
//
//   OfflineBatchDecoderSpec spec(options);
//   spec.graph_data = ...;  spec.src_vocab_data = ...;  (and the sizes)
//   ASSIGN_OR_RETURN(auto decoder, CreateOfflineBatchDecoder(spec));
//   decoder->Decode(sentences, pool, &outs);   // one DecodeOut per input
#ifndef NLP_PAGELIGHT_NMT_DECODER_OFFLINE_BATCH_DECODER_H_
#define NLP_PAGELIGHT_NMT_DECODER_OFFLINE_BATCH_DECODER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "nlp/pagelight/nmt_decoder/decode_out.h"
#include "nlp/pagelight/nmt_decoder/offline_decoder_spec.h"

class ThreadPool;

namespace corvin_nmt {

class OfflineGreedyDecoderEigen;

// The greedy search's specification plus the batching values. The views
// must stay valid while the decoder is built; the model block (graph_data)
// for the decoder's life.
struct OfflineBatchDecoderSpec : OfflineGreedyDecoderSpec {
  OfflineBatchDecoderSpec() = default;
  // Fields 4 to 12 of the options, absent ones as 0.
  explicit OfflineBatchDecoderSpec(const nlp::NMTDecoderOptions& options);

  const OfflineGreedyDecoderSpec& greedy_spec() const { return *this; }

  int32_t num_buckets = 0;
  // Word count at which bucket 1 begins.
  int32_t min_length = 0;
  // Bucket width on the natural-log scale of the word count.
  float log_length_factor = 0;
  // Sentences per batch; 0 or less: one batch per bucket.
  int32_t max_batch_size = 0;
};

class OfflineBatchDecoderEigen {
 public:
  // One unit of work: sentences in ToWords form and their input positions.
  struct Batch {
    std::vector<std::vector<std::string>> inputs;
    std::vector<int32_t> out_indices;
  };

  // Stops the process on bad batching values, model or vocabularies.
  explicit OfflineBatchDecoderEigen(const OfflineBatchDecoderSpec& spec);
  // The same checks as INVALID_ARGUMENT statuses carrying the condition
  // text; nothing that comes from the package stops the process.
  static absl::StatusOr<std::unique_ptr<OfflineBatchDecoderEigen>> Create(
      const OfflineBatchDecoderSpec& spec);
  virtual ~OfflineBatchDecoderEigen();

  // One output per input, in input order; with a pool the batches run on
  // its threads and are joined before returning. A single input runs on
  // the calling thread.
  virtual void Decode(
      const std::vector<std::string>& sources, ThreadPool* pool,
      std::vector<std::unique_ptr<translating::offline::DecodeOut>>* out);

  // The length bucket of a sentence of `length` words (end token included).
  int32_t CalculateBatchIdx(int32_t length) const;
  // Buckets of batches in input order within each bucket.
  void GenerateBatches(const std::vector<std::string>& inputs,
                       std::vector<std::vector<Batch>>* batches,
                       int32_t* num_batches) const;
  // Decodes one batch into the slots its out_indices name.
  void DoOneBatch(
      const Batch& batch_info,
      std::vector<std::unique_ptr<translating::offline::DecodeOut>>* outputs)
      const;

 protected:
  // For test doubles that script Decode; such a decoder has no network.
  OfflineBatchDecoderEigen();

 private:
  absl::Status Load(const OfflineBatchDecoderSpec& spec);

  std::unique_ptr<OfflineGreedyDecoderEigen> decoder_;
  int32_t num_buckets_ = 0;
  int32_t min_length_ = 0;
  float log_length_factor_ = 0;
  int32_t max_batch_size_ = 0;
};

using OfflineBatchDecoderFactory =
    std::function<absl::StatusOr<std::unique_ptr<OfflineBatchDecoderEigen>>(
        const OfflineBatchDecoderSpec&)>;
void RegisterOfflineBatchDecoderFactory(OfflineBatchDecoderFactory factory);
// FailedPrecondition when no decoder library is registered.
absl::StatusOr<std::unique_ptr<OfflineBatchDecoderEigen>>
CreateOfflineBatchDecoder(const OfflineBatchDecoderSpec& spec);

}  // namespace corvin_nmt

#endif  // NLP_PAGELIGHT_NMT_DECODER_OFFLINE_BATCH_DECODER_H_
