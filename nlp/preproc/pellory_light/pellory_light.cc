#include "nlp/preproc/pellory_light/pellory_light.h"

#include <vector>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/pellory_light/pellory_light_utilities.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace nlp {
namespace {

PelloryLight::ToDo MakeToDo(const corvin_nn::PelloryPB::Config& config) {
  PelloryLight::ToDo todo;
  todo.src = absl::StrJoin(config.src_todo(), ":");
  todo.trg = absl::StrJoin(config.trg_todo(), ":");
  for (const auto& multisource : config.multisource()) {
    const std::string key =
        absl::StrCat(multisource.first_key(), ":", multisource.second_key());
    const std::string src = absl::StrJoin(multisource.src_todo(), ":");
    const std::string trg = absl::StrJoin(multisource.trg_todo(), ":");
    if (!src.empty()) todo.multisource_src.emplace(key, src);
    if (!trg.empty()) todo.multisource_trg.emplace(key, trg);
  }
  return todo;
}

}  // namespace

absl::StatusOr<std::unique_ptr<PelloryLight>> PelloryLight::Create(
    const corvin_nn::PelloryPB& config, const Variables& variables,
    bool use_shared_factory, corvin_nn::PelloryPB* rewritten) {
  const corvin_nn::PelloryPB pb =
      PelloryLightUtilities::RewritePelloryProto(config, variables);
  if (rewritten != nullptr) *rewritten = pb;
  std::unique_ptr<PelloryLight> pellory(new PelloryLight());

  ASSIGN_OR_RETURN(pellory->epp_,
                   ExtendedPreprocessor::Create(JoinComponentLists(pb), "", "",
                                                "", use_shared_factory));

  for (const corvin_nn::PelloryPB::Config& entry : pb.config()) {
    const ToDo todo = MakeToDo(entry);
    for (const std::string& label : entry.label()) {
      const std::vector<absl::string_view> fields = absl::StrSplit(label, ',');
      if (fields.size() != 2) {
        return util::InvalidArgumentErrorBuilder()
               << "Two fields are required. For monolingual text set both "
                  "languages to the same.";
      }
      ASSIGN_OR_RETURN(const std::string normalized,
                       PelloryLightUtilities::GetNormalizedConfig(label));
      if (!pellory->todos_.emplace(normalized, todo).second) {
        return util::InvalidArgumentErrorBuilder()
               << "Failed to add todo for config: " << label
               << "Likely that your config contains duplicate/conflicting "
                  "todos for the same language pair.";
      }
    }
  }
  if (const auto it = pellory->todos_.find(PelloryLightUtilities::kDefaultLabel);
      it != pellory->todos_.end()) {
    pellory->default_todo_ = it->second;
  }
  if (pb.has_version()) pellory->version_ = pb.version();
  return pellory;
}

std::string PelloryLight::JoinComponentLists(
    const corvin_nn::PelloryPB& config) {
  const std::string src_join =
      absl::StrJoin(config.extended_preproc_components_src(), ",");
  const std::string trg_join =
      absl::StrJoin(config.extended_preproc_components_trg(), ",");
  if (!src_join.empty()) {
    LOG(WARNING) << "Deprecated use of extended_preproc_components_src: "
                 << src_join;
  }
  if (!trg_join.empty()) {
    LOG(WARNING) << "Deprecated use of extended_preproc_components_trg: "
                 << trg_join;
  }
  return absl::StrCat(src_join, ",", trg_join, ",",
                      absl::StrJoin(config.extended_preproc_components(), ","));
}

absl::StatusOr<std::unique_ptr<PelloryLight>> PelloryLight::Create(
    absl::string_view path, const Variables& variables,
    bool use_shared_factory, corvin_nn::PelloryPB* rewritten) {
  return util::UnimplementedErrorBuilder()
         << "Reading from files is not supported in Tarsier and IOS builds";
}

PelloryLight::~PelloryLight() = default;

const PelloryLight::ToDo& PelloryLight::GetToDo(
    absl::string_view source, absl::string_view target) const {
  const absl::StatusOr<std::string> label =
      PelloryLightUtilities::GetNormalizedConfig(source, target);
  if (!label.ok()) return default_todo_;
  const auto it = todos_.find(*label);
  return it == todos_.end() ? default_todo_ : it->second;
}

const PelloryLight::ToDo& PelloryLight::GetToDo(
    i18n::languages::Language source, i18n::languages::Language target) const {
  const auto it =
      todos_.find(PelloryLightUtilities::GetNormalizedConfig({source, target}));
  return it == todos_.end() ? default_todo_ : it->second;
}

const PelloryLight::ToDo& PelloryLight::GetToDo(
    const std::pair<i18n::languages::Language, i18n::languages::Language>&
        pair) const {
  return GetToDo(pair.first, pair.second);
}

const PelloryLight::ToDo& PelloryLight::GetToDo(
    const std::pair<std::string, std::string>& pair) const {
  return GetToDo(absl::string_view(pair.first), absl::string_view(pair.second));
}

absl::StatusOr<std::string> PelloryLight::Preprocess(
    const ExtendedPreprocOptions& options, absl::string_view todo,
    absl::string_view text, std::vector<Segment>* segments) const {
  std::vector<Segment> temporary;
  std::vector<Segment>* segs = segments != nullptr ? segments : &temporary;
  RETURN_IF_ERROR(epp_->PreprocessUsingText(options, todo, text, segs));
  return PreprocUtilities::GetSurfaceText(*segs);
}

absl::StatusOr<std::string> PelloryLight::Preprocess(
    const ExtendedPreprocOptions& options, absl::string_view todo,
    std::vector<Segment>* segments) const {
  if (segments == nullptr) {
    return util::InvalidArgumentErrorBuilder() << "No segments to preprocess";
  }
  RETURN_IF_ERROR(epp_->PreprocessUsingSegments(options, todo, segments));
  return PreprocUtilities::GetSurfaceText(*segments);
}

PreprocComponent::CounterMap PelloryLight::ExtractAndClearCounters() const {
  PreprocComponent::CounterMap counters;
  epp_->ExtractAndClearCounters(&counters);
  return counters;
}

}  // namespace nlp
