#include "i18n/cjk/ja/i18n_yomira/converter/lattice.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace i18n_yomira {
namespace {

TEST(LatticeTest, EmptyKeyHasBosAndEosAtZero) {
  Lattice lattice;
  EXPECT_FALSE(lattice.has_lattice());
  ASSERT_TRUE(lattice.SetKey(""));
  EXPECT_TRUE(lattice.has_lattice());
  Node* bos = lattice.bos_nodes();
  Node* eos = lattice.eos_nodes();
  ASSERT_NE(bos, nullptr);
  ASSERT_NE(eos, nullptr);
  EXPECT_EQ(bos, lattice.end_nodes(0));
  EXPECT_EQ(eos, lattice.begin_nodes(0));
  EXPECT_EQ(bos->value, "BOS");
  EXPECT_EQ(bos->node_type, Node::NODE_BOS);
  EXPECT_EQ(eos->value, "EOS");
  EXPECT_EQ(eos->node_type, Node::NODE_EOS);
  EXPECT_EQ(bos->enext, nullptr);
  EXPECT_EQ(eos->bnext, nullptr);
  for (size_t pos = 1; pos < 4; ++pos) {
    EXPECT_EQ(lattice.begin_nodes(pos), nullptr);
    EXPECT_EQ(lattice.end_nodes(pos), nullptr);
  }
}

Node* MakeNode(Lattice* lattice, const std::string& key, Node* next) {
  Node* node = lattice->NewNode();
  node->key = key;
  node->bnext = next;
  node->best_prev = node;  // cleared by Insert
  return node;
}

TEST(LatticeTest, InsertLinksNodesInFrontOfBothLists) {
  Lattice lattice;
  ASSERT_TRUE(lattice.SetKey("abcdef"));
  EXPECT_EQ(lattice.eos_nodes()->begin_pos, 6);
  Node* first = MakeNode(&lattice, "bc", MakeNode(&lattice, "b", nullptr));
  lattice.Insert(1, first);
  Node* later = MakeNode(&lattice, "bcdefgh", nullptr);  // runs past the key
  lattice.Insert(1, later);

  EXPECT_EQ(later->end_pos, 6);
  EXPECT_EQ(lattice.end_nodes(6), later);
  EXPECT_EQ(later->best_prev, nullptr);
  std::vector<std::string> begin_keys;
  for (Node* node = lattice.begin_nodes(1); node; node = node->bnext) {
    begin_keys.push_back(node->key);
    EXPECT_EQ(node->begin_pos, 1);
  }
  EXPECT_EQ(begin_keys, (std::vector<std::string>{"bcdefgh", "bc", "b"}));
  EXPECT_EQ(lattice.end_nodes(3)->key, "bc");
  EXPECT_EQ(lattice.end_nodes(2)->key, "b");
  EXPECT_EQ(lattice.end_nodes(2)->end_pos, 2);
}

TEST(LatticeTest, PoolChunksHold1023NodesAndClearKeepsTheFirst) {
  FreeList<Node> pool(1024);
  for (int i = 0; i < 1023; ++i) pool.Alloc(1);
  EXPECT_EQ(pool.chunk_count(), 1u);
  pool.Alloc(1);
  EXPECT_EQ(pool.chunk_count(), 2u);
  pool.Free();
  EXPECT_EQ(pool.chunk_count(), 1u);

  Lattice lattice;
  ASSERT_TRUE(lattice.SetKey("x"));
  for (int i = 0; i < 3000; ++i) lattice.NewNode()->value = "stale";
  EXPECT_EQ(lattice.node_allocator()->node_count(), 3002u);
  ASSERT_TRUE(lattice.SetKey("y"));
  EXPECT_EQ(lattice.node_allocator()->node_count(), 2u);
  EXPECT_EQ(lattice.node_allocator()->freelist().chunk_count(), 1u);
  EXPECT_EQ(lattice.NewNode()->value, "");
}

TEST(LatticeTest, KeysBeyondSixteenBitPositionsAreRefused) {
  Lattice lattice;
  EXPECT_FALSE(lattice.SetKey(std::string(Lattice::kMaxKeyLength + 1, 'a')));
  EXPECT_FALSE(lattice.has_lattice());
  EXPECT_TRUE(lattice.SetKey(std::string(Lattice::kMaxKeyLength, 'a')));
}

}  // namespace
}  // namespace i18n_yomira
