#include "util/sig/hmacer.h"

#include <string>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "security/util/hmac.h"

namespace {

std::string OneShotHmacSha1(const std::string& key, const std::string& data) {
  security::HMAC_SHA1 mac;
  mac.SetKey(key);
  mac.Update(data);
  return mac.Digest();
}

TEST(HMACerTest, InitStartsAnIndependentCode) {
  const std::string key = "Jefe";
  HMACer hmacer(key.data(), key.size());
  const std::string first = "what do ya want for nothing?";
  hmacer.AddAllData(first.data(), first.size());
  unsigned len = 0;
  const unsigned char* sig = hmacer.GetSig(&len);
  ASSERT_EQ(len, 20u);
  const std::string code1(reinterpret_cast<const char*>(sig), len);
  EXPECT_EQ(absl::BytesToHexString(code1),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");

  hmacer.Init();
  const std::string second = "another message";
  hmacer.AddAllData(second.data(), 7);
  hmacer.AddAllData(second.data() + 7, second.size() - 7);
  sig = hmacer.GetSig(&len);
  ASSERT_EQ(len, 20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sig), len),
            OneShotHmacSha1(key, second));
}

}  // namespace
