#include "i18n/input/engine/hmm/internal/decoder/ngram_viterbi_decoder_delegate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/polyphone_word_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/lib/internal/fast_math.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr double kMinInterpolationWeight = 0.0001;
constexpr double kMaxInterpolationWeight = 0.9999;

void LogUnknownCombiningMode(int32_t mode) {
  LOG(ERROR) << "Unknown LM score combining mode: " << mode;
}

}  // namespace

NGramViterbiDecoderDelegate::NGramViterbiDecoderDelegate()
    : log_weight_(-std::numeric_limits<float>::infinity()) {}

void NGramViterbiDecoderDelegate::ResetDecoderSetting(
    const proto::DecoderSetting& setting) {
  combining_mode_ = setting.lm_score_combining_mode();
  beam_width_ = setting.ngram_beam_width();
  weight_ = setting.lm_interpolation_weight();
  ApplyCombiningMode();
}

void NGramViterbiDecoderDelegate::ApplyCombiningMode() {
  if (combining_mode_ == proto::DecoderSetting::FALLBACK) {
    ResetFallbackUnigramQuota();
    return;
  }
  if (combining_mode_ != proto::DecoderSetting::INTERPOLATION) {
    LogUnknownCombiningMode(combining_mode_);
    return;
  }
  if (static_cast<double>(weight_) < kMinInterpolationWeight) {
    weight_ = static_cast<float>(kMinInterpolationWeight);
  } else if (static_cast<double>(weight_) > kMaxInterpolationWeight) {
    weight_ = static_cast<float>(kMaxInterpolationWeight);
  }
  log_weight_ = std::log(weight_);
  log_complement_ = std::log(1.0f - weight_);
}

void NGramViterbiDecoderDelegate::SetNGramModelReader(
    LanguageModelReaderBase* language_model) {
  language_model_ = language_model;
  if (language_model_ != nullptr) {
    // A model claiming no order still scores single words.
    order_ = std::max(language_model_->StoredMaxOrder(), 1);
    state_window_.resize(order_);
    word_ids_.assign(order_, 0);
    sentence_start_id_ =
        static_cast<int32_t>(language_model_->SentenceStartID());
  } else {
    order_ = 1;
  }
  if (combining_mode_ == proto::DecoderSetting::FALLBACK) {
    ResetFallbackUnigramQuota();
  }
}

void NGramViterbiDecoderDelegate::ResetFallbackUnigramQuota() {
  if (combining_mode_ != proto::DecoderSetting::FALLBACK ||
      language_model_ == nullptr) {
    return;
  }
  const uint32_t unknown = language_model_->UnkID();
  const float unigram =
      language_model_->IsHistorySupported()
          ? language_model_->Lookup(language_model_->NullHistory(), unknown,
                                    nullptr, nullptr)
          : language_model_->LookupNGram(&unknown, 1, nullptr, nullptr);
  const float quota = -unigram;
  log_weight_ = quota;
  weight_ = std::exp(-unigram);
  log_complement_ = 0.0f;
}

float NGramViterbiDecoderDelegate::GetInterpolationScore(
    float word_score, float lm_score) const {
  const float a = log_weight_ + word_score;
  const float b = log_complement_ + lm_score;
  return FastLogAdd(a, b);
}

float NGramViterbiDecoderDelegate::GetHmmScore(const NGram& ngram,
                                               uint64_t* history,
                                               uint64_t* /*context*/) {
  const DecodingState* state = lib::viterbi::NodeState<DecodingState>(ngram.node);
  if (state == nullptr) return 0.0f;
  if (language_model_ == nullptr) return state->path_score + state->word_score;
  const uint32_t word = static_cast<uint32_t>(state->lm_word_id);
  float lm_score;
  if (history != nullptr) {
    lm_score = language_model_->Lookup(ngram.history, word, history, nullptr);
  } else {
    // The decoder may work with a higher order than the model's: the
    // model sees its own order of the newest words.
    const int filled = std::min(ngram.GetNStates(&state_window_), order_);
    const int first_word = order_ - filled;
    std::fill(word_ids_.begin(), word_ids_.begin() + first_word,
              static_cast<uint32_t>(sentence_start_id_));
    const size_t window_start = state_window_.size() - filled;
    for (int i = 0; i < filled; ++i) {
      word_ids_[first_word + i] =
          static_cast<uint32_t>(state_window_[window_start + i]->lm_word_id);
    }
    lm_score = language_model_->LookupNGram(word_ids_.data(), order_, nullptr,
                                            nullptr);
  }
  float combined = 0.0f;
  if (combining_mode_ == proto::DecoderSetting::INTERPOLATION) {
    combined = GetInterpolationScore(state->word_score, lm_score);
  } else if (combining_mode_ == proto::DecoderSetting::FALLBACK) {
    combined = lm_score;
    if (word == language_model_->UnkID()) {
      combined += log_weight_ + state->word_score;
    }
  } else {
    LogUnknownCombiningMode(combining_mode_);
  }
  return state->hmm_score_bias + state->path_score + combined;
}

int NGramViterbiDecoderDelegate::GetBeamWidth(int vertex) {
  if (vertex < 2) return beam_width_;
  return static_cast<int>((0.6 / vertex + 0.1) * beam_width_);
}

bool NGramViterbiDecoderDelegate::PrecheckNGram(const NGram& ngram) {
  if (language_model_ == nullptr) return true;
  const DecodingState* state = lib::viterbi::NodeState<DecodingState>(ngram.node);
  return state != nullptr && language_model_->IsValidWordId(
                                 static_cast<uint32_t>(state->lm_word_id));
}

uint64_t NGramViterbiDecoderDelegate::SentenceStartHistory() {
  return language_model_ != nullptr ? language_model_->SentenceStartHistory()
                                    : 0;
}

bool NGramViterbiDecoderDelegate::IsHistorySupported() {
  return language_model_ != nullptr && language_model_->IsHistorySupported();
}

int NGramViterbiDecoderDelegate::GetNgramOrder() { return order_; }

bool NGramViterbiDecoderDelegate::IsFinalState(const DecodingState* state) {
  return state != nullptr && state->IsAutoCompletion();
}

ContextualNGramViterbiDecoderDelegate::ContextualNGramViterbiDecoderDelegate() {
  context_store_.push_back(std::make_unique<ContextScoreInfoList>(1));
}

void ContextualNGramViterbiDecoderDelegate::SetPolyphoneWordDictionary(
    const PolyphoneWordDictionaryInterface* dictionary) {
  polyphone_dictionary_ = dictionary;
  node_window_.resize(
      dictionary != nullptr ? std::max(dictionary->GetNgramOrder(), 0) : 0);
}

int ContextualNGramViterbiDecoderDelegate::GetNgramOrder() {
  const int dictionary_order = polyphone_dictionary_ != nullptr
                                   ? polyphone_dictionary_->GetNgramOrder()
                                   : 1;
  return std::max(ModelOrder(), dictionary_order);
}

void ContextualNGramViterbiDecoderDelegate::ResetFrom(int vertex) {
  vertex = std::max(vertex, 0);
  if (context_store_.size() > static_cast<size_t>(std::max(vertex, 1))) {
    context_store_.resize(std::max(vertex, 1));
  }
  if (vertex == 0) context_store_[0]->resize(1);
}

void ContextualNGramViterbiDecoderDelegate::PrepareContext(
    const DecodingState* state, uint64_t* context) {
  if (context != nullptr) *context = IsPolyphoneState(state) ? 1 : 0;
}

bool ContextualNGramViterbiDecoderDelegate::IsPolyphoneState(
    const DecodingState* state) {
  return state != nullptr && polyphone_dictionary_ != nullptr &&
         polyphone_dictionary_->IsPolyphoneCharacter(state->lm_word_id);
}

std::pair<int32_t, std::string>
ContextualNGramViterbiDecoderDelegate::GetPolyphoneIdAndToken(
    const Node* node) {
  const DecodingState* state = GetState(node);
  if (state == nullptr) return {0, std::string()};
  std::string reading;
  if ((node->context & 1) != 0 && token_builder_ != nullptr) {
    std::vector<Token> tokens;
    token_builder_->GetTokensFromDecodingState(*state, &tokens);
    if (!tokens.empty()) reading = tokens.front().GetString(false);
  }
  return {state->lm_word_id, reading};
}

const DecodingState* ContextualNGramViterbiDecoderDelegate::GetState(
    const Node* node) {
  return lib::viterbi::NodeState<DecodingState>(node);
}

const std::vector<ContextScoreInfo>&
ContextualNGramViterbiDecoderDelegate::GetContextScoreInfos(
    const Node* node) const {
  static const std::vector<ContextScoreInfo>* const kNone =
      new std::vector<ContextScoreInfo>();
  if (node == nullptr) return *kNone;
  const auto [vertex, index] = GetContextLocation(node->context);
  if (static_cast<size_t>(vertex) >= context_store_.size() ||
      context_store_[vertex] == nullptr ||
      static_cast<size_t>(index) >= context_store_[vertex]->size()) {
    return *kNone;
  }
  return (*context_store_[vertex])[index];
}

std::pair<int32_t, int32_t>
ContextualNGramViterbiDecoderDelegate::GetContextLocation(uint64_t context) {
  return {static_cast<int32_t>((context >> 1) & 0x7FFFFFFF),
          static_cast<int32_t>(context >> 32)};
}

uint64_t ContextualNGramViterbiDecoderDelegate::AddContextScoreInfos(
    int vertex, uint64_t polyphone_bit,
    const std::vector<ContextScoreInfo>& infos) {
  vertex = std::max(vertex, 0);
  if (context_store_.size() <= static_cast<size_t>(vertex)) {
    context_store_.resize(vertex + 1);
  }
  if (context_store_[vertex] == nullptr) {
    context_store_[vertex] = std::make_unique<ContextScoreInfoList>();
  }
  context_store_[vertex]->push_back(infos);
  return (polyphone_bit & 1) | (static_cast<uint64_t>(vertex) << 1) |
         (static_cast<uint64_t>(context_store_[vertex]->size() - 1) << 32);
}

float ContextualNGramViterbiDecoderDelegate::GetHmmScore(const NGram& ngram,
                                                         uint64_t* history,
                                                         uint64_t* context) {
  const float base =
      NGramViterbiDecoderDelegate::GetHmmScore(ngram, history, context);
  std::vector<ContextScoreInfo> infos;
  const float adjust = CalculateTotalAccumulateAdjustScore(ngram, &infos);
  const DecodingState* state = GetState(ngram.node);
  if (!infos.empty() && context != nullptr && state != nullptr) {
    *context = AddContextScoreInfos(state->end_vertex, *context & 1, infos);
  }
  return base + adjust;
}

float ContextualNGramViterbiDecoderDelegate::CalculateTotalAccumulateAdjustScore(
    const NGram& ngram, std::vector<ContextScoreInfo>* infos) {
  if (polyphone_dictionary_ == nullptr) return 0.0f;
  const int n = polyphone_dictionary_->GetNgramOrder();
  const int k = ngram.GetNNodes(n, &node_window_);
  if (k <= 1) return 0.0f;
  const int begin_of_sentence = polyphone_dictionary_->BeginOfSentence();
  std::vector<int> ids(n, begin_of_sentence);
  std::vector<std::string> readings(n);
  for (int i = n - k; i < n; ++i) {
    std::tie(ids[i], readings[i]) = GetPolyphoneIdAndToken(node_window_[i]);
  }
  float adjust = 0.0f;
  for (int i = n - k; i < n; ++i) {
    const Node* node = node_window_[i];
    if ((node->context & 1) == 0) continue;
    std::vector<int> query = ids;
    if (query[n - 2] == begin_of_sentence) continue;
    const float path_score = GetState(node)->path_score;
    auto [score, found] = polyphone_dictionary_->GetGenerationScore(
        ids[i], readings[i], i, path_score, query);
    int length = k - 1;
    // Back off by forgetting the farthest real words first.
    for (int dropped = 1; !found && dropped <= i - (n - k); ++dropped) {
      query[n - k + dropped - 1] = begin_of_sentence;
      if (query[n - 2] == begin_of_sentence) break;
      std::tie(score, found) = polyphone_dictionary_->GetGenerationScore(
          ids[i], readings[i], i, path_score, query);
      length = k - 1 - dropped;
    }
    if (!found) continue;
    infos->push_back({length, score, 0.0f, i - (n - 1)});
    adjust += CalculateAccumulateAdjustScore(node_window_, i, &infos->back(),
                                             path_score);
  }
  return adjust;
}

float ContextualNGramViterbiDecoderDelegate::CalculateAccumulateAdjustScore(
    std::vector<const Node*> window, int target, ContextScoreInfo* new_info,
    float path_score) const {
  struct Collected {
    const ContextScoreInfo* info;
    int start;
  };
  std::vector<Collected> collected;
  const int width = static_cast<int>(window.size());
  for (int j = 0; j + 1 < width; ++j) {
    if (window[j] == nullptr) continue;
    for (const ContextScoreInfo& record : GetContextScoreInfos(window[j])) {
      if (record.target_offset + j == target) {
        collected.push_back({&record, j - record.context_length});
        break;
      }
    }
  }
  if (collected.empty()) {
    new_info->accumulated_score = new_info->score;
    return new_info->score - path_score;
  }
  const float previous = collected.back().info->accumulated_score;
  collected.push_back({new_info, (width - 1) - new_info->context_length});
  // From the newest back, a record counts when it saw farther left than
  // every newer one kept.
  float weighted = 0.0f;
  int weights = 0;
  int kept = 0;
  int last_start = 1000;
  for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
    if (it->start >= last_start) continue;
    last_start = it->start;
    const int weight = it->info->context_length + 1;
    weighted += it->info->score * static_cast<float>(weight);
    weights += weight;
    ++kept;
  }
  float accumulated = 0.0f;
  if (kept == 1) {
    accumulated = new_info->score;
  } else if (kept > 1) {
    accumulated = weighted / static_cast<float>(weights);
  }
  new_info->accumulated_score = accumulated;
  return accumulated - previous;
}

bool ContextualNGramViterbiDecoderDelegate::IsValidQuery(
    const std::vector<int>& ids) const {
  if (ids.size() < 2 || polyphone_dictionary_ == nullptr) return false;
  return ids[ids.size() - 2] != polyphone_dictionary_->BeginOfSentence();
}

bool ContextualRt13nViterbiDecoderDelegate::FirstTokenId(
    const DecodingState& state, int32_t* id) const {
  if (token_builder_ == nullptr) return false;
  std::vector<Token> tokens;
  token_builder_->GetTokensFromDecodingState(state, &tokens);
  if (tokens.empty()) return false;
  *id = static_cast<int32_t>(tokens.front().token_value.token_id &
                             kTokenPayloadMask);
  return true;
}

bool ContextualRt13nViterbiDecoderDelegate::IsPolyphoneState(
    const DecodingState* state) {
  int32_t id = 0;
  return state != nullptr && polyphone_dictionary_ != nullptr &&
         FirstTokenId(*state, &id) &&
         polyphone_dictionary_->IsPolyphoneCharacter(id);
}

std::pair<int32_t, std::string>
ContextualRt13nViterbiDecoderDelegate::GetPolyphoneIdAndToken(
    const Node* node) {
  const DecodingState* state = GetState(node);
  if (state == nullptr) return {0, std::string()};
  int32_t id = 0;
  FirstTokenId(*state, &id);
  std::string reading;
  if ((node->context & 1) != 0) state->GetWord(&reading);
  return {id, reading};
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
