// The SHA-256 digest (32 bytes) behind the MerkleDamgaard interface.
#ifndef SECURITY_UTIL_SHA256_H_
#define SECURITY_UTIL_SHA256_H_

#include <memory>

#include "security/util/merkledamgaard-inl.h"

namespace security {

struct SHA256Name {
  static constexpr char kName[] = "SHA256";
};

using SHA256Impl = OpenSSLHash<SHA256Name, 64, 32>;

class SHA256 final : public internal::DigestHandle<SHA256Impl> {
 public:
  SHA256() = default;

  // Fatal once the digest was taken.
  std::unique_ptr<MerkleDamgaard> Clone() const override;
};

}  // namespace security

#endif  // SECURITY_UTIL_SHA256_H_
