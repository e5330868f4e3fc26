#include "nlp/pagelight/nmt_decoder/recurrent_model_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/pagelight/nmt_decoder/offline_inference_util.h"

namespace corvin_nmt {
namespace {

// Blocks the decoder quantises with codes 1-255: the LSTM weights and the
// output weights.
bool Nonzero(int block) {
  return (block >= RecurrentModelWriter::kEncLstm0BUpper &&
          block <= RecurrentModelWriter::kEncLstm1) ||
         (block >= RecurrentModelWriter::kDecLstm0Upper &&
          block <= RecurrentModelWriter::kSoftmaxW);
}

void AppendRaw(const void* data, size_t size, std::string* out) {
  out->append(static_cast<const char*>(data), size);
}

}  // namespace

RecurrentModelWriter::RecurrentModelWriter(int num_nodes, int src_vocab_size,
                                           int trg_vocab_size)
    : num_nodes_(num_nodes),
      src_vocab_size_(src_vocab_size),
      trg_vocab_size_(trg_vocab_size),
      blocks_(kNumBlocks) {
  const size_t n = num_nodes;
  const size_t counts[kNumBlocks] = {
      src_vocab_size * n, 4 * n * n, 4 * n * n, 4 * n * n, 4 * n * n,
      12 * n * n,         n * n,     n * n,     n,         trg_vocab_size * n,
      4 * n * n,          8 * n * n, 12 * n * n, trg_vocab_size * n,
      static_cast<size_t>(trg_vocab_size)};
  for (int i = 0; i < kNumBlocks; ++i) blocks_[i].values.assign(counts[i], 0);
}

RecurrentModelWriter RecurrentModelWriter::CopyLastWord(int vocab_size,
                                                       int unk_id,
                                                       int eos_id) {
  RecurrentModelWriter model(1, vocab_size, vocab_size);
  // Reading "<unk>" moves the first decoder layer's candidate gate, the
  // second layer passes that on, and the output weights turn it into a vote
  // for the end; before that the bias votes for "<unk>". With zero encoder
  // weights every position gets the same attention, so the copy is of
  // reversed position 0.
  model.values(kDecEmb)[unk_id] = 1.0f;
  model.values(kDecLstm0Upper)[0] = 1.0f;
  model.values(kDecLstm1)[0] = 1.0f;
  model.values(kSoftmaxW)[eos_id] = 1.0f;
  model.values(kSoftmaxB)[unk_id] = 0.01f;
  return model;
}

void RecurrentModelWriter::SetRange(int block, float min, float max) {
  blocks_[block].min = min;
  blocks_[block].max = max;
}

std::string RecurrentModelWriter::Serialize() const {
  std::string out;
  for (int i = 0; i < kNumBlocks; ++i) {
    const Block& block = blocks_[i];
    std::vector<uint8_t> codes(block.values.size());
    // A range the decoder refuses is still written, with codes 0.
    if (nlp::nmt::CheckEightBitQuantRange(block.min, block.max, Nonzero(i))
            .ok()) {
      uint8_t zero_point;
      float scale;
      nlp::nmt::GetEightBitQuantParams(block.min, block.max, Nonzero(i),
                                       &zero_point, &scale);
      nlp::nmt::QuantizeFloatsToUint8(block.values.data(), codes.size(),
                                      zero_point, scale, Nonzero(i),
                                      codes.data());
    }
    const int32_t size = static_cast<int32_t>(codes.size());
    const int32_t unused = 0;
    AppendRaw(&block.min, 4, &out);
    AppendRaw(&block.max, 4, &out);
    AppendRaw(&size, 4, &out);
    AppendRaw(&unused, 4, &out);
    AppendRaw(codes.data(), codes.size(), &out);
    out.append((16 - codes.size() % 16) % 16, '\0');
  }
  return out;
}

nlp::NMTDecoderOptions RecurrentModelWriter::Options() const {
  nlp::NMTDecoderOptions options;
  options.set_num_lstms(2);
  options.set_num_nodes(num_nodes_);
  options.set_src_vocab_size(src_vocab_size_);
  options.set_trg_vocab_size(trg_vocab_size_);
  options.set_max_length_factor(2.0f);
  options.set_num_buckets(3);
  options.set_min_length(4);
  options.set_log_length_factor(std::log(2.0f));
  options.set_max_batch_size(2);
  return options;
}

std::string RecurrentModelWriter::VocabText(
    const std::vector<std::string>& words) {
  return absl::StrCat(absl::StrJoin(words, "\n"), "\n");
}

}  // namespace corvin_nmt
