#include "util/sig/messagedigest.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "absl/log/check.h"

Sha1::Sha1() : ctx_(EVP_MD_CTX_new()) {
  CHECK(ctx_ != nullptr);
  Reset();
}

Sha1::~Sha1() { EVP_MD_CTX_free(ctx_); }  // wipes the context

void Sha1::Reset() { EVP_DigestInit_ex(ctx_, EVP_sha1(), nullptr); }

void Sha1::Update(const char* data, size_t len) {
  EVP_DigestUpdate(ctx_, data, len);
}

std::string Sha1::Digest() const {
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  CHECK(copy != nullptr);
  EVP_MD_CTX_copy_ex(copy, ctx_);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(copy, digest, &len);
  EVP_MD_CTX_free(copy);
  return std::string(reinterpret_cast<char*>(digest), len);
}

std::unique_ptr<MessageDigest> Sha1::Clone() const {
  auto copy = std::make_unique<Sha1>();
  EVP_MD_CTX_copy_ex(copy->ctx_, ctx_);
  return copy;
}

std::string Sha1_Hash(const char* data, size_t len) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  EVP_Digest(data, len, digest, &digest_len, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), digest_len);
}
