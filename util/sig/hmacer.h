// HMAC-SHA1 signer of the signature library:
//
//   HMACer hmacer(key, key_len);
//   hmacer.AddAllData(data, len);
//   unsigned sig_len;
//   const unsigned char* sig = hmacer.GetSig(&sig_len);   // 20 bytes
//   hmacer.Init();   // next code, same key
#ifndef UTIL_SIG_HMACER_H_
#define UTIL_SIG_HMACER_H_

#include <memory>

#include "util/sig/evp_hmac.h"

class HMACer {
 public:
  HMACer(const void* key, unsigned len);
  HMACer(const HMACer&) = delete;
  HMACer& operator=(const HMACer&) = delete;
  ~HMACer();

  // Starts a new code with the stored key.
  void Init();
  void AddAllData(const void* data, unsigned len);
  // Finishes the code; the buffer stays valid until the next GetSig or
  // destruction.
  const unsigned char* GetSig(unsigned* len);

 private:
  unsigned char output_[64] = {};
  unsigned output_len_ = 0;
  std::unique_ptr<unsigned char[]> key_;
  unsigned key_len_;
  util_sig_internal::EvpHmac hmac_;
};

#endif  // UTIL_SIG_HMACER_H_
