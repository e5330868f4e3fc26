#include "nlp/morphology/compound_splitting/internal/word_mapper.h"

#include "absl/log/check.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {

WordMapper::WordMapper(absl::string_view specification) {
  const absl::string_view s = specification;
  CHECK(s == "ALL/lc=yes");
}

std::string WordMapper::MapWord(i18n::languages::Language language,
                                absl::string_view text) const {
  return UniLib::ToLower(text);
}

}  // namespace nlp
