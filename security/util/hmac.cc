#include "security/util/hmac.h"

#include <limits>
#include <string>

#include "absl/log/check.h"

namespace security {

void MAC::SetKey(absl::string_view key) {
  CHECK_LE(key.size(), static_cast<size_t>(std::numeric_limits<int>::max()));
  SetKey(key.data(), static_cast<int>(key.size()));
}

void MAC::Update(absl::string_view data) {
  CHECK_LE(data.size(), static_cast<size_t>(std::numeric_limits<int>::max()));
  Update(data.data(), static_cast<int>(data.size()));
}

std::string MAC::Digest() {
  const uint8_t* data = DigestData();
  return std::string(reinterpret_cast<const char*>(data),
                     GetTraits()->digest_size());
}

}  // namespace security
