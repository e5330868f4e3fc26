#include "util/sig/privatekey.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "util/sig/embed_internal.h"

using util_sig_internal::kTagSize;

PrivateKey::PrivateKey(absl::string_view pem,
                       PasswordCallback password_callback) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  key_ = PEM_read_bio_PrivateKey(bio.get(), nullptr, password_callback,
                                 nullptr);
  ERR_clear_error();
  Reset();
}

PrivateKey::PrivateKey(EVP_PKEY* pkey) {
  CHECK(pkey != nullptr);
  key_ = pkey;
  Reset();
}

bool PrivateKey::SignDigest(EVP_MD_CTX* digest, std::string* signature) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> owned(
      digest, &EVP_MD_CTX_free);
  if (!IsValid()) return false;
  std::string bytes(EVP_PKEY_get_size(key_), '\0');
  auto* out = reinterpret_cast<unsigned char*>(&bytes[0]);
  bool signed_ok = false;
  if (get_evp_pkey_type() == EVP_PKEY_DSA) {
    // DSA signs the finished digest itself; same DER as DSA_sign.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int md_len = 0;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(key_, nullptr), &EVP_PKEY_CTX_free);
    size_t len = bytes.size();
    signed_ok = EVP_DigestFinal_ex(digest, md, &md_len) == 1 &&
                ctx != nullptr && EVP_PKEY_sign_init(ctx.get()) == 1 &&
                EVP_PKEY_sign(ctx.get(), out, &len, md, md_len) == 1;
    bytes.resize(len);
  } else {
    unsigned int len = 0;
    signed_ok = EVP_SignFinal(digest, out, &len, key_) == 1;
    bytes.resize(len);
  }
  ERR_clear_error();
  if (!signed_ok) return false;
  *signature = std::move(bytes);
  return true;
}

bool PrivateKey::Sign(std::string* signature) const {
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  CHECK(copy != nullptr);
  EVP_MD_CTX_copy_ex(copy, ctx_);
  return SignDigest(copy, signature);
}

bool PrivateKey::Sign(absl::string_view data, std::string* signature) const {
  return SignDigest(DigestOf(data), signature);
}

bool PrivateKey::SignAndEmbedMessage(absl::string_view message,
                                     std::string* out) const {
  CHECK(out != nullptr);
  if (message.empty()) {
    LOG(WARNING) << "Invalid empty input";
    return false;
  }
  if (get_evp_pkey_type() != EVP_PKEY_RSA) {
    LOG(WARNING) << "Invalid key type";
    return false;
  }
  const int k = util_sig_internal::RsaModulusBytes(key_);
  if (k < 0) {
    ERR_clear_error();
    LOG(WARNING) << "Not a valid RSA key";
    return false;
  }
  if (k < 64) {
    LOG(WARNING) << "Modulus too small (< 512 bits)";
    return false;
  }
  const size_t length = message.size();
  if (length >= static_cast<size_t>(util_sig_internal::kMaxMessageLength)) {
    LOG(WARNING) << "Input too large (>= 32K)";
    return false;
  }
  const bool short_form =
      length <= static_cast<size_t>(util_sig_internal::kShortFormMaxLength) &&
      length <= static_cast<size_t>(k - 33);
  if (!short_form && !allow_embed_overflow) {
    LOG(WARNING) << "Embed overflow rejected";
    return false;
  }

  const int body = k - kTagSize;
  std::vector<uint8_t> block(k, 0);
  uint8_t rnd[kTagSize];
  CHECK(1 == RAND_bytes(rnd, 16));
  uint8_t tag[kTagSize];
  size_t in_block;
  if (short_form) {
    in_block = length;
    block[0] = static_cast<uint8_t>(length);
    std::memcpy(&block[1], message.data(), length);
    std::memcpy(&block[1 + length], rnd, kTagSize);
    util_sig_internal::Md5(&block[1], length + kTagSize, tag);
  } else {
    in_block = std::min(length, static_cast<size_t>(k - 35));
    block[1] = static_cast<uint8_t>(length >> 8);
    block[2] = static_cast<uint8_t>(length & 0xFF);
    std::memcpy(&block[3], message.data(), in_block);
    std::memcpy(&block[3 + in_block], rnd, kTagSize);
    util_sig_internal::HmacMd5(rnd, message, tag);
  }
  OPENSSL_cleanse(rnd, sizeof(rnd));

  std::string overflow(message.substr(in_block));
  {
    util_sig_internal::OfbStream stream(tag);
    stream.Apply(block.data(), body);
    stream.Apply(reinterpret_cast<uint8_t*>(&overflow[0]), overflow.size());
  }
  block[0] &= 0x7F;  // keeps the block below the modulus
  uint8_t mask[kTagSize];
  util_sig_internal::Md5(block.data(), body, mask);
  for (int i = 0; i < kTagSize; ++i) block[body + i] = tag[i] ^ mask[i];

  std::string signature(k, '\0');
  const bool ok = util_sig_internal::RsaRaw(
      key_, /*private_operation=*/true, block.data(), block.size(),
      reinterpret_cast<uint8_t*>(&signature[0]), signature.size());
  OPENSSL_cleanse(block.data(), block.size());
  ERR_clear_error();
  if (!ok) {
    LOG(WARNING) << "RSA_private_decrypt failed, perhaps "
                 << "modulus is not a multiple of 8 bits long?";
    return false;
  }
  *out = std::move(signature);
  out->append(overflow);
  return true;
}
