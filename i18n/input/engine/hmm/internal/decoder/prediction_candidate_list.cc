#include "i18n/input/engine/hmm/internal/decoder/prediction_candidate_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "i18n/input/engine/hmm/internal/decoder/sensitive_word_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/fast_math.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/utf8/internal/unicodetext.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// Only chains of bulk-input edges are predicted from.
constexpr InputType kPredictableInputType = 2;
constexpr int kMaxModelResults = 20;
constexpr int kEmojiContextWords = 4;
constexpr int kMaxCompletionExtraCodePoints = 5;
constexpr float kEmojiScore = 1.0f;
constexpr int kMaxDebugCandidates = 100;
constexpr uint32_t kBarredEntryFlag =
    GenerationModelInterface::EntryData::kNotForCorrectedPaths;

int CodePointCount(absl::string_view text) {
  UnicodeText unicode;
  unicode.PointToUTF8(text.data(), static_cast<int>(text.size()));
  return unicode.size();
}

uint32_t ContextCodePointCount(const std::vector<std::string>& words) {
  uint32_t count = 0;
  for (const std::string& word : words) count += CodePointCount(word);
  return count;
}

// One word of a dictionary walk along the context, at [vertex, vertex + 1).
BFSIteratorInput WordInput(int vertex, absl::string_view word) {
  BFSIteratorInput input;
  input.start_vertex = vertex;
  input.end_vertex = vertex + 1;
  input.query = word;
  input.can_start_word = true;
  input.can_append = true;
  input.can_continue = true;
  return input;
}

// The Viterbi paths that may give a context: those ending at the last
// vertex in a state that is not an auto-completion.
bool EndsContextPath(const ViterbiDecoder::Path& path, int last_vertex) {
  if (path.states.empty()) return false;
  const DecodingState* last = path.states.back();
  return last != nullptr && last->end_vertex == last_vertex &&
         !last->IsAutoCompletion();
}

using Destroyed = GenerationModelInterface::Destroyer<DictionaryInterface::Iterator>;

}  // namespace

PredictionCandidateList::PredictionCandidate::PredictionCandidate(
    float score, absl::string_view text, uint32_t context_length,
    uint32_t context_word_count, uint32_t data_source_mask)
    : score(score),
      text(text),
      data_source_mask(data_source_mask),
      context_length(context_length),
      context_word_count(context_word_count) {}

bool PredictionCandidateList::ComparePredictionCandidates(
    const PredictionCandidate& a, const PredictionCandidate& b) {
  return a.score > b.score;
}

PredictionCandidateList::PredictionCandidateList(
    const InputLattice& input_lattice, const ViterbiDecoder* viterbi_decoder,
    const GenerationModelInterface* generation_model,
    const SeparatorManager* separator_manager,
    const LatticeBestPathFromStartRecorder* recorder,
    SensitiveWordFilter* sensitive_word_filter)
    : input_lattice_(input_lattice),
      viterbi_decoder_(viterbi_decoder),
      generation_model_(generation_model),
      separator_manager_(separator_manager),
      best_path_recorder_(recorder),
      sensitive_word_filter_(sensitive_word_filter) {}

PredictionCandidateList::~PredictionCandidateList() = default;

void PredictionCandidateList::ResetDecoderSetting(
    const proto::DecoderSetting& setting) {
  use_viterbi_context_ = setting.segment_by_viterbi();
  bow_eow_context_ = setting.use_word_boundary_tags();
  lambda_ = setting.prediction_interpolation_weight();
  // Not clamped: a weight of 0 gives a log weight of minus infinity.
  log_lambda_ = std::log(lambda_);
  log_one_minus_lambda_ = std::log(1.0f - lambda_);
  candidates_.clear();
}

void PredictionCandidateList::ResetDecoderSettingforTest(
    bool use_viterbi_context) {
  use_viterbi_context_ = use_viterbi_context;
}

void PredictionCandidateList::ResetDecoderSettingforTest(
    bool use_viterbi_context, bool bow_eow_context) {
  use_viterbi_context_ = use_viterbi_context;
  bow_eow_context_ = bow_eow_context;
}

void PredictionCandidateList::Reset() { candidates_.clear(); }

bool PredictionCandidateList::Fill() {
  candidates_.clear();
  text_index_.clear();
  int total = 0;
  if (!GetInputLatticeStringsTotalLength(&total)) return false;
  if (sensitive_word_filter_ != nullptr) {
    sensitive_word_filter_->Prepare();
    if (!sensitive_word_filter_->ShouldPerformPrediction()) return true;
  }
  FillLanguageModelPredictionCandidates();
  FillPrefixMatchingPredictionCandidates();
  if (sensitive_word_filter_ != nullptr) {
    candidates_.erase(
        std::remove_if(candidates_.begin(), candidates_.end(),
                       [this](const PredictionCandidate& candidate) {
                         return sensitive_word_filter_->ShouldFilter(
                             candidate.text);
                       }),
        candidates_.end());
  }
  const size_t kept =
      std::min(candidates_.size(), static_cast<size_t>(kMaxCandidates));
  std::partial_sort(candidates_.begin(), candidates_.begin() + kept,
                    candidates_.end(), &ComparePredictionCandidates);
  candidates_.resize(kept);
  FillEmojiPredictionCandidates();
  if (candidates_.size() > static_cast<size_t>(kMaxCandidates)) {
    candidates_.resize(kMaxCandidates);
  }
  return true;
}

int PredictionCandidateList::LastInputVertex() const {
  const int32_t count = input_lattice_.vertex_count();
  return count == 0 ? 0 : static_cast<int16_t>(count - 1);
}

bool PredictionCandidateList::GetInputLatticeStringsTotalLength(
    int* total) const {
  *total = 0;
  const int last = LastInputVertex();
  for (int v = 1; v <= last; ++v) {
    const InputLattice::InEdges* edges = input_lattice_.in_edges(v);
    if (edges == nullptr || edges->size() != 1) return false;
    const InputEdge& edge = edges->elements()[0];
    if (edge.input_type != kPredictableInputType) return false;
    *total += static_cast<int>(edge.input_string.size());
  }
  return true;
}

bool PredictionCandidateList::IsNgramModelReadyForPrediction() const {
  if (ngram_model_ == nullptr || !ngram_model_->has_lookup_nextwords() ||
      ngram_model_->StoredMaxOrder() <= 1) {
    return false;
  }
  // Without Viterbi contexts the n-gram model predicts only right after a
  // word separator.
  return use_viterbi_context_ ||
         (separator_manager_ != nullptr &&
          separator_manager_->separator_at(LastInputVertex()) > 1);
}

bool PredictionCandidateList::IsLstmModelReadyForPrediction() const {
  return lstm_model_ != nullptr && lstm_model_->Initialized();
}

void PredictionCandidateList::FillLanguageModelPredictionCandidates() {
  bool ngram_ready = IsNgramModelReadyForPrediction();
  const bool lstm_ready = IsLstmModelReadyForPrediction();
  if (!ngram_ready && !lstm_ready) return;
  int ngram_context_word_count = 0;
  if (ngram_ready) {
    ngram_context_word_count = ngram_model_->StoredMaxOrder() - 1;
    if (ngram_context_word_count >= kLSTMMaxOrder) {
      // A configuration error: such a model makes no prediction here.
      LOG(ERROR) << "Check failed: kLSTMMaxOrder > ngram_context_word_count ("
                 << kLSTMMaxOrder << " vs. " << ngram_context_word_count
                 << ") lstm should procceed longer context";
      ngram_ready = false;
      ngram_context_word_count = 0;
      if (!lstm_ready) return;
    }
  }
  const std::vector<Context> contexts = SegmentContext(
      std::max(ngram_context_word_count, lstm_ready ? kLSTMMaxOrder : 0));
  if (contexts.empty()) return;
  GenerationModelInterface::WordIteratorPtr word_iterator;
  if (generation_model_ != nullptr) {
    word_iterator =
        generation_model_->GetWordIterator(DictionaryInterface::kExactMatch);
  }
  for (const Context& context : contexts) {
    const int words = static_cast<int>(context.words.size());
    if (ngram_ready &&
        (lstm_min_context_words_ < 1 || words < lstm_min_context_words_)) {
      FillNGramModelPredictionCandidatesGivenContext(
          context, ngram_context_word_count, word_iterator.get());
    }
    if (lstm_ready &&
        (lstm_min_context_words_ < 1 || words >= lstm_min_context_words_)) {
      FillLstmModelPredictionCandidatesGivenContext(context);
    }
  }
}

std::vector<PredictionCandidateList::Context>
PredictionCandidateList::SegmentContext(int n) const {
  if (bow_eow_context_) return SegmentContextByBOWAndEOW(n);
  if (use_viterbi_context_) return SegmentContextByViterbi(n);
  return SegmentContextBySeparator(n);
}

std::vector<PredictionCandidateList::Context>
PredictionCandidateList::SegmentContextByViterbi(int n) const {
  std::vector<Context> contexts;
  if (viterbi_decoder_ == nullptr) return contexts;
  const int last = LastInputVertex();
  std::vector<ViterbiDecoder::Path> paths;
  viterbi_decoder_->GetBestPaths(last, &paths);
  for (const ViterbiDecoder::Path& path : paths) {
    if (!EndsContextPath(path, last)) continue;
    Context context;
    context.score = path.score;
    bool whole_words = true;
    for (auto it = path.states.rbegin();
         it != path.states.rend() &&
         static_cast<int>(context.words.size()) < n;
         ++it) {
      std::string word;
      if (*it == nullptr || ((*it)->flags & kStateFullWord) == 0 ||
          !(*it)->GetWord(&word)) {
        whole_words = false;
        break;
      }
      context.words.push_back(std::move(word));
    }
    if (!whole_words) continue;
    std::reverse(context.words.begin(), context.words.end());
    contexts.push_back(std::move(context));
  }
  return contexts;
}

std::vector<PredictionCandidateList::Context>
PredictionCandidateList::SegmentContextByBOWAndEOW(int n) const {
  std::vector<Context> contexts;
  if (viterbi_decoder_ == nullptr) return contexts;
  const int last = LastInputVertex();
  std::vector<ViterbiDecoder::Path> paths;
  viterbi_decoder_->GetBestPaths(last, &paths);
  std::map<std::vector<std::string>, float> best_scores;
  for (const ViterbiDecoder::Path& path : paths) {
    if (!EndsContextPath(path, last)) continue;
    std::string text;
    bool all_words = true;
    for (const DecodingState* state : path.states) {
      std::string word;
      if (state == nullptr || !state->GetWord(&word)) {
        all_words = false;
        break;
      }
      text += word;
    }
    if (!all_words || text.empty()) continue;
    // Pieces from the end, each from a "{" to the next; text before the
    // first "{" is a piece of its own.
    std::vector<std::string> pieces;
    size_t end = text.size();
    while (static_cast<int>(pieces.size()) < n) {
      size_t begin = text.rfind('{', end - 1);
      if (begin == std::string::npos) begin = 0;
      pieces.push_back(text.substr(begin, end - begin));
      if (begin == 0) break;
      end = begin;
    }
    std::reverse(pieces.begin(), pieces.end());
    const auto inserted = best_scores.emplace(std::move(pieces), path.score);
    if (!inserted.second && path.score > inserted.first->second) {
      inserted.first->second = path.score;
    }
  }
  for (auto& [words, score] : best_scores) {
    contexts.push_back(Context{words, score});
  }
  return contexts;
}

std::vector<PredictionCandidateList::Context>
PredictionCandidateList::SegmentContextBySeparator(int n) const {
  const int last = LastInputVertex();
  Context context;
  context.score = best_path_recorder_ != nullptr
                      ? best_path_recorder_->GetBestScoreFromStart(last)
                      : 0.0f;
  // Edges are met back to front; each one's text goes in front, so that an
  // edge of several characters keeps their order.
  std::string word;
  int vertex = last;
  while (vertex > 0 && static_cast<int>(context.words.size()) < n) {
    if (vertex >= input_lattice_.vertex_count()) return {};
    const InputEdge* best = input_lattice_.best_in_edge(vertex);
    if (best == nullptr) return {};
    const InputEdge& edge = *best;
    if (edge.input_type != kPredictableInputType) return {};
    word.insert(0, edge.input_string);
    vertex = edge.start_vertex;
    if (vertex == 0 || (separator_manager_ != nullptr &&
                        separator_manager_->separator_at(vertex) >= 2)) {
      context.words.push_back(std::move(word));
      word.clear();
    }
  }
  if (context.words.empty()) return {};
  std::reverse(context.words.begin(), context.words.end());
  return {std::move(context)};
}

void PredictionCandidateList::FillNGramModelPredictionCandidatesGivenContext(
    const Context& context, int context_word_limit,
    GenerationModelInterface::WordIterator* word_iterator) {
  const uint32_t unknown = ngram_model_->UnkID();
  const uint32_t context_length = ContextCodePointCount(context.words);
  const int word_count = static_cast<int>(context.words.size());
  const int history_length = std::min(word_count, context_word_limit);

  // Walks the prediction dictionary along the context, so that a predicted
  // word that continues it into a barred entry is vetoed.
  GenerationModelInterface::BFSIteratorPtr veto_iterator;
  if (generation_model_ != nullptr) {
    veto_iterator = generation_model_->GetBFSWordIterator(
        GenerationModelInterface::BFSIteratorOptions());
  }
  if (veto_iterator != nullptr) {
    for (int i = 0; i < word_count; ++i) {
      veto_iterator->Add(-1, WordInput(i, context.words[i]));
    }
  }

  std::vector<uint32_t> history;
  for (int i = word_count - history_length; i < word_count; ++i) {
    const uint32_t id = ngram_model_->String2WordID(context.words[i]);
    if (id == unknown) return;
    history.push_back(id);
  }
  int result_count = 0;
  std::vector<uint32_t> next_words;
  std::vector<float> scores;
  ngram_model_->LookupNGramNextWordsContinuedBackoff(
      history.data(), history_length, kMaxModelResults, &result_count,
      &next_words, &scores, nullptr);
  const size_t results = std::min<size_t>(
      std::max(result_count, 0), std::min(next_words.size(), scores.size()));
  for (size_t j = 0; j < results; ++j) {
    const uint32_t id = next_words[j];
    const float lm_score = scores[j];
    if (id == unknown || id == ngram_model_->SentenceEndID() ||
        id == ngram_model_->NoneID()) {
      continue;
    }
    const std::string word = ngram_model_->WordID2String(id);
    if (word.empty()) continue;
    if (ngram_score_threshold_ < 0.0f && lm_score < ngram_score_threshold_) {
      continue;
    }
    if (veto_iterator != nullptr) {
      veto_iterator->Add(-1, WordInput(word_count, word));
      veto_iterator->PrepareEntries(word_count + 1);
      bool barred = false;
      for (; !veto_iterator->Done(); veto_iterator->Next()) {
        GenerationModelInterface::EntryData entry;
        if (veto_iterator->GetEntryData(&entry) &&
            (entry.flags & kBarredEntryFlag) != 0) {
          barred = true;
          break;
        }
      }
      veto_iterator->ResetFrom(word_count + 1);
      if (barred) continue;
    }
    if (lambda_ > 0.0f) {
      // Interpolated with the prediction dictionary, which must know it.
      if (word_iterator == nullptr) continue;
      word_iterator->Reset();
      if (!word_iterator->PushWord(word) || word_iterator->Done()) continue;
      GenerationModelInterface::EntryData entry;
      word_iterator->GetEntryData(&entry);
      if ((entry.flags & kBarredEntryFlag) != 0) continue;
      const float score =
          context.score + FastLogAdd(log_lambda_ + entry.word_score,
                                        log_one_minus_lambda_ + lm_score);
      AddToCandidateList(word, score, context_length, history_length,
                         kInterpolatedNgramSource);
    } else {
      AddToCandidateList(word, context.score + lm_score, context_length,
                         history_length, kNgramOrDictionarySource);
    }
  }
}

void PredictionCandidateList::FillLstmModelPredictionCandidatesGivenContext(
    const Context& context) {
  const uint32_t context_length = ContextCodePointCount(context.words);
  VLOG(1) << "words = " << absl::StrJoin(context.words, ",");
  std::vector<std::string> words;
  std::vector<float> scores;
  lstm_model_->Predict(context.words, &words, &scores, kMaxModelResults);
  const size_t results = std::min(words.size(), scores.size());
  for (size_t i = 0; i < results; ++i) {
    if (lstm_score_threshold_ < 0.0f && scores[i] < lstm_score_threshold_) {
      continue;
    }
    AddToCandidateList(words[i], context.score + scores[i], context_length,
                       static_cast<uint32_t>(context.words.size()),
                       kLstmSource);
  }
}

void PredictionCandidateList::AddToCandidateList(absl::string_view text,
                                                 float score,
                                                 uint32_t context_length,
                                                 uint32_t context_word_count,
                                                 uint32_t data_source_mask) {
  const auto found = text_index_.find(text);
  if (found == text_index_.end()) {
    text_index_.emplace(std::string(text),
                        static_cast<int32_t>(candidates_.size()));
    candidates_.emplace_back(score, text, context_length, context_word_count,
                             data_source_mask);
    return;
  }
  PredictionCandidate& old = candidates_[found->second];
  old.score = std::max(old.score, score);
  old.data_source_mask |= data_source_mask;
  if (old.score == score) {
    // The new prediction was at least as good: its counts describe it.
    old.context_length = context_length;
    old.context_word_count = context_word_count;
  }
}

void PredictionCandidateList::FillPrefixMatchingPredictionCandidates() {
  if (generation_model_ == nullptr) return;
  int total = 0;
  if (!GetInputLatticeStringsTotalLength(&total)) return;
  GenerationModelInterface::WordIteratorPtr word_iterator =
      generation_model_->GetWordIterator(DictionaryInterface::kPrefixMatch);
  if (word_iterator == nullptr) return;
  const int last = LastInputVertex();
  int boundary = 0;
  for (int j = last; j >= 1; --j) {
    if (separator_manager_ != nullptr &&
        separator_manager_->separator_at(j) > 1) {
      boundary = j;
      break;
    }
  }
  // The suffixes are built back to front in one buffer; each prefix tried
  // is a view of its tail.
  std::string buffer(static_cast<size_t>(total), '\0');
  size_t begin = buffer.size();
  for (int vertex = last; vertex > boundary; --vertex) {
    // The total length above was found only over one in-edge per vertex.
    const std::string& text =
        input_lattice_.in_edges(vertex)->elements()[0].input_string;
    begin -= text.size();
    buffer.replace(begin, text.size(), text);
    AddPredictionCandidatesByPrefix(
        vertex - 1, absl::string_view(buffer).substr(begin),
        word_iterator.get());
  }
}

void PredictionCandidateList::AddPredictionCandidatesByPrefix(
    int start_vertex, absl::string_view prefix,
    GenerationModelInterface::WordIterator* word_iterator) {
  if (!use_viterbi_context_) {
    // Only the whole input, and only when it starts at a word boundary.
    if (start_vertex != 0 || separator_manager_ == nullptr ||
        static_cast<size_t>(start_vertex) >= separator_manager_->size() ||
        separator_manager_->separator_at(0) < 2) {
      return;
    }
  }
  if (!word_iterator->PushWord(prefix)) return;
  const int prefix_code_points = CodePointCount(prefix);
  const float best_from_start =
      best_path_recorder_ != nullptr
          ? best_path_recorder_->GetBestScoreFromStart(start_vertex)
          : 0.0f;
  for (; !word_iterator->Done(); word_iterator->Next()) {
    GenerationModelInterface::EntryData entry;
    word_iterator->GetEntryData(&entry);
    if ((entry.flags & kBarredEntryFlag) != 0) continue;
    std::string word;
    if (!word_iterator->GetWord(&word)) continue;
    if (word.size() == prefix.size()) continue;
    const int word_code_points = CodePointCount(word);
    if (word_code_points - prefix_code_points >
        kMaxCompletionExtraCodePoints) {
      continue;
    }
    const float length_penalty = static_cast<float>(
        std::log(static_cast<double>(prefix_code_points) / word_code_points));
    const size_t cut = std::min(prefix.size(), word.size());
    AddToCandidateList(absl::string_view(word).substr(cut),
                       length_penalty + (entry.word_score + best_from_start),
                       0, 0, kNgramOrDictionarySource);
  }
  word_iterator->Reset();
}

void PredictionCandidateList::GetLastSegments(
    std::vector<std::string>* segments) const {
  const std::vector<Context> contexts = SegmentContext(kEmojiContextWords);
  if (contexts.empty()) return;
  const Context* best = &contexts[0];
  for (const Context& context : contexts) {
    if (context.score > best->score) best = &context;
  }
  const std::vector<std::string>& words = best->words;
  if (words.empty()) return;
  std::vector<std::string> joined;
  joined.push_back(words.back());
  for (size_t i = words.size() - 1; i-- > 0;) {
    joined.push_back(words[i] + joined.back());
  }
  std::reverse(joined.begin(), joined.end());
  segments->insert(segments->end(), joined.begin(), joined.end());
}

void PredictionCandidateList::FillEmojiPredictionCandidates() {
  if (emoji_dictionary_ == nullptr) return;
  std::vector<std::string> segments;
  GetLastSegments(&segments);
  if (segments.empty()) return;
  std::unique_ptr<DictionaryInterface::Iterator, Destroyed> iterator(
      emoji_dictionary_->GetKeyIterator(DictionaryInterface::kExactMatch));
  if (iterator == nullptr) return;
  bool found = false;
  for (const std::string& segment : segments) {
    if (iterator->Push(segment) && !iterator->Done()) {
      found = true;
      break;
    }
    iterator->Reset();
  }
  if (!found) return;
  bool have_best = false;
  uint32_t best_rank = 0;
  std::string best_text;
  for (; !iterator->Done(); iterator->Next()) {
    MemoryChunk payload;
    // A value whose payload holds no rank is passed over.
    if (!iterator->GetValuePayload(&payload) || payload.GetSize() < 4) {
      continue;
    }
    unsigned char bytes[4];
    std::memcpy(bytes, payload.GetConstBasePointer(), sizeof(bytes));
    const uint32_t rank = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) |
                          (uint32_t{bytes[2]} << 16) |
                          (uint32_t{bytes[3]} << 24);
    if (have_best && rank >= best_rank) continue;
    std::string text;
    if (!iterator->GetValue(&text)) continue;
    have_best = true;
    best_rank = rank;
    best_text = std::move(text);
  }
  if (!have_best) return;
  PredictionCandidate emoji(kEmojiScore, best_text, 0, 0, kEmojiSource);
  if (candidates_.empty()) {
    candidates_.push_back(std::move(emoji));
  } else {
    candidates_.insert(candidates_.begin() + 1, std::move(emoji));
  }
}

void PredictionCandidateList::DebugLogCandidateList(int level) const {
  if (!VLOG_IS_ON(level)) return;
  VLOG(level) << ">>>>>>>> Prediction Candidate List >>>>>>>>";
  const int shown =
      std::min(static_cast<int>(candidates_.size()), kMaxDebugCandidates);
  for (int i = 0; i < shown; ++i) {
    VLOG(level) << absl::StrFormat("[%3d] %s s:%8.4f", i, candidates_[i].text,
                                   candidates_[i].score);
  }
  VLOG(level) << "<<<<<<<< Prediction Candidate List <<<<<<<<";
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
