// For tests and benchmarks of the phrase-based path: a decoder that records
// what the engine gives it, and a reference that scores every monotone
// path of a sentence exhaustively, without the beam search, from the same
// inputs and the model's own lookups.
#ifndef NLP_PAGELIGHT_DECODER_PAGELIGHT_DECODER_TESTING_H_
#define NLP_PAGELIGHT_DECODER_PAGELIGHT_DECODER_TESTING_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"

namespace pagelight_testing {

// One Decode2 call: its inputs and its result.
struct DecodeCall {
  std::vector<std::pair<int, std::string>> tokens;
  PhraseTable phrases;
  bool word_by_word = false;
  std::vector<TranslationEntry> result;
};

// The real decoder, keeping every call in a log shared by all instances.
// Register `Factory` for the state to build these; put
// `PagelightDecoder::Create` back afterwards.
class RecordingDecoder : public PagelightDecoder {
 public:
  explicit RecordingDecoder(const DecoderOptions& options)
      : PagelightDecoder(options) {}

  static absl::StatusOr<std::unique_ptr<PagelightDecoder>> Factory(
      const DecoderOptions& options) {
    absl::Status status = CheckOptions(options);
    if (!status.ok()) return status;
    return std::unique_ptr<PagelightDecoder>(new RecordingDecoder(options));
  }

  std::vector<TranslationEntry> Decode2(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseTable& phrases, bool word_by_word) override {
    DecodeCall call{tokens, phrases, word_by_word, {}};
    call.result = PagelightDecoder::Decode2(tokens, phrases, word_by_word);
    std::vector<TranslationEntry> result = call.result;
    absl::MutexLock lock(&LogMutex());
    Log().push_back(std::move(call));
    return result;
  }

  // Takes the calls made so far.
  static std::vector<DecodeCall> TakeCalls() {
    absl::MutexLock lock(&LogMutex());
    std::vector<DecodeCall> calls = std::move(Log());
    Log().clear();
    return calls;
  }

 private:
  static absl::Mutex& LogMutex() {
    static absl::Mutex* const mutex = new absl::Mutex;
    return *mutex;
  }
  static std::vector<DecodeCall>& Log() {
    static auto* const calls = new std::vector<DecodeCall>;
    return *calls;
  }
};

// A scored path: its pieces and the text they join to.
struct ScoredPath {
  double score = -std::numeric_limits<double>::infinity();
  std::string text;
  std::vector<TranslationEntry> entries;
};

// Scores paths as the decoder's model defines them: every piece adds
// pt_weight times its phrase cost (a copied-through token, allowed only
// for a token that is no key, adds the copy-through weight -100), and every
// target word and the sentence end add the language-model weights times
// the found n-gram's score, the words backed off and 1 for a word the model
// lacks, over the n-gram order's window from "<s>". Monotone: pieces follow
// each other from the first token to the last.
class ReferenceScorer {
 public:
  static constexpr double kCopyThroughWeight = -100.0;

  ReferenceScorer(const DecoderModeOptions& mode, const OfflineLMApproxMap* lm)
      : mode_(mode), lm_(lm) {
    if (lm_ != nullptr) {
      word_ids_.Initialize(lm_->metadata().fingerprint_vocabinfo());
    }
  }

  // The best path and the best one with another text (score -inf when
  // there is none).
  std::pair<ScoredPath, ScoredPath> BestAndRunnerUp(
      const std::vector<std::pair<int, std::string>>& tokens,
      const PhraseTable& phrases) {
    Prepare(tokens, phrases);
    best_ = runner_up_ = ScoredPath();
    std::vector<const Option*> chosen;
    std::vector<std::pair<int, int>> spans;
    Search(0, &chosen, &spans);
    return {best_, runner_up_};
  }

  // The score of given pieces; -inf when a piece is no option of its span
  // or the pieces do not cover the tokens in order.
  double Score(const std::vector<std::pair<int, std::string>>& tokens,
               const PhraseTable& phrases,
               const std::vector<TranslationEntry>& entries) {
    Prepare(tokens, phrases);
    std::vector<const Option*> chosen;
    int next = 0;
    for (const TranslationEntry& entry : entries) {
      const int end = entry.src_start + entry.src_length;
      if (entry.src_start != next || entry.src_length < 1 ||
          end > static_cast<int>(tokens.size())) {
        return -std::numeric_limits<double>::infinity();
      }
      const std::vector<std::string> words = Words(entry.target);
      const Option* found = nullptr;
      for (const Option& option : options_[{entry.src_start, end}]) {
        if (option.words == words) {
          found = &option;
          break;
        }
      }
      if (found == nullptr) return -std::numeric_limits<double>::infinity();
      chosen.push_back(found);
      next = end;
    }
    if (next != static_cast<int>(tokens.size())) {
      return -std::numeric_limits<double>::infinity();
    }
    return PathScore(chosen);
  }

 private:
  struct Option {
    std::vector<std::string> words;
    std::vector<uint32_t> ids;
    double phrase_score = 0;
  };

  static std::vector<std::string> Words(const std::string& text) {
    return absl::StrSplit(text, ' ', absl::SkipEmpty());
  }

  // The options of every span: its key's candidates (the first of equal
  // word sequences in table order), or the token itself for a single token
  // that is no key.
  void Prepare(const std::vector<std::pair<int, std::string>>& tokens,
               const PhraseTable& phrases) {
    options_.clear();
    n_ = static_cast<int>(tokens.size());
    for (int begin = 0; begin < n_; ++begin) {
      std::string key;
      for (int end = begin + 1; end <= n_; ++end) {
        if (end > begin + 1) key += ' ';
        key += tokens[end - 1].second;
        std::vector<Option>& span = options_[{begin, end}];
        const auto candidates = phrases.find(key);
        if (candidates != phrases.end()) {
          for (const DecoderTargetAndCost& candidate : candidates->second) {
            Option option{Words(candidate.target), {},
                          static_cast<double>(mode_.pt_weight) *
                              static_cast<double>(candidate.cost)};
            const bool repeated =
                std::any_of(span.begin(), span.end(), [&](const Option& o) {
                  return o.words == option.words;
                });
            if (!repeated) span.push_back(std::move(option));
          }
        } else if (end == begin + 1) {
          span.push_back(Option{{key}, {}, kCopyThroughWeight});
        }
        for (Option& option : span) {
          option.ids.clear();
          for (const std::string& word : option.words) {
            option.ids.push_back(word_ids_.WordToId(word));
          }
        }
      }
    }
  }

  void Search(int begin, std::vector<const Option*>* chosen,
              std::vector<std::pair<int, int>>* spans) {
    if (begin == n_) {
      if (chosen->empty()) return;
      ScoredPath path;
      path.score = PathScore(*chosen);
      std::vector<std::string> pieces;
      for (size_t i = 0; i < chosen->size(); ++i) {
        const std::string piece = absl::StrJoin((*chosen)[i]->words, " ");
        path.entries.push_back({static_cast<int16_t>((*spans)[i].first),
                                static_cast<int16_t>((*spans)[i].second -
                                                     (*spans)[i].first),
                                piece});
        pieces.push_back(piece);
      }
      path.text = absl::StrJoin(pieces, " ");
      Offer(std::move(path));
      return;
    }
    for (int end = begin + 1; end <= n_; ++end) {
      for (const Option& option : options_[{begin, end}]) {
        chosen->push_back(&option);
        spans->emplace_back(begin, end);
        Search(end, chosen, spans);
        chosen->pop_back();
        spans->pop_back();
      }
    }
  }

  void Offer(ScoredPath path) {
    if (path.score > best_.score) {
      if (path.text != best_.text) runner_up_ = std::move(best_);
      best_ = std::move(path);
    } else if (path.text != best_.text && path.score > runner_up_.score) {
      runner_up_ = std::move(path);
    }
  }

  double PathScore(const std::vector<const Option*>& chosen) const {
    double score = 0;
    std::vector<uint32_t> ids = {0};  // "<s>"
    for (const Option* option : chosen) {
      score += option->phrase_score;
      ids.insert(ids.end(), option->ids.begin(), option->ids.end());
    }
    ids.push_back(1);  // "</s>"
    if (lm_ == nullptr || mode_.lm_weight.size() != 3) return score;
    const int order = mode_.ngram_order;
    for (size_t i = 1; i < ids.size(); ++i) {
      const int window = std::min(order, static_cast<int>(i) + 1);
      int found = 0;
      float value = 0;
      const bool known =
          lm_->LookupWithBackoff(&ids[i + 1 - window], window, &found, &value);
      if (known) score += mode_.lm_weight[0] * static_cast<double>(value);
      score += mode_.lm_weight[1] * static_cast<double>(window - found);
      if (!known) score += mode_.lm_weight[2];
    }
    return score;
  }

  const DecoderModeOptions mode_;
  const OfflineLMApproxMap* const lm_;
  WordIdSimpleFingerprintMap word_ids_;
  int n_ = 0;
  std::map<std::pair<int, int>, std::vector<Option>> options_;
  ScoredPath best_;
  ScoredPath runner_up_;
};

}  // namespace pagelight_testing

#endif  // NLP_PAGELIGHT_DECODER_PAGELIGHT_DECODER_TESTING_H_
