// The MD5 digest (16 bytes) behind the MerkleDamgaard interface.
#ifndef SECURITY_UTIL_MD5_H_
#define SECURITY_UTIL_MD5_H_

#include <memory>

#include "security/util/merkledamgaard-inl.h"

namespace security {

struct MD5Name {
  static constexpr char kName[] = "MD5";
};

using MD5Impl = OpenSSLHash<MD5Name, 64, 16>;

class MD5 final : public internal::DigestHandle<MD5Impl> {
 public:
  MD5() = default;

  // Fatal once the digest was taken.
  std::unique_ptr<MerkleDamgaard> Clone() const override;
};

}  // namespace security

#endif  // SECURITY_UTIL_MD5_H_
