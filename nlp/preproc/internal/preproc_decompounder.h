// PreprocDecompounder: splits compound words of the source sentence into
// their parts (German "Haustür" -> "Haus Tür") so that a compound the
// phrase table lacks is translated part by part. Each split token gets its
// split form as a surface replacement; token boundaries stay. Annotate pass.
//
//   PreprocDecompounder/<name>:model_spec=#BINDATA#<size>:<model bytes>
//       [:activate_languages=ALL|<list>][:use_suffix_annotations=<b>]
//
// The model is a serialised nlp.CompoundVocabularies. A call whose options
// carry use_morphology=false is left alone.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_DECOMPOUNDER_H_
#define NLP_PREPROC_INTERNAL_PREPROC_DECOMPOUNDER_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/internal/preproc_component.h"

class CompoundSplitter;

namespace nlp {

class PreprocDecompounder : public PreprocComponent {
 public:
  PreprocDecompounder();
  ~PreprocDecompounder() override;

  void Initialize(const std::string& options) override;
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override;
  // INVALID_ARGUMENT "Could not parse '<value>'" for a use_morphology
  // option that is not a boolean word.
  absl::Status CheckCallOptions(
      const ExtendedPreprocOptions& options) const override;

 private:
  // Decompounding is off for the call: use_morphology is false or does not
  // parse.
  static bool DisabledByOptions(const ExtendedPreprocOptions& options);

  bool use_suffix_annotations_ = false;
  bool activate_all_languages_ = true;
  std::set<i18n::languages::Language> active_languages_;
  std::unique_ptr<CompoundSplitter> owned_splitter_;
  const CompoundSplitter* splitter_ = nullptr;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_DECOMPOUNDER_H_
