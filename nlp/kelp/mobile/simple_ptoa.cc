#include "nlp/kelp/mobile/simple_ptoa.h"

#include <cstdint>

#include "absl/strings/str_cat.h"

namespace nlp_kelp::mobile {

std::string SimplePtoa(const void* p) {
  return absl::StrCat(absl::Hex(reinterpret_cast<uintptr_t>(p)));
}

}  // namespace nlp_kelp::mobile
