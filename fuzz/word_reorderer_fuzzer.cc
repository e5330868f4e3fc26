// Reorder models as packages carry them. Byte 0 gives the length n of a
// sentence (the next n bytes, words split at spaces); the rest is a reorder
// memory image, copied into a heap block of exactly its size. Properties:
// nothing stops the process or reads outside the image; the reorderer is
// invalid and keeps the source order, or returns a permutation of the
// tokens whose text is the tokens in that order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_reordering.h"
#include "nlp/kelp/mobile/simple_ptoa.h"

namespace {

using ::nlp_kelp::mobile::SortReordering;

void FuzzReorderer(absl::string_view words, absl::string_view image) {
  if (image.empty()) return;  // a size of 0 is an option error
  const SortReordering reorderer(
      {{"model_data_address", nlp_kelp::mobile::SimplePtoa(image.data())},
       {"model_data_size", std::to_string(image.size())}});
  CHECK(reorderer.options_status().ok());
  std::vector<absl::string_view> tokens;
  if (!words.empty()) tokens = absl::StrSplit(words, ' ');
  std::vector<std::vector<int>> orders;
  std::vector<double> scores;
  const std::string text = reorderer.Reorder(1, tokens, &orders, &scores);
  CHECK_EQ(orders.size(), 1u);
  CHECK_EQ(scores.size(), 1u);
  const std::vector<int>& order = orders[0];
  CHECK_EQ(order.size(), tokens.size());
  std::vector<bool> seen(tokens.size(), false);
  std::vector<absl::string_view> reordered;
  for (size_t i = 0; i < order.size(); ++i) {
    CHECK(order[i] >= 0 && order[i] < static_cast<int>(tokens.size()));
    CHECK(!seen[order[i]]);
    seen[order[i]] = true;
    if (!reorderer.is_valid()) CHECK_EQ(order[i], static_cast<int>(i));
    reordered.push_back(tokens[order[i]]);
  }
  CHECK_EQ(text, absl::StrJoin(reordered, " "));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const size_t n = std::min<size_t>(data[0], size - 1);
  const absl::string_view words(reinterpret_cast<const char*>(data) + 1, n);
  const lw_fuzz::ExactCopy block(absl::string_view(
      reinterpret_cast<const char*>(data) + 1 + n, size - 1 - n));
  FuzzReorderer(words, block.view());
  return 0;
}
