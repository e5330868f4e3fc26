// The effective jump width of a sentence: the configured one, narrowed when
// the phrase pairs that jumps of that width would let follow each other
// exceed the configured budget.
#ifndef NLP_CORVIN_MT_LEAP_H_
#define NLP_CORVIN_MT_LEAP_H_

#include "absl/functional/function_ref.h"

namespace corvin_mt {

class Chart;
class DecoderSpec_Config;

// A span of source positions, end exclusive.
struct Span {
  int begin = 0;
  int end = 0;
};

class Leap {
 public:
  // `valid(end of previous phrase, start of next phrase)` is the jump test.
  // The chart's backbone must not be empty (fatal).
  static int Reset(const Chart& chart, const DecoderSpec_Config& config,
                   absl::FunctionRef<bool(int, int)> valid);
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_LEAP_H_
