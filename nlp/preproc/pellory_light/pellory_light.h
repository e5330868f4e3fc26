// A per-pair preprocessing configuration (corvin_nn.PelloryPB): one
// extended preprocessor built from all its component specifications (after
// variable substitution), and per language pair the todos that run them.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<nlp::PelloryLight> pellory,
//                    nlp::PelloryLight::Create(config, {{"lang", "de"}},
//                                              /*use_shared_factory=*/false,
//                                              /*rewritten=*/nullptr));
//   const nlp::PelloryLight::ToDo& todo = pellory->GetToDo("en", "de");
//   ASSIGN_OR_RETURN(std::string surface,
//                    pellory->Preprocess(options, todo.src, text, nullptr));
//
// After Create the object is read-only (apart from the counters of its
// components) and serves any number of threads.
#ifndef NLP_PREPROC_PELLORY_LIGHT_PELLORY_LIGHT_H_
#define NLP_PREPROC_PELLORY_LIGHT_PELLORY_LIGHT_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/protos/pellory.pb.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

class ExtendedPreprocessor;

class PelloryLight {
 public:
  using Variables = std::map<std::string, std::string>;

  // The todos of one configuration entry.
  struct ToDo {
    // The entry's src_todo and trg_todo joined with ':'.
    std::string src;
    std::string trg;
    // "<first_key>:<second_key>" to the multisource entry's todo; only
    // non-empty todos, the first entry of a key wins.
    std::map<std::string, std::string> multisource_src;
    std::map<std::string, std::string> multisource_trg;
  };

  // Builds the configuration after replacing its variables (a copy of the
  // rewritten message goes to `*rewritten` when given). INVALID_ARGUMENT
  // for a label without two fields ("Two fields are required. ...") or two
  // labels naming one pair ("Failed to add todo for config: ..."); the
  // preprocessor's own status when it cannot be built. With
  // `use_shared_factory` the components come from the factory shared by
  // all its current holders.
  static absl::StatusOr<std::unique_ptr<PelloryLight>> Create(
      const corvin_nn::PelloryPB& config, const Variables& variables,
      bool use_shared_factory, corvin_nn::PelloryPB* rewritten);
  // Configurations are not read from files here: always UNIMPLEMENTED.
  static absl::StatusOr<std::unique_ptr<PelloryLight>> Create(
      absl::string_view path, const Variables& variables,
      bool use_shared_factory, corvin_nn::PelloryPB* rewritten);

  // The component list the preprocessor is built from: the deprecated
  // source and target lists and the main list, each joined with ',', then
  // joined with ',' (also around empty lists).
  static std::string JoinComponentLists(const corvin_nn::PelloryPB& config);

  ~PelloryLight();
  PelloryLight(const PelloryLight&) = delete;
  PelloryLight& operator=(const PelloryLight&) = delete;

  // The pair's entry, or the default one (the entry labelled
  // "mttrain_srclang=und,mttrain_trglang=und", else empty todos).
  const ToDo& GetToDo(i18n::languages::Language source,
                      i18n::languages::Language target) const;
  const ToDo& GetToDo(absl::string_view source, absl::string_view target) const;
  const ToDo& GetToDo(const std::pair<i18n::languages::Language,
                                      i18n::languages::Language>& pair) const;
  const ToDo& GetToDo(const std::pair<std::string, std::string>& pair) const;

  // Runs the todo over the segments made from `text` (appended to
  // `*segments` when given) and returns the surface text of all of them;
  // the preprocessor's status when the call fails.
  absl::StatusOr<std::string> Preprocess(const ExtendedPreprocOptions& options,
                                         absl::string_view todo,
                                         absl::string_view text,
                                         std::vector<Segment>* segments) const;
  // Runs the todo over the segments in place.
  absl::StatusOr<std::string> Preprocess(const ExtendedPreprocOptions& options,
                                         absl::string_view todo,
                                         std::vector<Segment>* segments) const;

  // "0.0" unless the message sets a version.
  std::string GetVersion() const { return version_; }
  // The counters of all components, taken out and reset.
  PreprocComponent::CounterMap ExtractAndClearCounters() const;

 private:
  PelloryLight() = default;

  absl::flat_hash_map<std::string, ToDo> todos_;
  std::unique_ptr<ExtendedPreprocessor> epp_;
  ToDo default_todo_;
  std::string version_ = "0.0";
};

}  // namespace nlp

#endif  // NLP_PREPROC_PELLORY_LIGHT_PELLORY_LIGHT_H_
