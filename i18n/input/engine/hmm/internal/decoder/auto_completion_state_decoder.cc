#include "i18n/input/engine/hmm/internal/decoder/auto_completion_state_decoder.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

using EntryData = GenerationModelInterface::EntryData;

int Utf8CharacterCount(const std::string& text) {
  int count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

// Made from the confident state: its token path is the state's own.
struct AutoCompletionStateDecoder::ConfidentPrefix : Prefix {};

// Made from a best Viterbi path: the states after `first_trailing` end
// after the prefix start.
struct AutoCompletionStateDecoder::ViterbiPrefix : Prefix {
  std::vector<const DecodingState*> states;
  size_t first_trailing = 0;
};

AutoCompletionStateDecoder::AutoCompletionStateDecoder(
    const TokenLattice& token_lattice, const GenerationModelInterface* model,
    const ViterbiDecoder* viterbi_decoder,
    LatticeBestPathFromStartRecorder* from_start,
    LatticeBestPathToEndRecorder* to_end, float score_offset,
    int32_t min_prefix_chars, int32_t max_prefixes, int32_t max_completions,
    float length_weight, float completion_penalty, TokenPathBuckets* buckets,
    DecodingStateLattice* state_lattice)
    : token_lattice_(token_lattice),
      model_(model),
      viterbi_decoder_(viterbi_decoder),
      from_start_(from_start),
      to_end_(to_end),
      score_offset_(score_offset),
      min_prefix_chars_(min_prefix_chars),
      max_prefixes_(max_prefixes),
      max_completions_(max_completions),
      length_weight_(length_weight),
      completion_penalty_(completion_penalty),
      buckets_(buckets),
      state_lattice_(state_lattice) {}

bool AutoCompletionStateDecoder::GetWord(const DecodingState& state,
                                         std::string* word) {
  return model_ != nullptr && model_->GetWord(state.entry_id, word);
}

bool AutoCompletionStateDecoder::GetWordFingerprint(const DecodingState& state,
                                                    uint16_t* fingerprint) {
  return model_ != nullptr &&
         model_->GetWordFingerprint(state.entry_id, fingerprint);
}

proto::CandidateStatus_Type AutoCompletionStateDecoder::GetCandidateType(
    const DecodingState&) {
  return proto::CandidateStatus::AUTO_COMPLETION;
}

void AutoCompletionStateDecoder::SetTokenDictionary(
    TokenDictionaryInterface* dictionary) {
  eos_tokens_.clear();
  if (dictionary == nullptr) return;
  TokenDictionaryIterator* iterator = dictionary->GetIterator();
  if (iterator == nullptr) return;
  iterator->PushSource(-1, kAnyLanguage, kEOWToken);
  iterator->PushSeparator();
  for (; !iterator->Done(); iterator->Next()) {
    TokenValue value;
    if (iterator->GetTokenValue(&value)) eos_tokens_.insert(value.token_id);
  }
  iterator->Destroy();
}

lib::lattice::Range AutoCompletionStateDecoder::GetPrefixRange() const {
  const int last = token_lattice_.last_vertex();
  if (state_lattice_->last_vertex() != last) return {0, 0};
  if (last < 1) return {last, last};
  int start = 0;
  for (int i = last; i >= 1; --i) {
    const TokenEdge* best =
        token_lattice_.best_in_edge(static_cast<int16_t>(i));
    if (best != nullptr &&
        token_utils::IsSingleTargetCharacter(best->token.token_id)) {
      start = i;
      break;
    }
  }
  if (start == last) return {last, last};
  // A vertex without states counts as one whose word goes on.
  const DecodingState* best_state =
      state_lattice_->best_in_edge(static_cast<int16_t>(last));
  int end = last;
  if (best_state != nullptr) {
    std::string word;
    if (!best_state->GetWord(&word) ||
        absl::EndsWith(word, std::string(1, kEOWTokenChar))) {
      end = last - 1;
    }
  }
  return {start, end};
}

void AutoCompletionStateDecoder::AddConfidentPrefix(
    int last_vertex, std::vector<std::unique_ptr<Prefix>>* prefixes) {
  const DecodingState* state =
      FirstConfidentTokenPathState(state_lattice_, last_vertex);
  if (state == nullptr) return;
  auto prefix = std::make_unique<ConfidentPrefix>();
  std::string word;
  if (state->GetWord(&word) && !word.empty() && word.back() == kEOWTokenChar) {
    word.pop_back();
  }
  prefix->text = std::move(word);
  prefix->score = state->path_score;
  prefix->start_vertex = state->start_vertex;
  prefix->token_count = TokenPathLength(state->token_path);
  prefix->token_offset = TokenPathOffset(state->token_path);
  prefixes->push_back(std::move(prefix));
}

void AutoCompletionStateDecoder::AddViterbiPrefixes(
    const lib::lattice::Range& range,
    std::vector<std::unique_ptr<Prefix>>* prefixes) {
  if (viterbi_decoder_ == nullptr) return;
  std::vector<lib::viterbi::Path<DecodingState>> paths;
  viterbi_decoder_->GetBestPaths(range.end, &paths);
  std::map<std::string, ViterbiPrefix*> by_text;
  for (const auto& path : paths) {
    if (static_cast<int32_t>(prefixes->size()) >= max_prefixes_) break;
    std::string text;
    float score = 0;
    bool found = false;
    bool usable = true;
    int32_t start = 0;
    for (const DecodingState* state : path.states) {
      if (state == nullptr || state->end_vertex <= range.start) continue;
      std::string word;
      if (!state->GetWord(&word)) {
        usable = false;
        break;
      }
      if (!found) start = state->start_vertex;
      found = true;
      text += word;
      score += state->path_score;
    }
    if (!found || !usable || Utf8CharacterCount(text) < min_prefix_chars_) {
      continue;
    }
    const auto known = by_text.find(text);
    if (known != by_text.end()) {
      known->second->score = std::max(known->second->score, score);
      continue;
    }
    auto prefix = std::make_unique<ViterbiPrefix>();
    prefix->text = text;
    prefix->score = score;
    prefix->start_vertex = start;
    prefix->states = path.states;
    size_t first = prefix->states.size();
    while (first > 0 && prefix->states[first - 1] != nullptr &&
           prefix->states[first - 1]->end_vertex > start) {
      --first;
    }
    prefix->first_trailing = first;
    by_text[text] = prefix.get();
    prefixes->push_back(std::move(prefix));
  }
}

bool AutoCompletionStateDecoder::SaveViterbiPrefixPath(int last_vertex,
                                                       ViterbiPrefix* prefix) {
  std::vector<short> indices;
  if (prefix->first_trailing >= prefix->states.size()) return false;
  const DecodingState& last_state = *prefix->states.back();
  if (last_state.end_vertex < last_vertex) {
    int category = -1;
    const short* last_path = GetTokenPath(*buckets_, last_state);
    if (last_path != nullptr && TokenPathLength(last_state.token_path) > 0) {
      const TokenEdge* last_token =
          KeptTokenEdge(token_lattice_, last_state.end_vertex, last_path[0]);
      if (last_token != nullptr) {
        category = token_utils::GetCategory(last_token->token.token_id);
      }
    }
    const TokenLattice::InEdges* edges =
        token_lattice_.in_edges(static_cast<int16_t>(last_vertex));
    for (size_t i = 0; edges != nullptr && i < edges->size(); ++i) {
      const uint64_t id = edges->elements()[i].token.token_id;
      if (eos_tokens_.count(id) != 0 && IsStorableTokenPathIndex(i) &&
          (category == -1 || token_utils::GetCategory(id) == category)) {
        indices.push_back(static_cast<short>(i));
        break;
      }
    }
  }
  for (size_t i = prefix->states.size(); i > prefix->first_trailing; --i) {
    const DecodingState& state = *prefix->states[i - 1];
    const short* path = GetTokenPath(*buckets_, state);
    if (path == nullptr) return false;
    indices.insert(indices.end(), path,
                   path + TokenPathLength(state.token_path));
  }
  const int32_t offset = SaveTokenPath(
      last_vertex, indices.data(), indices.data() + indices.size(), buckets_);
  if (offset < 0) return false;
  prefix->token_offset = offset;
  prefix->token_count = static_cast<int32_t>(indices.size());
  return true;
}

void AutoCompletionStateDecoder::DecodeFromPostViterbi(int vertex,
                                                       int* changed_vertex) {
  int unchanged = lib::lattice::kMaxVertexIndex;
  if (changed_vertex == nullptr) changed_vertex = &unchanged;
  *changed_vertex = lib::lattice::kMaxVertexIndex;
  if (max_completions_ == 0 || max_prefixes_ == 0 || model_ == nullptr) return;
  word_iterator_ = model_->GetWordIterator(DictionaryInterface::kPrefixMatch);
  const int32_t count = token_lattice_.vertex_count();
  if (state_lattice_->vertex_count() != count || vertex > count - 1) return;
  const lib::lattice::Range range = GetPrefixRange();
  if (range.start == range.end) return;
  const int last_vertex = count - 1;

  std::vector<std::unique_ptr<Prefix>> prefixes;
  AddConfidentPrefix(last_vertex, &prefixes);
  if (static_cast<int32_t>(prefixes.size()) < max_prefixes_) {
    AddViterbiPrefixes(range, &prefixes);
  }

  std::map<std::string, Suggestion> suggestions;
  for (const auto& prefix : prefixes) {
    if (word_iterator_ == nullptr) break;
    word_iterator_->Reset();
    if (!word_iterator_->PushWord(prefix->text)) continue;
    for (; !word_iterator_->Done(); word_iterator_->Next()) {
      std::string word;
      GenerationModelInterface::EntryData entry;
      if (!word_iterator_->GetWord(&word) ||
          word.size() == prefix->text.size() ||
          !word_iterator_->GetEntryData(&entry) ||
          (entry.flags & EntryData::kNotForCorrectedPaths)) {
        continue;
      }
      const float score =
          prefix->score + completion_penalty_ +
          length_weight_ * (static_cast<float>(prefix->text.size()) /
                                static_cast<float>(word.size()) -
                            1.0f);
      const auto known = suggestions.find(word);
      if (known != suggestions.end()) {
        known->second.prefix_score = std::max(known->second.prefix_score, score);
        continue;
      }
      suggestions.emplace(word, Suggestion{prefix.get(), entry, word, score,
                                           score + entry.word_score});
    }
  }

  std::vector<Suggestion*> ranked;
  for (auto& [word, suggestion] : suggestions) ranked.push_back(&suggestion);
  const auto better = [](const Suggestion* a, const Suggestion* b) {
    return a->score > b->score;
  };
  if (max_completions_ >= 0 &&
      static_cast<size_t>(max_completions_) < ranked.size()) {
    std::partial_sort(ranked.begin(), ranked.begin() + max_completions_,
                      ranked.end(), better);
    ranked.resize(max_completions_);
  } else {
    std::sort(ranked.begin(), ranked.end(), better);
  }

  for (const Suggestion* suggestion : ranked) {
    Prefix* prefix = suggestion->prefix;
    if (prefix->token_offset == -1) {
      auto* viterbi_prefix = dynamic_cast<ViterbiPrefix*>(prefix);
      if (viterbi_prefix == nullptr ||
          !SaveViterbiPrefixPath(last_vertex, viterbi_prefix)) {
        continue;
      }
    }
    const GenerationModelInterface::EntryData& entry = suggestion->entry;
    DecodingState state;
    state.entry_id = entry.entry_id;
    state.provider = this;
    uint16_t flags = 0;
    if (entry.single_source) flags |= kStateSingleDataSource;
    if (entry.user_score != GenerationModelInterface::EntryData::kInvalidScore) {
      flags |= kStateHasAlternativeScore;
    }
    if (entry.full_words) flags |= kStateFullWord;
    if (entry.flags & EntryData::kEmoji) flags |= kStateEmoji;
    if (entry.flags & EntryData::kAnnotatable) flags |= kStateAnnotatable;
    state.flags = flags;
    state.lm_word_id = entry.lm_word_id;
    state.extra_payload = static_cast<uint32_t>(entry.extra_payload);
    state.token_path = MakeTokenPath(prefix->token_offset, prefix->token_count);
    state.start_vertex = static_cast<int16_t>(prefix->start_vertex);
    state.end_vertex = static_cast<int16_t>(last_vertex);
    state.path_score = suggestion->prefix_score;
    state.word_score = entry.word_score;
    state.score = (from_start_ != nullptr
                       ? from_start_->GetBestScoreFromStart(prefix->start_vertex)
                       : 0.0f) +
                  suggestion->score;
    state.hmm_score_bias = 0;
    state.data_source_mask = entry.data_source_mask;
    AddStateAndRecord(state, suggestion->score + score_offset_, state_lattice_,
                      from_start_, to_end_);
  }
  *changed_vertex = last_vertex;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
