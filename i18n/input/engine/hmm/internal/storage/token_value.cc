#include "i18n/input/engine/hmm/internal/storage/token_value.h"

#include "absl/strings/str_format.h"

namespace i18n_input {
namespace engine {
namespace hmm {

bool TokenValue::LessThan(const TokenValue& other) const {
  if (language != other.language) return language < other.language;
  if (token_id != other.token_id) return token_id < other.token_id;
  return !partial_match && other.partial_match;
}

std::string TokenValue::DebugString() const {
  return absl::StrFormat("Token id: 0x%x, language id: %d, category: %d.",
                         token_id, language,
                         static_cast<int>((token_id >> kTokenCategoryShift) &
                                          0x7));
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
