#include "nlp/approx_map/internal/ordered_matching.h"

#include <cstdint>
#include <set>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/universal_hash.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map_testing::Warnings;
using ::testing::Contains;
using ::testing::ElementsAre;

std::vector<uint64_t> RandomKeys(int n, uint32_t seed) {
  MTRandom rnd(seed);
  std::vector<uint64_t> keys(n);
  for (uint64_t& key : keys) key = rnd.Rand64();
  return keys;
}

TEST(OrderedMatchingTest, InitAcceptsOneHashPerNodeOrTheThreeWayHash) {
  std::vector<uint64_t> keys = {1, 2};
  UniversalHash hashes[3];
  MTRandom rnd(1);
  OrderedMatching matching;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(matching.Init(&keys, 3, hashes, 2, &rnd));
  EXPECT_THAT(Warnings(capture),
              ElementsAre("Number of hash functions must equal lhs_degree "
                          "unless using a single three-way hash function."));
  EXPECT_TRUE(matching.Init(&keys, 3, hashes, 1, &rnd));
  EXPECT_TRUE(matching.Init(&keys, 3, hashes, 3, &rnd));
  EXPECT_TRUE(matching.Init(&keys, 2, hashes, 2, &rnd));
}

TEST(OrderedMatchingTest, ThreeWayNodesWrapAt32Bits) {
  std::vector<uint64_t> keys = {1};
  UniversalHash hash(1, 0, 0);  // t = key, no reduction: g = key >> 32
  MTRandom rnd(1);
  OrderedMatching matching;
  ASSERT_TRUE(matching.Init(&keys, 3, &hash, 1, &rnd));
  uint32_t nodes[3];
  ASSERT_TRUE(matching.HashApproxKeyToRHSNodes(
      uint64_t{0xFFFFFFF0} << 32 | 0x00050020, nodes));
  EXPECT_THAT(nodes, ElementsAre(0xFFFFFFF0u, 0xFFFFFFF5u, 0x10u));
}

TEST(OrderedMatchingTest, KeysSharingAllNodesCannotBePlaced) {
  std::vector<uint64_t> keys = {5, 5};
  UniversalHash hashes[3];
  MTRandom rnd(1);
  OrderedMatching matching;
  ASSERT_TRUE(matching.Init(&keys, 3, hashes, 3, &rnd));
  ASSERT_TRUE(matching.Reset(101));
  EXPECT_FALSE(matching.AttemptMatching());
  absl::CaptureLogSink capture;
  uint32_t key_index;
  uint8_t hash_index;
  EXPECT_FALSE(matching.GetNextNodeAndHashFunc(&key_index, &hash_index));
  EXPECT_THAT(Warnings(capture), ElementsAre("Haven't found a matching yet."));
}

TEST(OrderedMatchingTest, ResetNeedsKeysHashesAndRoom) {
  std::vector<uint64_t> none;
  std::vector<uint64_t> keys = RandomKeys(10, 2);
  UniversalHash hashes[3];
  MTRandom rnd(1);
  struct Case {
    const std::vector<uint64_t>* keys;
    int num_hashes;
    UniversalHash* hashes;
    RandomBase* rnd;
    uint32_t rhs_size;
    const char* warning;
  };
  const Case cases[] = {
      {&none, 3, hashes, &rnd, 101, "LHS size is 0"},
      {&keys, 3, nullptr, &rnd, 101, "The hash functions are not initialized."},
      {&keys, 3, hashes, nullptr, 101,
       "The random number generator is not initialized."},
      {&keys, 3, hashes, &rnd, 100, "Failed to set hash function range: 100"},
      // The three-way hash needs more than 65,535 nodes.
      {&keys, 1, hashes, &rnd, 65535, "Failed to set hash function range: 0"},
  };
  for (const Case& c : cases) {
    OrderedMatching matching;
    ASSERT_TRUE(matching.Init(c.keys, 3, c.hashes, c.num_hashes, c.rnd));
    absl::CaptureLogSink capture;
    EXPECT_FALSE(matching.Reset(c.rhs_size));
    EXPECT_THAT(Warnings(capture), ElementsAre(c.warning));
  }
}

// Handing the keys out in reverse placing order gives each one a node that
// no key handed out before it touches, so its cell can be set last.
void ExpectPeelingOrder(OrderedMatching& matching,
                        const std::vector<uint64_t>& keys) {
  std::set<uint32_t> touched;
  std::set<uint32_t> handed_out;
  uint32_t key_index;
  uint8_t hash_index;
  while (matching.GetNextNodeAndHashFunc(&key_index, &hash_index)) {
    ASSERT_TRUE(handed_out.insert(key_index).second);
    ASSERT_LT(hash_index, 3);
    uint32_t nodes[3];
    matching.HashApproxKeyToRHSNodes(keys[key_index], nodes);
    for (uint32_t node : nodes) ASSERT_LT(node, matching.rhs_size());
    ASSERT_EQ(touched.count(nodes[hash_index]), 0u);
    touched.insert(nodes, nodes + 3);
  }
  EXPECT_EQ(handed_out.size(), keys.size());
}

TEST(OrderedMatchingTest, SolvesWithThreeHashes) {
  const std::vector<uint64_t> keys = RandomKeys(5000, 3);
  UniversalHash hashes[3];
  MTRandom rnd(4);
  OrderedMatching matching;
  ASSERT_TRUE(matching.Init(&keys, 3, hashes, 3, &rnd));
  absl::CaptureLogSink capture;
  ASSERT_TRUE(matching.SolveMatching(1.23f, 2.0f, 3));
  EXPECT_THAT(capture.Messages(), Contains(testing::StartsWith("Found matching in ")));
  // 1.23·(5000 + 100) = 6273, and the next prime.
  EXPECT_GE(matching.rhs_size(), 6277u);
  for (const UniversalHash& hash : hashes) {
    EXPECT_EQ(hash.p(), matching.rhs_size());
    EXPECT_EQ(hash.a() % 2, 1u);
  }
  ExpectPeelingOrder(matching, keys);
}

TEST(OrderedMatchingTest, SolvesWithTheThreeWayHash) {
  const std::vector<uint64_t> keys = RandomKeys(3000, 5);
  UniversalHash hash;
  MTRandom rnd(6);
  OrderedMatching matching;
  ASSERT_TRUE(matching.Init(&keys, 3, &hash, 1, &rnd));
  ASSERT_TRUE(matching.SolveMatching(1.23f, 2.0f, 3));
  // Few keys: 65,535 nodes of slack, and the range leaves room for them.
  EXPECT_GE(matching.rhs_size(), (3000u + 65535u) * 123 / 100);
  EXPECT_LE(hash.p() + 65535, matching.rhs_size());
  EXPECT_TRUE(UniversalHash::IsPrime(hash.p()));
  ExpectPeelingOrder(matching, keys);
}

TEST(OrderedMatchingTest, UnsolvableKeysStopAtMaxRatio) {
  const std::vector<uint64_t> keys = {7, 7, 8};
  UniversalHash hashes[3];
  MTRandom rnd(1);
  OrderedMatching matching;
  ASSERT_TRUE(matching.Init(&keys, 3, hashes, 3, &rnd));
  EXPECT_FALSE(matching.SolveMatching(1.0f, 1.1f, 1));
  // Without retries the size never grows: the search still ends.
  for (int hashes_used : {3, 1}) {
    SCOPED_TRACE(hashes_used);
    OrderedMatching fixed_size;
    ASSERT_TRUE(fixed_size.Init(&keys, 3, hashes, hashes_used, &rnd));
    absl::CaptureLogSink capture;
    EXPECT_FALSE(fixed_size.SolveMatching(1.23f, 2.0f, 0));
    EXPECT_THAT(Warnings(capture),
                Contains(testing::StartsWith("No matching in 10 attempts")));
  }
  std::vector<uint64_t> none;
  OrderedMatching empty;
  ASSERT_TRUE(empty.Init(&none, 3, hashes, 3, &rnd));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(empty.SolveMatching(1.23f, 2.0f, 3));
  EXPECT_THAT(Warnings(capture), ElementsAre("LHS is empty."));
}

}  // namespace
}  // namespace nlp
