// The signature library's digest interface, and SHA-1 behind it.
#ifndef UTIL_SIG_MESSAGEDIGEST_H_
#define UTIL_SIG_MESSAGEDIGEST_H_

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>

class MessageDigest {
 public:
  virtual ~MessageDigest() = default;
  virtual int GetDigestLength() const = 0;
  virtual void Update(const char* data, size_t len) = 0;
  // The raw digest so far; hashing may continue.
  virtual std::string Digest() const = 0;
  virtual std::unique_ptr<MessageDigest> Clone() const = 0;
  virtual void Reset() = 0;
  virtual int GetMDBlockSize() const = 0;
};

class Sha1 : public MessageDigest {
 public:
  Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  ~Sha1() override;

  int GetDigestLength() const override { return 20; }
  void Update(const char* data, size_t len) override;
  std::string Digest() const override;
  std::unique_ptr<MessageDigest> Clone() const override;
  void Reset() override;
  int GetMDBlockSize() const override { return 64; }

 private:
  EVP_MD_CTX* ctx_;
};

// The 20-byte SHA-1 digest of the bytes.
std::string Sha1_Hash(const char* data, size_t len);

#endif  // UTIL_SIG_MESSAGEDIGEST_H_
