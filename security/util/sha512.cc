#include "security/util/sha512.h"

#include <memory>

#include "absl/log/check.h"

namespace security {

std::unique_ptr<MerkleDamgaard> SHA512::Clone() const {
  CHECK(!h_->finalized());
  auto copy = std::make_unique<SHA512>();
  copy->CopyState(*this);
  return copy;
}

}  // namespace security
