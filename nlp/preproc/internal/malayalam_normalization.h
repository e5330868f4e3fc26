// Malayalam chillu letters written the old way (consonant, virama, zero-
// width joiner) rewritten as the atomic letters U+0D7A to U+0D7E, which the
// models are trained on, with the edits recorded in an offset map.
#ifndef NLP_PREPROC_INTERNAL_MALAYALAM_NORMALIZATION_H_
#define NLP_PREPROC_INTERNAL_MALAYALAM_NORMALIZATION_H_

#include <string>

#include "absl/strings/string_view.h"

class OffsetMap;

namespace nlp {

// `*s` must be well-formed UTF-8 (fatal otherwise). `offset_map`, when not
// null, maps some original text to `*s` and afterwards to the rewritten
// text; a map without any edit stands for `*s` unchanged.
void NormalizeMalayalamChilluEncoding(std::string* s, OffsetMap* offset_map);

// Replaces every non-overlapping occurrence of `from` (not empty), left to
// right, by `to`, recording each as an insertion of `to` followed by a
// deletion of `from`. Without an occurrence neither `*s` nor the map
// changes.
void GlobalReplaceWithOffsetMap(absl::string_view from, absl::string_view to,
                                std::string* s, OffsetMap* offset_map);

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_MALAYALAM_NORMALIZATION_H_
