#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/viterbi/proto/viterbi_runtime_status.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {
namespace proto {
namespace {

using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

std::vector<ScalarField> StatusFields(const ViterbiRuntimeStatus& m) {
  return {
      Field("ngram_order", 3, m.has_ngram_order(), m.ngram_order(), 0),
      Field("nbest_group_size", 4, m.has_nbest_group_size(),
            m.nbest_group_size(), 0),
      Field("transition_score", 5, m.has_transition_score(),
            m.transition_score(), 0.0f),
      Field("prune_score_range", 6, m.has_prune_score_range(),
            m.prune_score_range(), 0.0f),
      Field("prune_min_node_count", 7, m.has_prune_min_node_count(),
            m.prune_min_node_count(), 0),
      Field("aux_value", 8, m.has_aux_value(), m.aux_value(), 0),
  };
}

std::vector<ScalarField> NodeTableFields(const NodeTable& m) {
  return {
      Field("beam_width", 1, m.has_beam_width(), m.beam_width(), 0),
      Field("is_sorted_by_joint_states", 2,
            m.has_is_sorted_by_joint_states(), m.is_sorted_by_joint_states(),
            false),
  };
}

std::vector<ScalarField> NodeFields(const Node& m) {
  return {
      Field("state_address", 1, m.has_state_address(), m.state_address(),
            uint64_t{0}),
      Field("prev_node_address", 2, m.has_prev_node_address(),
            m.prev_node_address(), uint64_t{0}),
      Field("history", 3, m.has_history(), m.history(), uint64_t{0}),
      Field("context", 4, m.has_context(), m.context(), uint64_t{0}),
      Field("score", 5, m.has_score(), m.score(), 0.0f),
  };
}

TEST(ViterbiRuntimeStatusTest, EveryScalarFieldHasItsNumberAndDefault) {
  ExpectScalarFieldTable(&StatusFields);
  ExpectScalarFieldTable(&NodeTableFields);
  ExpectScalarFieldTable(&NodeFields);
}

TEST(ViterbiRuntimeStatusTest, ByteForms) {
  ViterbiRuntimeStatus status;
  EXPECT_EQ(status.lattice_for_final().node_tables_size(), 0);
  status.mutable_lattice_for_nonfinal();
  EXPECT_EQ(SerializedHex(status), "12 00");
  status.mutable_lattice_for_final()->add_node_tables();
  status.set_aux_value(-1);
  EXPECT_EQ(SerializedHex(status),
            std::string("0A 02 0A 00 12 00 40 ") + kMinusOneVarintHex);

  Node node;
  node.set_score(1.0f);
  node.set_context(4);
  node.set_history(3);
  node.set_prev_node_address(2);
  node.set_state_address(1);
  EXPECT_EQ(SerializedHex(node), "08 01 10 02 18 03 20 04 2D 00 00 80 3F");

  NodeTable table;
  ASSERT_TRUE(ParseHex("10 05", &table));
  EXPECT_TRUE(table.is_sorted_by_joint_states());
  EXPECT_EQ(SerializedHex(table), "10 01");
}

TEST(ViterbiRuntimeStatusTest, MergingNodeTablesAppendsNodes) {
  NodeTable target;
  target.set_beam_width(4);
  target.set_is_sorted_by_joint_states(true);
  target.add_topn_nodes()->set_state_address(1);
  target.add_nbest_group_nodes()->set_state_address(2);
  NodeTable source;
  source.add_topn_nodes()->set_state_address(3);
  source.add_nbest_group_nodes()->set_state_address(4);
  source.add_nbest_group_nodes()->set_state_address(5);

  target.MergeFrom(source);
  EXPECT_EQ(target.beam_width(), 4);
  EXPECT_TRUE(target.is_sorted_by_joint_states());
  EXPECT_EQ(SerializedHex(target),
            "08 04 10 01 1A 02 08 01 1A 02 08 03 22 02 08 02 22 02 08 04 22 "
            "02 08 05");

  NodeTable overwrite;
  overwrite.set_beam_width(8);
  overwrite.set_is_sorted_by_joint_states(false);
  target.MergeFrom(overwrite);
  EXPECT_EQ(target.beam_width(), 8);
  EXPECT_FALSE(target.is_sorted_by_joint_states());
}

TEST(ViterbiRuntimeStatusTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {ViterbiRuntimeStatus::default_instance(),
       "i18n_input.engine.lib.viterbi.proto.ViterbiRuntimeStatus"},
      {ViterbiLattice::default_instance(),
       "i18n_input.engine.lib.viterbi.proto.ViterbiLattice"},
      {NodeTable::default_instance(),
       "i18n_input.engine.lib.viterbi.proto.NodeTable"},
      {Node::default_instance(), "i18n_input.engine.lib.viterbi.proto.Node"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input
