#include "nlp/corvin/mt/decoder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <new>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/corvin/base/thumbprint.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/feature_function.h"
#include "nlp/corvin/mt/leap.h"
#include "nlp/corvin/mt/mt_graph.h"
#include "nlp/corvin/nlp/census.h"
#include "util/ztl/map_util.h"

namespace corvin_mt {
namespace {

using corvin_nlp::Config;

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
constexpr uint64_t kMul = 0xc6a4a7935bd1e995ULL;

// Higher scores first; a score that is not a number after every other.
bool Better(float a, float b) {
  return a > b || (std::isnan(b) && !std::isnan(a));
}

float BestScore(const Group& group) { return group->front().score; }

// Keeps the `limit` best of `items` (by `score`); calls `remove` on the
// others. Returns how many were removed.
template <typename Item, typename Score, typename Remove>
int KeepBest(std::vector<Item>* items, int limit, Score score,
             Remove remove) {
  const size_t keep = static_cast<size_t>(std::max(limit, 0));
  if (items->size() <= keep) return 0;
  std::nth_element(items->begin(), items->begin() + keep, items->end(),
                   [&](const Item& a, const Item& b) {
                     return Better(score(a), score(b));
                   });
  for (size_t i = keep; i < items->size(); ++i) remove((*items)[i]);
  const int removed = static_cast<int>(items->size() - keep);
  items->resize(keep);
  return removed;
}

// Keeps the `limit` best groups of one coverage.
int KeepBestGroups(KeyMap* groups, int limit) {
  std::vector<KeyMap::iterator> items;
  items.reserve(groups->size());
  for (auto it = groups->begin(); it != groups->end(); ++it) {
    items.push_back(it);
  }
  return KeepBest(
      &items, limit, [](KeyMap::iterator it) { return BestScore(it->second); },
      [&](KeyMap::iterator it) { groups->erase(it); });
}

int CoveredBlocks(const std::vector<bool>& coverage) {
  int blocks = 0;
  for (size_t p = 0; p < coverage.size(); ++p) {
    if (coverage[p] && (p == 0 || !coverage[p - 1])) ++blocks;
  }
  return blocks;
}

std::string TargetText(const ChartEdge& edge) {
  return absl::StrJoin(edge.trg->words, " ");
}

}  // namespace

uint64_t HashWords(const uint64_t* words, int n) {
  uint64_t h = static_cast<uint64_t>(n);
  for (int i = 0; i < n; ++i) {
    uint64_t k = words[i] * kMul;
    k ^= k >> 47;
    k *= kMul;
    h ^= k;
    h *= kMul;
  }
  h ^= h >> 47;
  h *= kMul;
  h ^= h >> 47;
  return h;
}

std::shared_ptr<TransHyp> TransHyp::New(int num_values, int num_states,
                                        corvin_base::BlockPool* pool) {
  const size_t bytes = sizeof(TransHyp) + ValueBytes(num_values) +
                       static_cast<size_t>(num_states) * sizeof(uint64_t);
  void* block = pool->Allocate(bytes);
  TransHyp* hyp = new (block) TransHyp();
  // Values start at 0; states too, so that a function that leaves them
  // alone never feeds stray bits into a recombination key.
  std::fill_n(static_cast<char*>(block) + sizeof(TransHyp), bytes - sizeof(TransHyp),
              char{0});
  const auto end = [pool, bytes](TransHyp* h) {
    h->~TransHyp();
    pool->Deallocate(h, bytes);
  };
  return {hyp, end, corvin_base::PoolAllocator<TransHyp>(pool)};
}

// DynPro

DynPro::DynPro(const DecoderSpec& spec)
    : spec_(spec), own_census_(std::make_unique<corvin_nlp::Census>()) {
  for (const FFSpec_FF& ff : spec_.ff_spec().ffs()) {
    functions_[ff.name()].reset(
        FeatureFunctionRegisterer::CreateByAlias(ff.name(), ff));
  }
  for (const DecoderSpec_Config& config : spec_.configs()) {
    CHECK(0 <= config.max_jump_width());
    CHECK(0 < config.beamsize_cardinality());
    CHECK(0 < config.beamsize_coverage());
    CHECK(config_map_.emplace(Config(config.label()), &config).second);
  }
}

DynPro::~DynPro() { pool_->Release(); }

std::shared_ptr<TransHyp> DynPro::NewHyp() const {
  return TransHyp::New(num_values_, num_states_, pool_);
}

void DynPro::Reset(std::shared_ptr<TransHyp>* hyp) {
  config_ = ztl::FindOrDie(config_map_, chart_->pt().config());
  rift_.Reset(chart_->rift(), chart_->wall());

  if (timed_) timer_.Restart(&cycle_);
  jump_width_ = Leap::Reset(*chart_, *config_, [this](int from, int to) {
    return rift_.IsValidJump(from, to);
  });
  if (timed_) timer_.Get(&cycle_);
  rift_.set_leap(jump_width_);
  corvin_nlp::Add("Decoder/Leap", cycle_, census_);
  census_->Get<int>("Decoder/JumpWidth").Add(jump_width_);

  num_values_ = num_states_ = 0;
  ffs_.clear();
  state_runs_.clear();
  for (const FF& ff_pb : config_->ffs()) {
    FeatureFunction* function =
        ztl::FindOrDie(functions_, ff_pb.name()).get();
    function->Preset(chart_);
    function->set_offset(num_values_);
    FFPair ff;
    ff.ptr = function;
    ff.num_states = function->GetNumStates();
    ff.value_size = function->GetValueSize();
    ff.category = function->GetCategory();
    ff.batch = function->HasBatchLookup();
    const int exposed = function->GetNumExposedStates();
    if (!state_runs_.empty() && exposed >= ff.num_states) {
      state_runs_.back().second += exposed;
    } else {
      state_runs_.emplace_back(num_states_, exposed);
    }
    CHECK(ff_pb.weights_size() == ff.value_size);
    // The scores come back in a fixed-size array.
    CHECK_LE(ff.value_size, kMaxFeatureValues) << function->GetFFName();
    ff.weights.assign(ff_pb.weights().begin(), ff_pb.weights().end());
    ffs_.push_back(std::move(ff));
    num_values_ += ffs_.back().value_size;
    num_states_ += ffs_.back().num_states;
  }

  *hyp = NewHyp();
  (*hyp)->edge = &chart_->begin_edge();
  (*hyp)->score = 0;
  (*hyp)->first_open = 0;

  Proxies proxies;
  uint64_t* states = (*hyp)->GetStates(num_values_);
  for (const FFPair& ff : ffs_) {
    ff.ptr->Reset(chart_, states);
    ff.ptr->Proxy(ff.weights, chart_, &proxies);
    states += ff.num_states;
  }

  CHECK(chart_->FFs().size() == ffs_.size());
  for (size_t i = 0; i < ffs_.size(); ++i) {
    CHECK(chart_->FFs()[i].name() == ffs_[i].ptr->GetFFName());
    CHECK(chart_->FFs()[i].weights_size() == ffs_[i].ptr->GetValueSize());
  }
  rest_cost_.Reset(*config_, *chart_, proxies);
}

void DynPro::ApplyFeatures(FFSpec_Mode mode, const TransHyp& prev,
                           TransHyp* hyp) const {
  const uint64_t* prev_states = prev.GetStates(num_values_);
  uint64_t* states = hyp->GetStates(num_values_);
  float* values = hyp->GetValues();
  for (const FFPair& ff : ffs_) {
    if (mode == FFSpec::NORMAL || ff.batch) {
      const EdgePair pair(prev.edge, hyp->edge);
      const void* edge = ff.category == 0   ? static_cast<const void*>(hyp->edge)
                         : ff.category == 1 ? static_cast<const void*>(&pair)
                                            : nullptr;
      if (edge != nullptr) {
        const FFScores scores =
            ff.ptr->GetFFScores(prev_states, edge, mode, states);
        for (int k = 0; k < ff.value_size; ++k) {
          hyp->score += scores[k] * ff.weights[k];
          values[k] += scores[k];
        }
      }
    }
    prev_states += ff.num_states;
    states += ff.num_states;
    values += ff.value_size;
  }
}

uint64_t DynPro::RecombinationKey(const TransHyp& hyp) const {
  const uint64_t* states = hyp.GetStates(num_values_);
  uint64_t key = 0;
  for (const auto& [first, count] : state_runs_) {
    const uint64_t pair[2] = {HashWords(states + first, count), key};
    key = HashWords(pair, 2);
  }
  return key;
}

void DynPro::Recombine(std::shared_ptr<TransHyp> hyp,
                       const std::vector<bool>& coverage, int cardinality,
                       bool reduce, Group* slot) const {
  if (*slot == nullptr) {
    *slot = NewGroup(coverage, cardinality);
    // A group takes a second hypothesis before it keeps the better one.
    (*slot)->hyps.reserve(2);
  }
  BackPtr::Hyps& hyps = (*slot)->hyps;
  hyps.push_back(std::move(hyp));
  if (hyps.size() == 1) return;
  if (hyps.front()->score < hyps.back()->score) {
    std::swap(hyps.front(), hyps.back());
  }
  if (config_->single_best_decoding_only() && reduce) hyps.pop_back();
}

void DynPro::TakeRestCost(const std::vector<bool>& coverage,
                          TransHyp* hyp) const {
  hyp->score -= rest_cost_.Estimate(coverage, hyp->edge->end);
}

int DynPro::Expand(int cardinality, const std::vector<bool>& coverage,
                   const Group& group, Stacks* stacks,
                   Thresholds* thresholds) {
  CHECK(!group->empty());
  const TransHyp& prev = group->front();
  const int n = num_positions_;
  const int b = rift_.leap();
  const int f = rift_.first_open();
  const int l = rift_.last();
  const std::vector<int32_t>& reach = chart_->reach();
  const std::vector<int32_t>& stride = rift_.stride();
  const std::vector<int32_t>& remaining = rift_.remaining();
  const int prev_end = prev.edge->end;

  const int c = std::min(prev_end, prev.first_open);
  const int start = std::max(c, prev_end - b);
  const int stop = c + b < n ? c + b + 1 : n;
  const int blocks = CoveredBlocks(coverage);
  work_ = coverage;
  const int64_t cube_limit =
      static_cast<int64_t>(config_->expansion_beam_factor()) *
      config_->beamsize_cardinality();

  int count = 0;
  for (int i = start; i < stop; ++i) {
    if (work_[i]) continue;
    const int zone = rift_.Zone(i);
    const int last_zone = rift_.Zone(l);
    if (zone > last_zone + 1 || zone < last_zone ||
        (zone != last_zone && remaining[last_zone] > 0)) {
      continue;
    }
    const int d = i - f;
    const int s = zone == rift_.Zone(f) ? 0 : stride[i + 1];
    if (d > 0 && d + s >= b) continue;
    if (i - l > rift_.Wall(l) + 1) continue;
    if (reach[i] < 1) continue;
    int allowed = 0;
    while (allowed < reach[i] && !work_[i + allowed] &&
           allowed <= rift_.Wall(i) &&
           (d < 1 ||
            (rift_.Zone(i + allowed) == zone && d + allowed < b))) {
      ++allowed;
    }
    if (allowed == 0) continue;

    std::pair<int, KeyMap*> filed = {0, nullptr};  // a length, its groups
    for (const Chart::Edge* out : chart_->Backbone()[i]->OutEdges()) {
      const ChartEdge& edge = out->GetItem();
      const int length = edge.end - edge.begin;
      // An empty span would file into the stack being expanded.
      if (length < 1 || length > allowed) continue;
      for (int p = i; p < i + length; ++p) work_[p] = true;
      const bool left = i >= 1 && work_[i - 1];
      const bool right = i + length < n && work_[i + length];
      const int change = left && right ? -1 : (left || right ? 0 : 1);
      if (blocks + change <= config_->max_coverage_blocks()) {
        std::shared_ptr<TransHyp> hyp = NewHyp();
        hyp->edge = &edge;
        hyp->score = prev.score;
        hyp->back = group;
        hyp->first_open = i == prev.first_open ? edge.end : prev.first_open;
        ApplyFeatures(FFSpec::NORMAL, prev, hyp.get());
        hyp->score += rest_cost_.Estimate(work_, edge.end);
        const int k = cardinality + length;
        ThresholdHeap& heap = (*thresholds)[k];
        // A score that is not a number fails this too.
        if (hyp->score >= heap.top()) {
          if (config_->pruning_level() >= 3) {
            heap.push(hyp->score);
            if (static_cast<int64_t>(heap.size()) > cube_limit) heap.pop();
          }
          for (int step = 0;
               step < b && hyp->first_open < n && work_[hyp->first_open];
               ++step) {
            ++hyp->first_open;
          }
          const uint64_t key = RecombinationKey(*hyp);
          if (filed.first != length) filed = {length, &(*stacks)[k][work_]};
          Recombine(std::move(hyp), work_, k, /*reduce=*/false,
                    &(*filed.second)[key]);
          ++count;
        }
      }
      for (int p = i; p < i + length; ++p) work_[p] = false;
    }
  }
  return count;
}

void DynPro::Expand(Stacks::iterator expanded, Stacks::iterator stack,
                    float* threshold) {
  ThresholdHeap heap;
  heap.push(*threshold);
  float best = *threshold;
  const float margin = config_->beam_threshold();
  const size_t beam = static_cast<size_t>(config_->beamsize_cardinality());
  const int level = config_->pruning_level();
  for (auto& [coverage, groups] : stack->second) {
    KeyMap regrouped;
    for (auto& [key, group] : groups) {
      // Filed anew: the emptied group serves the first key they go under.
      BackPtr::Hyps hyps = std::move(group->hyps);
      group->hyps.reserve(hyps.size() + 1);
      for (std::shared_ptr<TransHyp>& hyp : hyps) {
        if (hyp->back->cardinality >= expanded->first) {
          ApplyFeatures(FFSpec::BATCH, hyp->back->front(), hyp.get());
        }
        if (level > 0) {
          heap.push(hyp->score);
          if (heap.size() > beam) heap.pop();
        }
        if (!(hyp->score >= std::max(best - margin, heap.top()))) continue;
        best = std::max(best, hyp->score);
        Group& slot = regrouped[RecombinationKey(*hyp)];
        if (slot == nullptr) slot = std::move(group);
        Recombine(std::move(hyp), coverage, stack->first, /*reduce=*/true,
                  &slot);
      }
    }
    groups.swap(regrouped);
  }
  if (level > 1) *threshold = std::max(heap.top(), best - margin);
}

int DynPro::PruneCoverage(float threshold, KeyMap* groups) const {
  const double margin = config_->beam_threshold();
  if (std::fabs(margin - static_cast<double>(1e20f)) <= 0x1p-18 &&
      groups->size() <= static_cast<size_t>(config_->beamsize_coverage())) {
    return 0;
  }
  int removed = 0;
  for (auto it = groups->begin(); it != groups->end();) {
    if (BestScore(it->second) < threshold) {
      it = groups->erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed + KeepBestGroups(groups, config_->beamsize_coverage());
}

int DynPro::PruneCardinality(Stacks::iterator next,
                             Stacks::iterator stack) const {
  using Entry = std::pair<CoverageMap::iterator, KeyMap::iterator>;
  CoverageMap& coverages = stack->second;
  std::vector<Entry> entries;
  for (auto cov = coverages.begin(); cov != coverages.end(); ++cov) {
    for (auto g = cov->second.begin(); g != cov->second.end(); ++g) {
      entries.emplace_back(cov, g);
    }
  }
  const int removed = KeepBest(
      &entries, config_->beamsize_cardinality(),
      [](const Entry& e) { return BestScore(e.second->second); },
      [](const Entry& e) { e.first->second.erase(e.second); });
  for (auto cov = coverages.begin(); cov != coverages.end();) {
    cov = cov->second.empty() ? coverages.erase(cov) : std::next(cov);
  }
  if (stack == next) {
    for (auto& [coverage, groups] : coverages) {
      for (auto& [key, group] : groups) {
        for (auto& hyp : group->hyps) TakeRestCost(coverage, hyp.get());
      }
    }
  }
  return removed;
}

int DynPro::PruneCube(Stacks::iterator next, Thresholds* thresholds,
                      bool* exception) {
  struct Candidate {
    std::shared_ptr<TransHyp> hyp;
    const std::vector<bool>* coverage;
  };
  const float t = (*thresholds)[next->first].top();
  int removed = 0;
  std::vector<Candidate> kbest;
  for (auto& [coverage, groups] : next->second) {
    for (auto& [key, group] : groups) {
      for (auto& hyp : group->hyps) {
        if (hyp->score >= t) {
          kbest.push_back({hyp, &coverage});
        } else {
          ++removed;
        }
      }
    }
  }
  for (Candidate& c : kbest) {
    ApplyFeatures(FFSpec::QUEUE, c.hyp->back->front(), c.hyp.get());
  }
  FlushAndWait(exception);
  for (Candidate& c : kbest) {
    ApplyFeatures(FFSpec::BATCH, c.hyp->back->front(), c.hyp.get());
  }
  CHECK(!kbest.empty());

  removed += KeepBest(
      &kbest, config_->beamsize_cardinality(),
      [](const Candidate& c) { return c.hyp->score; }, [](const Candidate&) {});
  float best = kbest.front().hyp->score;
  for (const Candidate& c : kbest) {
    if (Better(c.hyp->score, best)) best = c.hyp->score;
  }
  const float floor = best - config_->beam_threshold();
  CoverageMap fresh;
  for (Candidate& c : kbest) {
    if (c.hyp->score >= floor) {
      const uint64_t key = RecombinationKey(*c.hyp);
      Recombine(c.hyp, *c.coverage, next->first, /*reduce=*/true,
                &fresh[*c.coverage][key]);
    } else {
      ++removed;
    }
  }
  kbest.clear();
  for (auto cov = fresh.begin(); cov != fresh.end();) {
    KeyMap& groups = cov->second;
    for (auto g = groups.begin(); g != groups.end();) {
      if (g->second->empty() || BestScore(g->second) < floor) {
        g = groups.erase(g);
        ++removed;
      } else {
        ++g;
      }
    }
    removed += KeepBestGroups(&groups, config_->beamsize_coverage());
    if (groups.empty()) {
      cov = fresh.erase(cov);
      continue;
    }
    for (auto& [key, group] : groups) {
      for (auto& hyp : group->hyps) TakeRestCost(cov->first, hyp.get());
    }
    ++cov;
  }
  next->second.swap(fresh);
  return removed;
}

void DynPro::FlushAndWait(bool* exception) {
  for (const FFPair& ff : ffs_) ff.ptr->Flush(exception);
  for (const FFPair& ff : ffs_) ff.ptr->Wait(exception);
}

void DynPro::Finalize(KeyMap* groups, BackPtr* final) {
  for (auto it = groups->begin(); it != groups->end();) {
    const Group& backptr = it->second;
    CHECK(!backptr->empty());
    const TransHyp& hyp = backptr->front();
    std::shared_ptr<TransHyp> last = NewHyp();
    last->edge = &chart_->end_edge();
    last->score = hyp.score;
    last->back = backptr;
    last->first_open = 0;
    ApplyFeatures(FFSpec::NORMAL, hyp, last.get());
    final->hyps.push_back(std::move(last));
    it = groups->erase(it);
  }
  if (config_->pruning_level() > 2) {
    for (auto& last : final->hyps) {
      ApplyFeatures(FFSpec::QUEUE, last->back->front(), last.get());
    }
  }
  bool exception = false;
  FlushAndWait(&exception);
  for (auto& last : final->hyps) {
    ApplyFeatures(FFSpec::BATCH, last->back->front(), last.get());
  }
  if (config_->single_best_decoding_only()) {
    BackPtr::Hyps& hyps = final->hyps;
    while (hyps.size() > 1) {
      if (hyps.front()->score < hyps.back()->score) {
        std::swap(hyps.front(), hyps.back());
      }
      hyps.pop_back();
    }
  }
  for (const FFPair& ff : ffs_) ff.ptr->Finish(census_);
}

// Decoder

Decoder::Decoder(const DecoderSpec& spec) : DynPro(spec) {}

Decoder::~Decoder() = default;

void Decoder::Reset(const Chart& chart, corvin_nlp::Census* census) {
  timed_ = census != nullptr;
  if (timed_) timer_.Restart();
  final_.reset();
  chart_ = &chart;
  CHECK(0 < chart_->Backbone().size());
  num_positions_ = static_cast<int>(chart_->Backbone().size()) - 1;
  census_ = census != nullptr ? census : own_census_.get();
  std::shared_ptr<TransHyp> initial;
  DynPro::Reset(&initial);
  std::vector<bool> coverage(num_positions_, false);
  Group group = NewGroup(coverage, 0);
  const uint64_t key = RecombinationKey(*initial);
  group->hyps.push_back(std::move(initial));
  CHECK(stacks_.empty());
  stacks_[0][coverage][key] = std::move(group);
}

void Decoder::Decode() {
  if (timed_) timer_.Restart(&cycle_);
  Thresholds thresholds(num_positions_ + 1);
  for (ThresholdHeap& heap : thresholds) heap.push(kMinusInfinity);
  unsigned int before = 0;
  unsigned int after = 0;
  const auto open_stacks = [&] {
    return stacks_.size() - stacks_.count(num_positions_);
  };
  while (open_stacks() != 0) {
    const Stacks::iterator p = stacks_.begin();
    unsigned int created = 0;
    for (auto cov = p->second.begin(); cov != p->second.end();) {
      for (auto g = cov->second.begin(); g != cov->second.end();) {
        const Group& backptr = g->second;
        CHECK(!backptr->empty());
        const TransHyp& prev = backptr->front();
        rift_.Set(&cov->first, prev.first_open, prev.edge->end - 1);
        created += Expand(p->first, cov->first, g->second, &stacks_,
                          &thresholds);
        g = cov->second.erase(g);
      }
      cov = p->second.erase(cov);
    }

    bool exception = false;
    unsigned int kept = created;
    const Stacks::iterator next = std::next(p);
    if (config_->pruning_level() < 3) {
      FlushAndWait(&exception);
      for (auto u = next; u != stacks_.end(); ++u) {
        float threshold = kMinusInfinity;
        Expand(p, u, &threshold);
        for (auto& [coverage, groups] : u->second) {
          kept -= PruneCoverage(threshold, &groups);
        }
        kept -= PruneCardinality(next, u);
      }
    } else if (next != stacks_.end()) {
      kept -= PruneCube(next, &thresholds, &exception);
    }
    if (config_->release_finished_stacks()) Release(p);
    if (exception) Exception(next, stacks_.end());
    stacks_.erase(p);
    before += created;
    after += kept;
  }

  final_ = NewGroup(std::vector<bool>(), 0);
  if (stacks_.empty() || stacks_.begin()->second.empty()) {
    LOG(WARNING) << "the search reached no complete hypothesis over "
                 << num_positions_ << " source positions";
  } else {
    Finalize(&stacks_.begin()->second.begin()->second, final_.get());
  }
  stacks_.clear();
  if (timed_) timer_.Get(&cycle_);
  corvin_nlp::Add("Decoder/Decode", cycle_, census_);
  census_->Get<unsigned int>("Decoder/NumHypsBeforePruning").Add(before);
  census_->Get<unsigned int>("Decoder/NumHypsAfterPruning").Add(after);
}

std::vector<Decoder::Phrase> Decoder::Traceback() {
  CHECK(config_->single_best_decoding_only());
  std::vector<Phrase> path;
  if (final_ == nullptr || final_->empty()) return path;
  const TransHyp* hyp = final_->hyps.front().get();
  while (true) {
    path.emplace_back(TargetText(*hyp->edge),
                      static_cast<int16_t>(hyp->edge->src->words.size()));
    // A group emptied by a graph traceback ends the path too.
    if (hyp->back == nullptr || hyp->back->empty()) break;
    hyp = hyp->back->hyps.front().get();
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void Decoder::Traceback(MT_Graph* graph) {
  graph->Clear();
  // Feature names and ids, value by value in the order of the values.
  std::vector<std::pair<uint64_t, std::string>> names;
  for (const FFPair& ff : ffs_) {
    const std::string name = ff.ptr->GetFFName();
    for (int k = 0; k < ff.value_size; ++k) {
      std::string value_name = k == 0 ? name : absl::StrCat(name, "/", k);
      const uint64_t id =
          corvin::base::Thumbprint(value_name.data(), value_name.size(), 0);
      names.emplace_back(id, std::move(value_name));
    }
  }
  const int limit = std::max(config_->max_graph_alternatives(), 0);

  std::map<const BackPtr*, MT_Graph::Node*> visited;
  std::deque<Group> queue;
  if (final_ != nullptr) {
    queue.push_back(final_);
    visited[final_.get()] = graph->NewNode(MT_Node());
  }
  while (!queue.empty()) {
    const Group group = queue.front();
    queue.pop_front();
    BackPtr::Hyps& hyps = group->hyps;
    if (hyps.size() > static_cast<size_t>(limit)) {
      std::vector<size_t> order(hyps.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::nth_element(order.begin(), order.begin() + limit, order.end(),
                       [&](size_t a, size_t b) {
                         return Better(hyps[a]->score, hyps[b]->score);
                       });
      std::vector<bool> keep(hyps.size(), false);
      for (int i = 0; i < limit; ++i) keep[order[i]] = true;
      size_t kept = 0;
      for (size_t i = 0; i < hyps.size(); ++i) {
        if (keep[i]) hyps[kept++] = std::move(hyps[i]);
      }
      hyps.resize(kept);
    }
    MT_Graph::Node* head = visited.at(group.get());
    for (const std::shared_ptr<TransHyp>& hyp : hyps) {
      const BackPtr* from = hyp->back.get();
      auto [slot, inserted] = visited.emplace(from, nullptr);
      if (inserted) {
        MT_Node node;
        if (from != nullptr) {
          queue.push_back(hyp->back);
          node.coverage = from->coverage;
        }
        slot->second = graph->NewNode(node);
      }
      MT_Edge edge;
      const float* values = hyp->GetValues();
      size_t name = 0;
      double local = 0;
      for (const FFPair& ff : ffs_) {
        for (int k = 0; k < ff.value_size; ++k, ++name, ++values) {
          edge.ff_values.PushBackSparse({names[name].first, *values});
          local += ff.weights[k] * *values;
        }
      }
      edge.score = local;
      edge.total_score = hyp->score;
      edge.src_phrase = *hyp->edge->src;
      edge.trg_phrase = *hyp->edge->trg;
      edge.text = TargetText(*hyp->edge);
      edge.span_begin = hyp->edge->begin;
      edge.span_end = hyp->edge->end;
      edge.chart_edge = hyp->edge;
      graph->NewEdge(slot->second, head, edge);
    }
  }
  graph->ff_map().clear();
  for (const auto& [id, name] : names) graph->ff_map().emplace(id, name);
}

void Decoder::Exception(Stacks::iterator first, Stacks::iterator last) {
  std::vector<uint64_t*> states;
  for (auto stack = first; stack != last; ++stack) {
    for (auto& [coverage, groups] : stack->second) {
      for (auto& [key, group] : groups) {
        for (auto& hyp : group->hyps) {
          states.push_back(hyp->GetStates(num_values_));
          states.push_back(
              hyp->back->hyps.front()->GetStates(num_values_));
        }
      }
    }
  }
  for (const FFPair& ff : ffs_) {
    ff.ptr->Exception(&states, census_);
    if (ff.num_states == 0) continue;
    for (uint64_t*& pointer : states) pointer += ff.num_states;
  }
}

void Decoder::Release(Stacks::iterator stack) {
  for (auto& [coverage, groups] : stack->second) {
    for (auto& [key, group] : groups) {
      for (auto& hyp : group->hyps) {
        std::shared_ptr<TransHyp> bare = TransHyp::New(num_values_, 0, pool_);
        bare->edge = hyp->edge;
        bare->score = hyp->score;
        bare->back = hyp->back;
        bare->first_open = hyp->first_open;
        hyp = std::move(bare);
      }
    }
  }
}

}  // namespace corvin_mt
