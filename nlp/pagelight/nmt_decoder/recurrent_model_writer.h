// Writes small recurrent decoder models for tests: fifteen float blocks
// quantised with given ranges into the model block format, the options
// message that describes them, and vocabulary texts.
//
//   RecurrentModelWriter model(/*num_nodes=*/2, /*src_vocab=*/6, /*trg=*/6);
//   model.values(RecurrentModelWriter::kSoftmaxB)[unk_id] = 0.5f;
//   std::string graph = model.Serialize();
#ifndef NLP_PAGELIGHT_NMT_DECODER_RECURRENT_MODEL_WRITER_H_
#define NLP_PAGELIGHT_NMT_DECODER_RECURRENT_MODEL_WRITER_H_

#include <string>
#include <vector>

#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"

namespace corvin_nmt {

class RecurrentModelWriter {
 public:
  // Block positions in model order.
  enum BlockIndex {
    kEncEmb = 0,
    kEncLstm0BUpper,
    kEncLstm0BLower,
    kEncLstm0FUpper,
    kEncLstm0FLower,
    kEncLstm1,
    kAttenU,
    kAttenW,
    kAttenV,
    kDecEmb,
    kDecLstm0Upper,
    kDecLstm0Lower,
    kDecLstm1,
    kSoftmaxW,
    kSoftmaxB,
    kNumBlocks,
  };

  // Every value 0, every range [-1, 1].
  RecurrentModelWriter(int num_nodes, int src_vocab_size, int trg_vocab_size);
  // One node that answers every sentence with `unk_id`, then `eos_id`: the
  // output is the sentence's last word, copied.
  static RecurrentModelWriter CopyLastWord(int vocab_size, int unk_id,
                                           int eos_id);

  // Row-major values of a block, sized for the model.
  std::vector<float>& values(int block) { return blocks_[block].values; }
  void SetRange(int block, float min, float max);

  // Quantises each block with its range (codes 1-255 where the decoder
  // expects them) and pads it to 16 bytes.
  std::string Serialize() const;

  // Fields 4 to 12: the model's sizes, max_length_factor 2, three buckets
  // from length 4 doubling, batches of 2.
  nlp::NMTDecoderOptions Options() const;

  // One word per line.
  static std::string VocabText(const std::vector<std::string>& words);

 private:
  struct Block {
    std::vector<float> values;
    float min = -1;
    float max = 1;
  };
  int num_nodes_;
  int src_vocab_size_;
  int trg_vocab_size_;
  std::vector<Block> blocks_;
};

}  // namespace corvin_nmt

#endif  // NLP_PAGELIGHT_NMT_DECODER_RECURRENT_MODEL_WRITER_H_
