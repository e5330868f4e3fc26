#include "util/sig/hmacer.h"

#include <openssl/crypto.h>

#include <cstring>

HMACer::HMACer(const void* key, unsigned len)
    : key_(new unsigned char[len > 0 ? len : 1]), key_len_(len),
      hmac_("SHA1") {
  if (len > 0) std::memcpy(key_.get(), key, len);
  Init();
}

HMACer::~HMACer() { OPENSSL_cleanse(key_.get(), key_len_); }

void HMACer::Init() { hmac_.Init(key_.get(), key_len_); }

void HMACer::AddAllData(const void* data, unsigned len) {
  hmac_.Update(data, len);
}

const unsigned char* HMACer::GetSig(unsigned* len) {
  output_len_ = hmac_.Final(output_, sizeof(output_));
  *len = output_len_;
  return output_;
}
