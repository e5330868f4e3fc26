// Compound-splitter models from packages. The input is two length bytes
// (little-endian), that many model bytes and a text. A model that parses
// either is refused by CompoundSplitter::Create with INVALID_ARGUMENT or
// gives a splitter whose SplitAndReplace of the text (in each of the
// model's first languages, with and without attached joint morphemes)
// finishes; when it reports no split, the text only had its runs of spaces
// collapsed. The decompounder
// configured with the model bytes either records INVALID_ARGUMENT or
// annotates a segment of the text.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitter.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace {

constexpr int kLanguagesTried = 3;

// Each tab-separated field's words joined by single spaces.
std::string SpacesCollapsed(absl::string_view text) {
  std::vector<std::string> fields;
  for (const absl::string_view field : absl::StrSplit(text, '\t')) {
    fields.push_back(absl::StrJoin(absl::StrSplit(field, ' ', absl::SkipEmpty()), " "));
  }
  return absl::StrJoin(fields, "\t");
}

void CheckSplitter(const lw_fuzz::ExactCopy& model_bytes,
                   absl::string_view text) {
  nlp::CompoundVocabularies model;
  if (!model.ParseFromArray(model_bytes.view().data(),
                            static_cast<int>(model_bytes.view().size()))) {
    return;
  }
  absl::StatusOr<std::unique_ptr<CompoundSplitter>> splitter =
      CompoundSplitter::Create(model);
  if (!splitter.ok()) {
    CHECK(splitter.status().code() == absl::StatusCode::kInvalidArgument)
        << splitter.status();
    return;
  }
  for (int i = 0; i < model.vocabulary_size() && i < kLanguagesTried; ++i) {
    const auto language =
        static_cast<i18n::languages::Language>(model.vocabulary(i).language());
    for (const bool attach : {false, true}) {
      CompoundSplitterOptions options;
      options.attach_joint_morphemes = attach;
      std::string replaced(text);
      const bool split =
          (*splitter)->SplitAndReplace(language, options, &replaced);
      if (!split) CHECK_EQ(replaced, SpacesCollapsed(text));
    }
  }
}

void CheckComponent(absl::string_view model_bytes, absl::string_view text) {
  nlp::PreprocComponentFactory factory;
  const nlp::PreprocComponent* component = factory.CreateComponent(
      absl::StrCat("PreprocDecompounder/decomp_src:model_spec=#BINDATA#",
                   model_bytes.size(), ":", model_bytes));
  if (component == nullptr) return;
  if (!component->GetConfigurationStatus().ok()) {
    CHECK(component->GetConfigurationStatus().code() ==
          absl::StatusCode::kInvalidArgument);
    return;
  }
  nlp::Segment segment;
  nlp::PreprocUtilities::ConvertTextToSegment(text, &segment, false, false);
  nlp::AnnotatableSegment view(&segment);
  component->Annotate(nlp::ExtendedPreprocOptions(i18n::languages::GERMAN),
                      {&view});
  CHECK_EQ(view.tokens_size(), segment.tokens_size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t length =
      size < 2 ? 0 : static_cast<size_t>(data[0]) | size_t{data[1]} << 8;
  const absl::string_view rest =
      absl::string_view(reinterpret_cast<const char*>(data), size)
          .substr(size < 2 ? size : 2);
  const lw_fuzz::ExactCopy model_bytes(rest.substr(0, length));
  const lw_fuzz::ExactCopy text(rest.substr(std::min(length, rest.size())));
  CheckSplitter(model_bytes, text.view());
  CheckComponent(model_bytes.view(), text.view());
  return 0;
}
