#include "nlp/corvin/base/graph.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace corvin_base {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;

struct Payload {
  Payload() = default;
  explicit Payload(std::string name) : name(std::move(name)) {}
  virtual ~Payload() = default;
  std::string name;
};

// A payload of a derived type, as the factories accept.
struct Tagged : Payload {
  using Payload::Payload;
};

using TestGraph = Graph<Payload, Payload>;
using Node = TestGraph::Node;
using Edge = TestGraph::Edge;

template <typename Records>
std::vector<std::string> Names(const Records& records) {
  std::vector<std::string> names;
  for (const auto* record : records) names.push_back(record->GetItem().name);
  return names;
}

std::vector<std::string> Sorted(const TestGraph& graph) {
  std::vector<const Node*> order = {nullptr};  // replaced, not appended to
  graph.TopoSort(&order);
  return Names(order);
}

TEST(GraphTest, EmptyGraph) {
  TestGraph graph;
  EXPECT_THAT(Sorted(graph), IsEmpty());
  TestGraph::NodeSet sources;
  std::deque<Node*> sinks = {nullptr};
  graph.GetSourceNodes(&sources);
  graph.GetSinkNodes(&sinks);
  EXPECT_THAT(sources, IsEmpty());
  EXPECT_THAT(sinks, IsEmpty());
  GraphPB pb;
  pb.add_node();
  graph.Serialize(&pb);
  EXPECT_EQ(pb.ByteSizeLong(), 0u);
}

TEST(GraphTest, DiamondSortsInCreationOrder) {
  TestGraph graph;
  Node* a = graph.NewNode(Payload("a"));
  Node* b = graph.NewNode(Payload("b"));
  Node* c = graph.NewNode(Payload("c"));
  Node* d = graph.NewNode(Payload("d"));
  graph.NewEdge(a, b, Payload());
  graph.NewEdge(a, c, Payload());
  graph.NewEdge(b, d, Payload());
  graph.NewEdge(c, d, Payload());
  EXPECT_THAT(Sorted(graph), ElementsAre("a", "b", "c", "d"));
}

TEST(GraphTest, TiesGoToTheEarlierCreatedNode) {
  TestGraph graph;
  // Created d, c, b, a: once a is out, c precedes b.
  Node* d = graph.NewNode(Payload("d"));
  Node* c = graph.NewNode(Payload("c"));
  Node* b = graph.NewNode(Payload("b"));
  Node* a = graph.NewNode(Payload("a"));
  Node* e = graph.NewNode(Payload("e"));
  graph.NewEdge(a, b, Payload());
  graph.NewEdge(a, c, Payload());
  graph.NewEdge(b, d, Payload());
  graph.NewEdge(c, d, Payload());
  // Parallel edges count once each.
  graph.NewEdge(d, e, Payload());
  graph.NewEdge(d, e, Payload());
  EXPECT_THAT(Sorted(graph), ElementsAre("a", "c", "b", "d", "e"));
  EXPECT_THAT(Names(graph.Nodes()), ElementsAre("d", "c", "b", "a", "e"));
}

TEST(GraphTest, SelfLoopIsSourceAndSinkAndGoesWithItsNode) {
  TestGraph graph;
  Node* a = graph.NewNode(Tagged("a"));
  Edge* loop = graph.NewEdge(a, a, Tagged("loop"));
  EXPECT_EQ(a->Indegree(), 1);
  EXPECT_EQ(a->Outdegree(), 1);
  EXPECT_THAT(a->InEdges(), ElementsAre(loop));
  EXPECT_THAT(a->OutEdges(), ElementsAre(loop));

  TestGraph::NodeSet sources;
  std::deque<const Node*> sinks;
  graph.GetSourceNodes(&sources);
  graph.GetSinkNodes(&sinks);
  EXPECT_THAT(sources, ElementsAre(a));
  EXPECT_THAT(sinks, ElementsAre(a));
  EXPECT_THAT(Sorted(graph), ElementsAre("a"));

  EXPECT_TRUE(graph.DeleteNode(a));
  EXPECT_THAT(graph.Nodes(), IsEmpty());
  EXPECT_THAT(graph.Edges(), IsEmpty());
  EXPECT_FALSE(graph.DeleteNode(a));
  EXPECT_FALSE(graph.DeleteEdge(loop));
}

TEST(GraphTest, ParallelEdgesAreDeletedOneAtATime) {
  TestGraph graph;
  Node* a = graph.NewNode(Payload("a"));
  Node* b = graph.NewNode(Payload("b"));
  Edge* first = graph.NewEdge(a, b, Payload("1"));
  Edge* second = graph.NewEdge(a, b, Payload("2"));
  EXPECT_EQ(b->Indegree(), 2);
  EXPECT_THAT(Sorted(graph), ElementsAre("a", "b"));

  EXPECT_TRUE(graph.DeleteEdge(first));
  EXPECT_EQ(b->Indegree(), 1);
  EXPECT_EQ(a->Outdegree(), 1);
  EXPECT_THAT(b->InEdges(), ElementsAre(second));
  EXPECT_FALSE(graph.DeleteEdge(first));
  EXPECT_THAT(Names(graph.Edges()), ElementsAre("2"));
}

TEST(GraphTest, DeletingANodeDeletesItsEdges) {
  TestGraph graph;
  Node* a = graph.NewNode(Payload("a"));
  Node* b = graph.NewNode(Payload("b"));
  Node* c = graph.NewNode(Payload("c"));
  graph.NewEdge(a, b, Payload("ab"));
  graph.NewEdge(b, c, Payload("bc"));
  graph.NewEdge(b, b, Payload("bb"));
  graph.NewEdge(a, c, Payload("ac"));
  EXPECT_TRUE(graph.DeleteNode(b));
  EXPECT_THAT(Names(graph.Edges()), ElementsAre("ac"));
  EXPECT_EQ(a->Outdegree(), 1);
  EXPECT_EQ(c->Indegree(), 1);
  EXPECT_THAT(Sorted(graph), ElementsAre("a", "c"));
}

// Records deleted while the list is walked, their room and slots taken by
// later ones: walks and sorts still follow creation order, and handles of
// deleted records or of another graph are not members.
TEST(GraphTest, ReusedRoomKeepsCreationOrder) {
  TestGraph graph;
  std::vector<Node*> nodes;
  for (int i = 0; i < 40; ++i) {
    nodes.push_back(graph.NewNode(Payload("n" + std::to_string(i))));
  }
  for (int i = 0; i + 1 < 40; ++i) graph.NewEdge(nodes[i + 1], nodes[i], Payload());
  int index = 0;
  for (auto it = graph.Nodes().begin(); it != graph.Nodes().end(); ++index) {
    Node* node = *it++;
    if (index % 2 == 1) EXPECT_TRUE(graph.DeleteNode(node));
  }
  EXPECT_EQ(graph.Nodes().size(), 20u);
  EXPECT_THAT(graph.Edges(), IsEmpty());
  EXPECT_FALSE(graph.Nodes().contains(nodes[1]));
  EXPECT_FALSE(graph.DeleteNode(nodes[39]));

  // New nodes each point at the one before: n2 after new0 after n0.
  Node* new0 = graph.NewNode(Payload("new0"));
  Node* new1 = graph.NewNode(Payload("new1"));
  graph.NewEdge(new1, new0, Payload());
  graph.NewEdge(new0, nodes[0], Payload());
  graph.NewEdge(nodes[2], new0, Payload());
  std::vector<std::string> expected;
  for (int i = 0; i < 40; i += 2) expected.push_back("n" + std::to_string(i));
  expected.push_back("new0");
  expected.push_back("new1");
  EXPECT_EQ(Names(graph.Nodes()), expected);
  const std::vector<std::string> order = Sorted(graph);
  const auto at = [&order](const std::string& name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  EXPECT_LT(at("n2"), at("new0"));
  EXPECT_LT(at("new1"), at("new0"));
  EXPECT_LT(at("new0"), at("n0"));
  // Ties go by creation: n4 is ready from the start and precedes new1.
  EXPECT_LT(at("n4"), at("new1"));

  TestGraph other;
  Node* stranger = other.NewNode(Payload("x"));
  EXPECT_FALSE(graph.Nodes().contains(stranger));
  EXPECT_FALSE(graph.DeleteNode(stranger));
  EXPECT_EQ(other.Nodes().size(), 1u);
}

// A cleared graph makes its next records in the room of the last ones:
// old handles are no members, and the new records keep creation order.
TEST(GraphTest, ClearKeepsTheRoomOfItsRecords) {
  TestGraph graph;
  std::set<const Node*> before;
  Node* first = nullptr;
  for (int i = 0; i < 40; ++i) {
    Node* node = graph.NewNode(Payload("n" + std::to_string(i)));
    if (first == nullptr) first = node;
    before.insert(node);
  }
  graph.Clear();
  EXPECT_FALSE(graph.Nodes().contains(first));
  std::vector<std::string> expected;
  std::set<const Node*> after;
  for (int i = 0; i < 40; ++i) {
    expected.push_back("m" + std::to_string(i));
    after.insert(graph.NewNode(Payload(expected.back())));
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(Names(graph.Nodes()), expected);
}

// Counts live payloads; the derived type is too large to be kept in the
// record and lives apart.
struct Counted : Payload {
  explicit Counted(int* live) : live(live) { ++*live; }
  Counted(const Counted& other) : Payload(other), live(other.live) {
    ++*live;
  }
  ~Counted() override { --*live; }
  int* live;
};
struct LargeCounted : Counted {
  using Counted::Counted;
  char extra[64] = {};
};

TEST(GraphTest, EveryPayloadIsEndedOnce) {
  int live = 0;
  {
    TestGraph graph;
    Node* a = graph.NewNode(Counted(&live));
    Node* b = graph.NewNode(LargeCounted(&live));
    Edge* small = graph.NewEdge(a, b, Counted(&live));
    graph.NewEdge(a, b, LargeCounted(&live));
    graph.NewEdge(b, b, LargeCounted(&live));
    EXPECT_EQ(live, 5);
    EXPECT_TRUE(graph.DeleteEdge(small));
    EXPECT_EQ(live, 4);
    EXPECT_TRUE(graph.DeleteNode(b));
    EXPECT_EQ(live, 1);
    graph.NewNode(LargeCounted(&live));
    graph.Clear();
    EXPECT_EQ(live, 0);
    graph.NewEdge(graph.NewNode(Counted(&live)), graph.NewNode(Counted(&live)),
                  LargeCounted(&live));
    EXPECT_EQ(live, 3);
  }
  EXPECT_EQ(live, 0);
}

TEST(GraphDeathTest, CycleStopsTheSort) {
  TestGraph graph;
  Node* a = graph.NewNode(Payload("a"));
  Node* b = graph.NewNode(Payload("b"));
  graph.NewEdge(a, b, Payload());
  graph.NewEdge(b, a, Payload());
  std::vector<const Node*> order;
  EXPECT_DEATH(graph.TopoSort(&order),
               "this graph is cyclic");
}

TEST(GraphDeathTest, NullEndsStop) {
  TestGraph graph;
  Node* a = graph.NewNode(Payload("a"));
  EXPECT_DEATH(graph.NewEdge(nullptr, a, Payload()), "tail_");
  EXPECT_DEATH(graph.NewEdge(a, nullptr, Payload()), "head_");
}

// a -> b twice, b -> c, c -> c.
void BuildChain(TestGraph* graph) {
  Node* a = graph->NewNode(Payload("a"));
  Node* b = graph->NewNode(Payload("b"));
  Node* c = graph->NewNode(Payload("c"));
  graph->NewEdge(a, b, Payload());
  graph->NewEdge(b, c, Payload());
  graph->NewEdge(a, b, Payload());
  graph->NewEdge(c, c, Payload());
}

TEST(GraphTest, SerializeNumbersInCreationOrder) {
  TestGraph graph;
  BuildChain(&graph);
  GraphPB pb;
  graph.Serialize(&pb);
  ASSERT_EQ(pb.node_size(), 3);
  ASSERT_EQ(pb.edge_size(), 4);
  EXPECT_THAT(pb.node(0).in_edge(), IsEmpty());
  EXPECT_THAT(pb.node(0).out_edge(), ElementsAre(0, 2));
  EXPECT_THAT(pb.node(1).in_edge(), ElementsAre(0, 2));
  EXPECT_THAT(pb.node(2).in_edge(), ElementsAre(1, 3));
  EXPECT_THAT(pb.node(2).out_edge(), ElementsAre(3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pb.node(i).id(), i);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pb.edge(i).id(), i);
  EXPECT_THAT(pb.edge(1).tail(), ElementsAre(1));
  EXPECT_EQ(pb.edge(1).head(), 2);
}

TEST(GraphTest, DeserializeRebuildsTheGraph) {
  TestGraph graph;
  BuildChain(&graph);
  GraphPB pb;
  graph.Serialize(&pb);

  TestGraph back;
  back.NewNode(Payload("stale"));
  ASSERT_TRUE(back.Deserialize(pb).ok());
  GraphPB again;
  back.Serialize(&again);
  EXPECT_EQ(again.SerializeAsString(), pb.SerializeAsString());
  EXPECT_EQ(back.Nodes().size(), 3u);
  for (const Node* node : back.Nodes()) EXPECT_EQ(node->GetItem().name, "");

  // Ids, not element positions, name the nodes; the elements' adjacency
  // lists are ignored.
  GraphPB swapped;
  swapped.add_node()->set_id(1);
  swapped.add_node()->set_id(0);
  swapped.mutable_node(0)->add_in_edge(5);
  EdgePB* edge = swapped.add_edge();
  edge->add_tail(0);
  edge->set_head(1);
  ASSERT_TRUE(back.Deserialize(swapped).ok());
  const Node* first = *back.Nodes().begin();
  ASSERT_EQ(back.Edges().size(), 1u);
  EXPECT_EQ((*back.Edges().begin())->Head(), first);
  EXPECT_EQ(first->Indegree(), 1);
}

TEST(GraphTest, DeserializeRejectsMessagesThatAreNoGraph) {
  struct Case {
    const char* what;
    void (*mutate)(GraphPB*);
    const char* message;
  };
  const Case kCases[] = {
      {"two tails", [](GraphPB* pb) { pb->mutable_edge(0)->add_tail(1); },
       "edge element 0 has 2 tail entries"},
      {"no tail", [](GraphPB* pb) { pb->mutable_edge(1)->clear_tail(); },
       "edge element 1 has 0 tail entries"},
      {"head outside", [](GraphPB* pb) { pb->mutable_edge(0)->set_head(7); },
       "node 7 is outside [0, 3)"},
      {"negative tail",
       [](GraphPB* pb) { pb->mutable_edge(2)->set_tail(0, -1); },
       "node -1 is outside"},
      {"repeated node id", [](GraphPB* pb) { pb->mutable_node(2)->set_id(0); },
       "node element 2: id 0 is used twice"},
      {"node id outside", [](GraphPB* pb) { pb->mutable_node(0)->set_id(3); },
       "node element 0: id 3 is outside [0, 3)"},
      {"repeated edge id", [](GraphPB* pb) { pb->mutable_edge(3)->set_id(1); },
       "edge element 3: id 1 is used twice"},
      {"edge id outside", [](GraphPB* pb) { pb->mutable_edge(1)->set_id(-4); },
       "edge element 1: id -4 is outside"},
  };
  TestGraph source;
  BuildChain(&source);
  GraphPB good;
  source.Serialize(&good);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GraphPB pb = good;
    c.mutate(&pb);
    TestGraph graph;
    BuildChain(&graph);
    EXPECT_THAT(graph.Deserialize(pb),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr(c.message)));
    EXPECT_THAT(graph.Nodes(), IsEmpty());
    EXPECT_THAT(graph.Edges(), IsEmpty());
  }
}

// Hypergraphs.

using TestHypergraph = Hypergraph<Payload, Payload>;
using HyperNode = TestHypergraph::Node;
using Hyperedge = TestHypergraph::Edge;

std::vector<std::string> Sorted(const TestHypergraph& graph) {
  std::vector<const HyperNode*> order = {nullptr};
  graph.TopoSort(&order);
  return Names(order);
}

TEST(HypergraphTest, EmptyHypergraph) {
  TestHypergraph graph;
  EXPECT_THAT(Sorted(graph), IsEmpty());
  const HyperNode* root = graph.NewNode(Payload());
  graph.Clear();
  graph.GetRootNode(&root);
  EXPECT_EQ(root, nullptr);
}

TEST(HypergraphTest, LeavesSortBeforeTheRoot) {
  // The root has two alternatives over three leaves; the leaves' own
  // hyperedges have empty tails and are in no outgoing list.
  TestHypergraph graph;
  HyperNode* root = graph.NewNode(Payload("root"));
  HyperNode* c = graph.NewNode(Payload("c"));
  HyperNode* a = graph.NewNode(Payload("a"));
  HyperNode* b = graph.NewNode(Payload("b"));
  graph.NewEdge({a, b}, root, Payload("ab"));
  graph.NewEdge({b, c}, root, Payload("bc"));
  for (HyperNode* leaf : {a, b, c}) graph.NewEdge({}, leaf, Payload());
  EXPECT_EQ(root->Indegree(), 2);
  EXPECT_EQ(b->Outdegree(), 2);
  EXPECT_EQ(a->OutEdges().size(), 1u);
  EXPECT_THAT(Sorted(graph), ElementsAre("c", "a", "b", "root"));
  std::deque<const HyperNode*> queue = {root};
  graph.TopoSort(&queue);
  EXPECT_THAT(Names(queue), ElementsAre("c", "a", "b", "root"));
  const HyperNode* found = nullptr;
  graph.GetRootNode(&found);
  EXPECT_EQ(found, root);
}

TEST(HypergraphTest, RepeatedTailNodeCountsPerPosition) {
  TestHypergraph graph;
  HyperNode* leaf = graph.NewNode(Payload("leaf"));
  HyperNode* root = graph.NewNode(Payload("root"));
  Hyperedge* twice = graph.NewEdge({leaf, leaf}, root, Payload("twice"));
  EXPECT_THAT(leaf->OutEdges(), ElementsAre(twice, twice));
  EXPECT_EQ(leaf->Outdegree(), 2);
  EXPECT_THAT(twice->Tail(), ElementsAre(leaf, leaf));
  // The root waits for both positions; the leaf releases both.
  EXPECT_THAT(Sorted(graph), ElementsAre("leaf", "root"));

  EXPECT_TRUE(graph.DeleteEdge(twice));
  EXPECT_THAT(leaf->OutEdges(), IsEmpty());
  EXPECT_EQ(leaf->Outdegree(), 0);
  EXPECT_EQ(root->Indegree(), 0);
  EXPECT_FALSE(graph.DeleteEdge(twice));
}

TEST(HypergraphTest, DeletingATailNodeShortensTails) {
  TestHypergraph graph;
  HyperNode* a = graph.NewNode(Payload("a"));
  HyperNode* b = graph.NewNode(Payload("b"));
  HyperNode* c = graph.NewNode(Payload("c"));
  HyperNode* root = graph.NewNode(Payload("root"));
  Hyperedge* pair = graph.NewEdge({a, b}, root, Payload("pair"));
  graph.NewEdge({c}, root, Payload("single"));
  graph.NewEdge({}, a, Payload("into a"));

  // The hyperedge into a goes first, then a leaves the pair's tail.
  EXPECT_TRUE(graph.DeleteNode(a));
  EXPECT_THAT(pair->Tail(), ElementsAre(b));
  EXPECT_EQ(b->Outdegree(), 1);
  EXPECT_THAT(Names(graph.Edges()), ElementsAre("pair", "single"));
  EXPECT_FALSE(graph.DeleteNode(a));

  // c was the single hyperedge's only tail node: the hyperedge goes.
  EXPECT_TRUE(graph.DeleteNode(c));
  EXPECT_THAT(Names(graph.Edges()), ElementsAre("pair"));
  EXPECT_THAT(root->InEdges(), ElementsAre(pair));
  EXPECT_EQ(root->Indegree(), 1);

  EXPECT_TRUE(graph.DeleteNode(root));
  EXPECT_THAT(graph.Edges(), IsEmpty());
  EXPECT_THAT(b->OutEdges(), IsEmpty());
  EXPECT_THAT(Names(graph.Nodes()), ElementsAre("b"));
}

TEST(HypergraphTest, DeletingARepeatedTailNode) {
  TestHypergraph graph;
  HyperNode* leaf = graph.NewNode(Payload("leaf"));
  HyperNode* other = graph.NewNode(Payload("other"));
  HyperNode* root = graph.NewNode(Payload("root"));
  Hyperedge* edge = graph.NewEdge({leaf, other, leaf}, root, Payload());
  EXPECT_TRUE(graph.DeleteNode(leaf));
  EXPECT_THAT(edge->Tail(), ElementsAre(other));
  EXPECT_TRUE(graph.DeleteNode(other));
  EXPECT_THAT(graph.Edges(), IsEmpty());
  EXPECT_EQ(root->Indegree(), 0);
}

TEST(HypergraphDeathTest, BreachesStop) {
  TestHypergraph graph;
  HyperNode* a = graph.NewNode(Payload("a"));
  HyperNode* b = graph.NewNode(Payload("b"));
  const HyperNode* root;
  EXPECT_DEATH(graph.GetRootNode(&root),
               "!\\*root  hypergraph has multiple root nodes");
  EXPECT_DEATH(graph.NewEdge({a, nullptr}, b, Payload()), "node != nullptr");
  EXPECT_DEATH(graph.NewEdge({a}, nullptr, Payload()), "head_");

  Hyperedge* loop = graph.NewEdge({a, b}, b, Payload());
  std::vector<const HyperNode*> order;
  EXPECT_DEATH(graph.TopoSort(&order), "n != node  node has self-loop");
  graph.DeleteEdge(loop);
  graph.NewEdge({a}, b, Payload());
  graph.NewEdge({b}, a, Payload());
  EXPECT_DEATH(graph.TopoSort(&order), " this graph is cyclic");
}

}  // namespace
}  // namespace corvin_base
