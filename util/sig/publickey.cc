#include "util/sig/publickey.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_format.h"
#include "util/sig/embed_internal.h"
#include "util/sig/messagedigest.h"

using util_sig_internal::kTagSize;

const char PublicKey::kKeyTypeRsa[] = "PK_RSA";
const char PublicKey::kKeyTypeDh[] = "PK_DH";
const char PublicKey::kKeyTypeDsa[] = "PK_DSA";
const char PublicKey::kKeyTypeEc[] = "PK_EC";
const char PublicKey::kKeyTypeUndefined[] = "PK_undefined";

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Bio MemoryBio() { return Bio(BIO_new(BIO_s_mem()), &BIO_free); }
Bio ReadBio(absl::string_view text) {
  return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
             &BIO_free);
}

std::string BioContents(BIO* bio) {
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  return len > 0 ? std::string(data, len) : std::string();
}

// Clears libcrypto's error queue when the scope ends.
struct ErrorQueueClearer {
  ~ErrorQueueClearer() { ERR_clear_error(); }
};

absl::StatusOr<std::string> RsaParameterHex(const EVP_PKEY* key,
                                            const char* name) {
  BIGNUM* value = nullptr;
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA ||
      EVP_PKEY_get_bn_param(key, name, &value) != 1) {
    ERR_clear_error();
    LOG(WARNING) << "Not a valid RSA key";
    return absl::InvalidArgumentError("Not a valid RSA key");
  }
  char* hex = BN_bn2hex(value);
  std::string result = hex != nullptr ? hex : "";
  OPENSSL_free(hex);
  BN_free(value);
  return result;
}

uint32_t LittleEndianWord(const std::vector<uint8_t>& bytes, int i) {
  return static_cast<uint32_t>(bytes[4 * i]) |
         static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
         static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
         static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
}

}  // namespace

PublicKey::PublicKey() : ctx_(EVP_MD_CTX_new()) {
  CHECK(ctx_ != nullptr);
}

PublicKey::PublicKey(absl::string_view text) : PublicKey() {
  {
    Bio pem = ReadBio(text);
    key_ = PEM_read_bio_PUBKEY(pem.get(), nullptr, nullptr, nullptr);
  }
  if (key_ == nullptr) {
    Bio der = ReadBio(text);
    key_ = d2i_PUBKEY_bio(der.get(), nullptr);
  }
  ERR_clear_error();
  Reset();
}

PublicKey::PublicKey(EVP_PKEY* key) : PublicKey() {
  key_ = key;
  Reset();
}

PublicKey::PublicKey(PublicKey&& other) noexcept
    : key_(other.key_), digest_engine_(other.digest_engine_),
      ctx_(other.ctx_) {
  other.key_ = nullptr;
  other.digest_engine_ = nullptr;
  other.ctx_ = nullptr;
}

PublicKey& PublicKey::operator=(PublicKey&& other) noexcept {
  if (this != &other) {
    EVP_PKEY_free(key_);
    EVP_MD_CTX_free(ctx_);
    key_ = other.key_;
    digest_engine_ = other.digest_engine_;
    ctx_ = other.ctx_;
    other.key_ = nullptr;
    other.digest_engine_ = nullptr;
    other.ctx_ = nullptr;
  }
  return *this;
}

PublicKey::~PublicKey() {
  EVP_PKEY_free(key_);
  EVP_MD_CTX_free(ctx_);
}

bool PublicKey::IsValid() const { return key_ != nullptr; }

const EVP_MD* PublicKey::Engine() const {
  return digest_engine_ != nullptr ? digest_engine_ : EVP_sha1();
}

void PublicKey::Reset() {
  EVP_MD_CTX_reset(ctx_);
  EVP_DigestInit_ex(ctx_, Engine(), nullptr);
}

void PublicKey::SetNonDefaultDigestEngine(const EVP_MD* engine) {
  digest_engine_ = engine;
  Reset();
}

void PublicKey::Update(const void* data, size_t len) {
  EVP_DigestUpdate(ctx_, data, len);
}

EVP_MD_CTX* PublicKey::DigestOf(absl::string_view data) const {
  EVP_MD_CTX* digest = EVP_MD_CTX_new();
  CHECK(digest != nullptr);
  EVP_DigestInit_ex(digest, Engine(), nullptr);
  EVP_DigestUpdate(digest, data.data(), data.size());
  return digest;
}

bool PublicKey::VerifyDigest(EVP_MD_CTX* digest,
                             absl::string_view signature) const {
  DigestContext owned(digest, &EVP_MD_CTX_free);
  ErrorQueueClearer clear_errors;
  if (!IsValid()) return false;
  const auto* sig = reinterpret_cast<const unsigned char*>(signature.data());
  if (get_evp_pkey_type() == EVP_PKEY_DSA) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int md_len = 0;
    if (EVP_DigestFinal_ex(digest, md, &md_len) != 1) return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(key_, nullptr), &EVP_PKEY_CTX_free);
    return ctx != nullptr && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_verify(ctx.get(), sig, signature.size(), md, md_len) == 1;
  }
  return EVP_VerifyFinal(digest, sig, static_cast<unsigned>(signature.size()),
                         key_) == 1;
}

bool PublicKey::Verify(absl::string_view signature) const {
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  CHECK(copy != nullptr);
  EVP_MD_CTX_copy_ex(copy, ctx_);
  return VerifyDigest(copy, signature);
}

bool PublicKey::Verify(absl::string_view data,
                       absl::string_view signature) const {
  return VerifyDigest(DigestOf(data), signature);
}

bool PublicKey::VerifyCord(const absl::Cord& data,
                           absl::string_view signature) const {
  EVP_MD_CTX* digest = DigestOf("");
  for (absl::string_view chunk : data.Chunks()) {
    EVP_DigestUpdate(digest, chunk.data(), chunk.size());
  }
  return VerifyDigest(digest, signature);
}

bool PublicKey::VerifyAndRecoverMessage(absl::string_view signature,
                                        std::string* out) const {
  CHECK(out != nullptr);
  ErrorQueueClearer clear_errors;
  if (!IsValid()) return false;
  const int k = util_sig_internal::RsaModulusBytes(key_);
  if (k < 0) {
    LOG(WARNING) << "Not a valid RSA key";
    return false;
  }
  if (k < 64) {
    LOG(INFO) << "Modulus too small (< 512 bits)";
    return false;
  }
  const size_t extra =
      signature.size() >= static_cast<size_t>(k) ? signature.size() - k : 0;
  std::vector<uint8_t> block(k, 0);
  if (!util_sig_internal::RsaRaw(
          key_, /*private_operation=*/false,
          reinterpret_cast<const uint8_t*>(signature.data()),
          std::min(signature.size(), static_cast<size_t>(k)), block.data(),
          block.size())) {
    std::fill(block.begin(), block.end(), 0);
  }
  const int body = k - kTagSize;
  uint8_t tag[kTagSize];
  util_sig_internal::Md5(block.data(), body, tag);
  for (int i = 0; i < kTagSize; ++i) tag[i] ^= block[body + i];
  util_sig_internal::OfbStream stream(tag);
  stream.Apply(block.data(), body);

  const int header = block[0] & 0x7F;
  size_t length, offset, capacity;
  if (header != 0) {
    length = header;
    if (length > static_cast<size_t>(k - 33)) return false;
    offset = 1;
    capacity = k - 33;
  } else {
    if (block[1] & 0x80) return false;
    length = static_cast<size_t>(block[1]) * 256 + block[2];
    offset = 3;
    capacity = k - 35;
  }
  const size_t in_block = std::min(length, capacity);
  if (in_block == 0 || in_block + extra != length) return false;

  std::string message(reinterpret_cast<const char*>(block.data() + offset),
                      in_block);
  std::string overflow(signature.substr(signature.size() - extra));
  stream.Apply(reinterpret_cast<uint8_t*>(&overflow[0]), overflow.size());
  message += overflow;

  const uint8_t* random = block.data() + offset + in_block;
  uint8_t expected[kTagSize];
  if (header != 0) {
    util_sig_internal::Md5(block.data() + offset, in_block + kTagSize,
                           expected);
  } else {
    util_sig_internal::HmacMd5(random, message, expected);
  }
  if (CRYPTO_memcmp(expected, tag, kTagSize) != 0) {
    *out = "VERIFICATION FAILURE";
    return false;
  }
  *out = std::move(message);
  return true;
}

std::string PublicKey::GetID() const {
  CHECK(IsValid());
  Bio bio = MemoryBio();
  CHECK(1 == PEM_write_bio_PUBKEY(bio.get(), key_));
  const std::string pem = BioContents(bio.get());
  return Sha1_Hash(pem.data(), pem.size());
}

bool PublicKey::GetPublicKeyString(std::string* pem) const {
  ErrorQueueClearer clear_errors;
  if (!IsValid()) return false;
  Bio bio = MemoryBio();
  if (PEM_write_bio_PUBKEY(bio.get(), key_) != 1) return false;
  std::string text = BioContents(bio.get());
  if (text.empty()) return false;
  *pem = std::move(text);
  return true;
}

bool PublicKey::GetPublicKeyBinaryString(std::string* der) const {
  ErrorQueueClearer clear_errors;
  if (!IsValid()) return false;
  Bio bio = MemoryBio();
  if (i2d_PUBKEY_bio(bio.get(), key_) != 1) return false;
  std::string bytes = BioContents(bio.get());
  if (bytes.empty()) return false;
  *der = std::move(bytes);
  return true;
}

int PublicKey::RawSize() const {
  return std::max(util_sig_internal::RsaModulusBytes(key_), 0);
}

int PublicKey::get_evp_pkey_type() const {
  return key_ != nullptr ? EVP_PKEY_get_base_id(key_) : 0;
}

std::string PublicKey::get_public_key_type() const {
  switch (get_evp_pkey_type()) {
    case EVP_PKEY_RSA:
      return kKeyTypeRsa;
    case EVP_PKEY_DH:
      return kKeyTypeDh;
    case EVP_PKEY_DSA:
      return kKeyTypeDsa;
    case EVP_PKEY_EC:
      return kKeyTypeEc;
    default:
      return kKeyTypeUndefined;
  }
}

absl::StatusOr<std::string> PublicKey::get_rsa_exponent_hex() const {
  return RsaParameterHex(key_, OSSL_PKEY_PARAM_RSA_E);
}

absl::StatusOr<std::string> PublicKey::get_rsa_modulus_hex() const {
  return RsaParameterHex(key_, OSSL_PKEY_PARAM_RSA_N);
}

int PublicKey::get_rsa_key_size_in_bits() const {
  if (get_evp_pkey_type() != EVP_PKEY_RSA) return 0;
  return EVP_PKEY_bits(key_);
}

int PublicKey::PrecomputedArrayInitializer(uint32_t* values, int count) const {
  const int k = util_sig_internal::RsaModulusBytes(key_);
  if (k <= 0) return 0;
  const int words = k / 4;
  const int required = 2 * words + 1;
  if (values == nullptr) return required;
  if (count < required) return 0;

  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(key_, OSSL_PKEY_PARAM_RSA_N, &n) != 1) return 0;
  BN_CTX* bn_ctx = BN_CTX_new();
  BIGNUM* rr = BN_new();
  CHECK(bn_ctx != nullptr && rr != nullptr);
  // R^2 = 2^(64 * words), reduced modulo N.
  BN_zero(rr);
  BN_set_bit(rr, 64 * words);
  BN_mod(rr, rr, n, bn_ctx);
  std::vector<uint8_t> n_bytes(k), rr_bytes(k);
  BN_bn2lebinpad(n, n_bytes.data(), k);
  BN_bn2lebinpad(rr, rr_bytes.data(), k);
  BN_free(rr);
  BN_free(n);
  BN_CTX_free(bn_ctx);

  // Newton's iteration doubles the correct low bits of an odd number's
  // inverse modulo 2^32 each step.
  const uint32_t n0 = LittleEndianWord(n_bytes, 0);
  uint32_t inverse = n0;
  for (int i = 0; i < 5; ++i) inverse *= 2 - n0 * inverse;
  values[0] = 0u - inverse;
  for (int i = 0; i < words; ++i) {
    const uint32_t rr_word = LittleEndianWord(rr_bytes, i);
    values[2 * i + 1] = rr_word;
    values[2 * i + 2] = LittleEndianWord(n_bytes, i) - rr_word;
  }
  return required;
}

std::string PublicKey::ToString() const {
  Bio bio = MemoryBio();
  if (key_ != nullptr && EVP_PKEY_print_public(bio.get(), key_, 0, nullptr) == 1) {
    ERR_clear_error();
    return BioContents(bio.get());
  }
  std::string text = "Key could not be printed.\n";
  const char* file = nullptr;
  int line = 0;
  while (unsigned long error =
             ERR_get_error_all(&file, &line, nullptr, nullptr, nullptr)) {
    char reason[120];
    ERR_error_string_n(error, reason, sizeof(reason));
    absl::StrAppendFormat(&text, "\nOpenSSL error (file: %s, line: %d): %s",
                          file != nullptr ? file : "", line, reason);
  }
  LOG(WARNING) << text;
  return text;
}
