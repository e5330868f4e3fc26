#include "platform/app_services/app_services.h"

#include <unistd.h>

#include <cstdlib>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AppServicesTest, BundlePathDefaultsToExecutableDirectory) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  std::string path(exe, n);
  EXPECT_EQ(AppServices::BundlePath(), path.substr(0, path.rfind('/')));
  AppServices::SetBundlePath("/opt/app");
  EXPECT_EQ(AppServices::BundlePath(), "/opt/app");
  AppServices::SetBundlePath("");
  EXPECT_EQ(AppServices::BundlePath(), path.substr(0, path.rfind('/')));
}

TEST(AppServicesTest, UserDirectoriesFromRootsOrEnvironment) {
  setenv("XDG_CACHE_HOME", "/x/cache", 1);
  setenv("XDG_DOCUMENTS_DIR", "/x/docs", 1);
  EXPECT_EQ(AppServices::CachesDirectory(), "/x/cache");
  EXPECT_EQ(AppServices::DocumentsDirectory(), "/x/docs");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(AppServices::CachesDirectory(), "/home/u/.cache");
  EXPECT_EQ(AppServices::DocumentsDirectory(), "/home/u/Documents");
  AppServices::SetCachesDirectory("/c");
  AppServices::SetDocumentsDirectory("/d");
  EXPECT_EQ(AppServices::CachesDirectory(), "/c");
  EXPECT_EQ(AppServices::DocumentsDirectory(), "/d");
  AppServices::SetCachesDirectory("");
  AppServices::SetDocumentsDirectory("");
}

TEST(AppServicesTest, SystemLogCapture) {
  {
    SystemLogCapture capture;
    AppServices::WriteSystemLog("one");
    AppServices::WriteSystemLog("two");
    EXPECT_THAT(capture.Messages(), ElementsAre("one", "two"));
  }
  SystemLogCapture again;
  EXPECT_THAT(again.Messages(), IsEmpty());
}

TEST(AppServicesTest, ClockAndMemory) {
  const uint64_t a = AppServices::TickCount();
  const uint64_t b = AppServices::TickCount();
  EXPECT_LE(a, b);
  uint32_t numerator = 0, denominator = 0;
  AppServices::TickTimebase(&numerator, &denominator);
  EXPECT_GT(numerator, 0u);
  EXPECT_GT(denominator, 0u);
  EXPECT_GT(AppServices::FreePhysicalMemory(), 0);
  EXPECT_GE(AppServices::ProcessorCount(), 1);
  EXPECT_FALSE(AppServices::CallStackSymbols().empty());
}

}  // namespace
}  // namespace platform
