// The digest implementation shared by all algorithms, over libcrypto's EVP
// interface; and the public handle classes' common body.
#ifndef SECURITY_UTIL_MERKLEDAMGAARD_INL_H_
#define SECURITY_UTIL_MERKLEDAMGAARD_INL_H_

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/string_view.h"
#include "security/util/merkledamgaard.h"

namespace security {

// `Name::kName` is both the algorithm's name and libcrypto's name for it.
template <typename Name, int kInputBlockSize, int kDigestSize>
class OpenSSLHash : public MerkleDamgaard {
 public:
  static constexpr int kBlockSize = kInputBlockSize;
  static constexpr int kSize = kDigestSize;

  OpenSSLHash() : ctx_(EVP_MD_CTX_new()) {
    CHECK(ctx_ != nullptr) << "out of memory for a " << Name::kName
                           << " context";
    Reset();
  }
  ~OpenSSLHash() override {
    EVP_MD_CTX_free(ctx_);  // wipes the context
    OPENSSL_cleanse(digest_, sizeof(digest_));
  }

  void Reset() override {
    EVP_DigestInit_ex(ctx_, Algorithm(), nullptr);
    std::memset(digest_, 0, sizeof(digest_));
    finalized_ = false;
  }

  using MerkleDamgaard::Update;
  void Update(const void* data, int len) override {
    if (finalized_) {
      // libcrypto refuses to go on after its final step, so the bytes are
      // dropped; the object's digest is meaningless until Reset either way.
      LOG(LEVEL(internal::UpdateAfterFinalizationSeverity()))
          << "Calling Update on a MerkleDamgaard hash function after "
             "finalization (a call to Digest) is undefined.";
      return;
    }
    EVP_DigestUpdate(ctx_, data, static_cast<size_t>(len));
  }

  const uint8_t* DigestData() override {
    if (!finalized_) {
      EVP_DigestFinal_ex(ctx_, digest_, nullptr);
      finalized_ = true;
    }
    return digest_;
  }

  int DigestSize() const override { return kDigestSize; }

  const Traits* GetTraits() const override {
    static const Traits* const traits = new Traits(kDigestSize);
    return traits;
  }

  void CopyState(const MerkleDamgaard& other) override {
    const auto* source = dynamic_cast<const OpenSSLHash*>(&other);
    CHECK(source != nullptr) << "CopyState from another algorithm than "
                             << Name::kName;
    EVP_MD_CTX_copy_ex(ctx_, source->ctx_);
    std::memcpy(digest_, source->digest_, sizeof(digest_));
    finalized_ = source->finalized_;
  }

  // Copies the running context only; the copy starts unfinalized.
  std::unique_ptr<MerkleDamgaard> Clone() const override {
    auto copy = std::make_unique<OpenSSLHash>();
    EVP_MD_CTX_copy_ex(copy->ctx_, ctx_);
    return copy;
  }

  std::string GetName() const override { return Name::kName; }

  bool finalized() const { return finalized_; }

 private:
  // Fetched once; explicit fetching spares libcrypto a lookup per Reset.
  static const EVP_MD* Algorithm() {
    static const EVP_MD* const md = [] {
      EVP_MD* fetched = EVP_MD_fetch(nullptr, Name::kName, nullptr);
      CHECK(fetched != nullptr)
          << "libcrypto has no " << Name::kName << " digest";
      return fetched;
    }();
    return md;
  }

  EVP_MD_CTX* ctx_;
  uint8_t digest_[kDigestSize];
  bool finalized_ = false;
};

namespace internal {

// The public handle classes: each owns one implementation object and
// forwards to it. Clone, which checks its state, is each class's own.
template <typename Impl>
class DigestHandle : public MerkleDamgaard {
 public:
  void Reset() override { h_->Reset(); }
  void Update(const void* data, int len) override { h_->Update(data, len); }
  void Update(absl::string_view data) override { h_->Update(data); }
  const uint8_t* DigestData() override { return h_->DigestData(); }
  int DigestSize() const override { return h_->DigestSize(); }
  std::string Digest() override { return h_->Digest(); }
  const Traits* GetTraits() const override { return h_->GetTraits(); }
  void CopyState(const MerkleDamgaard& other) override {
    const auto* source = dynamic_cast<const DigestHandle*>(&other);
    CHECK(source != nullptr) << "CopyState from another algorithm than "
                             << h_->GetName();
    h_->CopyState(*source->h_);
  }
  std::string GetName() const override { return h_->GetName(); }

 protected:
  DigestHandle() : h_(std::make_unique<Impl>()) {}

  std::unique_ptr<Impl> h_;
};

}  // namespace internal
}  // namespace security

#endif  // SECURITY_UTIL_MERKLEDAMGAARD_INL_H_
