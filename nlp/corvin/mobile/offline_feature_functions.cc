#include "nlp/corvin/mobile/offline_feature_functions.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_join.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/corvin/base/registerer.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/nlp/config.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"
#include "util/ztl/map_util.h"

namespace corvin_mt {
namespace {

// Reserved word ids of the language model.
constexpr uint32_t kSentenceStart = 0;
constexpr uint32_t kSentenceEnd = 1;

using Registration =
    corvin::base::RegistererWrapper<FeatureFunctionRegisterer>;
template <typename T>
using Class = corvin::base::ClassRegisterer<FeatureFunction, T, FFSpec_FF>;

const Registration offline_lm_registration(
    "OfflineLM", "OFFLINE_LM", "nlp/corvin/mobile/offline_feature_functions",
    1, &Class<OfflineLM>::Create);
const Registration offline_distortion_registration(
    "OfflineDistortionPenalty", "OFFLINE_DISTORTION",
    "nlp/corvin/mobile/offline_feature_functions", 1,
    &Class<OfflineDistortionPenalty>::Create);

}  // namespace

// NgramCache

void NgramCache::NgramToState(absl::Span<const uint32_t> ngram, uint64_t* state) {
  CHECK(state != nullptr);
  const auto known = states_.find(ngram);
  if (known != states_.end()) {
    *state = *known;
    return;
  }
  const uint32_t number = static_cast<uint32_t>(starts_.size() - 1);
  words_.insert(words_.end(), ngram.begin(), ngram.end());
  starts_.push_back(static_cast<uint32_t>(words_.size()));
  states_.insert(number);
  *state = number;
}

void NgramCache::Clear() {
  // A large set's `clear` frees its table: take the last size at once.
  const size_t last_size = states_.size();
  states_.clear();
  states_.reserve(last_size);
  words_.clear();
  starts_.resize(1);
}

// OfflineLM

OfflineLM::OfflineLM(const FFSpec_FF& ff_spec)
    : FeatureFunction(ff_spec), ngram_cache_(std::make_unique<NgramCache>()) {
  for (const FFSpec_FF::Config& entry : spec_.configs()) {
    const FFOfflineLmSpec& spec = entry.GetExtension(ff_offline_lm_spec);
    const i18n::languages::Language language =
        corvin_nlp::Config(entry.label()).trg_lang();
    if (setups_.count(language) > 0) continue;
    CHECK(spec.has_lm_file() ^ spec.has_lm_pointer());
    OfflineLMSetup* setup = &setups_[language];
    if (spec.has_lm_file()) LOG(FATAL) << "No file support for mobile";
    const size_t pointer_bytes = spec.lm_pointer().size();
    CHECK(sizeof(void*) == pointer_bytes);
    std::memcpy(&setup->lm, spec.lm_pointer().data(), sizeof(void*));
    CHECK(setup->lm != nullptr);
    const ProdLMMetaData& metadata = setup->lm->metadata();
    const uint32_t max_order = static_cast<uint32_t>(metadata.maxorder());
    setup->ngram_order = static_cast<int32_t>(max_order);
    if (spec.has_ngram_order()) {
      CHECK(spec.ngram_order() <= max_order);
      setup->ngram_order = static_cast<int32_t>(spec.ngram_order());
    }
    CHECK(metadata.has_fingerprint_vocabinfo());
    LOG(INFO) << "offline lm loaded for language: " << LanguageName(language);
  }
}

OfflineLM::~OfflineLM() = default;

void OfflineLM::Preset(const void* chart) {
  const Chart& c = *static_cast<const Chart*>(chart);
  setup_ = &ztl::FindOrDie(setups_, c.pt().config().trg_lang());
}

void OfflineLM::Reset(const void* chart, uint64_t* states) {
  const Chart& c = *static_cast<const Chart*>(chart);
  WordIdSimpleFingerprintMap ids(setup_->lm->metadata().fingerprint_vocabinfo());
  option_spans_.clear();
  option_words_.clear();
  for (const auto& [source, options] : c.pt()) {
    for (const auto& [target, cost] : options) {
      const uint32_t begin = static_cast<uint32_t>(option_words_.size());
      for (const std::string& word : target.words) {
        option_words_.push_back(ids.WordToId(word));
      }
      option_spans_[&target] = {begin, static_cast<uint32_t>(option_words_.size())};
    }
  }
  const uint32_t end = static_cast<uint32_t>(option_words_.size());
  option_words_.push_back(kSentenceEnd);
  option_spans_[c.end_edge().trg] = {end, end + 1};
  ngram_cache_->Clear();
  if (setup_->ngram_order >= 2) {
    ngram_cache_->NgramToState({kSentenceStart}, states);
  }
}

FFScores OfflineLM::GetFFScores(const uint64_t* old_states, const void* edge,
                                FFSpec_Mode mode,
                                uint64_t* new_states) const {
  const ChartEdge& chart_edge = *static_cast<const ChartEdge*>(edge);
  const int order = setup_->ngram_order;
  std::vector<uint32_t>& word_ids = words_;
  word_ids.clear();
  if (order >= 2) {
    absl::Span<const uint32_t> history;
    CHECK(ngram_cache_->Ngram(*old_states, &history));
    word_ids.assign(history.begin(), history.end());
  }
  const int history_length = static_cast<int>(word_ids.size());
  CHECK(history_length < setup_->ngram_order);
  const auto span = option_spans_.find(chart_edge.trg);
  CHECK(span != option_spans_.end())
      << chart_edge.begin << ".." << chart_edge.end << " "
      << absl::StrJoin(chart_edge.trg->words, " ");
  word_ids.insert(word_ids.end(), option_words_.begin() + span->second.first,
                  option_words_.begin() + span->second.second);

  float lm = 0;
  float backoff = 0;
  float unknown = 0;
  const int length = static_cast<int>(word_ids.size());
  for (int i = history_length; i < length; ++i) {
    const int window = std::min(order, i + 1);
    int nwords_found = 0;
    float score = 0;
    if (setup_->lm->LookupWithBackoff(word_ids.data() + i + 1 - window,
                                      window, &nwords_found, &score)) {
      CHECK(nwords_found > 0);
      lm += score;
    } else {
      CHECK(nwords_found == 0);
      unknown += 1;
    }
    backoff += window - nwords_found;
  }
  if (order >= 2) {
    const int keep = std::min(order - 1, length);
    history_.assign(word_ids.end() - keep, word_ids.end());
    ngram_cache_->NgramToState(history_, new_states);
  }
  return FFScores{lm, backoff, unknown};
}

// OfflineDistortionPenalty

FFScores OfflineDistortionPenalty::GetFFScores(const uint64_t* old_states,
                                               const void* edge,
                                               FFSpec_Mode mode,
                                               uint64_t* new_states) const {
  const ChartEdge& chart_edge = *static_cast<const ChartEdge*>(edge);
  const uint64_t state = *old_states;
  const uint32_t last_end = state & 0xFFFF;
  const uint32_t first_open = (state >> 16) & 0xFFFF;
  const uint32_t window = static_cast<uint32_t>(state >> 32);
  const uint32_t begin = static_cast<uint16_t>(chart_edge.begin);
  const uint32_t end = static_cast<uint16_t>(chart_edge.end);
  FFScores scores{};
  if (end == begin) {
    *new_states = state;
    return scores;
  }
  if (begin == first_open) {
    scores[0] = 0;
  } else if (begin < last_end) {
    scores[0] = 2.0f * (static_cast<float>(end) - begin);
  } else if (1 <= last_end && last_end <= first_open) {
    scores[0] = 2.0f * (static_cast<float>(end) - first_open);
  } else {
    scores[0] = 2.0f * (static_cast<float>(end) - last_end);
  }
  *new_states = NewState(window, static_cast<uint16_t>(first_open),
                         static_cast<uint16_t>(begin),
                         static_cast<uint16_t>(end));
  return scores;
}

uint64_t OfflineDistortionPenalty::NewState(uint32_t window,
                                            uint16_t first_open,
                                            uint16_t begin,
                                            uint16_t end) const {
  uint32_t w = window;
  uint32_t f = first_open;
  if (begin > f) {
    // Positions from f + 32 on fall outside the window.
    for (uint32_t p = begin; p < end && p - f < 32; ++p) w |= 1u << (p - f);
  } else if (begin == f) {
    const uint32_t shift = end > begin ? end - begin : 0;
    w = shift >= 32 ? 0 : w >> shift;
    f = end;
  }
  while ((w & 1) != 0) {
    w >>= 1;
    ++f;
  }
  return (static_cast<uint64_t>(w) << 32) |
         (static_cast<uint64_t>(f & 0xFFFF) << 16) | end;
}

}  // namespace corvin_mt
