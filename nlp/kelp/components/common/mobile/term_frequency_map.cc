#include "nlp/kelp/components/common/mobile/term_frequency_map.h"

#include "absl/log/log.h"
#include "absl/strings/numbers.h"

namespace nlp_kelp {
namespace mobile {
namespace {

// Reads up to `max_terms` terms (all for max_terms <= 0) and keeps those
// whose frequency is at least `min_frequency`.
bool ReadTermFrequencyMap(absl::string_view text, int64_t min_frequency,
                          int max_terms,
                          std::vector<std::pair<std::string, int64_t>>* terms) {
  StringInputBuffer buffer(text);
  absl::string_view line;
  if (!buffer.ReadLine(&line)) {
    LOG(ERROR) << "Unable to read line with num terms";
    return false;
  }
  int32_t num_terms;
  if (!absl::SimpleAtoi(line, &num_terms)) {
    LOG(ERROR) << "Problem parsing num terms from line \"" << line << "\"";
    return false;
  }
  if (num_terms < 0) {
    LOG(ERROR) << "Number of terms should be >= 0, not " << num_terms;
    return false;
  }
  const int to_read =
      max_terms > 0 && max_terms < num_terms ? max_terms : num_terms;
  int64_t previous_frequency = 0;
  for (int i = 0; i < to_read; ++i) {
    if (!buffer.ReadLine(&line)) {
      LOG(ERROR) << "Unable to read line for term #" << i;
      return false;
    }
    const size_t space = line.rfind(' ');
    int64_t frequency;
    if (space == absl::string_view::npos ||
        !absl::SimpleAtoi(line.substr(space + 1), &frequency) ||
        frequency < 1) {
      LOG(ERROR) << "Line #" << i << " does not have the form "
                 << "<something> <positive_integer>: \"" << line << "\"";
      return false;
    }
    if (i > 0 && previous_frequency < frequency) {
      LOG(ERROR) << "Terms not listed in decreasing order of frequency: "
                 << previous_frequency << " < " << frequency;
      return false;
    }
    previous_frequency = frequency;
    if (frequency >= min_frequency) {
      terms->emplace_back(std::string(line.substr(0, space)), frequency);
    }
  }
  return true;
}

}  // namespace

bool StringInputBuffer::ReadLine(absl::string_view* line) {
  if (rest_.empty()) return false;
  const size_t end = rest_.find('\n');
  if (end == absl::string_view::npos) {
    *line = rest_;
    rest_ = absl::string_view();
  } else {
    *line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
  }
  return true;
}

bool StringInputBuffer::ReadLine(std::string* line) {
  absl::string_view view;
  if (!ReadLine(&view)) return false;
  line->assign(view.data(), view.size());
  return true;
}

bool ReadTermFrequencyMap(absl::string_view text,
                          std::vector<std::pair<std::string, int64_t>>* terms) {
  return ReadTermFrequencyMap(text, /*min_frequency=*/0, /*max_terms=*/0,
                              terms);
}

bool ReadTermsFromTermFrequencyMap(absl::string_view text,
                                   std::vector<std::string>* terms) {
  std::vector<std::pair<std::string, int64_t>> read;
  if (!ReadTermFrequencyMap(text, &read)) return false;
  for (auto& term : read) terms->push_back(std::move(term.first));
  return true;
}

}  // namespace mobile
}  // namespace nlp_kelp
