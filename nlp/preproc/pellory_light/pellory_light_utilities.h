// Labels of language pairs and configuration variables of per-pair
// preprocessing configurations (corvin_nn.PelloryPB).
//
// A label is "mttrain_srclang=<source>,mttrain_trglang=<target>"; labels
// are compared in their normalised form, in which both sides are the short
// codes of the translation models ("und" for an empty side), so that
// "mttrain_srclang=English,mttrain_trglang=German" and
// "mttrain_srclang=en,mttrain_trglang=de" name one pair. Of each
// comma-separated field only the text after its first "=" counts, in
// order: the first is the source, the second the target.
//
// Variables are "${name}" references in component specifications, replaced
// by RewritePelloryProto.
#ifndef NLP_PREPROC_PELLORY_LIGHT_PELLORY_LIGHT_UTILITIES_H_
#define NLP_PREPROC_PELLORY_LIGHT_PELLORY_LIGHT_UTILITIES_H_

#include <map>
#include <set>
#include <string>
#include <utility>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/protos/pellory.pb.h"

namespace nlp {

class PelloryLightUtilities {
 public:
  using Variables = std::map<std::string, std::string>;

  // "mttrain_srclang=und,mttrain_trglang=und".
  static const char kDefaultLabel[];
  static const char kSourcePrefix[];  // "mttrain_srclang="
  static const char kTargetPrefix[];  // "mttrain_trglang="

  // "<source>:<target>" (further pieces ignored, a missing target empty) to
  // a normalised label.
  static std::string MakeLabel(absl::string_view text);
  // An empty label gives kDefaultLabel; a label without exactly two
  // comma-separated fields is INVALID_ARGUMENT "Could not parse label
  // '<label>'".
  static absl::StatusOr<std::string> GetNormalizedConfig(
      absl::string_view label);
  // Both empty: kDefaultLabel; otherwise the label of the two texts.
  static absl::StatusOr<std::string> GetNormalizedConfig(
      absl::string_view source, absl::string_view target);
  // The label of the two languages' names.
  static std::string GetNormalizedConfig(
      const std::pair<i18n::languages::Language, i18n::languages::Language>&
          pair);
  // The codes of a label's two sides, each resolved by name or code
  // (nlp::GetLanguageCode) and normalised; a missing target is "und".
  static std::pair<std::string, std::string> GetLanguageCodePair(
      absl::string_view label);

  // A copy in which every "${name}" of a defined variable in the three
  // specification lists is replaced by its value; labels, todos and the
  // rest are left alone.
  static corvin_nn::PelloryPB RewritePelloryProto(
      const corvin_nn::PelloryPB& config, const Variables& variables);
  // The variables that extended_preproc_components refer to (the
  // deprecated lists are not examined).
  static std::set<std::string> GetVariables(const corvin_nn::PelloryPB& config);
  static bool HasVariables(const corvin_nn::PelloryPB& config);

  // One side of a label: "und" for an empty text, "ga" for "ga" in any
  // case, the code of a language name, else the text normalised as a code.
  static std::string GetNormalizedBcp47Code(absl::string_view text);
};

}  // namespace nlp

#endif  // NLP_PREPROC_PELLORY_LIGHT_PELLORY_LIGHT_UTILITIES_H_
