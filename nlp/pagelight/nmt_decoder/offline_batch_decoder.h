// The recurrent neural decoder as the package engine sees it: a
// specification over views of package bytes, and a decoder created from it
// through the factory its library registers at start-up.
#ifndef NLP_PAGELIGHT_NMT_DECODER_OFFLINE_BATCH_DECODER_H_
#define NLP_PAGELIGHT_NMT_DECODER_OFFLINE_BATCH_DECODER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "nlp/pagelight/nmt_decoder/decode_out.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"

class ThreadPool;

namespace corvin_nmt {

// The views must stay valid for the decoder's life.
struct OfflineBatchDecoderSpec {
  explicit OfflineBatchDecoderSpec(const nlp::NMTDecoderOptions& options)
      : options(options) {}

  nlp::NMTDecoderOptions options;
  const void* graph_data = nullptr;
  uint64_t graph_size = 0;
  const void* src_vocab_data = nullptr;
  uint64_t src_vocab_size = 0;
  const void* trg_vocab_data = nullptr;
  uint64_t trg_vocab_size = 0;
};

class OfflineBatchDecoderEigen {
 public:
  virtual ~OfflineBatchDecoderEigen() = default;
  // One output per input, in input order; with a pool the work is spread
  // over its threads and joined before returning.
  virtual void Decode(
      const std::vector<std::string>& sources, ThreadPool* pool,
      std::vector<std::unique_ptr<translating::offline::DecodeOut>>* out) = 0;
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
