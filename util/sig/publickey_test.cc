#include "util/sig/publickey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dh.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/escaping.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/sig/messagedigest.h"
#include "util/sig/privatekey.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

EVP_PKEY* Generate(const char* name, int bits) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, name, nullptr);
  EVP_PKEY* params = nullptr;
  EVP_PKEY* key = nullptr;
  if (std::string(name) == "DSA") {
    EVP_PKEY_paramgen_init(ctx);
    EVP_PKEY_CTX_set_dsa_paramgen_bits(ctx, bits);
    EVP_PKEY_paramgen(ctx, &params);
    EVP_PKEY_CTX_free(ctx);
    ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr);
    EVP_PKEY_keygen_init(ctx);
  } else {
    EVP_PKEY_keygen_init(ctx);
    if (std::string(name) == "RSA") EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits);
    if (std::string(name) == "DH") EVP_PKEY_CTX_set_dh_nid(ctx, NID_ffdhe2048);
    if (std::string(name) == "EC") {
      EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx, NID_X9_62_prime256v1);
    }
  }
  EVP_PKEY_keygen(ctx, &key);
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(params);
  return key;
}

// Keys are made once per test binary; each use takes a new reference.
EVP_PKEY* Ref(EVP_PKEY* key) {
  EVP_PKEY_up_ref(key);
  return key;
}
EVP_PKEY* Rsa2048() {
  static EVP_PKEY* key = Generate("RSA", 2048);
  return Ref(key);
}
EVP_PKEY* Rsa512() {
  static EVP_PKEY* key = Generate("RSA", 512);
  return Ref(key);
}
EVP_PKEY* Dsa() {
  static EVP_PKEY* key = Generate("DSA", 1024);
  return Ref(key);
}
EVP_PKEY* Dh() {
  static EVP_PKEY* key = Generate("DH", 0);
  return Ref(key);
}
EVP_PKEY* Ec() {
  static EVP_PKEY* key = Generate("EC", 0);
  return Ref(key);
}

PublicKey PublicPart(const PrivateKey& key) {
  std::string pem;
  EXPECT_TRUE(key.GetPublicKeyString(&pem));
  return PublicKey(pem);
}

std::string Message(size_t size) {
  std::string message(size, '\0');
  for (size_t i = 0; i < size; ++i) message[i] = static_cast<char>(i * 31 + 5);
  return message;
}

bool Logged(const absl::CaptureLogSink& capture, const std::string& text) {
  for (const auto& line : capture.Messages()) {
    if (line == text) return true;
  }
  return false;
}

TEST(EmbeddedSignatureTest, ShortAndLongFormsWith2048BitKey) {
  PrivateKey signer(Rsa2048());
  PublicKey verifier = PublicPart(signer);
  std::string signature, recovered;

  ASSERT_TRUE(signer.SignAndEmbedMessage(Message(127), &signature));
  EXPECT_EQ(signature.size(), 256u);
  ASSERT_TRUE(verifier.VerifyAndRecoverMessage(signature, &recovered));
  EXPECT_EQ(recovered, Message(127));

  {
    absl::CaptureLogSink capture;
    EXPECT_FALSE(signer.SignAndEmbedMessage(Message(128), &signature));
    EXPECT_TRUE(Logged(capture, "Embed overflow rejected"));
  }
  signer.allow_embed_overflow = true;
  ASSERT_TRUE(signer.SignAndEmbedMessage(Message(128), &signature));
  EXPECT_EQ(signature.size(), 256u);
  ASSERT_TRUE(verifier.VerifyAndRecoverMessage(signature, &recovered));
  EXPECT_EQ(recovered, Message(128));
}

TEST(EmbeddedSignatureTest, BlockCapacityAndOverflowWith512BitKey) {
  PrivateKey signer(Rsa512());
  signer.allow_embed_overflow = true;
  PublicKey verifier = PublicPart(signer);
  struct Case {
    size_t length;
    size_t signature_size;
  };
  // Short form up to 31 bytes; the long form keeps 29 in the block.
  for (const Case& c : {Case{1, 64}, Case{31, 64}, Case{32, 67}, Case{30, 64},
                        Case{100, 64 + 71}, Case{32767, 64 + 32767 - 29}}) {
    std::string signature, recovered;
    ASSERT_TRUE(signer.SignAndEmbedMessage(Message(c.length), &signature))
        << c.length;
    EXPECT_EQ(signature.size(), c.signature_size) << c.length;
    ASSERT_TRUE(verifier.VerifyAndRecoverMessage(signature, &recovered))
        << c.length;
    EXPECT_EQ(recovered, Message(c.length));
  }
}

TEST(EmbeddedSignatureTest, FreshRandomBytesPerSignature) {
  PrivateKey signer(Rsa512());
  std::string first, second, recovered;
  ASSERT_TRUE(signer.SignAndEmbedMessage("same", &first));
  ASSERT_TRUE(signer.SignAndEmbedMessage("same", &second));
  EXPECT_NE(first, second);
  EXPECT_TRUE(signer.VerifyAndRecoverMessage(first, &recovered));
  EXPECT_TRUE(signer.VerifyAndRecoverMessage(second, &recovered));
  EXPECT_EQ(recovered, "same");
}

TEST(EmbeddedSignatureTest, EverySingleBitFlipFails) {
  PrivateKey signer(Rsa512());
  signer.allow_embed_overflow = true;
  PublicKey verifier = PublicPart(signer);
  for (size_t length : {20, 100}) {
    std::string signature;
    ASSERT_TRUE(signer.SignAndEmbedMessage(Message(length), &signature));
    for (size_t bit = 0; bit < signature.size() * 8; ++bit) {
      std::string tampered = signature;
      tampered[bit / 8] ^= static_cast<char>(1 << (bit % 8));
      std::string out = "unchanged";
      EXPECT_FALSE(verifier.VerifyAndRecoverMessage(tampered, &out))
          << "length " << length << " bit " << bit;
      EXPECT_TRUE(out == "unchanged" || out == "VERIFICATION FAILURE") << out;
    }
  }
}

TEST(EmbeddedSignatureTest, RefusedInputs) {
  PrivateKey signer(Rsa2048());
  signer.allow_embed_overflow = true;
  std::string out = "unchanged";
  absl::CaptureLogSink capture;
  EXPECT_FALSE(signer.SignAndEmbedMessage("", &out));
  EXPECT_TRUE(Logged(capture, "Invalid empty input"));
  EXPECT_FALSE(signer.SignAndEmbedMessage(Message(32768), &out));
  EXPECT_TRUE(Logged(capture, "Input too large (>= 32K)"));
  PrivateKey dsa(Dsa());
  EXPECT_FALSE(dsa.SignAndEmbedMessage("m", &out));
  EXPECT_TRUE(Logged(capture, "Invalid key type"));
  EXPECT_EQ(out, "unchanged");

  // A signature shorter than the modulus, and one from another key.
  PrivateKey other(Rsa512());
  std::string signature;
  ASSERT_TRUE(other.SignAndEmbedMessage("m", &signature));
  EXPECT_FALSE(other.VerifyAndRecoverMessage(signature.substr(1), &out));
  EXPECT_FALSE(PrivateKey(Generate("RSA", 512))
                   .VerifyAndRecoverMessage(signature, &out));
  EXPECT_FALSE(dsa.VerifyAndRecoverMessage(signature, &out));
}

TEST(SignatureTest, SignAndVerifyRsaAndDsa) {
  for (EVP_PKEY* key : {Rsa2048(), Dsa(), Ec()}) {
    PrivateKey signer(key);
    SCOPED_TRACE(signer.get_public_key_type());
    PublicKey verifier = PublicPart(signer);
    std::string signature;
    ASSERT_TRUE(signer.Sign("some data", &signature));
    EXPECT_TRUE(verifier.Verify("some data", signature));
    EXPECT_FALSE(verifier.Verify("some dat4", signature));
    std::string tampered = signature;
    tampered[tampered.size() / 2] ^= 1;
    EXPECT_FALSE(verifier.Verify("some data", tampered));

    absl::Cord cord("some ");
    cord.Append(absl::Cord(std::string(600, 'x')));
    ASSERT_TRUE(signer.Sign("some " + std::string(600, 'x'), &signature));
    EXPECT_TRUE(verifier.VerifyCord(cord, signature));

    // Streamed: signing and verifying leave the running digest as it was.
    signer.Update("some ", 5);
    verifier.Update("some ", 5);
    signer.Update("data", 4);
    verifier.Update("data", 4);
    ASSERT_TRUE(signer.Sign(&signature));
    EXPECT_TRUE(verifier.Verify(signature));
    EXPECT_TRUE(verifier.Verify(signature));
    verifier.Reset();
    EXPECT_FALSE(verifier.Verify(signature));
  }
}

TEST(SignatureTest, NonDefaultDigestEngine) {
  PrivateKey signer(Rsa2048());
  PublicKey verifier = PublicPart(signer);
  signer.SetNonDefaultDigestEngine(EVP_sha256());
  std::string signature;
  ASSERT_TRUE(signer.Sign("data", &signature));
  EXPECT_FALSE(verifier.Verify("data", signature));
  verifier.SetNonDefaultDigestEngine(EVP_sha256());
  EXPECT_TRUE(verifier.Verify("data", signature));
}

TEST(PublicKeyTest, DescribesKeys) {
  EXPECT_EQ(PublicKey(Rsa2048()).get_public_key_type(), "PK_RSA");
  EXPECT_EQ(PublicKey(Dsa()).get_public_key_type(), "PK_DSA");
  EXPECT_EQ(PublicKey(Dh()).get_public_key_type(), "PK_DH");
  EXPECT_EQ(PublicKey(Ec()).get_public_key_type(), "PK_EC");
  EXPECT_EQ(PublicKey(Ec()).get_evp_pkey_type(), 408);
  EXPECT_EQ(PublicKey().get_public_key_type(), "PK_undefined");

  PublicKey rsa(Rsa2048());
  EXPECT_EQ(rsa.RawSize(), 256);
  EXPECT_EQ(rsa.get_rsa_key_size_in_bits(), 2048);
  EXPECT_EQ(*rsa.get_rsa_exponent_hex(), "010001");
  EXPECT_EQ(rsa.get_rsa_modulus_hex()->size(), 512u);
  EXPECT_EQ(PublicKey(Ec()).RawSize(), 0);
  EXPECT_EQ(PublicKey(Ec()).get_rsa_key_size_in_bits(), 0);
  EXPECT_EQ(PublicKey(Ec()).get_rsa_modulus_hex().status().code(),
            absl::StatusCode::kInvalidArgument);
  EXPECT_THAT(rsa.ToString(), HasSubstr("Public-Key: (2048 bit)"));

  std::string pem, der;
  ASSERT_TRUE(rsa.GetPublicKeyString(&pem));
  ASSERT_TRUE(rsa.GetPublicKeyBinaryString(&der));
  EXPECT_THAT(pem, StartsWith("-----BEGIN PUBLIC KEY-----"));
  EXPECT_EQ(rsa.GetID(), Sha1_Hash(pem.data(), pem.size()));
  EXPECT_EQ(rsa.GetID().size(), 20u);

  PublicKey from_der(der);
  ASSERT_TRUE(from_der.IsValid());
  EXPECT_EQ(from_der.GetID(), rsa.GetID());

  PublicKey moved(std::move(from_der));
  EXPECT_TRUE(moved.IsValid());
  from_der = std::move(moved);
  EXPECT_EQ(from_der.GetID(), rsa.GetID());
}

TEST(PublicKeyTest, PrecomputedArray) {
  PublicKey rsa(Rsa2048());
  ASSERT_EQ(rsa.PrecomputedArrayInitializer(nullptr, 0), 129);
  std::vector<uint32_t> values(129, 0xDEADBEEF);
  EXPECT_EQ(rsa.PrecomputedArrayInitializer(values.data(), 128), 0);
  EXPECT_EQ(values[0], 0xDEADBEEF);
  ASSERT_EQ(rsa.PrecomputedArrayInitializer(values.data(), 129), 129);

  // Checked against libcrypto's own arithmetic.
  BIGNUM* n = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(rsa.get_evp_pkey(), OSSL_PKEY_PARAM_RSA_N, &n),
            1);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* rr = BN_new();
  BN_set_bit(rr, 2 * 2048);
  BN_mod(rr, rr, n, ctx);
  BIGNUM* word = BN_copy(BN_new(), n);
  BN_mask_bits(word, 32);
  EXPECT_EQ(values[0] * static_cast<uint32_t>(BN_get_word(word)), 0xFFFFFFFFu);
  for (int i = 0; i < 64; ++i) {
    BN_rshift(word, rr, 32 * i);
    BN_mask_bits(word, 32);
    EXPECT_EQ(values[2 * i + 1], BN_get_word(word)) << i;
    BN_rshift(word, n, 32 * i);
    BN_mask_bits(word, 32);
    EXPECT_EQ(static_cast<uint32_t>(values[2 * i + 1] + values[2 * i + 2]),
              BN_get_word(word))
        << i;
  }
  BN_free(word);
  BN_free(rr);
  BN_free(n);
  BN_CTX_free(ctx);
  EXPECT_EQ(PublicKey(Ec()).PrecomputedArrayInitializer(nullptr, 0), 0);
}

TEST(PublicKeyTest, UnreadableKeyFailsWithoutCrashing) {
  PublicKey key("neither PEM nor DER");
  EXPECT_FALSE(key.IsValid());
  std::string out = "unchanged";
  EXPECT_FALSE(key.Verify("data", "signature"));
  EXPECT_FALSE(key.VerifyCord(absl::Cord("data"), "signature"));
  EXPECT_FALSE(key.Verify("signature"));
  EXPECT_FALSE(key.VerifyAndRecoverMessage(std::string(64, 'x'), &out));
  EXPECT_FALSE(key.GetPublicKeyString(&out));
  EXPECT_FALSE(key.GetPublicKeyBinaryString(&out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(key.RawSize(), 0);
  EXPECT_EQ(key.get_rsa_key_size_in_bits(), 0);
  EXPECT_EQ(key.PrecomputedArrayInitializer(nullptr, 0), 0);
  EXPECT_EQ(key.get_rsa_exponent_hex().status(),
            absl::InvalidArgumentError("Not a valid RSA key"));
  EXPECT_THAT(key.ToString(), StartsWith("Key could not be printed.\n"));

  PrivateKey private_key("-----BEGIN PRIVATE KEY-----\nAAAA\n", nullptr);
  EXPECT_FALSE(private_key.IsValid());
  EXPECT_FALSE(private_key.Sign("data", &out));
  EXPECT_FALSE(private_key.Sign(&out));
  EXPECT_FALSE(private_key.SignAndEmbedMessage("data", &out));
  EXPECT_EQ(out, "unchanged");

  EXPECT_DEATH(key.GetID(), "IsValid()");
}

TEST(Sha1Test, DigestContinuesAndClones) {
  Sha1 sha;
  sha.Update("ab", 2);
  auto clone = sha.Clone();
  EXPECT_EQ(sha.Digest(), Sha1_Hash("ab", 2));
  sha.Update("c", 1);
  EXPECT_EQ(absl::BytesToHexString(sha.Digest()),
            "a9993e364706816aba3e25717850c26c9cd0d89d");
  clone->Update("c", 1);
  EXPECT_EQ(clone->Digest(), sha.Digest());
  sha.Reset();
  EXPECT_EQ(sha.Digest(), Sha1_Hash("", 0));
  EXPECT_EQ(sha.GetDigestLength(), 20);
  EXPECT_EQ(sha.GetMDBlockSize(), 64);
}

}  // namespace
