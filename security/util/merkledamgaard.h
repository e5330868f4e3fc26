// The common interface of the incremental message digests (SHA-1, SHA-2,
// MD5):
//
//   security::SHA256 sha;
//   sha.Update(data, length);
//   std::string digest = sha.Digest();   // 32 raw bytes
//
// An object is running after construction or Reset and finalized after the
// first DigestData or Digest. Update when finalized is logged and spoils the
// object until the next Reset; Clone when finalized is fatal.
#ifndef SECURITY_UTIL_MERKLEDAMGAARD_H_
#define SECURITY_UTIL_MERKLEDAMGAARD_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/base/log_severity.h"
#include "absl/strings/string_view.h"

namespace security {

class MerkleDamgaard {
 public:
  // What is known of an algorithm; one record per algorithm, never freed.
  class Traits {
   public:
    explicit Traits(int digest_size) : digest_size_(digest_size) {}
    int digest_size() const { return digest_size_; }

   private:
    int digest_size_;
  };

  MerkleDamgaard() = default;
  MerkleDamgaard(const MerkleDamgaard&) = delete;
  MerkleDamgaard& operator=(const MerkleDamgaard&) = delete;
  virtual ~MerkleDamgaard() = default;

  // Starts a new digest.
  virtual void Reset() = 0;
  // `len` >= 0.
  virtual void Update(const void* data, int len) = 0;
  // Any length: fed in pieces of at most 2^30 bytes.
  virtual void Update(absl::string_view data);
  // Finalizes on first use; the bytes stay valid until the object is reset,
  // updated or destroyed.
  virtual const uint8_t* DigestData() = 0;
  virtual int DigestSize() const = 0;
  // The raw digest bytes (not hexadecimal).
  virtual std::string Digest();
  virtual const Traits* GetTraits() const = 0;
  // `other` must be of the same algorithm.
  virtual void CopyState(const MerkleDamgaard& other) = 0;
  virtual std::unique_ptr<MerkleDamgaard> Clone() const = 0;
  // "SHA1", "SHA224", "SHA256", "SHA384", "SHA512" or "MD5".
  virtual std::string GetName() const = 0;
};

namespace internal {

// The severity of the line logged by Update after finalization, from the
// `merkledamgaard_update_after_final_log_level` flag.
absl::LogSeverity UpdateAfterFinalizationSeverity();

}  // namespace internal
}  // namespace security

#endif  // SECURITY_UTIL_MERKLEDAMGAARD_H_
