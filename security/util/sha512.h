// The SHA-512 digest (64 bytes) behind the MerkleDamgaard interface.
#ifndef SECURITY_UTIL_SHA512_H_
#define SECURITY_UTIL_SHA512_H_

#include <memory>

#include "security/util/merkledamgaard-inl.h"

namespace security {

struct SHA512Name {
  static constexpr char kName[] = "SHA512";
};

using SHA512Impl = OpenSSLHash<SHA512Name, 128, 64>;

class SHA512 final : public internal::DigestHandle<SHA512Impl> {
 public:
  SHA512() = default;

  // Fatal once the digest was taken.
  std::unique_ptr<MerkleDamgaard> Clone() const override;
};

}  // namespace security

#endif  // SECURITY_UTIL_SHA512_H_
