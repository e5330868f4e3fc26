#include "i18n/input/engine/hmm/internal/storage/bfs_trie_iterator_base.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using bfs_testing::BFSIteratorPtr;
using bfs_testing::Edge;
using bfs_testing::EntriesAt;
using bfs_testing::RecordingPruner;
using bfs_testing::ScriptedArbiter;
using bfs_testing::SortedKeysAt;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

constexpr uint8_t kBFSWildcard = '?';

// A trie over a..z holding `keys`.
void BFSTrieOf(const std::vector<std::string>& keys, DATrie* trie) {
  std::vector<uint8_t> alphabet;
  for (uint8_t c = 'a'; c <= 'z'; ++c) alphabet.push_back(c);
  ASSERT_TRUE(trie->Initialize(alphabet, kBFSWildcard));
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(trie->AddKeyValue(keys[i], static_cast<int32_t>(100 + i),
                                  nullptr, nullptr));
  }
}

// The exact iterator with the base's query texts in view.
class InspectedBFSIterator : public DATrie::BFSExactMatchIterator {
 public:
  using DATrie::BFSExactMatchIterator::BFSExactMatchIterator;
  std::string Query(int vertex, int status_index) const {
    std::string query = "unset";
    GetQuery(vertex, status_index, &query);
    return query;
  }
  std::string StoredEdgeQuery(int vertex, int edge_index) const {
    return std::string(GetQueryStringByEdgeInfoStub({vertex, edge_index}));
  }
};

// A search over any text: the payload is the text pushed so far, and each
// status is one entry whose key is its rebuilt query.
class TextBFSIterator : public BFSTrieIteratorBase<std::string> {
 public:
  explicit TextBFSIterator(const TrieInterface::BFSIteratorOptions& options)
      : BFSTrieIteratorBase<std::string>(options) {}

  bool Push(absl::string_view query, const std::string& from, int vertex,
            int status_index, std::string* out) override {
    *out = from + std::string(query);
    return true;
  }
  bool PushFromRoot(absl::string_view query, std::string* out) override {
    *out = std::string(query);
    return true;
  }
  bool PrepareEntry(const std::string& payload, bool prefix, int vertex,
                    int status_index) override {
    payload_ = payload;
    has_entry_ = GetQuery(vertex, status_index, &query_);
    suffix_ok_ = true;
    for (int n = 0; n <= static_cast<int>(query_.size()); ++n) {
      std::string suffix;
      suffix_ok_ &= GetQuerySuffix(vertex, status_index, n, &suffix) &&
                    suffix == query_.substr(query_.size() - n);
    }
    return has_entry_;
  }
  void NextEntry() override { has_entry_ = false; }
  bool EntryDone() const override { return !has_entry_; }
  bool GetEntryNodeId(uint32_t* node_id) const override { return false; }
  bool GetEntryValue(MemoryChunk* value) const override { return false; }
  bool GetEntryValueIndex(uint64_t* value_index) const override {
    return false;
  }
  bool GetEntryKey(std::string* key) const override {
    *key = query_;
    return true;
  }
  bool IsEntryKeyExactMatch() const override { return true; }

  const std::string& payload() const { return payload_; }
  bool suffixes_agree() const { return suffix_ok_; }

 private:
  std::string payload_;
  std::string query_;
  bool has_entry_ = false;
  bool suffix_ok_ = false;
};

BFSIteratorPtr NewBFSIterator(
    const DATrie& trie, const TrieInterface::BFSIteratorOptions& options) {
  return BFSIteratorPtr(trie.GetBFSIterator(options));
}

TEST(BFSTrieSearchTest, EdgesStartExtendOrOnlyBeginPathsAsTheirFlagsSay) {
  DATrie trie;
  BFSTrieOf({"a", "ab", "abc", "b", "bc", "c"}, &trie);
  TrieInterface::BFSIteratorOptions options;

  // An empty edge at vertex 0 begins a path at the root, with epsilon only.
  BFSIteratorPtr with_epsilon = NewBFSIterator(trie, options);
  BFSIteratorInput empty = Edge(0, 1, "");
  EXPECT_TRUE(with_epsilon->Add(empty));
  BFSIteratorInput extending = Edge(1, 2, "ab");
  extending.can_start_word = false;
  EXPECT_TRUE(with_epsilon->Add(extending));
  EXPECT_THAT(SortedKeysAt(with_epsilon.get(), 2), ElementsAre("ab"));
  uint32_t status_id = 0;
  with_epsilon->PrepareEntries(2);
  ASSERT_TRUE(with_epsilon->GetStatusId(&status_id));
  EXPECT_EQ(with_epsilon->GetInputEdgeCount(status_id), 2u);
  options.allow_epsilon = false;
  EXPECT_FALSE(NewBFSIterator(trie, options)->Add(empty));
  options.allow_epsilon = true;

  // Without can_append a text edge only begins a path.
  BFSIteratorPtr iterator = NewBFSIterator(trie, options);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a")));
  BFSIteratorInput starting_only = Edge(1, 2, "b");
  starting_only.can_append = false;
  EXPECT_TRUE(iterator->Add(starting_only));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 2), ElementsAre("b"));

  // A path ending in an edge that cannot continue takes empty edges only.
  iterator = NewBFSIterator(trie, options);
  BFSIteratorInput final_edge = Edge(0, 1, "a");
  final_edge.can_continue = false;
  EXPECT_TRUE(iterator->Add(final_edge));
  BFSIteratorInput continuing = Edge(1, 2, "b");
  continuing.can_start_word = false;
  EXPECT_FALSE(iterator->Add(continuing));
  EXPECT_TRUE(iterator->Add(Edge(1, 2, "")));
  EXPECT_TRUE(iterator->Add(Edge(2, 3, "b")));  // a new path only
  EXPECT_THAT(SortedKeysAt(iterator.get(), 2), ElementsAre("a"));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 3), ElementsAre("b"));

  // Edges from a separator begin new paths only.
  iterator = NewBFSIterator(trie, options);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a")));
  iterator->SetSeparator(1);
  EXPECT_TRUE(iterator->Add(Edge(1, 2, "b")));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 2), ElementsAre("b"));

  // Away from vertex 0 a continuing edge does not restart when so asked.
  options.no_restart_on_continuation = true;
  iterator = NewBFSIterator(trie, options);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a")));
  EXPECT_TRUE(iterator->Add(Edge(1, 2, "b")));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 2), ElementsAre("ab"));
}

TEST(BFSTrieSearchTest, DuplicateEdgesExtendWithoutMovingInTheTrie) {
  DATrie trie;
  BFSTrieOf({"a", "aa", "ab"}, &trie);
  TrieInterface::BFSIteratorOptions options;
  options.allow_duplicate = true;
  InspectedBFSIterator iterator(&trie, options);
  EXPECT_TRUE(iterator.Add(Edge(0, 1, "a", 0, 3)));
  EXPECT_TRUE(iterator.Add(Edge(1, 2, "a", 0, 4)));
  // The pushed "aa", a new "a" and the duplicate step on "a".
  std::vector<std::pair<std::string, std::string>> statuses;
  std::vector<std::vector<lib::lattice::EdgeStub>> paths;
  for (iterator.PrepareEntries(2); !iterator.Done(); iterator.Next()) {
    uint32_t status_id = 0;
    ASSERT_TRUE(iterator.GetStatusId(&status_id));
    std::string key;
    ASSERT_TRUE(iterator.GetKey(&key));
    statuses.emplace_back(key, iterator.Query(2, status_id >> 16));
    if (iterator.GetInputEdgeCount(status_id) == 2 && key == "a") {
      paths.emplace_back();
      iterator.GetReversedLatticeEdgePath(status_id, &paths.back());
    }
  }
  EXPECT_THAT(statuses, UnorderedElementsAre(Pair("aa", "aa"), Pair("a", "a"),
                                             Pair("a", "a")));
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].size(), 2u);
  EXPECT_EQ(paths[0][0].index, 4);
  EXPECT_EQ(paths[0][1].index, 3);
}

TEST(BFSTrieSearchTest, PrefixLookupsWaitForEnoughInput) {
  DATrie trie;
  BFSTrieOf({"a", "ab", "abc", "abd", "b"}, &trie);
  TrieInterface::BFSIteratorOptions options;
  options.lookup_type = TrieInterface::kPrefixMatch;
  options.min_prefix_match_input_count = 2;
  BFSIteratorPtr iterator = NewBFSIterator(trie, options);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a")));
  EXPECT_THAT(EntriesAt(iterator.get(), 1), ElementsAre(Pair("a", true)));
  EXPECT_TRUE(iterator->Add(Edge(1, 2, "b")));
  EXPECT_THAT(EntriesAt(iterator.get(), 2),
              UnorderedElementsAre(Pair("ab", true), Pair("abc", false),
                                   Pair("abd", false), Pair("b", true)));
}

TEST(BFSTrieSearchTest, FullStoresKeepTheirBestAndResetsReplay) {
  DATrie trie;
  BFSTrieOf({"a", "b", "c", "ab", "abc"}, &trie);
  TrieInterface::BFSIteratorOptions options;
  BFSIteratorPtr iterator(trie.GetBFSIterator(options));
  static_cast<DATrie::BFSExactMatchIterator*>(iterator.get())
      ->set_max_num_status(1);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a", 1)));
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "b", 1)));  // offered, not kept
  EXPECT_THAT(SortedKeysAt(iterator.get(), 1), ElementsAre("a"));
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "c", 2)));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 1), ElementsAre("c"));

  iterator = NewBFSIterator(trie, options);
  const std::vector<BFSIteratorInput> from_two = {
      Edge(1, 2, "b", 1), Edge(2, 3, "c", 1), Edge(1, 3, "bc", 3)};
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a", 1)));
  for (const BFSIteratorInput& edge : from_two) iterator->Add(edge);
  const auto before = EntriesAt(iterator.get(), 3);
  float weight_before = 0;
  uint32_t status_id = 0;
  iterator->PrepareEntries(3);
  ASSERT_TRUE(iterator->GetStatusId(&status_id));
  iterator->ResetFrom(2);
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->GetPathWeight(status_id, &weight_before));
  EXPECT_FALSE(iterator->PrepareEntries(3));
  for (const BFSIteratorInput& edge : from_two) iterator->Add(edge);
  EXPECT_EQ(EntriesAt(iterator.get(), 3), before);
  EXPECT_THAT(SortedKeysAt(iterator.get(), 3), ElementsAre("abc", "abc", "c"));
}

TEST(BFSTrieSearchTest, WildcardStandsForTheChildrenInTheLabelRange) {
  DATrie trie;
  BFSTrieOf({"xa", "xb", "xc", "xd", "ya", "yd"}, &trie);
  TrieInterface::BFSIteratorOptions options;
  options.wildcard = kBFSWildcard;
  options.first_label = 'a';
  options.last_label = 'c';
  BFSIteratorPtr iterator = NewBFSIterator(trie, options);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "x?")));
  EXPECT_THAT(
      EntriesAt(iterator.get(), 1),
      ElementsAre(Pair("xa", true), Pair("xb", true), Pair("xc", true)));
  EXPECT_FALSE(iterator->Add(Edge(0, 2, "?")));  // x and y lie outside
  EXPECT_TRUE(iterator->Add(Edge(0, 2, "x")));
  EXPECT_TRUE(iterator->Add(Edge(2, 3, "?")));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 3), ElementsAre("xa", "xb", "xc"));
  EXPECT_FALSE(iterator->Add(Edge(0, 4, "z?")));

  // Reading the entries of a vertex ends when an edge ending there comes
  // in: the statuses they are read from may move.
  ASSERT_TRUE(iterator->PrepareEntries(1));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(iterator->Add(Edge(0, 1, "x?")));
  EXPECT_TRUE(iterator->Done());
  iterator->Next();
  std::string key;
  EXPECT_FALSE(iterator->GetKey(&key));
  EXPECT_EQ(EntriesAt(iterator.get(), 1).size(), 27u);

  // Another wildcard than the stored one makes a plain exact iterator.
  options.wildcard = '*';
  iterator = NewBFSIterator(trie, options);
  EXPECT_FALSE(iterator->Add(Edge(0, 1, "x?")));
  options.lookup_type = TrieInterface::kWildcardMatch;
  EXPECT_EQ(trie.GetBFSIterator(options), nullptr);
  EXPECT_EQ(DATrie().GetBFSIterator(TrieInterface::BFSIteratorOptions()),
            nullptr);
}

// A wildcard search keeps at most TrieInterface::kMaxWildcardPositions trie
// positions: with every four-letter key over a..p (exactly the cap) and one
// key over q, a query of four wildcards reaches one position per key. Up to
// the cap every key is found; past it the search still succeeds, with the
// positions first in label order, and drops the rest.
TEST(BFSTrieSearchTest, WildcardPositionsStopAtTheCap) {
  constexpr size_t kCap = TrieInterface::kMaxWildcardPositions;
  static_assert(kCap == 16 * 16 * 16 * 16, "keys of 4 letters over a..p");
  DATrie trie;
  std::vector<uint8_t> alphabet;
  for (uint8_t c = 'a'; c <= 'q'; ++c) alphabet.push_back(c);
  ASSERT_TRUE(trie.Initialize(alphabet, kBFSWildcard));
  std::string key = "aaaa";
  for (size_t i = 0; i < kCap; ++i) {
    for (int at = 0; at < 4; ++at) {
      key[3 - at] = static_cast<char>('a' + (i >> (4 * at)) % 16);
    }
    ASSERT_TRUE(trie.AddKeyValue(key, static_cast<int32_t>(i), nullptr,
                                 nullptr));
  }
  ASSERT_TRUE(trie.AddKeyValue("qqqq", -1, nullptr, nullptr));
  ASSERT_EQ(trie.Size(), kCap + 1);

  const struct {
    int last_label;
    size_t positions;  // the query reaches this many
  } cases[] = {{'p', kCap}, {'q', kCap + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.positions);
    TrieInterface::BFSIteratorOptions options;
    options.wildcard = kBFSWildcard;
    options.last_label = c.last_label;
    BFSIteratorPtr iterator = NewBFSIterator(trie, options);
    ASSERT_TRUE(iterator->Add(Edge(0, 1, "????")));
    const auto entries = EntriesAt(iterator.get(), 1);
    ASSERT_EQ(entries.size(), kCap);
    EXPECT_EQ(entries.front().first, "aaaa");
    EXPECT_EQ(entries.back().first, "pppp");
    for (size_t i = 1; i < entries.size(); ++i) {
      ASSERT_LT(entries[i - 1].first, entries[i].first) << i;
    }
  }
}

TEST(BFSTrieSearchTest, PathsReportTheirEdgesWeightsAndProperties) {
  DATrie trie;
  BFSTrieOf({"abc"}, &trie);
  BFSIteratorPtr iterator =
      NewBFSIterator(trie, TrieInterface::BFSIteratorOptions());
  const char* const kTexts[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    BFSIteratorInput edge = Edge(i, i + 1, kTexts[i], 0.5f / (1 << i), 5 + i);
    edge.property_bits = static_cast<uint8_t>(1 << i);
    ASSERT_TRUE(iterator->Add(edge));
  }
  ASSERT_TRUE(iterator->PrepareEntries(3));
  uint32_t status_id = 0;
  ASSERT_TRUE(iterator->GetStatusId(&status_id));
  EXPECT_EQ(status_id & 0xFFFF, 3u);
  std::vector<lib::lattice::EdgeStub> path = {{9, 9}};
  ASSERT_TRUE(iterator->GetReversedLatticeEdgePath(status_id, &path));
  std::vector<std::pair<int, int>> stubs;
  for (const auto& stub : path) stubs.emplace_back(stub.vertex, stub.index);
  EXPECT_THAT(stubs, ElementsAre(Pair(3, 7), Pair(2, 6), Pair(1, 5)));
  lib::lattice::Range range;
  ASSERT_TRUE(iterator->GetPathRange(status_id, &range));
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 3);
  float weight = 0;
  ASSERT_TRUE(iterator->GetPathWeight(status_id, &weight));
  EXPECT_FLOAT_EQ(weight, 0.875f);
  EXPECT_EQ(iterator->GetBitwiseProperty(status_id), 7u);
  EXPECT_EQ(iterator->GetInputEdgeCount(status_id), 3u);
  uint32_t node_id = 0;
  ASSERT_TRUE(iterator->GetNodeId(&node_id));
  uint32_t expected_node_id = 0;
  ASSERT_TRUE(trie.GetNodeId("abc", &expected_node_id));
  EXPECT_EQ(node_id, expected_node_id);

  // Ids of no kept status answer nothing and leave their outputs.
  for (uint32_t unknown : {status_id + (1u << 16), 4u, 1u << 16, 0xFFFFFFFFu}) {
    path = {{9, 9}};
    EXPECT_FALSE(iterator->GetReversedLatticeEdgePath(unknown, &path));
    EXPECT_TRUE(path.empty());
    range = {-5, -5};
    EXPECT_FALSE(iterator->GetPathRange(unknown, &range));
    EXPECT_EQ(range.start, -5);
    weight = -5;
    EXPECT_FALSE(iterator->GetPathWeight(unknown, &weight));
    EXPECT_EQ(weight, -5);
    EXPECT_EQ(iterator->GetBitwiseProperty(unknown), 0u);
    EXPECT_EQ(iterator->GetInputEdgeCount(unknown), 0u);
  }
  iterator->Next();
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->GetStatusId(&status_id));
  EXPECT_FALSE(iterator->GetNodeId(&node_id));
}

TEST(BFSTrieSearchTest, PrunerAndArbiterCutPaths) {
  DATrie trie;
  BFSTrieOf({"a", "ab", "abc", "b", "bc", "c"}, &trie);
  TrieInterface::BFSIteratorOptions options;
  BFSIteratorPtr iterator = NewBFSIterator(trie, options);
  RecordingPruner pruner(0);
  iterator->SetPruner(&pruner);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a", 1)));
  EXPECT_FALSE(iterator->Add(Edge(1, 2, "b", -3)));
  iterator->SetPruner(nullptr);
  EXPECT_TRUE(iterator->Add(Edge(2, 3, "c", 5)));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 3), ElementsAre("c"));
  using Call = RecordingPruner::Call;
  EXPECT_THAT(pruner.calls(),
              ElementsAre(Call{0, 1, 1}, Call{0, 2, -2}, Call{1, 2, -3}));

  ScriptedArbiter arbiter;
  arbiter.RefuseQuery("b");
  arbiter.SetTag("a", 7);
  options.arbiter = &arbiter;
  options.lookup_type = TrieInterface::kPrefixMatch;
  iterator = NewBFSIterator(trie, options);
  EXPECT_TRUE(iterator->Add(Edge(0, 1, "a")));
  EXPECT_FALSE(iterator->Add(Edge(1, 2, "b")));
  EXPECT_TRUE(iterator->Add(Edge(1, 2, "bc")));
  EXPECT_THAT(SortedKeysAt(iterator.get(), 2), ElementsAre("abc", "bc"));
  arbiter.RefusePrefixMatch(7);
  EXPECT_THAT(EntriesAt(iterator.get(), 1), ElementsAre(Pair("a", true)));
  ASSERT_FALSE(arbiter.prefix_calls().empty());
  EXPECT_EQ(arbiter.prefix_calls().back().vertex, 1);
  EXPECT_EQ(arbiter.prefix_calls().back().tag, 7u);
}

TEST(BFSTrieSearchTest, AddRefusesEdgesItCannotStore) {
  DATrie trie;
  BFSTrieOf({"a", "ab"}, &trie);
  InspectedBFSIterator iterator(&trie, TrieInterface::BFSIteratorOptions());
  RecordingPruner pruner(-100);
  iterator.SetPruner(&pruner);
  const BFSIteratorInput kRefused[] = {Edge(2, 2, "a"), Edge(3, 2, "a"),
                                       Edge(-1, 2, "a"), Edge(0, 32767, "a"),
                                       Edge(0, 40000, "a")};
  for (const BFSIteratorInput& edge : kRefused) {
    EXPECT_FALSE(iterator.Add(edge))
        << edge.start_vertex << "-" << edge.end_vertex;
  }
  EXPECT_TRUE(pruner.calls().empty());
  EXPECT_FALSE(iterator.PrepareEntries(2));

  // An edge that builds nothing is not kept either.
  EXPECT_FALSE(iterator.Add(Edge(0, 2, "zz")));
  EXPECT_EQ(iterator.StoredEdgeQuery(2, 0), "");
  EXPECT_TRUE(iterator.Add(Edge(0, 32766, "a")));
  EXPECT_EQ(iterator.StoredEdgeQuery(32766, 0), "a");
  EXPECT_THAT(SortedKeysAt(&iterator, 32766), ElementsAre("a"));

  // Query and input lengths of a path stay within 16 bits: the longer
  // extension is not built, the new path is.
  TextBFSIterator text(TrieInterface::BFSIteratorOptions{});
  const std::string longest(32767, 'a');
  EXPECT_FALSE(text.Add(Edge(0, 1, longest + "a")));
  EXPECT_TRUE(text.Add(Edge(0, 1, longest)));
  EXPECT_TRUE(text.Add(Edge(1, 2, "b")));
  EXPECT_THAT(SortedKeysAt(&text, 2), ElementsAre("b"));
  BFSIteratorInput heavy = Edge(2, 3, "c");
  heavy.input_length = 32766;
  EXPECT_TRUE(text.Add(heavy));
  EXPECT_TRUE(text.Add(Edge(3, 4, "d")));
  EXPECT_THAT(SortedKeysAt(&text, 4), ElementsAre("cd", "d"));  // "bc" is full
  EXPECT_TRUE(text.Add(Edge(4, 5, "e")));
  EXPECT_THAT(SortedKeysAt(&text, 5), ElementsAre("de", "e"));
}

TEST(BFSTrieSearchTest, RebuiltQueriesAreWhatWasPushed) {
  std::mt19937 random(7);
  const char* const kTexts[] = {"", "x", "yz", "x", "", "abc"};
  for (int round = 0; round < 20; ++round) {
    TrieInterface::BFSIteratorOptions options;
    options.allow_duplicate = (round % 2) == 0;
    options.allow_epsilon = (round % 3) != 0;
    TextBFSIterator iterator(options);
    iterator.set_max_num_status(1 + round % 4);
    for (int end = 1; end < 12; ++end) {
      for (int k = 0; k < 4; ++k) {
        BFSIteratorInput edge =
            Edge(static_cast<int>(random() % end), end, kTexts[random() % 6],
                 static_cast<float>(random() % 5));
        edge.can_append = random() % 4 != 0;
        edge.can_continue = random() % 4 != 0;
        iterator.Add(edge);
      }
      for (iterator.PrepareEntries(end); !iterator.Done(); iterator.Next()) {
        std::string key;
        ASSERT_TRUE(iterator.GetKey(&key));
        EXPECT_EQ(key, iterator.payload());
        EXPECT_TRUE(iterator.suffixes_agree());
        uint32_t status_id = 0;
        ASSERT_TRUE(iterator.GetStatusId(&status_id));
        std::vector<lib::lattice::EdgeStub> path;
        ASSERT_TRUE(iterator.GetReversedLatticeEdgePath(status_id, &path));
        EXPECT_EQ(path.size(), iterator.GetInputEdgeCount(status_id));
        for (size_t i = 1; i < path.size(); ++i) {
          EXPECT_LT(path[i].vertex, path[i - 1].vertex);
        }
      }
    }
  }
}

TEST(TrieSearchStatusHolderTest, HoldsOneThenAListAndCopiesDeeply) {
  TrieSearchStatusHolder<unsigned int> holder;
  EXPECT_TRUE(holder.empty());
  holder.Add(4);
  ASSERT_EQ(holder.size(), 1u);
  EXPECT_EQ(holder[0], 4u);
  holder.Add(4);
  holder.Add(9);
  TrieSearchStatusHolder<unsigned int> copy = holder;
  holder.CleanUp();
  EXPECT_TRUE(holder.empty());
  const TrieSearchStatusHolder<unsigned int>& same = copy;
  copy = same;
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0], 4u);
  EXPECT_EQ(copy[1], 4u);
  EXPECT_EQ(copy[2], 9u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
