// The SHA-1 digest (20 bytes) behind the MerkleDamgaard interface.
#ifndef SECURITY_UTIL_SHA1_H_
#define SECURITY_UTIL_SHA1_H_

#include <memory>

#include "security/util/merkledamgaard-inl.h"

namespace security {

struct SHA1Name {
  static constexpr char kName[] = "SHA1";
};

using SHA1Impl = OpenSSLHash<SHA1Name, 64, 20>;

class SHA1 final : public internal::DigestHandle<SHA1Impl> {
 public:
  SHA1() = default;

  // Fatal once the digest was taken.
  std::unique_ptr<MerkleDamgaard> Clone() const override;
};

}  // namespace security

#endif  // SECURITY_UTIL_SHA1_H_
