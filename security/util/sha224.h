// The SHA-224 digest (28 bytes) behind the MerkleDamgaard interface.
#ifndef SECURITY_UTIL_SHA224_H_
#define SECURITY_UTIL_SHA224_H_

#include <memory>

#include "security/util/merkledamgaard-inl.h"

namespace security {

struct SHA224Name {
  static constexpr char kName[] = "SHA224";
};

using SHA224Impl = OpenSSLHash<SHA224Name, 64, 28>;

class SHA224 final : public internal::DigestHandle<SHA224Impl> {
 public:
  SHA224() = default;

  // Fatal once the digest was taken.
  std::unique_ptr<MerkleDamgaard> Clone() const override;
};

}  // namespace security

#endif  // SECURITY_UTIL_SHA224_H_
