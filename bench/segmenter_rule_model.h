// The segmenter's former rule model, kept for the quality benchmark.
#ifndef BENCH_SEGMENTER_RULE_MODEL_H_
#define BENCH_SEGMENTER_RULE_MODEL_H_

#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"

namespace lingoweave_bench {

// The tables of the rule model: a character continues the word when its
// pair with the previous one is listed, or when both are letters, digits
// or Hangul.
const nlp_kelp::mobile::SegmenterModelTables& RuleModelTables();

}  // namespace lingoweave_bench

#endif  // BENCH_SEGMENTER_RULE_MODEL_H_
