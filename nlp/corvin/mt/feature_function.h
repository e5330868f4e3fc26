// The feature functions that score the phrase-based beam search, created by
// alias from their `FFSpec.FF` message through a process-wide
// registry, and the stateless phrase features whose values the target
// phrases carry.
#ifndef NLP_CORVIN_MT_FEATURE_FUNCTION_H_
#define NLP_CORVIN_MT_FEATURE_FUNCTION_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nlp/corvin/base/registerer.h"
#include "nlp/corvin/mt/ff_spec.pb.h"

namespace corvin_nlp {
class Census;
}  // namespace corvin_nlp

namespace corvin_mt {

class Chart;
struct ChartEdge;

// The most values one feature function gives; `GetValueSize` of each is at
// most this.
inline constexpr int kMaxFeatureValues = 4;
using FFScores = std::array<float, kMaxFeatureValues>;
// What the edge argument of a category-1 function points to: the previous
// and the new edge.
using EdgePair = std::pair<const ChartEdge*, const ChartEdge*>;

class FeatureFunction {
 public:
  explicit FeatureFunction(const FFSpec_FF& spec) : spec_(spec) {}
  virtual ~FeatureFunction() = default;

  virtual void Preset(const void* chart) {}
  virtual void Reset(const void* chart, uint64_t* states) {}
  // `edge` is the ChartEdge applied (category 0) or the pair (previous
  // edge, new edge) (category 1). Gives `GetValueSize()` values.
  virtual FFScores GetFFScores(const uint64_t* states, const void* edge,
                               FFSpec_Mode mode,
                               uint64_t* new_states) const = 0;
  virtual int GetValueSize() const { return 1; }
  virtual void Finish(corvin_nlp::Census* census) {}
  virtual std::string GetFFName() const = 0;
  virtual int GetNumStates() const { return 0; }
  virtual int GetNumExposedStates() const { return GetNumStates(); }
  virtual int GetCategory() const = 0;
  virtual bool HasBatchLookup() const { return false; }
  virtual void Flush(bool* done) {}
  virtual void Wait(bool* done) { WaitForLookups(done); }
  virtual void WaitForLookups(bool* done) {}
  virtual void Exception(std::vector<uint64_t*>* states,
                         corvin_nlp::Census* census) {}
  virtual void Proxy(const std::vector<float>& weights, const Chart* chart,
                     std::map<const ChartEdge*, float>* scores) const {}

  const FFSpec_FF& spec() const { return spec_; }
  // The index of the feature's first value in the decoder's vectors.
  int32_t offset() const { return offset_; }
  void set_offset(int32_t offset) { offset_ = offset; }

 protected:
  FFSpec_FF spec_;
  int32_t offset_ = 0;
};

using FeatureFunctionRegisterer =
    corvin::base::FactoryRegisterer<FeatureFunction, FFSpec_FF>;

// A stateless feature whose one value is entry `offset_` of the dense part
// of the applied edge's target-phrase features.
class PhraseFeatureFunction : public FeatureFunction {
 public:
  using FeatureFunction::FeatureFunction;

  FFScores GetFFScores(const uint64_t* states, const void* edge,
                       FFSpec_Mode mode, uint64_t* new_states) const override;
  int GetNumStates() const override { return 0; }
  int GetNumExposedStates() const override { return 0; }
  int GetCategory() const override { return 0; }
  bool HasBatchLookup() const override { return false; }
  void WaitForLookups(bool* done) override {}
};

// 1.0 for a token copied through untranslated.
class OfflineCDefault : public PhraseFeatureFunction {
 public:
  static constexpr char ff_name_[] = "OFFLINE_CDEFAULT";
  using PhraseFeatureFunction::PhraseFeatureFunction;
  std::string GetFFName() const override { return ff_name_; }
};

// The dictionary cost of the phrase pair.
class OfflinePhrase : public PhraseFeatureFunction {
 public:
  static constexpr char ff_name_[] = "OFFLINE_PHRASE";
  using PhraseFeatureFunction::PhraseFeatureFunction;
  std::string GetFFName() const override { return ff_name_; }
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_FEATURE_FUNCTION_H_
