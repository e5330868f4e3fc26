// The library against Debian's libmarisa, which reads and writes the same
// image format.
#include <marisa.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/agent.h"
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

using Found = std::pair<std::string, std::size_t>;

// Each (key, key id) that repeated calls of `search` find.
template <typename A, typename Search>
std::vector<Found> AllFound(A& agent, const Search& search) {
  std::vector<Found> found;
  while (search(agent)) {
    found.emplace_back(std::string(agent.key().ptr(), agent.key().length()),
                       agent.key().id());
  }
  return found;
}

// What incremental_lookup must answer, by the reference's lookups.
int ExpectedIncremental(const marisa::Trie& reference, const std::string& query) {
  marisa::Agent agent;
  agent.set_query(query.data(), query.size());
  if (reference.lookup(agent)) return 0;
  agent.set_query(query.data(), query.size());
  return reference.predictive_search(agent) ? 1 : 2;
}

TEST(LoudsReferenceTest, SearchesAgreeWithLibmarisa) {
  std::uint32_t seed = 51;
  for (const ReferenceCase& c : kReferenceCases) {
    const std::vector<std::string> keys = RandomKeys(seed++, c.count / 3, c.kind);
    std::vector<std::string> queries = RandomKeys(seed++, 200, c.kind);
    for (const std::string& key : keys) {
      queries.push_back(key);
      queries.push_back(key.substr(0, key.size() / 2));
    }
    for (int flags : {1 | 0x20000, 3 | 0x20000, 5 | 0x10000}) {
      SCOPED_TRACE(testing::Message() << c.what << ", flags 0x" << std::hex << flags);
      Keyset keyset;
      louds_trie_testing::PushKeys(keys, &keyset);
      Trie ours;
      ours.build(keyset, flags);
      const AlignedBytes aligned(ImageOf(ours));
      Trie mapped;
      mapped.map(aligned.data(), aligned.size());
      marisa::Trie reference;
      reference.map(aligned.data(), aligned.size());

      for (std::size_t id = 0; id < mapped.size(); ++id) {
        Agent agent;
        agent.set_query(id);
        mapped.reverse_lookup(agent);
        marisa::Agent expected;
        expected.set_query(id);
        reference.reverse_lookup(expected);
        ASSERT_EQ(std::string(agent.key().ptr(), agent.key().length()),
                  std::string(expected.key().ptr(), expected.key().length()))
            << id;
      }

      for (std::size_t i = 0; i < queries.size(); ++i) {
        const std::string& query = queries[i];
        Agent agent;
        marisa::Agent expected;
        agent.set_query(query.data(), query.size());
        expected.set_query(query.data(), query.size());
        const bool found = mapped.lookup(agent);
        ASSERT_EQ(found, reference.lookup(expected)) << query;
        if (found) ASSERT_EQ(agent.key().id(), expected.key().id()) << query;

        agent.set_query(query.data(), query.size());
        expected.set_query(query.data(), query.size());
        ASSERT_EQ(AllFound(agent, [&](Agent& a) { return mapped.common_prefix_search(a); }),
                  AllFound(expected, [&](marisa::Agent& a) {
                    return reference.common_prefix_search(a);
                  }))
            << query;

        // Every fifth query, and its first two bytes, completed.
        if (i % 5 == 0) {
          for (const std::string& prefix : {query, query.substr(0, 2)}) {
            agent.set_query(prefix.data(), prefix.size());
            expected.set_query(prefix.data(), prefix.size());
            ASSERT_EQ(AllFound(agent, [&](Agent& a) { return mapped.predictive_search(a); }),
                      AllFound(expected, [&](marisa::Agent& a) {
                        return reference.predictive_search(a);
                      }))
                << prefix;
          }
        }

        // Grown a byte at a time, each lookup continuing from the position
        // stored by the previous one.
        Agent::StateData position = {0, 0, 4294967295u, -1};
        for (std::size_t length = 0; length <= query.size(); ++length) {
          const std::string prefix = query.substr(0, length);
          agent.set_query(prefix.data(), prefix.size());
          agent.restore_state(position);
          const int result = mapped.incremental_lookup(agent);
          ASSERT_EQ(result, ExpectedIncremental(reference, prefix)) << prefix;
          if (result == 2) break;
          agent.store_state(&position);
        }
      }
    }
  }
}

}  // namespace
}  // namespace marisa_quillon
