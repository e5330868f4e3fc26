#include "base/time/zone_info_source.h"

#include <cstring>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "absl/time/civil_time.h"
#include "absl/time/time.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "security/util/md5.h"

namespace base_time {
namespace {

// A default factory that finds nothing and records what it was asked.
std::vector<std::string> asked;
std::unique_ptr<ZoneInfoSource> FindsNothing(const std::string& name) {
  asked.push_back(name);
  return nullptr;
}

class MarkerSource : public ZoneInfoSource {
 public:
  size_t Read(void*, size_t) override { return 0; }
  int Skip(size_t) override { return 0; }
};
std::unique_ptr<ZoneInfoSource> FindsEverything(const std::string& name) {
  asked.push_back(name);
  return std::make_unique<MarkerSource>();
}

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

constexpr char kWarning[] =
    "Falling back to critical America/Los_Angeles zoneinfo data";

TEST(ZoneInfoSourceTest, UnknownIsGmt) {
  asked.clear();
  auto source = CustomFactory("Etc/Unknown", &FindsEverything);
  EXPECT_NE(dynamic_cast<MarkerSource*>(source.get()), nullptr);
  EXPECT_THAT(asked, ::testing::ElementsAre("Etc/GMT"));

  // Through Abseil's loader: the hook is installed.
  absl::TimeZone unknown, gmt;
  ASSERT_TRUE(absl::LoadTimeZone("Etc/Unknown", &unknown));
  ASSERT_TRUE(absl::LoadTimeZone("Etc/GMT", &gmt));
  const absl::Time t = absl::FromUnixSeconds(1600000000);
  EXPECT_EQ(unknown.At(t).cs, gmt.At(t).cs);
  EXPECT_EQ(unknown.At(t).offset, 0);
}

TEST(ZoneInfoSourceTest, CriticalFallback) {
  for (const char* name : {"America/Los_Angeles", "crit:America/Los_Angeles"}) {
    asked.clear();
    testing::internal::CaptureStderr();
    auto source = CustomFactory(name, &FindsNothing);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(dynamic_cast<CriticalZoneInfoSource*>(source.get()), nullptr)
        << name;
    EXPECT_EQ(CountOf(log, kWarning), 1) << log;
    EXPECT_THAT(asked, ::testing::ElementsAre(name));
  }
  for (const char* name : {"mem:America/Los_Angeles", "Mars/Base"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(CustomFactory(name, &FindsNothing), nullptr) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // A default answer wins over the critical table.
  auto source = CustomFactory("America/Los_Angeles", &FindsEverything);
  EXPECT_NE(dynamic_cast<MarkerSource*>(source.get()), nullptr);
}

TEST(ZoneInfoSourceTest, CriticalData) {
  ASSERT_EQ(third_party_tz::zoneinfo_critical_size(), 1u);
  const third_party_tz::ZoneInfoEntry& entry =
      *third_party_tz::zoneinfo_critical_create();
  EXPECT_STREQ(entry.name, "America/Los_Angeles");
  const absl::string_view data(reinterpret_cast<const char*>(entry.data),
                               entry.size);
  EXPECT_TRUE(absl::StartsWith(data, "TZif2") ||
              absl::StartsWith(data, "TZif3"))
      << data.substr(0, 5);
  EXPECT_TRUE(absl::EndsWith(data, "\nPST8PDT,M3.2.0,M11.1.0\n"));
  security::MD5 md5;
  md5.Update(data);
  EXPECT_EQ(md5.Digest(),
            std::string(reinterpret_cast<const char*>(entry.digest), 16));
}

TEST(ZoneInfoSourceTest, CriticalZoneLoads) {
  // Abseil loads each zone once per process.
  lw_testing::ExpectInFreshProcess([] {
    // No file has this name, so Abseil's loader ends at the critical table.
    testing::internal::CaptureStderr();
    absl::TimeZone zone;
    ASSERT_TRUE(absl::LoadTimeZone("crit:America/Los_Angeles", &zone));
    EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), kWarning), 1);
    // 2020-07-01 12:00 UTC is 05:00 daylight time; 2020-01-01 12:00 is 04:00.
    EXPECT_EQ(zone.At(absl::FromCivil(absl::CivilHour(2020, 7, 1, 12),
                                      absl::UTCTimeZone()))
                  .cs,
              absl::CivilSecond(2020, 7, 1, 5, 0, 0));
    EXPECT_EQ(zone.At(absl::FromCivil(absl::CivilHour(2020, 1, 1, 12),
                                      absl::UTCTimeZone()))
                  .cs,
              absl::CivilSecond(2020, 1, 1, 4, 0, 0));
  });
}

TEST(MemZoneInfoSourceTest, ReadAndSkipStopAtTheEnd) {
  const char data[] = "abcdef";
  MemZoneInfoSource source(data, 6);
  char buffer[8] = {};
  EXPECT_EQ(source.Read(buffer, 2), 2u);
  EXPECT_EQ(absl::string_view(buffer, 2), "ab");
  EXPECT_EQ(source.Skip(1), 0);
  EXPECT_EQ(source.Read(buffer, 8), 3u);
  EXPECT_EQ(absl::string_view(buffer, 3), "def");
  EXPECT_EQ(source.Read(buffer, 8), 0u);
  EXPECT_EQ(source.Skip(100), 0);
  EXPECT_EQ(source.Read(buffer, 1), 0u);

  MemZoneInfoSource skipping(data, 6);
  EXPECT_EQ(skipping.Skip(100), 0);
  EXPECT_EQ(skipping.Read(buffer, 1), 0u);
  EXPECT_EQ(skipping.Version(), "");
}

const third_party_tz::ZoneInfoEntry kEmbedded[] = {
    {"Europe/Paris", "P", 1, {}},
    {"Europe/Rome", "R", 1, {}},
};

TEST(ZoneInfoSourceTest, EmbeddedTable) {
  third_party_tz::zoneinfo_embedded_create = [] { return kEmbedded; };
  third_party_tz::zoneinfo_embedded_size = [] { return size_t{2}; };
  third_party_tz::zoneinfo_embedded_version = [] { return "2099z"; };
  asked.clear();
  for (const char* name : {"Europe/Rome", "mem:Europe/Rome"}) {
    auto source = CustomFactory(name, &FindsNothing);
    ASSERT_NE(source, nullptr) << name;
    EXPECT_EQ(dynamic_cast<CriticalZoneInfoSource*>(source.get()), nullptr);
    char byte = 0;
    EXPECT_EQ(source->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'R');
    EXPECT_EQ(source->Version(), "2099z");
  }
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(CustomFactory("Europe/Berlin", &FindsNothing), nullptr);
  EXPECT_EQ(CustomFactory("Europe/Paris ", &FindsNothing), nullptr);
  third_party_tz::zoneinfo_embedded_create = nullptr;
  third_party_tz::zoneinfo_embedded_size = nullptr;
  third_party_tz::zoneinfo_embedded_version = nullptr;
}

}  // namespace
}  // namespace base_time
