#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"

#include <cstdint>
#include <limits>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"
#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/file_manager/file_manager.h"

namespace {

using Util = VANTRx_FQWFlagwellUtil;

TEST(FlagwellUtilTest, AppVersionAsInteger) {
  struct Case {
    const char* version;
    int64_t major, minor, patch;
    int64_t expected;
  } cases[] = {
      {"10.0.1", 2, 2, 2, 100001},
      {"1.2.3", 6, 6, 6, 1000002000003},
      {"1.2.3", 2, 2, 2, 10203},
      {"1.2.3", 6, 6, 7, 0},
      {"1.2.3", 0, 6, 6, 0},
      {"1.2.3", -1, 6, 6, 0},
      {"1234567", 6, 6, 6, 999999000000000000},
      {"1.2.3.4", 1, 1, 1, 123},
      {" +7x.0009.z", 2, 2, 2, 70900},
      {"", 6, 6, 6, 0},
      {"-3.1", 2, 2, 2, -29900},
      {"-9223372036854775807.0.0", 6, 6, 6, 0},
      {"-9223372036854775808", 1, 1, 16, 0},
      {"99999999999999999999999.99999999999999999999.9", 6, 6, 6,
       999999999999000009},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Util::appVersionAsInteger(c.version, c.major, c.minor, c.patch),
              c.expected)
        << c.version << " " << c.major << "," << c.minor << "," << c.patch;
  }
  EXPECT_EQ(Util::appVersionAsIntegerWithStandardWidthFromString("1.2.3"),
            1000002000003);
  EXPECT_EQ(Util::appVersionAsInteger("1.2.3", 2), 10203);
  absl::SetFlag(&FLAGS_main_bundle_version, "4.5.6");
  EXPECT_EQ(Util::appVersionAsIntegerWithStandardWidth(), 4000005000006);
  EXPECT_EQ(Util::appVersionAsIntegerWithWidth(1), 456);
  absl::SetFlag(&FLAGS_main_bundle_version, "");
  EXPECT_EQ(Util::intPow(10, 0), 1);
  EXPECT_EQ(Util::intPow(-3, 3), -27);
}

TEST(FlagwellUtilTest, PackageNames) {
  std::string single = Util::bundleNamespacedPackage("p", "com.example.app", false);
  std::string multi = Util::bundleNamespacedPackage("p", "com.example.app", true);
  EXPECT_EQ(single, "p#com.example.app");
  EXPECT_EQ(multi, "p#@com.example.app");
  EXPECT_FALSE(Util::fqw_isMultiCommitPackage(single));
  EXPECT_TRUE(Util::fqw_isMultiCommitPackage(multi));
  EXPECT_FALSE(Util::fqw_isMultiCommitPackage("p@#x"));
  EXPECT_FALSE(Util::fqw_isMultiCommitPackage("p#"));
  EXPECT_EQ(Util::fqw_staticPackageFromDynamicPackage(single, nullptr), "p");
  EXPECT_EQ(Util::fqw_staticPackageFromDynamicPackage(multi, nullptr), "p");
  EXPECT_EQ(Util::fqw_staticPackageFromDynamicPackage("plain", nullptr), "plain");
  platform::ErrorPtr error;
  EXPECT_EQ(Util::fqw_staticPackageFromDynamicPackage("a#b#c", &error),
            absl::nullopt);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), "com.quillon.flagwell");
  EXPECT_EQ(error->code(), -1);

  EXPECT_EQ(Util::fqw_flagwellPackageName().rfind(
                "com.quillon.ios.client.flagwell#", 0),
            0u);
  EXPECT_TRUE(Util::fqw_isFlagwellPackage(Util::fqw_flagwellPackageName()));
  EXPECT_FALSE(Util::fqw_isFlagwellPackage(absl::nullopt));
  EXPECT_FALSE(Util::fqw_isFlagwellPackage(std::string("com.quillon.ios")));
}

TEST(FlagwellUtilTest, ErrorsAndTheirTests) {
  platform::ErrorPtr error;
  EXPECT_FALSE(VANTRx_FQWFlagwellError::error(&error, kFQWErrorNoCommit));
  EXPECT_TRUE(Util::fqw_isNoCommitError(error));
  EXPECT_FALSE(Util::fqw_isNotRegisteredError(error));
  platform::ErrorPtr earlier = error;
  EXPECT_FALSE(VANTRx_FQWFlagwellError::fileError(&error));
  EXPECT_EQ(error->code(), -10);
  EXPECT_EQ(error->underlying_error(), earlier);
  error = nullptr;
  VANTRx_FQWFlagwellError::fileError(&error);
  EXPECT_EQ(error->underlying_error(), nullptr);
  EXPECT_FALSE(VANTRx_FQWFlagwellError::error(nullptr, -2));
  EXPECT_FALSE(Util::fqw_isNotRegisteredError(
      platform::Error::Make("other", -2, {})));
}

TEST(FlagwellUtilTest, AccountsBundlesAndDirectories) {
  auto vessa = VANTRx_KZPVessaAccountID::accountIDWithVessaID("123");
  EXPECT_EQ(Util::obfuscatedVessaIDFromKZPAccountID(vessa.get()), "123");
  EXPECT_EQ(Util::obfuscatedVessaIDFromKZPAccountID(
                VANTRx_KZPNoAccountID::sharedInstance().get()),
            "");
  EXPECT_EQ(Util::obfuscatedVessaIDFromKZPAccountID(nullptr), "");

  FQWBundle extension{"/Apps/Host.APP/PlugIns/Share.appex", "ext",
                      {{"NSExtension", ""}}};
  EXPECT_TRUE(Util::fqw_isAppExtensionBundle(extension));
  EXPECT_FALSE(Util::fqw_isAppExtensionBundle(FQWBundle{}));
  absl::optional<FQWBundle> app = Util::fqw_mainAppBundleForBundle(extension);
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->path, "/Apps/Host.APP");
  EXPECT_EQ(Util::fqw_mainAppBundleForBundle(FQWBundle{"/usr/bin", "", {}}),
            absl::nullopt);
  EXPECT_EQ(Util::fqw_mainAppBundleForBundle(FQWBundle{}), absl::nullopt);

  std::string root = ::testing::TempDir() + "/flagwell_util_dirs";
  platform::FileManager::RemoveItem(root, nullptr);
  EXPECT_TRUE(Util::fqw_createDirectoryIfMissing(root + "/a/b", nullptr));
  EXPECT_TRUE(Util::fqw_createDirectoryIfMissing(root + "/a/b", nullptr));
  ASSERT_TRUE(platform::FileManager::WriteFileAtomically(root + "/file", "",
                                                         nullptr));
  EXPECT_FALSE(Util::fqw_createDirectoryIfMissing(root + "/file", nullptr));

  Util::fqw_setDefaultDirectory(root);
  EXPECT_EQ(Util::fqw_defaultFlagwellDirectory(), root);
  Util::fqw_setDefaultDirectory(absl::nullopt);
  // No app group is granted here.
  EXPECT_EQ(Util::fqw_defaultFlagwellDirectory(), absl::nullopt);
  platform::FileManager::RemoveItem(root, nullptr);

  std::string uuid = Util::fqw_uuid();
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_NE(uuid, Util::fqw_uuid());
}

}  // namespace
