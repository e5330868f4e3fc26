#include "security/util/sha1.h"

#include <memory>

#include "absl/log/check.h"

namespace security {

std::unique_ptr<MerkleDamgaard> SHA1::Clone() const {
  CHECK(!h_->finalized());
  auto copy = std::make_unique<SHA1>();
  copy->CopyState(*this);
  return copy;
}

}  // namespace security
