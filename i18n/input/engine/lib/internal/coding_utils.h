// Varint decoders for token-id strings: little-endian groups of 7 bits, the
// high bit set when another byte follows, at most 5 bytes (the fifth at
// most 15).
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_CODING_UTILS_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_CODING_UTILS_H_

#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {
namespace coding_utils {

// Decodes the whole text into `values` (cleared first; may be null to only
// validate). True when the varints cover the text exactly.
bool DecodeUint32sFromString(absl::string_view text,
                             std::vector<uint32_t>* values);
// Decodes one varint at `*position` and advances past it; false, with
// position and value unchanged, when no complete varint starts there.
bool DecodeUint32FromString(absl::string_view text, int32_t* position,
                            uint32_t* value);

}  // namespace coding_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_CODING_UTILS_H_
