#include "security/util/sha224.h"

#include <memory>

#include "absl/log/check.h"

namespace security {

std::unique_ptr<MerkleDamgaard> SHA224::Clone() const {
  CHECK(!h_->finalized());
  auto copy = std::make_unique<SHA224>();
  copy->CopyState(*this);
  return copy;
}

}  // namespace security
