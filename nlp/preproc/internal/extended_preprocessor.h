// The preprocessing pipeline of the translation paths. It is built once
// from a comma-separated list of component specifications; each call names,
// in a todo text of ':'-separated ids (short names or whole
// specifications), which of them run in which order over the segments:
//
//   nlp::ExtendedPreprocessor epp("PreprocUpp2/upp,PreprocLowercaser/lc",
//                                 "", "", "", /*use_shared_factory=*/false);
//   std::vector<nlp::Segment> segments;
//   RETURN_IF_ERROR(epp.PreprocessUsingText(options, "upp:lc", text,
//                                           &segments));
//
// Components run in passes: split, then tokenize, then annotate; an
// arbitrary component runs in the current pass. A todo that names an
// unknown id or goes back to an earlier pass fails with a status.
// Preprocessing calls are const and may run on several threads at once.
#ifndef NLP_PREPROC_INTERNAL_EXTENDED_PREPROCESSOR_H_
#define NLP_PREPROC_INTERNAL_EXTENDED_PREPROCESSOR_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

class ExtendedPreprocessor {
 public:
  // `remote_address` and `remote_options` belong to a remote form of the
  // pipeline and are ignored; `service` must be empty. With
  // `use_shared_factory` pipelines built from the same specifications share
  // their component objects. A specification list that does not parse or
  // names a type nobody registered is fatal; a component whose
  // configuration failed is kept (with an error log), and calls whose todo
  // names it return its configuration status.
  ExtendedPreprocessor(absl::string_view component_list,
                       absl::string_view remote_address,
                       absl::string_view remote_options,
                       absl::string_view service, bool use_shared_factory);
  // The same pipeline, or the first failure instead of a stop: a list that
  // does not parse, a type nobody registered, a short name given to two
  // specifications, a service (all INVALID_ARGUMENT), or a component's
  // configuration status (PreprocComponent::GetConfigurationStatus).
  static absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> Create(
      absl::string_view component_list, absl::string_view remote_address,
      absl::string_view remote_options, absl::string_view service,
      bool use_shared_factory);

  ~ExtendedPreprocessor();
  ExtendedPreprocessor(const ExtendedPreprocessor&) = delete;
  ExtendedPreprocessor& operator=(const ExtendedPreprocessor&) = delete;

  // Turns the text into segments (cut at tabs when the options say so,
  // appended to `*segments`; otherwise `*segments` becomes one segment)
  // and runs the todo over them.
  absl::Status PreprocessUsingText(const ExtendedPreprocOptions& options,
                                   absl::string_view todo,
                                   absl::string_view text,
                                   std::vector<Segment>* segments) const;
  // PreprocessUsingText for a caller that preprocesses text after text:
  // `*segments` is replaced, not appended to, and the segments it held lend
  // their memory to the new ones.
  absl::Status PreprocessReusingSegments(const ExtendedPreprocOptions& options,
                                         absl::string_view todo,
                                         absl::string_view text,
                                         std::vector<Segment>* segments) const;
  // Runs the todo over the segments; segments that are not well formed
  // (PreprocUtilities::IsWellFormed) are refused with INVALID_ARGUMENT and
  // left unchanged, as they are when the todo names an unknown id
  // (NOT_FOUND) or a component whose configuration failed (its status), or
  // when a component refuses the call's options
  // (PreprocComponent::CheckCallOptions).
  absl::Status PreprocessUsingSegments(const ExtendedPreprocOptions& options,
                                       absl::string_view todo,
                                       std::vector<Segment>* segments) const;

  // Adds the counters of all components to `*counters` and empties them.
  void ExtractAndClearCounters(PreprocComponent::CounterMap* counters) const;
  // No timing is collected; `*statistics` is left unchanged.
  void ExtractAndResetTimeStatistics(
      PreprocComponent::CounterMap* statistics) const;

  // The todo without the components of the mode (ids naming no component
  // are dropped with an error log).
  std::string GetReducedTodoString(absl::string_view todo,
                                   PreprocComponentProcessMode mode) const;
  // The todo without the ids listed in the ':'-separated removals; a
  // removal containing ".*" is a regular expression that must match a
  // whole id.
  std::string GetReducedTodoString(absl::string_view todo,
                                   absl::string_view removals) const;

 private:
  explicit ExtendedPreprocessor(std::shared_ptr<PreprocComponentFactory> factory);

  std::vector<std::string> GetShortNames() const;

  std::shared_ptr<PreprocComponentFactory> factory_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_EXTENDED_PREPROCESSOR_H_
