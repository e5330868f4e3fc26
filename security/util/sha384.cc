#include "security/util/sha384.h"

#include <memory>

#include "absl/log/check.h"

namespace security {

std::unique_ptr<MerkleDamgaard> SHA384::Clone() const {
  CHECK(!h_->finalized());
  auto copy = std::make_unique<SHA384>();
  copy->CopyState(*this);
  return copy;
}

}  // namespace security
