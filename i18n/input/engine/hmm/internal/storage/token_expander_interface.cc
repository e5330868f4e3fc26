#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"

#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

bool ExpanderTakesToken(const proto::TokenExpanderMetaData& metadata,
                        const TokenValue& source) {
  // A token's own category (0 to 7) is never the wildcard, so the rule is
  // the token dictionaries' query rule.
  const int32_t category =
      static_cast<int32_t>((source.token_id >> kTokenCategoryShift) & 0x7);
  return IsCompatibleTokenQuery(metadata.category(), metadata.language_id(),
                                category, source.language);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
