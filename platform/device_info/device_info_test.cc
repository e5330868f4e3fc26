#include "platform/device_info/device_info.h"
#include "platform/device_info/random_uuid.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"

namespace platform {
namespace {

struct LanguageCase {
  const char* language;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  std::vector<std::string> expected;
};

void SetOrUnset(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

TEST(DeviceInfoTest, PreferredLanguagesFromTheEnvironment) {
  const LanguageCase cases[] = {
      {"fr_CA:de", "en_US.UTF-8", nullptr, nullptr, {"fr-CA", "de"}},
      {nullptr, "pt_BR.UTF-8@euro", "ja_JP", "ko_KR", {"pt-BR"}},
      {nullptr, "", "ja_JP.UTF-8", "ko_KR", {"ja-JP"}},
      {"", nullptr, nullptr, "es", {"es"}},
      {nullptr, nullptr, nullptr, "C.UTF-8", {}},
      {nullptr, nullptr, nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    SetOrUnset("LANGUAGE", c.language);
    SetOrUnset("LC_ALL", c.lc_all);
    SetOrUnset("LC_MESSAGES", c.lc_messages);
    SetOrUnset("LANG", c.lang);
    EXPECT_EQ(DeviceInfo::PreferredLanguages(), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-");
  }
  DeviceInfo::SetPreferredLanguagesForTesting(std::vector<std::string>{"it"});
  EXPECT_EQ(DeviceInfo::PreferredLanguages(), std::vector<std::string>{"it"});
  DeviceInfo::SetPreferredLanguagesForTesting(absl::nullopt);
}

TEST(DeviceInfoTest, MachineNameWithOverride) {
  EXPECT_FALSE(DeviceInfo::MachineName().empty());
  DeviceInfo::SetMachineNameForTesting("armv7l");
  EXPECT_EQ(DeviceInfo::MachineName(), "armv7l");
  DeviceInfo::SetMachineNameForTesting(absl::nullopt);
}

TEST(DeviceInfoTest, RegionFromTheLocaleVariables) {
  struct Case {
    const char* lc_all;
    const char* lang;
    absl::optional<std::string> expected;
  } cases[] = {
      {nullptr, "de_DE.UTF-8", "de"},
      {"pt_BR@euro", "de_DE", "br"},
      {nullptr, "es_419.UTF-8", "419"},
      {nullptr, "sr_Latn_RS", "rs"},
      {nullptr, "en", absl::nullopt},
      {nullptr, "C.UTF-8", absl::nullopt},
      {nullptr, nullptr, absl::nullopt},
  };
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    SetOrUnset("LC_ALL", c.lc_all);
    SetOrUnset("LANG", c.lang);
    EXPECT_EQ(DeviceInfo::RegionCode(), c.expected) << (c.lang ? c.lang : "(none)");
  }
  DeviceInfo::SetRegionCodeForTesting(absl::optional<std::string>());
  EXPECT_EQ(DeviceInfo::RegionCode(), absl::nullopt);
  DeviceInfo::SetRegionCodeForTesting(absl::nullopt);
}

TEST(DeviceInfoTest, TimeZoneAndSystemVersion) {
  EXPECT_FALSE(DeviceInfo::TimeZoneName().empty());
  EXPECT_FALSE(DeviceInfo::SystemVersion().empty());
  DeviceInfo::SetTimeZoneNameForTesting("Europe/Berlin");
  DeviceInfo::SetSystemVersionForTesting("17.2");
  EXPECT_EQ(DeviceInfo::TimeZoneName(), "Europe/Berlin");
  EXPECT_EQ(DeviceInfo::SystemVersion(), "17.2");
  DeviceInfo::SetTimeZoneNameForTesting(absl::nullopt);
  DeviceInfo::SetSystemVersionForTesting(absl::nullopt);
}

TEST(RandomUUIDTest, VersionFourTextAndFresh) {
  std::string a = NewRandomUUID();
  ASSERT_EQ(a.size(), 36u);
  for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-') << a;
  EXPECT_EQ(a[14], '4') << a;
  EXPECT_NE(std::string("89AB").find(a[19]), std::string::npos) << a;
  for (char c : a) {
    EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
        << a;
  }
  EXPECT_NE(a, NewRandomUUID());
}

TEST(DeviceInfoTest, VendorIdentifierIsMadeOncePerDataRootAndKept) {
  const std::string saved_root = absl::GetFlag(FLAGS_data_root);
  const std::string root =
      absl::StrCat(::testing::TempDir(), "/vendor_id_root_", getpid());
  absl::SetFlag(&FLAGS_data_root, root);
  const absl::optional<std::string> first = DeviceInfo::IdentifierForVendor();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), 36u);
  EXPECT_EQ((*first)[14], '4');
  EXPECT_EQ(DeviceInfo::IdentifierForVendor(), first);
  std::string kept;
  ASSERT_TRUE(FileManager::ReadFile(root + "/IdentifierForVendor", &kept, nullptr));
  EXPECT_EQ(kept, *first);

  // A damaged file is replaced by a new identifier.
  ASSERT_TRUE(FileManager::WriteFileAtomically(root + "/IdentifierForVendor", "junk", nullptr));
  const absl::optional<std::string> remade = DeviceInfo::IdentifierForVendor();
  ASSERT_TRUE(remade.has_value());
  EXPECT_NE(remade, first);
  EXPECT_EQ(DeviceInfo::IdentifierForVendor(), remade);

  DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>());
  EXPECT_EQ(DeviceInfo::IdentifierForVendor(), absl::nullopt);
  DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("X"));
  EXPECT_EQ(DeviceInfo::IdentifierForVendor(), "X");
  DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
  EXPECT_EQ(DeviceInfo::IdentifierForVendor(), remade);
  absl::SetFlag(&FLAGS_data_root, saved_root);
}

}  // namespace
}  // namespace platform
