#include "nlp/preproc/internal/extended_preprocessor.h"

#include <map>
#include <set>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "re2/re2.h"
#include "util/task/status_builder.h"
#include "util/tuple/dump_vars.h"

namespace nlp {
namespace {

using PendingPieces = std::vector<std::unique_ptr<SplittableSegment>>;

std::vector<absl::string_view> TodoIds(absl::string_view todo) {
  return absl::StrSplit(todo, ':', absl::SkipEmpty());
}

// Replaces the segments by one segment per pending piece, in order, and
// empties the pending list.
void ConvertPendingPieces(const ExtendedPreprocOptions& options,
                          PendingPieces* pending,
                          std::vector<Segment>* segments) {
  if (pending->empty()) return;
  int count = 0;
  for (const auto& splittable : *pending) count += splittable->NumSegments();
  segments->resize(count);
  int k = 0;
  for (const auto& splittable : *pending) {
    for (const absl::string_view piece : *splittable) {
      PreprocUtilities::ConvertTextToSegment(piece, &(*segments)[k++],
                                             options.skip_user_input,
                                             options.sanitize);
    }
  }
  pending->clear();
}

void RunSplit(const PreprocComponent& component,
              const ExtendedPreprocOptions& options,
              const std::vector<Segment>& segments, PendingPieces* pending) {
  // Consecutive split components keep cutting the same pieces.
  if (pending->empty()) {
    for (const Segment& segment : segments) {
      pending->push_back(std::make_unique<SplittableSegment>(
          PreprocUtilities::GetRawText(segment)));
    }
  }
  for (const auto& splittable : *pending) {
    component.Split(options, splittable.get());
  }
}

void RunTokenize(const PreprocComponent& component,
                 const ExtendedPreprocOptions& options,
                 std::vector<Segment>* segments) {
  std::vector<TokenizableSegment*> views;
  views.reserve(segments->size());
  for (Segment& segment : *segments) {
    auto* owned = new Segment;
    owned->Swap(&segment);
    views.push_back(new TokenizableSegment(owned));
  }
  component.Tokenize(options, views);
  std::vector<Segment> tokenized(views.size());
  for (size_t k = 0; k < views.size(); ++k) {
    const std::unique_ptr<Segment> owned(views[k]->Release());
    if (owned != nullptr) tokenized[k].Swap(owned.get());
    delete views[k];
  }
  *segments = std::move(tokenized);
}

void RunAnnotate(const PreprocComponent& component,
                 const ExtendedPreprocOptions& options,
                 std::vector<Segment>* segments) {
  std::vector<std::unique_ptr<AnnotatableSegment>> owned;
  std::vector<AnnotatableSegment*> views;
  owned.reserve(segments->size());
  views.reserve(segments->size());
  for (Segment& segment : *segments) {
    owned.push_back(std::make_unique<AnnotatableSegment>(&segment));
    views.push_back(owned.back().get());
  }
  component.Annotate(options, views);
}

}  // namespace

ExtendedPreprocessor::ExtendedPreprocessor(absl::string_view component_list,
                                           absl::string_view remote_address,
                                           absl::string_view remote_options,
                                           absl::string_view service,
                                           bool use_shared_factory)
    : factory_(use_shared_factory
                   ? PreprocComponentFactory::GetSharedFactory()
                   : std::make_shared<PreprocComponentFactory>()) {
  if (!service.empty()) {
    LOG(FATAL) << "No preproc service support for mobile devices.";
  }
  LOG(INFO) << "Do in-memory preprocessing";
  const absl::StatusOr<std::set<std::string>> specs =
      ComponentUtilities::GetComponentSpecs(component_list);
  if (!specs.ok()) {
    LOG(FATAL) << "Invalid component specification list: " << specs.status();
  }
  for (const std::string& spec : *specs) {
    const PreprocComponent* component = factory_->CreateComponent(spec);
    if (!component->GetConfigurationStatus().ok()) {
      LOG(ERROR) << "Component '" << spec << "' is not usable: "
                 << component->GetConfigurationStatus();
    }
  }
}

ExtendedPreprocessor::ExtendedPreprocessor(
    std::shared_ptr<PreprocComponentFactory> factory)
    : factory_(std::move(factory)) {}

absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>>
ExtendedPreprocessor::Create(absl::string_view component_list,
                             absl::string_view remote_address,
                             absl::string_view remote_options,
                             absl::string_view service,
                             bool use_shared_factory) {
  if (!service.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "No preproc service support for mobile devices.";
  }
  const absl::StatusOr<std::set<std::string>> specs =
      ComponentUtilities::GetComponentSpecs(component_list);
  if (!specs.ok()) {
    return util::InvalidArgumentErrorBuilder()
           << "Invalid component specification list: "
           << specs.status().message();
  }
  std::unique_ptr<ExtendedPreprocessor> epp(new ExtendedPreprocessor(
      use_shared_factory ? PreprocComponentFactory::GetSharedFactory()
                         : std::make_shared<PreprocComponentFactory>()));
  // Everything the factory would stop on is checked first.
  std::map<std::string, std::string> short_names;
  for (const std::string& spec : *specs) {
    const ComponentWorkerSpec parsed(spec);
    if (!parsed.status().ok()) {
      return util::InvalidArgumentErrorBuilder()
             << "Failed to create component with spec '" << spec
             << "': " << parsed.status().message();
    }
    // Made and dropped uninitialised: the same test the factory makes.
    const std::unique_ptr<PreprocComponent> probe(
        epp->factory_->CreateNoInitialize(parsed.GetName()));
    if (probe == nullptr) {
      return util::InvalidArgumentErrorBuilder()
             << "Failed to create component with spec '" << spec
             << "': unknown type '" << parsed.GetName() << "'";
    }
    const auto [it, inserted] =
        short_names.emplace(parsed.GetShortName(), spec);
    const PreprocComponent* existing =
        epp->factory_->GetComponent(parsed.GetShortName());
    if (!inserted ||
        (existing != nullptr && epp->factory_->GetComponent(spec) == nullptr)) {
      return util::InvalidArgumentErrorBuilder()
             << "Short name '" << parsed.GetShortName()
             << "' given to two specifications, one of them '" << spec << "'";
    }
  }
  for (const std::string& spec : *specs) {
    const PreprocComponent* component = epp->factory_->CreateComponent(spec);
    if (!component->GetConfigurationStatus().ok()) {
      return component->GetConfigurationStatus();
    }
  }
  return epp;
}

ExtendedPreprocessor::~ExtendedPreprocessor() = default;

absl::Status ExtendedPreprocessor::PreprocessUsingText(
    const ExtendedPreprocOptions& options, absl::string_view todo,
    absl::string_view text, std::vector<Segment>* segments) const {
  if (options.split_text_into_segments) {
    PreprocUtilities::ConvertTextToSegments(
        text, segments, options.skip_user_input, options.sanitize);
  } else {
    PreprocUtilities::RefillSegments(text, /*split_at_tabs=*/false, segments,
                                     options.skip_user_input, options.sanitize);
  }
  return PreprocessUsingSegments(options, todo, segments);
}

absl::Status ExtendedPreprocessor::PreprocessReusingSegments(
    const ExtendedPreprocOptions& options, absl::string_view todo,
    absl::string_view text, std::vector<Segment>* segments) const {
  PreprocUtilities::RefillSegments(text, options.split_text_into_segments,
                                   segments, options.skip_user_input,
                                   options.sanitize);
  return PreprocessUsingSegments(options, todo, segments);
}

absl::Status ExtendedPreprocessor::PreprocessUsingSegments(
    const ExtendedPreprocOptions& options, absl::string_view todo,
    std::vector<Segment>* segments) const {
  CHECK(segments);
  VLOG(1) << "Use in-memory service";
  // Segments may come from storage; the segment views stop the process on
  // records that break their invariants.
  for (size_t i = 0; i < segments->size(); ++i) {
    if (!PreprocUtilities::IsWellFormed((*segments)[i])) {
      return util::InvalidArgumentErrorBuilder()
             << "Segment " << i
             << " breaks the invariants of segment records";
    }
  }
  // Every id is resolved before anything runs, so that a failure leaves
  // the segments as they were.
  std::vector<std::pair<absl::string_view, const PreprocComponent*>> steps;
  for (const absl::string_view id : TodoIds(todo)) {
    const PreprocComponent* component = factory_->GetComponent(id);
    if (component == nullptr) {
      LOG(ERROR) << "Unknown operation '" << id << "'. List of known "
                 << "short names: " << DUMP_VARS(GetShortNames());
      const absl::Status status = util::NotFoundErrorBuilder()
                                  << "Could not find component with ID: "
                                  << id;
      LOG(ERROR) << status.message();
      return status;
    }
    if (!component->GetConfigurationStatus().ok()) {
      return component->GetConfigurationStatus();
    }
    if (absl::Status status = component->CheckCallOptions(options);
        !status.ok()) {
      return status;
    }
    steps.emplace_back(id, component);
  }
  PendingPieces pending;
  PreprocComponentProcessMode pass = PREPROC_SPLIT;
  for (const auto& [id, component] : steps) {
    const PreprocComponentProcessMode mode = component->GetMode();
    if (mode < pass && mode != PREPROC_ARBITRARY) {
      const absl::Status status =
          util::FailedPreconditionErrorBuilder()
          << "Wrong order of components in: " << todo << " for component "
          << component->GetName();
      LOG(ERROR) << status.message();
      return status;
    }
    // An arbitrary component runs in the current pass.
    if (mode != PREPROC_ARBITRARY) pass = mode;
    switch (pass) {
      case PREPROC_SPLIT:
        RunSplit(*component, options, *segments, &pending);
        break;
      case PREPROC_TOKENIZE:
        ConvertPendingPieces(options, &pending, segments);
        RunTokenize(*component, options, segments);
        break;
      case PREPROC_ANNOTATE:
        ConvertPendingPieces(options, &pending, segments);
        RunAnnotate(*component, options, segments);
        break;
      default:
        LOG(FATAL) << "Unknown processing mode: "
                   << PreprocComponentProcessModeName(pass);
    }
    VLOG(2) << "Output of EPP component " << id << ":";
  }
  ConvertPendingPieces(options, &pending, segments);
  // The surface edits recorded as annotations are applied once, here.
  for (Segment& segment : *segments) {
    for (Token& token : *segment.mutable_tokens()) {
      token.set_surface(PreprocUtilities::GetRearrangedSurface(token));
    }
  }
  return absl::OkStatus();
}

void ExtendedPreprocessor::ExtractAndClearCounters(
    PreprocComponent::CounterMap* counters) const {
  factory_->ExtractAndClearCounters(counters);
}

void ExtendedPreprocessor::ExtractAndResetTimeStatistics(
    PreprocComponent::CounterMap* statistics) const {}

std::string ExtendedPreprocessor::GetReducedTodoString(
    absl::string_view todo, PreprocComponentProcessMode mode) const {
  std::vector<absl::string_view> kept;
  for (const absl::string_view id : TodoIds(todo)) {
    const PreprocComponent* component = factory_->GetComponent(id);
    if (component == nullptr) {
      LOG(ERROR) << "Ignoring undefined extended preprocessor operation '"
                 << id << "'";
      continue;
    }
    if (component->GetMode() != mode) kept.push_back(id);
  }
  return absl::StrJoin(kept, ":");
}

std::string ExtendedPreprocessor::GetReducedTodoString(
    absl::string_view todo, absl::string_view removals) const {
  std::set<absl::string_view> literals;
  std::vector<std::unique_ptr<RE2>> expressions;
  for (const absl::string_view entry : TodoIds(removals)) {
    if (absl::StrContains(entry, ".*")) {
      VLOG(1) << "Found operation: '" << entry << "'";
      expressions.push_back(std::make_unique<RE2>(std::string(entry)));
    } else {
      literals.insert(entry);
    }
  }
  std::vector<absl::string_view> kept;
  for (const absl::string_view id : TodoIds(todo)) {
    if (literals.count(id) > 0) continue;
    bool matched = false;
    for (const auto& expression : expressions) {
      if (RE2::FullMatch(re2::StringPiece(id.data(), id.size()), *expression)) {
        matched = true;
        break;
      }
    }
    if (!matched) kept.push_back(id);
  }
  return absl::StrJoin(kept, ":");
}

std::vector<std::string> ExtendedPreprocessor::GetShortNames() const {
  return factory_->GetShortNames();
}

}  // namespace nlp
