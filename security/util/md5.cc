#include "security/util/md5.h"

#include <memory>

#include "absl/log/check.h"

namespace security {

std::unique_ptr<MerkleDamgaard> MD5::Clone() const {
  CHECK(!h_->finalized());
  auto copy = std::make_unique<MD5>();
  copy->CopyState(*this);
  return copy;
}

}  // namespace security
