#include "util/os/core/image_info.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "base/quillon_initializer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace util_os_core {
namespace {

using ::testing::ElementsAre;

constexpr char kPrefix[] = "https://symbolize.invalid/r/?trace=";

TEST(SymbolizeURLTest, AddressesAndImages) {
  const void* pcs[] = {reinterpret_cast<void*>(0x1000),
                       reinterpret_cast<void*>(0x2001)};
  EXPECT_EQ(GetSymbolizeURL(pcs, 2), std::string(kPrefix) + "1000,2000&map=");
  EXPECT_EQ(GetSymbolizeURL(pcs, 0), std::string(kPrefix) + "&map=");
  const void* null_pcs[] = {nullptr, nullptr};
  EXPECT_EQ(GetSymbolizeURL(null_pcs, 2), std::string(kPrefix) + "0,0&map=");

  ImageInfo first{"/bin/a", "aa11", 0x1000, 0x100, 0};
  ImageInfo unused{"/lib/b", "bb22", 0x5000, 0x100, 0};
  ImageInfo third{"/lib/c", "cc33", 0x2000, 0x100, 0x40};
  image_info_internal::PublishBuildIds({first, unused, third});
  EXPECT_EQ(GetSymbolizeURL(pcs, 2),
            std::string(kPrefix) + "1000,2000&map=aa11:1000-1100,cc33:2000-2100@40");
  const BuildIdRecord* const* records = SignalSafeInitialLinkerBuildIDs();
  ASSERT_NE(records, nullptr);
  EXPECT_STREQ(records[1]->path, "/lib/b");
  EXPECT_EQ(records[3], nullptr);
  image_info_internal::PublishBuildIds({});

  std::string with_newline;
  void* raw[] = {reinterpret_cast<void*>(0xab)};
  DumpSymbolizeURLWithNewline(
      raw, 1,
      [](const char* text, void* arg) {
        static_cast<std::string*>(arg)->append(text);
      },
      &with_newline);
  EXPECT_EQ(with_newline, std::string(kPrefix) + "ab&map=\n");
}

TEST(SymbolizeURLDeathTest, BadArguments) {
  const void* pcs[] = {nullptr};
  EXPECT_DEATH(GetSymbolizeURL(pcs, -1), "depth >= 0");
  EXPECT_DEATH(GetSymbolizeURL(nullptr, 1), "stack != nullptr");
}

TEST(ImageInfoTest, NotImplemented) {
  absl::CaptureLogSink capture;
  std::vector<ImageInfo> images(1);
  EXPECT_FALSE(GetImageInfo(&images));
  EXPECT_EQ(images.size(), 1u);
  const SegmentMapping mapping =
      GetSegmentMapping(images[0], internal::ElfSegmentInfo());
  EXPECT_EQ(mapping.start, 0u);
  EXPECT_EQ(mapping.end, 0u);
  EXPECT_THAT(capture.Messages(), ElementsAre("GetImageInfo not implemented.",
                                              "GetSegmentMapping not implemented."));
  ASSERT_FALSE(capture.Lines().empty());
  EXPECT_TRUE(absl::StartsWith(capture.Lines()[0].file,
                               "util/os/core/image_info"));
}

TEST(ImageInfoTest, ModuleInitializerPublishesAnEmptyList) {
  QuillonInitializer::RunInitializers(base::internal::LiteralTag(), "module");
  const BuildIdRecord* const* records = SignalSafeInitialLinkerBuildIDs();
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records[0], nullptr);
}

}  // namespace
}  // namespace util_os_core
