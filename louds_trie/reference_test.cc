// The library against Debian's libmarisa, which reads and writes the same
// image format.
#include <marisa.h>

#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/keyset.h"
#include "louds_trie/louds_trie_testing.h"
#include "louds_trie/trie.h"

namespace marisa_quillon {
namespace {

using ::louds_trie_testing::AlignedBytes;
using ::louds_trie_testing::ImageOf;
using ::louds_trie_testing::KeyKind;
using ::louds_trie_testing::RandomKeys;

std::string ReferenceImageOf(const marisa::Trie& trie) {
  std::ostringstream out;
  out << trie;
  return out.str();
}

struct ReferenceCase {
  const char* what;
  KeyKind kind;
  int count;
};

const ReferenceCase kReferenceCases[] = {
    {"text", KeyKind::kText, 3000},
    {"binary", KeyKind::kBinary, 3000},
    {"long", KeyKind::kLong, 400},
    {"shared prefixes and suffixes", KeyKind::kShared, 3000},
};

// Levels 1, 3 and 5 under both node orders (flag values of either library).
const int kReferenceFlags[] = {1 | 0x20000, 3 | 0x20000, 5 | 0x20000,
                               1 | 0x10000, 3 | 0x10000, 5 | 0x10000};

TEST(LoudsReferenceTest, OurImagesOpenInLibmarisaWithOurKeyIds) {
  std::uint32_t seed = 11;
  for (const ReferenceCase& c : kReferenceCases) {
    const std::vector<std::string> keys = RandomKeys(seed++, c.count, c.kind);
    for (int flags : kReferenceFlags) {
      SCOPED_TRACE(testing::Message() << c.what << ", flags 0x" << std::hex << flags);
      Keyset keyset;
      louds_trie_testing::PushKeys(keys, &keyset);
      Trie ours;
      ours.build(keyset, flags);
      const std::string image = ImageOf(ours);
      ASSERT_EQ(image.size(), ours.io_size());

      const AlignedBytes aligned(image);
      marisa::Trie reference;
      reference.map(aligned.data(), aligned.size());
      EXPECT_EQ(reference.num_keys(), ours.num_keys());
      EXPECT_EQ(reference.num_nodes(), ours.num_nodes());
      EXPECT_EQ(reference.io_size(), ours.io_size());
      EXPECT_EQ(reference.num_tries(), ours.num_tries());

      marisa::Agent agent;
      for (std::size_t i = 0; i < keyset.size(); ++i) {
        agent.set_query(keyset[i].ptr(), keyset[i].length());
        ASSERT_TRUE(reference.lookup(agent)) << i;
        ASSERT_EQ(agent.key().id(), keyset[i].id()) << i;
      }

      // The same key set built by libmarisa.
      marisa::Keyset reference_keyset;
      for (const std::string& key : keys) reference_keyset.push_back(key.data(), key.size());
      marisa::Trie built;
      built.build(reference_keyset, flags);
      EXPECT_EQ(ReferenceImageOf(built), image);
    }
  }
}

TEST(LoudsReferenceTest, LibmarisaImagesMapAndReadWithTheSameSizes) {
  std::uint32_t seed = 31;
  for (const ReferenceCase& c : kReferenceCases) {
    const std::vector<std::string> keys = RandomKeys(seed++, c.count, c.kind);
    for (int flags : kReferenceFlags) {
      SCOPED_TRACE(testing::Message() << c.what << ", flags 0x" << std::hex << flags);
      marisa::Keyset reference_keyset;
      for (const std::string& key : keys) reference_keyset.push_back(key.data(), key.size());
      marisa::Trie reference;
      reference.build(reference_keyset, flags);
      const std::string image = ReferenceImageOf(reference);

      const AlignedBytes aligned(image);
      Trie mapped;
      mapped.map(aligned.data(), aligned.size());
      Trie read;
      std::istringstream in(image);
      marisa_quillon::read(in, &read);
      for (const Trie* ours : {&mapped, &read}) {
        EXPECT_EQ(ours->num_keys(), reference.num_keys());
        EXPECT_EQ(ours->num_nodes(), reference.num_nodes());
        EXPECT_EQ(ours->io_size(), reference.io_size());
        EXPECT_EQ(ours->num_tries(), reference.num_tries());
        EXPECT_EQ(ours->total_size(), reference.total_size());
        EXPECT_EQ(ImageOf(*ours), image);
      }
    }
  }
}

}  // namespace
}  // namespace marisa_quillon
