#include "i18n/cjk/ja/i18n_yomira/converter/connector.h"

#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/writer/connection_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"

namespace i18n_yomira {
namespace {

using ::testing::HasSubstr;
using writer::kNoConnectionValue;

std::string Image(const std::vector<std::vector<int>>& values,
                  const std::vector<uint16_t>& defaults, uint16_t resolution) {
  absl::StatusOr<std::string> image =
      writer::WriteConnectionImage(values, defaults, resolution);
  EXPECT_TRUE(image.ok()) << image.status();
  return *image;
}

// `image` must outlive the connector.
std::unique_ptr<Connector> Open(const std::string& image) {
  absl::StatusOr<std::unique_ptr<Connector>> connector =
      Connector::Create(image.data(), image.size(), 1024);
  EXPECT_TRUE(connector.ok()) << connector.status();
  return connector.ok() ? std::move(*connector) : nullptr;
}

TEST(ConnectorTest, OddSizesArePaddedBeforeTheFirstRow) {
  // One row of n = 1 or 2: 4 bytes of sizes, 4 chunk bytes, no bits.
  const std::string odd = Image({{kNoConnectionValue}}, {7}, 1);
  EXPECT_EQ(odd.size(), 8u + 2 + 2 + 8);
  const std::string even =
      Image({{kNoConnectionValue, kNoConnectionValue},
             {kNoConnectionValue, kNoConnectionValue}},
            {7, 8}, 1);
  EXPECT_EQ(even.size(), 8u + 4 + 2 * 8);
  EXPECT_EQ(Open(odd)->LookupCost(0, 0), 7);
  EXPECT_EQ(Open(even)->LookupCost(1, 0), 8);
}

TEST(ConnectorTest, ValuesScaleByResolution) {
  const std::vector<std::vector<int>> values = {
      {255, 3, kNoConnectionValue}, {kNoConnectionValue, 0, 1}, {2, 2, 2}};
  const std::vector<uint16_t> defaults = {1000, 2000, 3000};
  const std::string plain_image = Image(values, defaults, 1);
  std::unique_ptr<Connector> plain = Open(plain_image);
  EXPECT_EQ(plain->LookupCost(0, 0), 255);
  EXPECT_EQ(plain->LookupCost(0, 1), 3);
  EXPECT_EQ(plain->LookupCost(0, 2), 1000);
  EXPECT_EQ(plain->LookupCost(1, 0), 2000);
  EXPECT_EQ(plain->MaxCost(), 65535);

  const std::string scaled_image = Image(values, defaults, 2);
  std::unique_ptr<Connector> scaled = Open(scaled_image);
  EXPECT_EQ(scaled->GetResolution(), 2);
  EXPECT_EQ(scaled->LookupCost(0, 0), 60000);
  EXPECT_EQ(scaled->LookupCost(0, 1), 6);
  EXPECT_EQ(scaled->LookupCost(0, 2), 1000);  // defaults are not scaled
  EXPECT_EQ(scaled->LookupCost(2, 1), 4);
  for (uint16_t r = 0; r < 3; ++r) {
    for (uint16_t l = 0; l < 3; ++l) {
      EXPECT_EQ(scaled->GetTransitionCost(r, l), scaled->LookupCost(r, l));
    }
  }
  // Ids beyond the matrix cost the most a stored value can give.
  EXPECT_EQ(scaled->GetTransitionCost(3, 0), 60000);
  EXPECT_EQ(scaled->LookupCost(0, 0xFFFF), 60000);
  EXPECT_EQ(plain->GetTransitionCost(0xFFFF, 0xFFFF), 65535);
}

TEST(ConnectorTest, WideMatrixAndCacheCollisions) {
  // 300 ids: several chunk-bit bytes and sparse rows.
  const int n = 300;
  std::vector<std::vector<int>> values(n, std::vector<int>(n, -1));
  std::vector<uint16_t> defaults(n, 5);
  for (int r = 0; r < n; ++r) {
    for (int l = r % 7; l < n; l += 37) values[r][l] = (r + l) % 250;
  }
  std::string image = Image(values, defaults, 3);
  std::unique_ptr<Connector> connector = Open(image);
  for (int r = 0; r < n; ++r) {
    for (int l = 0; l < n; ++l) {
      const int expected = values[r][l] < 0 ? 5 : 3 * values[r][l];
      ASSERT_EQ(connector->GetTransitionCost(r, l), expected) << r << "," << l;
    }
  }
  // (0, 3) and (1, 0) share slot 3 of the cache.
  values[0][3] = 10;
  values[1][0] = 20;
  connector.reset();
  image = Image(values, defaults, 1);
  connector = Open(image);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(connector->GetTransitionCost(0, 3), 10);
    EXPECT_EQ(connector->GetTransitionCost(1, 0), 20);
  }
  connector->ClearCache();
  EXPECT_EQ(connector->GetTransitionCost(1, 0), 20);
}

// Threads sharing one connector, all of whose pairs collide in a cache of
// two slots, each see exactly the uncached cost of every pair (run under
// TSan too: the cache takes no lock).
TEST(ConnectorTest, ConcurrentLookupsShareTheCache) {
  const int n = 40;
  std::vector<std::vector<int>> values(n, std::vector<int>(n, -1));
  for (int r = 0; r < n; ++r) {
    for (int l = 0; l < n; l += 1 + r % 3) values[r][l] = (7 * r + l) % 250;
  }
  const std::string image = Image(values, std::vector<uint16_t>(n, 11), 2);
  absl::StatusOr<std::unique_ptr<Connector>> created =
      Connector::Create(image.data(), image.size(), 2);
  ASSERT_TRUE(created.ok()) << created.status();
  const Connector& connector = **created;
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&connector, &mismatches, t] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < n * n; ++i) {
          // Each thread walks the pairs in its own order.
          const int k = (i * (2 * t + 1) + round) % (n * n);
          const uint16_t r = k / n, l = k % n;
          if (connector.GetTransitionCost(r, l) != connector.LookupCost(r, l)) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(mismatches, ::testing::Each(0));
}

TEST(ConnectorTest, BadImagesFailConstruction) {
  const std::string good = Image({{1, 2}, {3, 4}}, {0, 0}, 1);
  struct Case {
    size_t offset;
    char byte;
    const char* message;
  };
  const Case cases[] = {
      {0, 0x00, "kConnectorMagicNumber == ptr[0]"},
      {4, 0x03, "The connector matrix should be square."},
      {12, 0x02, "compact_bits_size % 4 == 0"},
      {14, 0x06, "values_size % 4 == 0"},
      {14, 0x40, "truncated"},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.offset] = c.byte;
    absl::StatusOr<std::unique_ptr<Connector>> connector =
        Connector::Create(bad.data(), bad.size(), 1024);
    ASSERT_FALSE(connector.ok()) << c.message;
    EXPECT_THAT(connector.status().message(), HasSubstr(c.message));
  }
  EXPECT_FALSE(Connector::Create(good.data(), good.size(), 1000).ok());
}

TEST(ConnectorTest, DamagedImagesFailOrStayInside) {
  std::vector<std::vector<int>> values(20, std::vector<int>(20, 4));
  values[3][7] = kNoConnectionValue;
  for (uint16_t resolution : {1, 5}) {
    const std::string image =
        Image(values, std::vector<uint16_t>(20, 9), resolution);
    writer::ForEachDamagedImage(image, 300, 11, [](const char* data,
                                                   size_t size) {
      absl::StatusOr<std::unique_ptr<Connector>> connector =
          Connector::Create(data, size, 1024);
      if (!connector.ok()) return;
      for (uint16_t r = 0; r < 22; ++r) {
        for (uint16_t l = 0; l < 22; ++l) {
          ASSERT_LE((*connector)->GetTransitionCost(r, l),
                    std::max((*connector)->MaxCost(), 0xFFFF));
        }
      }
    });
  }
}

}  // namespace
}  // namespace i18n_yomira
