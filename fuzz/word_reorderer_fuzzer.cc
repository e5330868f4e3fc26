// Reorder models as packages carry them, and the word-reordering component
// over them. Byte 0 gives the length n of the next n bytes: a sentence
// (words split at spaces), optionally followed by '\n' and the component's
// option string, in which "@A" and "@S" stand for the image's address and
// size (without it, the engine's options). The rest is a reorder memory
// image, copied into a heap block of exactly its size. Properties: nothing
// stops the process or reads outside the image; the reorderer is invalid
// and keeps the source order, or returns a permutation of the tokens whose
// text is the tokens in that order; the component either records
// INVALID_ARGUMENT or annotates every token of the sentence with its place
// in a permutation, or none.
//
// Option strings that could make the component read anything but the image
// are skipped: every model address and size they name must be the image's,
// and the model must not go to the process-wide factory, which would keep
// it past the image's life.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/status/status.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "nlp/components/component_spec.h"
#include "nlp/components/component_utilities.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_reordering.h"
#include "nlp/kelp/mobile/simple_ptoa.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/word_reordering/preproc_word_reorderer.h"
#include "nlp/protos/segment.pb.h"

namespace {

using ::nlp_kelp::mobile::SortReordering;

constexpr absl::string_view kEngineOptions =
    "spec=\"MobileSortReordering/reorder_mobile_sort_enxx:"
    "model_data_address=@A:model_data_size=@S\":use_singleton_factory=false";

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

// Whether a component configured with `options` can read nothing but the
// image at `address` of `size`: options that do not parse stop the
// component before any model is made; otherwise the model goes to an owned
// factory and names no other address or size.
bool ReadsOnlyTheImage(absl::string_view options, const std::string& address,
                       const std::string& size) {
  ComponentUtilities::OptionList outer;
  if (!ComponentUtilities::ParseOptionsString(options, &outer).ok()) {
    return true;
  }
  bool use_singleton_factory = true;
  std::vector<std::string> specs;
  for (const auto& [key, value] : outer) {
    if (key == "use_singleton_factory") {
      if (!absl::SimpleAtob(value, &use_singleton_factory)) return true;
    } else if (key == "spec") {
      specs.push_back(value);
    }
  }
  if (use_singleton_factory) return false;
  for (const std::string& spec : specs) {
    const nlp::ComponentWorkerSpec parsed(spec);
    ComponentUtilities::OptionList inner;
    if (!parsed.status().ok() ||
        !ComponentUtilities::ParseOptionsString(parsed.GetOptions(), &inner)
             .ok()) {
      continue;
    }
    for (const auto& [key, value] : inner) {
      if ((key == "model_data_address" && value != address) ||
          (key == "model_data_size" && value != size)) {
        return false;
      }
    }
  }
  return true;
}

void FuzzComponent(absl::string_view words, absl::string_view option_text,
                   absl::string_view image) {
  const std::string address = nlp_kelp::mobile::SimplePtoa(image.data());
  const std::string size = std::to_string(image.size());
  const std::string options =
      absl::StrReplaceAll(option_text, {{"@A", address}, {"@S", size}});
  if (!ReadsOnlyTheImage(options, address, size)) return;
  nlp::PreprocWordReorderer component;
  component.Initialize(options);
  if (!component.GetConfigurationStatus().ok()) {
    CHECK(component.GetConfigurationStatus().code() ==
          absl::StatusCode::kInvalidArgument)
        << component.GetConfigurationStatus();
    return;
  }
  nlp::Segment segment;
  nlp::PreprocUtilities::ConvertTextToSegment(words, &segment, false, false);
  nlp::AnnotatableSegment view(&segment);
  component.Annotate(nlp::ExtendedPreprocOptions(), {&view});
  const int num_tokens = segment.tokens_size();
  std::vector<bool> taken(num_tokens, false);
  int annotated = 0;
  for (const nlp::Token& token : segment.tokens()) {
    int reorderings = 0;
    for (const nlp::TokenAnnotation& annotation : token.annotations()) {
      if (annotation.type() != nlp::TokenAnnotation::REORDERING) continue;
      ++reorderings;
      CHECK_EQ(annotation.labels_size(), 1);
      const int position = annotation.labels(0).int_value();
      CHECK(position >= 0 && position < num_tokens && !taken[position]);
      taken[position] = true;
    }
    CHECK_LE(reorderings, 1);
    annotated += reorderings;
  }
  CHECK(annotated == 0 || annotated == num_tokens);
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
  const absl::string_view sentence(reinterpret_cast<const char*>(data) + 1, n);
  const size_t newline = sentence.find('\n');
  const absl::string_view words = sentence.substr(0, newline);
  const absl::string_view options = newline == absl::string_view::npos
                                        ? kEngineOptions
                                        : sentence.substr(newline + 1);
  const lw_fuzz::ExactCopy block(absl::string_view(
      reinterpret_cast<const char*>(data) + 1 + n, size - 1 - n));
  FuzzReorderer(words, block.view());
  FuzzComponent(words, options, block.view());
  return 0;
}
