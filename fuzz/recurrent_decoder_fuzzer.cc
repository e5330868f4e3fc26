// Recurrent decoder models from packages. The input holds an options
// message, a model block and a source vocabulary, each behind a two-byte
// little-endian length (at most 8 KiB), then the target vocabulary (none
// when empty). Create either refuses them with INVALID_ARGUMENT or gives a
// decoder that decodes a short sentence into one record whose alignment
// rows match its tokens.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"

namespace {

constexpr size_t kMaxPart = 8192;
// Steps per source id beyond this only make a case slow.
constexpr float kMaxLengthFactor = 64;

// The next length-prefixed part; the rest when the input is too short.
absl::string_view TakePart(absl::string_view* input) {
  if (input->size() < 2) {
    const absl::string_view rest = *input;
    *input = absl::string_view();
    return rest;
  }
  const size_t length =
      (static_cast<uint8_t>((*input)[0]) |
       static_cast<size_t>(static_cast<uint8_t>((*input)[1])) << 8) %
      (kMaxPart + 1);
  input->remove_prefix(2);
  const absl::string_view part = input->substr(0, length);
  input->remove_prefix(part.size());
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  absl::string_view input(reinterpret_cast<const char*>(data), size);
  // Copied so that a read past a part's end is one past its own buffer.
  const std::string options_bytes(TakePart(&input));
  const std::string graph(TakePart(&input));
  const std::string src_vocab(TakePart(&input));
  const std::string trg_vocab(input.substr(0, kMaxPart));

  nlp::NMTDecoderOptions options;
  if (!options.ParseFromString(options_bytes)) return 0;
  if (options.max_length_factor() > kMaxLengthFactor) return 0;
  corvin_nmt::OfflineBatchDecoderSpec spec(options);
  spec.graph_data = graph.data();
  spec.graph_size = graph.size();
  spec.src_vocab_data = src_vocab.data();
  spec.src_vocab_size = src_vocab.size();
  if (!trg_vocab.empty()) {
    spec.trg_vocab_data = trg_vocab.data();
    spec.trg_vocab_size = trg_vocab.size();
  }
  absl::StatusOr<std::unique_ptr<corvin_nmt::OfflineBatchDecoderEigen>>
      decoder = corvin_nmt::OfflineBatchDecoderEigen::Create(spec);
  if (!decoder.ok()) {
    CHECK(decoder.status().code() == absl::StatusCode::kInvalidArgument)
        << decoder.status();
    return 0;
  }
  std::vector<std::unique_ptr<translating::offline::DecodeOut>> outs;
  (*decoder)->Decode({"a b"}, nullptr, &outs);
  CHECK_EQ(outs.size(), 1u);
  CHECK_EQ(outs[0]->align_prob.size(), 3u);
  for (const auto& row : outs[0]->align_prob) {
    CHECK_EQ(row.size(), outs[0]->tokens.size());
  }
  return 0;
}
