// Specifications of the recurrent decoder's network and greedy search, built
// from the options message; the caller then points them at the package's
// model block and vocabulary texts.
#ifndef NLP_PAGELIGHT_NMT_DECODER_OFFLINE_DECODER_SPEC_H_
#define NLP_PAGELIGHT_NMT_DECODER_OFFLINE_DECODER_SPEC_H_

#include <cstdint>

namespace nlp {
class NMTDecoderOptions;
}  // namespace nlp

namespace corvin_nmt {

// The network: its model block and sizes.
struct OfflineGraphDecoderSpec {
  OfflineGraphDecoderSpec() = default;
  // Copies fields 4 to 7, absent ones as 0.
  explicit OfflineGraphDecoderSpec(const nlp::NMTDecoderOptions& options);

  // The model block; not copied, it must outlive the network.
  const void* graph_data = nullptr;
  uint64_t graph_size = 0;
  int32_t num_lstms = 0;
  int32_t num_nodes = 0;
  // Rows of the source embedding (not the vocabulary text's length).
  int32_t src_vocab_size = 0;
  // Rows of the target embedding and of the output layer.
  int32_t trg_vocab_size = 0;
};

// The greedy search: the network plus the two vocabulary texts. The
// vocabulary members hide the network's row counts of the same name; reach
// those through graph_spec().
struct OfflineGreedyDecoderSpec : OfflineGraphDecoderSpec {
  OfflineGreedyDecoderSpec() = default;
  // The network part from the options; `max_length_factor` from field 8
  // (absent: 0, which the decoder refuses).
  explicit OfflineGreedyDecoderSpec(const nlp::NMTDecoderOptions& options);

  const OfflineGraphDecoderSpec& graph_spec() const { return *this; }

  // Vocabulary texts, needed while the decoder is built only. A null target
  // text makes the source vocabulary serve both sides; its size must then
  // be 0. Sizes count bytes.
  const void* src_vocab_data = nullptr;
  uint64_t src_vocab_size = 0;
  const void* trg_vocab_data = nullptr;
  uint64_t trg_vocab_size = 0;
  float max_length_factor = 2.0f;
};

}  // namespace corvin_nmt

#endif  // NLP_PAGELIGHT_NMT_DECODER_OFFLINE_DECODER_SPEC_H_
