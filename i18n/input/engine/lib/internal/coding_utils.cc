#include "i18n/input/engine/lib/internal/coding_utils.h"

#include "util/coding/varint.h"

namespace i18n_input {
namespace engine {
namespace coding_utils {

bool DecodeUint32sFromString(absl::string_view text,
                             std::vector<uint32_t>* values) {
  if (values != nullptr) values->clear();
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  while (p < end) {
    uint32_t value = 0;
    p = Varint::Parse32WithLimit(p, end, &value);
    if (p == nullptr) return false;
    if (values != nullptr) values->push_back(value);
  }
  return true;
}

bool DecodeUint32FromString(absl::string_view text, int32_t* position,
                            uint32_t* value) {
  if (*position < 0 || static_cast<uint64_t>(*position) >= text.size()) {
    return false;
  }
  const char* const start = text.data() + *position;
  uint32_t decoded = 0;
  const char* next =
      Varint::Parse32WithLimit(start, text.data() + text.size(), &decoded);
  if (next == nullptr || next - start > INT32_MAX - *position) return false;
  *position += static_cast<int32_t>(next - start);
  *value = decoded;
  return true;
}

}  // namespace coding_utils
}  // namespace engine
}  // namespace i18n_input
