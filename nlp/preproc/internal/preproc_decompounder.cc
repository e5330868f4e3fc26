#include "nlp/preproc/internal/preproc_decompounder.h"

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/components/component_utilities.h"
#include "nlp/corvin/nlp/languages.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitter.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "strings/numbers.h"

namespace nlp {
namespace {

constexpr char kUseMorphology[] = "use_morphology";

}  // namespace

PreprocDecompounder::PreprocDecompounder() { SetMode(PREPROC_ANNOTATE); }

PreprocDecompounder::~PreprocDecompounder() = default;

void PreprocDecompounder::Initialize(const std::string& options) {
  SetMode(PREPROC_ANNOTATE);
  use_suffix_annotations_ = false;
  activate_all_languages_ = true;
  active_languages_.clear();
  splitter_ = nullptr;
  ComponentUtilities::OptionList pairs;
  if (const absl::Status status =
          ComponentUtilities::ParseOptionsString(options, &pairs);
      !status.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", status.message()));
    return;
  }
  for (const auto& [key, value] : pairs) {
    if (key == "use_suffix_annotations") {
      // A word that is no boolean turns annotations on.
      use_suffix_annotations_ =
          VANTRx_strings::ParseLeadingBoolValue(value, true);
    } else if (key == "activate_languages") {
      activate_all_languages_ = absl::EqualsIgnoreCase(value, "ALL");
      if (activate_all_languages_) continue;
      if (const absl::Status status =
              PreprocUtilities::GetLanguagesFromString(value,
                                                       &active_languages_);
          !status.ok()) {
        SetConfigurationError(status.message());
        return;
      }
    } else if (key == "model_spec") {
      CompoundVocabularies vocabularies;
      if (!vocabularies.ParseFromString(value)) {
        SetConfigurationError("Could not parse compound vocabulary protobuf");
        return;
      }
      absl::StatusOr<std::unique_ptr<CompoundSplitter>> splitter =
          CompoundSplitter::Create(vocabularies);
      if (!splitter.ok()) {
        SetConfigurationError(splitter.status().message());
        return;
      }
      owned_splitter_ = *std::move(splitter);
      splitter_ = owned_splitter_.get();
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
  }
  if (splitter_ == nullptr) SetConfigurationError("splitter_ != nullptr");
}

bool PreprocDecompounder::DisabledByOptions(
    const ExtendedPreprocOptions& options) {
  std::string value;
  if (!options.GetOption(kUseMorphology, &value)) return false;
  bool use_morphology = true;
  return !absl::SimpleAtob(value, &use_morphology) || !use_morphology;
}

absl::Status PreprocDecompounder::CheckCallOptions(
    const ExtendedPreprocOptions& options) const {
  std::string value;
  bool use_morphology = true;
  if (options.GetOption(kUseMorphology, &value) &&
      !absl::SimpleAtob(value, &use_morphology)) {
    return absl::InvalidArgumentError(
        absl::StrCat("Could not parse '", value, "'"));
  }
  return absl::OkStatus();
}

void PreprocDecompounder::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok() || splitter_ == nullptr) return;
  if (DisabledByOptions(options)) {
    VLOG(1) << "Decompounding disabled via options";
    return;
  }
  if (!activate_all_languages_ &&
      active_languages_.count(options.language) == 0) {
    VLOG(1) << corvin_nlp::Languages::LanguageName(options.language)
            << " is not an activated language. Skipping this entry.";
    return;
  }
  CompoundSplitterOptions splitter_options;
  splitter_options.attach_joint_morphemes = use_suffix_annotations_;
  for (AnnotatableSegment* segment : segments) {
    if (segment == nullptr) continue;
    for (int i = 0; i < segment->tokens_size(); ++i) {
      const std::string surface = segment->surface(i);
      std::string split = surface;
      splitter_->SplitAndReplace(options.language, splitter_options, &split);
      if (split == surface) continue;
      segment->ReplaceTokenSurface(i, split);
      if (!use_suffix_annotations_) continue;
      std::vector<std::string> pieces = absl::StrSplit(split, ' ');
      if (pieces.size() < 2) continue;
      for (size_t k = 0; k + 1 < pieces.size(); ++k) {
        pieces[k] += "~~POS=TRUNC";
      }
      pieces.back() += "~~POS=HEADCOMP";
      segment->ReplaceTokenSurface(i, absl::StrJoin(pieces, " "));
    }
  }
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocDecompounder);

}  // namespace nlp
