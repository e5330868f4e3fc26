#include "security/util/hmac.h"

#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <string>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "security/util/constant_time.h"

namespace security {
namespace {

struct HmacAlgorithm {
  std::string name;
  std::function<std::unique_ptr<MAC>()> make;
  const char* openssl_digest;
  int block_size;
  int digest_size;
};

const HmacAlgorithm kAlgorithms[] = {
    {"HMAC-SHA1", [] { return std::make_unique<HMAC_SHA1>(); }, "SHA1", 64,
     20},
    {"HMAC-SHA256", [] { return std::make_unique<HMAC_SHA256>(); }, "SHA256",
     64, 32},
    {"HMAC-SHA512", [] { return std::make_unique<HMAC_SHA512>(); }, "SHA512",
     128, 64},
};

std::string HexDigest(const std::string& bytes) { return absl::BytesToHexString(bytes); }

// libcrypto's one-shot HMAC, the reference.
std::string ReferenceHmac(const char* digest, const std::string& key,
                          const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  size_t len = 0;
  EVP_Q_mac(nullptr, "HMAC", nullptr, digest, nullptr, key.data(), key.size(),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(),
            out, sizeof(out), &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string Code(MAC& mac, const std::string& key, const std::string& data) {
  mac.SetKey(key);
  mac.Update(data);
  return mac.Digest();
}

TEST(HmacTest, PublishedTestValues) {
  struct Case {
    int algorithm;
    std::string key;
    std::string data;
    std::string hex;
  };
  const std::string k0b(20, '\x0b');
  const std::string jefe = "Jefe";
  const std::string jefe_data = "what do ya want for nothing?";
  const std::string hash_key_first =
      "Test Using Larger Than Block-Size Key - Hash Key First";
  const Case cases[] = {
      // RFC 2202
      {0, k0b, "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {0, jefe, jefe_data, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {0, std::string(80, '\xaa'), hash_key_first,
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      // RFC 4231
      {1, k0b, "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {1, jefe, jefe_data,
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {1, std::string(131, '\xaa'), hash_key_first,
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {2, k0b, "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
       "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
      {2, jefe, jefe_data,
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
       "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
      {2, std::string(131, '\xaa'), hash_key_first,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
       "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
  };
  for (const Case& c : cases) {
    auto mac = kAlgorithms[c.algorithm].make();
    EXPECT_EQ(HexDigest(Code(*mac, c.key, c.data)), c.hex)
        << mac->GetName() << " key size " << c.key.size();
  }
}

TEST(HmacTest, KeysAroundTheBlockSizeMatchLibcrypto) {
  for (const HmacAlgorithm& algorithm : kAlgorithms) {
    for (int key_size : {0, algorithm.block_size - 1, algorithm.block_size,
                         algorithm.block_size + 1}) {
      std::string key(key_size, '\0');
      for (int i = 0; i < key_size; ++i) key[i] = static_cast<char>(i * 7 + 1);
      auto mac = algorithm.make();
      EXPECT_EQ(HexDigest(Code(*mac, key, "message")),
                HexDigest(ReferenceHmac(algorithm.openssl_digest, key, "message")))
          << algorithm.name << " key size " << key_size;
    }
  }
}

TEST(HmacTest, DigestTwiceResetPiecesAndClones) {
  for (const HmacAlgorithm& algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm.name);
    auto mac = algorithm.make();
    const std::string whole = Code(*mac, "key", "abcdef");
    EXPECT_EQ(mac->Digest(), whole);
    EXPECT_EQ(static_cast<int>(whole.size()), algorithm.digest_size);

    mac->Reset();
    mac->Update("abc");
    auto running = mac->Clone();
    mac->Update("d", 1);
    mac->Update("ef");
    EXPECT_EQ(mac->Digest(), whole);
    running->Update("def");
    EXPECT_EQ(running->Digest(), whole);

    auto finished = mac->Clone();
    EXPECT_EQ(finished->Digest(), whole);
    EXPECT_EQ(finished->GetName(), algorithm.name);
  }
}

TEST(HmacTest, TraitsAndNames) {
  for (const HmacAlgorithm& algorithm : kAlgorithms) {
    auto mac = algorithm.make();
    EXPECT_EQ(mac->GetName(), algorithm.name);
    EXPECT_EQ(mac->GetTraits()->digest_size(), algorithm.digest_size);
    EXPECT_EQ(mac->GetTraits()->input_block_size(), algorithm.block_size);
    EXPECT_EQ(mac->GetTraits(), algorithm.make()->GetTraits());
  }
}

TEST(ConstantTimeTest, AreEqualArrays) {
  EXPECT_FALSE(ConstantTime::AreEqualArrays("abc", 3, "abcd", 4));
  EXPECT_TRUE(ConstantTime::AreEqualArrays("", 0, "", 0));
  EXPECT_TRUE(ConstantTime::AreEqualArrays("abcd", 4, "abcd", 4));
  EXPECT_FALSE(ConstantTime::AreEqualArrays("abcd", 4, "abce", 4));
  EXPECT_FALSE(ConstantTime::AreEqualArrays("xbcd", 4, "abcd", 4));
}

}  // namespace
}  // namespace security
