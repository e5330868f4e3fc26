#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/agent.h"
#include "louds_trie/base.h"
#include "louds_trie/keyset.h"
#include "louds_trie/louds_trie_testing.h"
#include "louds_trie/trie.h"

namespace marisa_quillon {
namespace {

using ::louds_trie_testing::AlignedBytes;
using ::louds_trie_testing::DecodedLevel;
using ::louds_trie_testing::DecodeImage;
using ::louds_trie_testing::ImageOf;
using ::louds_trie_testing::KeyKind;
using ::louds_trie_testing::RandomKeys;
using ::louds_trie_testing::ThrownMessage;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

constexpr char kSearchWildcard = '?';

// Keys with weights; weight order puts heavier children first.
void BuildWeighted(const std::vector<std::pair<std::string, float>>& keys,
                   int flags, Trie* trie) {
  Keyset keyset;
  for (const auto& key : keys) {
    keyset.push_back(key.first.data(), key.first.size(), key.second);
  }
  trie->build(keyset, flags);
}

void BuildKeys(const std::vector<std::string>& keys, Trie* trie) {
  Keyset keyset;
  louds_trie_testing::PushKeys(keys, &keyset);
  trie->build(keyset);
}

std::size_t IdOfKey(const Trie& trie, const std::string& key) {
  Agent agent;
  agent.set_query(key.data(), key.size());
  EXPECT_TRUE(trie.lookup(agent)) << key;
  return agent.key().id();
}

std::string KeyText(const Agent& agent) {
  return std::string(agent.key().ptr(), agent.key().length());
}

// Every result of the wildcard lookup as (result, key id for 0).
std::vector<std::pair<int, std::size_t>> WildcardResults(const Trie& trie,
                                                         Agent* agent) {
  std::vector<std::pair<int, std::size_t>> results;
  for (int i = 0; i < 1000; ++i) {
    const int result = trie.incremental_lookup_with_wildcard(*agent);
    results.emplace_back(result, result == 0 ? agent->key().id() : 0);
    if (result == 2) break;
  }
  return results;
}

void SetWildcard(Agent* agent, int wildcard) {
  Agent::StateData data = {0, 0, 4294967295u, wildcard};
  agent->restore_state(data);
}

TEST(LoudsSearchTest, IncrementalLookupTellsKeysPrefixesAndMisses) {
  Trie trie;
  BuildKeys({"ab", "abc"}, &trie);
  const struct {
    const char* query;
    int result;
  } kCases[] = {{"ab", 0},   {"a", 1},   {"ax", 2},
                {"abcd", 2}, {"abc", 0}, {"", 1}};
  for (const auto& c : kCases) {
    Agent agent;
    agent.set_query(c.query);
    EXPECT_EQ(trie.incremental_lookup(agent), c.result) << c.query;
    if (c.result == 0) {
      EXPECT_EQ(agent.key().id(), IdOfKey(trie, c.query));
      EXPECT_EQ(KeyText(agent), c.query);
    }
  }

  // The query ends inside the label "abcd": the position stays at the root.
  Trie single;
  BuildKeys({"abcd"}, &single);
  Agent agent;
  agent.set_query("ab");
  EXPECT_EQ(single.incremental_lookup(agent), 1);
  EXPECT_EQ(agent.state().node_id(), 0u);
  EXPECT_EQ(agent.state().query_pos(), 0u);
  // Continued with the whole key, from where it stopped.
  agent.set_query("abcd");
  agent.state().set_status_code(
      grimoire::trie::MARISA_STATE_INCREMENTAL_LOOKUP);
  EXPECT_EQ(single.incremental_lookup(agent), 0);

  Trie empty;
  BuildKeys({}, &empty);
  Agent on_empty;
  on_empty.set_query("");
  EXPECT_EQ(empty.incremental_lookup(on_empty), 2);
  on_empty.set_query("a?");
  SetWildcard(&on_empty, kSearchWildcard);
  EXPECT_EQ(empty.incremental_lookup_with_wildcard(on_empty), 2);
}

TEST(LoudsSearchTest, WildcardLookupReportsOneChildPerCall) {
  Trie trie;
  BuildKeys({"ka", "ki", "ku"}, &trie);
  Agent agent;
  agent.set_query("k?");
  SetWildcard(&agent, kSearchWildcard);
  using Result = std::pair<int, std::size_t>;
  EXPECT_THAT(WildcardResults(trie, &agent),
              ElementsAre(Result(0, IdOfKey(trie, "ka")),
                          Result(0, IdOfKey(trie, "ki")),
                          Result(0, IdOfKey(trie, "ku")), Result(2, 0)));

  // A multi-byte child reports 1 with a position that resumes inside it.
  Trie split;
  BuildKeys({"ka", "kbcd"}, &split);
  agent.set_query("k?");
  SetWildcard(&agent, kSearchWildcard);
  EXPECT_EQ(split.incremental_lookup_with_wildcard(agent), 0);
  EXPECT_EQ(KeyText(agent), "k?");
  EXPECT_EQ(agent.key().id(), IdOfKey(split, "ka"));
  EXPECT_EQ(split.incremental_lookup_with_wildcard(agent), 1);
  EXPECT_EQ(agent.state().query_pos(), 1u);
  Agent edge;
  edge.set_query(static_cast<std::size_t>(agent.state().resume_child()));
  edge.set_query(MARISA_REVERSE_LOOKUP_EDGE);
  ASSERT_TRUE(split.reverse_lookup_by_node_id(edge));
  EXPECT_EQ(KeyText(edge), "bcd");
  Agent::StateData inside;
  agent.store_state(&inside);
  EXPECT_EQ(split.incremental_lookup_with_wildcard(agent), 2);
  EXPECT_EQ(split.incremental_lookup_with_wildcard(agent), 2);

  agent.set_query("k?cd");
  agent.restore_state(inside);
  EXPECT_EQ(split.incremental_lookup(agent), 0);
  EXPECT_EQ(agent.key().id(), IdOfKey(split, "kbcd"));

  // The wildcard matching the first byte of multi-byte labels: each
  // position resumes inside its own child.
  Trie links;
  BuildKeys({"xbcd", "xefg"}, &links);
  agent.set_query("x?");
  SetWildcard(&agent, kSearchWildcard);
  std::vector<Agent::StateData> positions;
  for (int result;
       (result = links.incremental_lookup_with_wildcard(agent)) != 2;) {
    EXPECT_EQ(result, 1);
    positions.emplace_back();
    agent.store_state(&positions.back());
  }
  ASSERT_EQ(positions.size(), 2u);
  const char* const kCompleted[] = {"x?cd", "x?fg"};
  for (int i = 0; i < 2; ++i) {
    agent.set_query(kCompleted[i]);
    agent.restore_state(positions[i]);
    EXPECT_EQ(links.incremental_lookup(agent), 0) << kCompleted[i];
    EXPECT_EQ(agent.key().id(), IdOfKey(links, i == 0 ? "xbcd" : "xefg"));
  }

  const struct {
    std::vector<std::string> keys;
    const char* query;
    std::vector<int> results;
  } kCases[] = {
      {{"kabc"}, "k?", {1, 2}},       // the wildcard inside a label
      {{"ka", "kb"}, "ka", {0, 2}},   // no wildcard at the end: one result
      {{"ka", "kb"}, "x?", {2}},      // no path to the wildcard
      {{"ka", "kb"}, "", {2}},        // no last byte
      {{"kab", "kcd"}, "kab?", {2}},  // a leaf has no child to stand for
      {{"abc", "abd", "x"}, "ab?", {0, 0, 2}},
  };
  for (const auto& c : kCases) {
    Trie cased;
    BuildKeys(c.keys, &cased);
    Agent searching;
    searching.set_query(c.query);
    SetWildcard(&searching, kSearchWildcard);
    std::vector<int> results;
    for (const auto& result : WildcardResults(cased, &searching)) {
      results.push_back(result.first);
    }
    EXPECT_EQ(results, c.results) << c.query;
  }
}

TEST(LoudsSearchTest, NodeIdTraversalsFollowTheTree) {
  Trie trie;
  BuildWeighted({{"a", 1}, {"banana", 5}, {"band", 1}, {"c", 3}, {"", 1}}, 0,
                &trie);
  // The first-level children, heaviest first: b (6), c (3), a (1).
  Agent agent;
  agent.set_query(static_cast<std::size_t>(0));
  using Child = std::pair<std::string, std::size_t>;
  std::vector<Child> children;
  while (trie.traverse_by_node_id(agent)) {
    EXPECT_EQ(agent.key().id(), 0u);
    children.emplace_back(KeyText(agent), agent.state().node_id());
  }
  EXPECT_THAT(children,
              ElementsAre(Child("ban", 1), Child("c", 2), Child("a", 3)));
  // Ended: only a new query starts another traversal.
  EXPECT_FALSE(trie.traverse_by_node_id(agent));
  agent.set_query(static_cast<std::size_t>(3));  // the leaf "a"
  EXPECT_FALSE(trie.traverse_by_node_id(agent));
  agent.set_query(trie.num_nodes());
  EXPECT_FALSE(trie.traverse_by_node_id(agent));

  // The root: an empty key by either type, nothing by an unknown type.
  agent.set_query(static_cast<std::size_t>(0));
  ASSERT_TRUE(trie.reverse_lookup_by_node_id(agent));
  EXPECT_EQ(KeyText(agent), "");
  agent.set_query(static_cast<ReverseLookupType>(2));
  EXPECT_FALSE(trie.reverse_lookup_by_node_id(agent));

  // "ban" ends no key: the key id stays as it was.
  agent.set_query(static_cast<std::size_t>(1));
  agent.set_key(static_cast<std::size_t>(77));
  EXPECT_FALSE(trie.lookup_key_id_by_node_id(agent));
  EXPECT_EQ(agent.key().id(), 77u);
  agent.set_query(trie.num_nodes());
  EXPECT_FALSE(trie.reverse_lookup_by_node_id(agent));
  EXPECT_FALSE(trie.lookup_key_id_by_node_id(agent));

  // Over whole random tries: children as the LOUDS bits list them, each
  // child's key its parent's key and its edge, key ids as lookups give them.
  std::uint32_t seed = 5;
  for (KeyKind kind : {KeyKind::kText, KeyKind::kBinary, KeyKind::kLong}) {
    for (int flags : {1, 3}) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << static_cast<int>(kind) << ", flags " << flags);
      Trie random_trie;
      Keyset keyset;
      louds_trie_testing::PushKeys(RandomKeys(seed++, 300, kind), &keyset);
      random_trie.build(keyset, flags);
      const std::vector<DecodedLevel> levels =
          DecodeImage(ImageOf(random_trie));
      ASSERT_FALSE(levels.empty());
      std::size_t keys_found = 0;
      for (std::size_t node = 0; node < random_trie.num_nodes(); ++node) {
        Agent parent;
        parent.set_query(node);
        ASSERT_TRUE(random_trie.reverse_lookup_by_node_id(parent));
        const std::string parent_key = KeyText(parent);
        if (random_trie.lookup_key_id_by_node_id(parent)) {
          ++keys_found;
          EXPECT_EQ(parent.key().id(), IdOfKey(random_trie, parent_key));
        }
        std::vector<std::size_t> child_ids;
        Agent traversal;
        traversal.set_query(node);
        while (random_trie.traverse_by_node_id(traversal)) {
          const std::size_t child = traversal.state().node_id();
          child_ids.push_back(child);
          Agent child_key;
          child_key.set_query(child);
          ASSERT_TRUE(random_trie.reverse_lookup_by_node_id(child_key));
          EXPECT_EQ(KeyText(child_key), parent_key + KeyText(traversal));
        }
        EXPECT_EQ(child_ids, levels[0].ChildrenOf(node)) << node;
      }
      EXPECT_EQ(keys_found, random_trie.size());
    }
  }
}

TEST(LoudsSearchTest, PrefixSearchesAndReverseLookupsStartWhereTheyShould) {
  Trie trie;
  BuildKeys({"", "a", "ab", "abcde", "b"}, &trie);
  Agent agent;
  agent.set_query("abcdef");
  std::vector<std::string> prefixes;
  while (trie.common_prefix_search(agent)) {
    prefixes.push_back(KeyText(agent));
    EXPECT_EQ(agent.key().id(), IdOfKey(trie, KeyText(agent)));
  }
  EXPECT_THAT(prefixes, ElementsAre("", "a", "ab", "abcde"));
  EXPECT_FALSE(trie.common_prefix_search(agent));

  // From a restored position, the first P query bytes begin every key, a
  // wildcard byte among them unchanged.
  agent.set_query("a?");
  SetWildcard(&agent, kSearchWildcard);
  ASSERT_EQ(trie.incremental_lookup_with_wildcard(agent), 0);  // "ab"
  Agent::StateData at_b;
  agent.store_state(&at_b);
  EXPECT_EQ(at_b.query_pos, 2u);
  agent.set_query("a?c");
  agent.restore_state(at_b);
  std::vector<std::string> predicted;
  while (trie.predictive_search(agent)) predicted.push_back(KeyText(agent));
  EXPECT_THAT(predicted, ElementsAre("a?cde"));

  agent.set_query("a");
  at_b.query_pos = 2;
  agent.restore_state(at_b);
  EXPECT_THAT(ThrownMessage([&] { trie.predictive_search(agent); }),
              EndsWith(": MARISA_BOUND_ERROR: state.query_pos() > "
                       "agent.query().length()"));

  agent.set_query(trie.size());
  EXPECT_THAT(ThrownMessage([&] { trie.reverse_lookup(agent); }),
              EndsWith(": MARISA_BOUND_ERROR: agent.query().id() >= size()"));
  agent.set_query(trie.size() - 1);
  trie.reverse_lookup(agent);
  EXPECT_EQ(agent.key().id(), trie.size() - 1);

  Trie nothing;
  EXPECT_THAT(ThrownMessage([&] { nothing.lookup(agent); }),
              EndsWith(": MARISA_STATE_ERROR: trie_.get() == NULL"));
  EXPECT_THAT(ThrownMessage([&] { nothing.traverse_by_node_id(agent); }),
              EndsWith(": MARISA_STATE_ERROR: trie_.get() == NULL"));
}

TEST(LoudsSearchTest, DamagedLinksAreMismatchesAndUnreadableLabelsThrow) {
  // One level, no cache entries (weight 0): the link sits in the bases only.
  Trie trie;
  BuildWeighted({{"abcdef", 0}, {"x", 0}}, 1, &trie);
  const std::string image = ImageOf(trie);
  const std::vector<DecodedLevel> levels = DecodeImage(image);
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_EQ(levels[0].tail, std::string("abcdef\0", 7));

  // The root's children in byte order (equal weights): "abcdef", then "x".
  ASSERT_EQ(trie.num_nodes(), 3u);
  const std::size_t node = 1;
  ASSERT_TRUE(levels[0].link_flags.bits[node]);
  std::string outside = image;
  outside[levels[0].bases_offset + node] = 20;  // past the 7 tail bytes
  std::string unended = image;
  unended[levels[0].tail_offset + 6] = 'g';  // no closing zero

  // Two levels: the link names a node of the second level.
  Trie two_levels;
  BuildWeighted({{"abcdef", 0}, {"x", 0}}, 2, &two_levels);
  std::string no_node = ImageOf(two_levels);
  const std::vector<DecodedLevel> two = DecodeImage(no_node);
  ASSERT_EQ(two.size(), 2u);
  ASSERT_TRUE(two[0].link_flags.bits[node]);
  no_node[two[0].bases_offset + node] = static_cast<char>(0xF0);

  for (const std::string* damaged : {&outside, &unended, &no_node}) {
    const AlignedBytes bytes(*damaged);
    Trie opened;
    opened.map(bytes.data(), bytes.size());
    for (const char* query : {"abcdef", "abcdefg", "abc"}) {
      Agent agent;
      agent.set_query(query);
      EXPECT_FALSE(opened.lookup(agent)) << query;
      agent.set_query(query);
      EXPECT_NE(opened.incremental_lookup(agent), 0) << query;
    }
    Agent agent;
    agent.set_query("x");
    EXPECT_TRUE(opened.lookup(agent));
    agent.set_query(IdOfKey(trie, "abcdef"));
    EXPECT_THAT(ThrownMessage([&] { opened.reverse_lookup(agent); }),
                HasSubstr(": MARISA_FORMAT_ERROR: "));
    agent.set_query("");
    EXPECT_THAT(ThrownMessage([&] {
                  while (opened.predictive_search(agent)) {
                  }
                }),
                HasSubstr(": MARISA_FORMAT_ERROR: "));
  }
}

// Runs every search over the trie with queries from `keys`; a damaged image
// may answer anything or throw, but must stay inside its bytes and end.
void SearchEverything(const Trie& trie, const std::vector<std::string>& keys) {
  auto swallow = [](auto&& search) {
    try {
      search();
    } catch (const Exception&) {
    }
  };
  for (const std::string& key : keys) {
    Agent agent;
    swallow([&] {
      agent.set_query(key.data(), key.size());
      trie.lookup(agent);
    });
    swallow([&] {
      agent.set_query(key.data(), key.size());
      while (trie.common_prefix_search(agent)) {
      }
    });
    swallow([&] {
      agent.set_query(key.data(), key.size() / 2);
      while (trie.predictive_search(agent)) {
      }
    });
    swallow([&] {
      agent.set_query(key.data(), key.size());
      trie.incremental_lookup(agent);
    });
    swallow([&] {
      const std::string pattern = key.substr(0, key.size() / 2) + "?";
      agent.set_query(pattern.data(), pattern.size());
      SetWildcard(&agent, kSearchWildcard);
      while (trie.incremental_lookup_with_wildcard(agent) != 2) {
      }
    });
  }
  for (std::size_t id = 0; id < 64; ++id) {
    Agent agent;
    swallow([&] {
      agent.set_query(id);
      trie.reverse_lookup(agent);
    });
    swallow([&] {
      agent.set_query(id);
      while (trie.traverse_by_node_id(agent)) {
      }
    });
    swallow([&] {
      agent.set_query(id);
      trie.reverse_lookup_by_node_id(agent);
      agent.set_query(MARISA_REVERSE_LOOKUP_EDGE);
      trie.reverse_lookup_by_node_id(agent);
      trie.lookup_key_id_by_node_id(agent);
    });
  }
}

TEST(LoudsSearchTest, ImagesWithFlippedBytesAnswerOrThrow) {
  const std::vector<std::string> keys = RandomKeys(3, 60, KeyKind::kShared);
  std::mt19937 random(17);
  int opened = 0;
  for (int flags : {1, 3 | MARISA_TAIL_BINARY, 2 | MARISA_ORDER_LABEL}) {
    Trie trie;
    Keyset keyset;
    louds_trie_testing::PushKeys(keys, &keyset);
    trie.build(keyset, flags);
    const std::string image = ImageOf(trie);
    for (int round = 0; round < 400; ++round) {
      std::string damaged = image;
      for (int flips = 1 + round % 3; flips > 0; --flips) {
        damaged[random() % damaged.size()] ^=
            static_cast<char>(1 + random() % 255);
      }
      const AlignedBytes bytes(damaged);
      Trie mapped;
      try {
        mapped.map(bytes.data(), bytes.size());
      } catch (const Exception&) {
        continue;
      }
      ++opened;
      SearchEverything(mapped, keys);
    }
  }
  EXPECT_GT(opened, 100);
}

}  // namespace
}  // namespace marisa_quillon
