// The SHA-384 digest (48 bytes) behind the MerkleDamgaard interface.
#ifndef SECURITY_UTIL_SHA384_H_
#define SECURITY_UTIL_SHA384_H_

#include <memory>

#include "security/util/merkledamgaard-inl.h"

namespace security {

struct SHA384Name {
  static constexpr char kName[] = "SHA384";
};

using SHA384Impl = OpenSSLHash<SHA384Name, 128, 48>;

class SHA384 final : public internal::DigestHandle<SHA384Impl> {
 public:
  SHA384() = default;

  // Fatal once the digest was taken.
  std::unique_ptr<MerkleDamgaard> Clone() const override;
};

}  // namespace security

#endif  // SECURITY_UTIL_SHA384_H_
