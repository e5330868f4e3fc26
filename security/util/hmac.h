// Keyed message authentication codes (HMAC, RFC 2104) over SHA-1, SHA-256
// and SHA-512:
//
//   security::HMAC_SHA256 mac;
//   mac.SetKey(key);
//   mac.Update(message);
//   std::string code = mac.Digest();   // 32 raw bytes
//
// SetKey must come first. Reset starts a new code with the same key;
// Digest finishes the code, and Update after it (without Reset) spoils it.
// Compare received codes with ConstantTime::AreEqualArrays.
#ifndef SECURITY_UTIL_HMAC_H_
#define SECURITY_UTIL_HMAC_H_

#include <openssl/crypto.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "security/util/sha1.h"
#include "security/util/sha256.h"
#include "security/util/sha512.h"
#include "util/ztl/lazy_static_ptr.h"

namespace security {

class MACTraits {
 public:
  virtual ~MACTraits() = default;
  virtual int digest_size() const = 0;
  virtual int input_block_size() const = 0;
};

class HMACTraits : public MACTraits {
 public:
  HMACTraits(int input_block_size, int digest_size)
      : input_block_size_(input_block_size), digest_size_(digest_size) {}
  int digest_size() const override { return digest_size_; }
  int input_block_size() const override { return input_block_size_; }

 private:
  int input_block_size_;
  int digest_size_;
};

class MAC {
 public:
  MAC() = default;
  MAC(const MAC&) = delete;
  MAC& operator=(const MAC&) = delete;
  virtual ~MAC() = default;

  virtual void SetKey(const void* key, int len) = 0;
  virtual void SetKey(absl::string_view key);
  virtual void Reset() = 0;
  virtual void Update(const void* data, int len) = 0;
  virtual void Update(absl::string_view data);
  // Finishes the code on first use; valid until reset, re-keyed or destroyed.
  virtual const uint8_t* DigestData() = 0;
  // The raw code bytes (traits' digest_size of them).
  virtual std::string Digest();
  virtual std::unique_ptr<MAC> Clone() const = 0;
  // "HMAC-SHA1", "HMAC-SHA256" or "HMAC-SHA512".
  virtual std::string GetName() const = 0;
  virtual const MACTraits* GetTraits() const = 0;
};

class HMAC : public MAC {};

// HMAC over one digest implementation (an OpenSSLHash instance).
template <typename Hash>
class HMACTmpl : public HMAC {
 public:
  static constexpr int kBlockSize = Hash::kBlockSize;
  static constexpr int kDigestSize = Hash::kSize;

  HMACTmpl() = default;
  ~HMACTmpl() override {
    OPENSSL_cleanse(key_block_, sizeof(key_block_));
    OPENSSL_cleanse(pad_block_, sizeof(pad_block_));
    OPENSSL_cleanse(output_, sizeof(output_));
    // The digest object wipes its own state.
  }

  using HMAC::SetKey;
  void SetKey(const void* key, int len) override {
    std::memset(key_block_, 0, sizeof(key_block_));
    if (len <= kBlockSize) {
      if (len > 0) std::memcpy(key_block_, key, len);
    } else {
      hash_.Reset();
      hash_.Update(key, len);
      std::memcpy(key_block_, hash_.DigestData(), kDigestSize);
    }
    Reset();
  }

  void Reset() override {
    for (int i = 0; i < kBlockSize; ++i) pad_block_[i] = key_block_[i] ^ 0x36;
    hash_.Reset();
    hash_.Update(pad_block_, kBlockSize);
    finalized_ = false;
  }

  using HMAC::Update;
  void Update(const void* data, int len) override { hash_.Update(data, len); }

  const uint8_t* DigestData() override {
    if (finalized_) return output_;
    std::memcpy(output_, hash_.DigestData(), kDigestSize);
    for (int i = 0; i < kBlockSize; ++i) pad_block_[i] = key_block_[i] ^ 0x5C;
    hash_.Reset();
    hash_.Update(pad_block_, kBlockSize);
    hash_.Update(output_, kDigestSize);
    std::memcpy(output_, hash_.DigestData(), kDigestSize);
    finalized_ = true;
    return output_;
  }

  std::string GetName() const override { return "HMAC-" + hash_.GetName(); }

  const MACTraits* GetTraits() const override { return kTraits.get(); }

  void CopyState(const HMACTmpl* other) {
    std::memcpy(key_block_, other->key_block_, sizeof(key_block_));
    std::memcpy(pad_block_, other->pad_block_, sizeof(pad_block_));
    std::memcpy(output_, other->output_, sizeof(output_));
    hash_.CopyState(other->hash_);
    finalized_ = other->finalized_;
  }

  std::unique_ptr<MAC> Clone() const override {
    auto copy = std::make_unique<HMACTmpl>();
    copy->CopyState(this);
    return copy;
  }

 private:
  static inline ztl::LazyStaticPtr<const HMACTraits, int, int> kTraits{
      kBlockSize, kDigestSize};

  uint8_t key_block_[kBlockSize] = {};
  uint8_t pad_block_[kBlockSize] = {};
  uint8_t output_[kDigestSize] = {};
  Hash hash_;
  bool finalized_ = false;
};

class HMAC_SHA1_Impl final : public HMACTmpl<SHA1Impl> {};
class HMAC_SHA256_Impl final : public HMACTmpl<SHA256Impl> {};
class HMAC_SHA512_Impl final : public HMACTmpl<SHA512Impl> {};

namespace internal {

// The public handles: each owns one implementation and forwards to it.
template <typename Self, typename Impl>
class HMACHandle : public HMAC {
 public:
  HMACHandle() : h_(std::make_unique<Impl>()) {}

  using HMAC::SetKey;
  using HMAC::Update;
  void SetKey(const void* key, int len) override { h_->SetKey(key, len); }
  void Reset() override { h_->Reset(); }
  void Update(const void* data, int len) override { h_->Update(data, len); }
  const uint8_t* DigestData() override { return h_->DigestData(); }
  std::string GetName() const override { return h_->GetName(); }
  const MACTraits* GetTraits() const override { return h_->GetTraits(); }

  // A finished code stays finished in the copy.
  std::unique_ptr<MAC> Clone() const override {
    auto copy = std::make_unique<Self>();
    copy->h_->CopyState(h_.get());
    return copy;
  }

 private:
  std::unique_ptr<Impl> h_;
};

}  // namespace internal

class HMAC_SHA1 final : public internal::HMACHandle<HMAC_SHA1, HMAC_SHA1_Impl> {
};
class HMAC_SHA256 final
    : public internal::HMACHandle<HMAC_SHA256, HMAC_SHA256_Impl> {};
class HMAC_SHA512 final
    : public internal::HMACHandle<HMAC_SHA512, HMAC_SHA512_Impl> {};

}  // namespace security

#endif  // SECURITY_UTIL_HMAC_H_
