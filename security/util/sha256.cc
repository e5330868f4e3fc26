#include "security/util/sha256.h"

#include <memory>

#include "absl/log/check.h"

namespace security {

std::unique_ptr<MerkleDamgaard> SHA256::Clone() const {
  CHECK(!h_->finalized());
  auto copy = std::make_unique<SHA256>();
  copy->CopyState(*this);
  return copy;
}

}  // namespace security
