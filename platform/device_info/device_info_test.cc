#include "platform/device_info/device_info.h"

#include <cstdlib>

#include "gtest/gtest.h"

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

}  // namespace
}  // namespace platform
