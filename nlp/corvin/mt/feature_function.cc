#include "nlp/corvin/mt/feature_function.h"

#include "nlp/corvin/mt/chart.h"

namespace corvin_mt {

FFScores PhraseFeatureFunction::GetFFScores(const uint64_t* states,
                                            const void* edge, FFSpec_Mode mode,
                                            uint64_t* new_states) const {
  const ChartEdge* chart_edge = static_cast<const ChartEdge*>(edge);
  FFScores scores{};
  scores[0] = static_cast<float>(chart_edge->trg->ffs.dense()[offset_]);
  return scores;
}

}  // namespace corvin_mt
