#include "nlp/pagelight/nmt_decoder/offline_greedy_decoder_eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "nlp/pagelight/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/pagelight/nmt_decoder/offline_graph_decoder_eigen.h"
#include "nlp/pagelight/nmt_decoder/vocab.h"

namespace corvin_nmt {
namespace {

using translating::offline::DecodeOut;

constexpr absl::string_view kEndToken = "</s>";

absl::Status Invalid(absl::string_view condition) {
  return absl::InvalidArgumentError(condition);
}

absl::StatusOr<std::shared_ptr<const Vocab>> ReadVocab(const void* data,
                                                      uint64_t size) {
  absl::StatusOr<std::unique_ptr<Vocab>> vocab =
      Vocab::Create(static_cast<const char*>(data), size);
  if (!vocab.ok()) return vocab.status();
  return std::shared_ptr<const Vocab>(std::move(vocab).value());
}

// Entries are never empty words, so the first id without a word is the
// entry count.
int64_t EntryCount(const Vocab& vocab, int64_t limit) {
  int64_t count = 0;
  while (count <= limit && !vocab.IdToWord(static_cast<int32_t>(count)).empty()) {
    ++count;
  }
  return count;
}

bool IsUnknownForm(const std::string& word) {
  return word == "<unk>" ||
         (word.size() >= 9 && absl::string_view(word).substr(1, 7) == "_<unk>_");
}

}  // namespace

OfflineGreedyDecoderSpec::OfflineGreedyDecoderSpec(
    const nlp::NMTDecoderOptions& options)
    : OfflineGraphDecoderSpec(options) {
  max_length_factor = options.max_length_factor();
}

OfflineGreedyDecoderEigen::OfflineGreedyDecoderEigen() = default;

OfflineGreedyDecoderEigen::OfflineGreedyDecoderEigen(
    const OfflineGreedyDecoderSpec& spec) {
  CHECK_OK(Load(spec));
}

absl::StatusOr<std::unique_ptr<OfflineGreedyDecoderEigen>>
OfflineGreedyDecoderEigen::Create(const OfflineGreedyDecoderSpec& spec) {
  std::unique_ptr<OfflineGreedyDecoderEigen> decoder(
      new OfflineGreedyDecoderEigen());
  const absl::Status loaded = decoder->Load(spec);
  if (!loaded.ok()) return loaded;
  return decoder;
}

OfflineGreedyDecoderEigen::~OfflineGreedyDecoderEigen() = default;

absl::Status OfflineGreedyDecoderEigen::Load(
    const OfflineGreedyDecoderSpec& decoder_spec) {
  absl::StatusOr<std::unique_ptr<OfflineGraphDecoderEigen>> graph =
      OfflineGraphDecoderEigen::Create(decoder_spec.graph_spec());
  if (!graph.ok()) return graph.status();
  decoder_ = std::move(graph).value();

  if (decoder_spec.src_vocab_data == nullptr) {
    return Invalid("decoder_spec.src_vocab_data != nullptr");
  }
  if (decoder_spec.src_vocab_size == 0) {
    return Invalid("decoder_spec.src_vocab_size > 0");
  }
  absl::StatusOr<std::shared_ptr<const Vocab>> src =
      ReadVocab(decoder_spec.src_vocab_data, decoder_spec.src_vocab_size);
  if (!src.ok()) return src.status();
  src_vocab_ = *std::move(src);
  if (decoder_spec.trg_vocab_data != nullptr) {
    absl::StatusOr<std::shared_ptr<const Vocab>> trg =
        ReadVocab(decoder_spec.trg_vocab_data, decoder_spec.trg_vocab_size);
    if (!trg.ok()) return trg.status();
    trg_vocab_ = *std::move(trg);
  } else {
    if (decoder_spec.trg_vocab_size != 0) {
      return Invalid("decoder_spec.trg_vocab_size == 0");
    }
    trg_vocab_ = src_vocab_;
  }
  max_length_factor_ = decoder_spec.max_length_factor;
  if (!(0.0 < max_length_factor_)) return Invalid("0.0 < max_length_factor_");

  // Every id a vocabulary can give must have its row in the model.
  if (EntryCount(*src_vocab_, decoder_->src_vocab_size()) >
      decoder_->src_vocab_size()) {
    return Invalid("source vocabulary entries <= spec_.src_vocab_size");
  }
  const int64_t trg_entries =
      EntryCount(*trg_vocab_, decoder_->trg_vocab_size());
  if (trg_entries > decoder_->trg_vocab_size()) {
    return Invalid("target vocabulary entries <= spec_.trg_vocab_size");
  }
  trg_unknown_form_.assign(trg_entries, false);
  for (int64_t id = 0; id < trg_entries; ++id) {
    trg_unknown_form_[id] =
        IsUnknownForm(trg_vocab_->IdToWord(static_cast<int32_t>(id)));
  }
  return absl::OkStatus();
}

std::vector<std::string> OfflineGreedyDecoderEigen::ToWords(
    const std::string& sentence) {
  std::vector<std::string> words;
  for (absl::string_view piece : absl::StrSplit(sentence, ' ')) {
    if (absl::StripAsciiWhitespace(piece).empty()) continue;
    words.emplace_back(piece);
  }
  if (!words.empty() && words.back() == kEndToken) words.pop_back();
  std::reverse(words.begin(), words.end());
  words.emplace_back(kEndToken);
  return words;
}

void OfflineGreedyDecoderEigen::Search(
    const std::vector<std::string>& inputs,
    std::vector<std::unique_ptr<DecodeOut>>* decode_outs) const {
  std::vector<std::vector<std::string>> words;
  words.reserve(inputs.size());
  for (const std::string& input : inputs) words.push_back(ToWords(input));
  SearchWords(std::move(words), decode_outs);
}

void OfflineGreedyDecoderEigen::Search(
    const std::vector<std::vector<std::string>>& inputs,
    std::vector<std::unique_ptr<DecodeOut>>* decode_outs) const {
  SearchWords(inputs, decode_outs);
}

void OfflineGreedyDecoderEigen::SearchWords(
    std::vector<std::vector<std::string>> words,
    std::vector<std::unique_ptr<DecodeOut>>* decode_outs) const {
  CHECK(decode_outs != nullptr) << "decode_outs";
  decode_outs->clear();
  if (words.empty()) return;
  std::vector<Sentence> sentences(words.size());
  int32_t max_src_len = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    CHECK(!words[i].empty());
    sentences[i].src_ids = src_vocab_->WordsToIds(words[i]);
    sentences[i].src_words = std::move(words[i]);
    max_src_len = std::max(max_src_len,
                           static_cast<int32_t>(sentences[i].src_ids.size()));
  }
  Search(&sentences, max_src_len, decode_outs);
}

void OfflineGreedyDecoderEigen::Search(
    std::vector<Sentence>* sentences, int32_t max_src_len,
    std::vector<std::unique_ptr<DecodeOut>>* decode_outs) const {
  CHECK(decode_outs != nullptr) << "decode_outs";
  const size_t num_sentences = sentences->size();
  decode_outs->resize(num_sentences);
  for (auto& out : *decode_outs) out = std::make_unique<DecodeOut>();

  // Saturated before the conversion: a large factor means no limit.
  const float limit = std::trunc(static_cast<float>(max_src_len) *
                                 max_length_factor_);
  int32_t max_len =
      limit >= static_cast<float>(std::numeric_limits<int32_t>::max())
          ? std::numeric_limits<int32_t>::max()
          : static_cast<int32_t>(limit);
  if (max_len < 10) max_len = 10;

  std::vector<std::vector<int32_t>> srcs;
  srcs.reserve(num_sentences);
  for (size_t c = 0; c < num_sentences; ++c) {
    Sentence& sentence = (*sentences)[c];
    sentence.trg_ids = {trg_vocab_->bos_id_};
    sentence.done = false;
    (*decode_outs)[c]->align_prob.resize(sentence.src_words.size());
    srcs.push_back(sentence.src_ids);
  }

  const int64_t n = decoder_->num_nodes();
  const int64_t vocab = decoder_->trg_vocab_size();
  const int64_t batch = static_cast<int64_t>(num_sentences);
  const int64_t src_len = max_src_len;
  OfflineGraphDecoderEigen::State state(
      src_len, batch, decoder_->num_nodes(), decoder_->num_lstms(),
      4 * n * batch, batch * std::max(4 * n, vocab),
      batch * std::max({8 * n, (n + 2) * (src_len + 1), vocab}));
  decoder_->Init(srcs, &state);

  std::vector<int32_t> last(num_sentences);
  size_t finished = 0;
  for (int32_t step = 1; step < max_len && finished < num_sentences; ++step) {
    VLOG(1) << "Steps = " << step;
    for (size_t c = 0; c < num_sentences; ++c) {
      last[c] = (*sentences)[c].trg_ids.back();
    }
    decoder_->Predict(last, &state);
    CHECK(state.atten_prob_argmax.size() == num_sentences);
    CHECK(state.predict_prob_argmax.size() == num_sentences);
    for (size_t c = 0; c < num_sentences; ++c) {
      Sentence& sentence = (*sentences)[c];
      if (sentence.done) continue;
      const int32_t w = state.predict_prob_argmax[c];
      if (w == trg_vocab_->eos_id_) {
        sentence.done = true;
        ++finished;
        continue;
      }
      sentence.trg_ids.push_back(w);
      DecodeOut& out = *(*decode_outs)[c];
      if (w >= 0 && static_cast<size_t>(w) < trg_unknown_form_.size() &&
          trg_unknown_form_[w]) {
        const size_t src_pos = state.atten_prob_argmax[c];
        CHECK(src_pos < sentence.src_words.size());
        out.tokens.push_back(sentence.src_words[src_pos]);
      } else {
        out.tokens.push_back(trg_vocab_->IdToWord(w));
      }
      // Undo the reversal: row j is the j-th word of the input sentence,
      // the last row the end token.
      const size_t rows = out.align_prob.size();
      for (size_t j = 0; j + 1 < rows; ++j) {
        out.align_prob[j].push_back(state.atten_probs(c, rows - 2 - j));
      }
      out.align_prob[rows - 1].push_back(state.atten_probs(c, rows - 1));
    }
  }
}

}  // namespace corvin_nmt
