// Normalises words before the compound splitter hashes them.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_WORD_MAPPER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_WORD_MAPPER_H_

#include <string>

#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"

namespace nlp {

class WordMapper {
 public:
  // Only "ALL/lc=yes" (lower-case every language) is known; anything else
  // is fatal.
  explicit WordMapper(absl::string_view specification);

  // The text lower-cased, whatever the language.
  std::string MapWord(i18n::languages::Language language,
                      absl::string_view text) const;
};

}  // namespace nlp

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_INTERNAL_WORD_MAPPER_H_
