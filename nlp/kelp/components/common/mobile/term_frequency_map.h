// Term-frequency maps: the text form of the tag lists inside toolkit models.
// Line 1 holds the number of terms N; each of the next N lines holds a term
// (which may contain spaces), a space and its frequency (>= 1), the
// frequencies never increasing. Lines after the N-th term are not read.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_TERM_FREQUENCY_MAP_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_TERM_FREQUENCY_MAP_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp_kelp {
namespace mobile {

// Lines of a text held elsewhere, consumed from the front. Lines end at
// "\n" (a "\r" stays in the line); a final "\n" gives no empty last line.
class StringInputBuffer {
 public:
  explicit StringInputBuffer(absl::string_view text) : rest_(text) {}

  // False when nothing is left.
  bool ReadLine(absl::string_view* line);
  bool ReadLine(std::string* line);

 private:
  absl::string_view rest_;
};

// Appends the (term, frequency) pairs in file order; false after an error
// (the pairs read before it stay appended).
bool ReadTermFrequencyMap(absl::string_view text,
                          std::vector<std::pair<std::string, int64_t>>* terms);

// Appends the terms in file order on success; leaves `terms` unchanged on
// failure.
bool ReadTermsFromTermFrequencyMap(absl::string_view text,
                                   std::vector<std::string>* terms);

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_TERM_FREQUENCY_MAP_H_
