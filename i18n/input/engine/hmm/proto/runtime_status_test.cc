#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::testing::ElementsAre;
using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

// The scalar fields of each message with their defaults, in number order.

std::vector<ScalarField> InputEdgeFields(const InputEdge& m) {
  return {
      Field("address", 2, m.has_address(), m.address(), uint64_t{0}),
      Field("start_vertex_index", 3, m.has_start_vertex_index(),
            m.start_vertex_index(), 0),
      Field("end_vertex_index", 4, m.has_end_vertex_index(),
            m.end_vertex_index(), 0),
      Field("confident", 5, m.has_confident(), m.confident(), false),
      Field("input_type", 7, m.has_input_type(), m.input_type(), 0),
      Field("language", 8, m.has_language(), m.language(), UNKNOWN_LANGUAGE),
      Field("score", 9, m.has_score(), m.score(), 0.0f),
      Field("secondary_score", 10, m.has_secondary_score(),
            m.secondary_score(), 0.0f),
  };
}

std::vector<ScalarField> TokenValueFields(const TokenValue& m) {
  return {
      Field("id", 1, m.has_id(), m.id(), uint64_t{0}),
      Field("language", 2, m.has_language(), m.language(), UNKNOWN_LANGUAGE),
      Field("flag", 4, m.has_flag(), m.flag(), false),
  };
}

std::vector<ScalarField> TokenEdgeFields(const TokenEdge& m) {
  return {
      Field("address", 2, m.has_address(), m.address(), uint64_t{0}),
      Field("start_vertex_index", 3, m.has_start_vertex_index(),
            m.start_vertex_index(), 0),
      Field("end_vertex_index", 4, m.has_end_vertex_index(),
            m.end_vertex_index(), 0),
      Field("score", 7, m.has_score(), m.score(), 0.0f),
      Field("secondary_score", 8, m.has_secondary_score(),
            m.secondary_score(), 0.0f),
      Field("aux_value", 9, m.has_aux_value(), m.aux_value(), 0),
      Field("confident", 10, m.has_confident(), m.confident(), false),
      Field("secondary_flag", 11, m.has_secondary_flag(), m.secondary_flag(),
            false),
  };
}

std::vector<ScalarField> StateEdgeFields(const StateEdge& m) {
  return {
      Field("address", 2, m.has_address(), m.address(), uint64_t{0}),
      Field("start_vertex_index", 3, m.has_start_vertex_index(),
            m.start_vertex_index(), 0),
      Field("end_vertex_index", 4, m.has_end_vertex_index(),
            m.end_vertex_index(), 0),
      Field("state_id", 5, m.has_state_id(), m.state_id(), uint64_t{0}),
      Field("node_id", 6, m.has_node_id(), m.node_id(), 0u),
      Field("data_source_mask", 7, m.has_data_source_mask(),
            m.data_source_mask(), 0u),
      Field("generation_score", 8, m.has_generation_score(),
            m.generation_score(), 0.0f),
      Field("word_score", 9, m.has_word_score(), m.word_score(), 0.0f),
      Field("ngram_score", 10, m.has_ngram_score(), m.ngram_score(), 0.0f),
      Field("adjust_score", 11, m.has_adjust_score(), m.adjust_score(), 0.0f),
      Field("flag_1", 12, m.has_flag_1(), m.flag_1(), false),
      Field("flag_2", 13, m.has_flag_2(), m.flag_2(), false),
      Field("flag_3", 14, m.has_flag_3(), m.flag_3(), false),
      Field("flag_4", 15, m.has_flag_4(), m.flag_4(), false),
      Field("flag_5", 16, m.has_flag_5(), m.flag_5(), false),
      Field("flag_6", 17, m.has_flag_6(), m.flag_6(), false),
      Field("flag_7", 18, m.has_flag_7(), m.flag_7(), false),
  };
}

std::vector<ScalarField> CandidateStatusFields(const CandidateStatus& m) {
  return {
      Field("start_vertex_index", 2, m.has_start_vertex_index(),
            m.start_vertex_index(), 0),
      Field("end_vertex_index", 3, m.has_end_vertex_index(),
            m.end_vertex_index(), 0),
      Field("flag_1", 4, m.has_flag_1(), m.flag_1(), false),
      Field("decoding_state_address", 6, m.has_decoding_state_address(),
            m.decoding_state_address(), uint64_t{0}),
      Field("score", 7, m.has_score(), m.score(), 0.0f),
      Field("secondary_score", 8, m.has_secondary_score(),
            m.secondary_score(), 0.0f),
      Field("type", 9, m.has_type(), m.type(), CandidateStatus::INVALID),
      Field("flag_2", 10, m.has_flag_2(), m.flag_2(), false),
      Field("flag_3", 11, m.has_flag_3(), m.flag_3(), false),
      Field("flag_4", 12, m.has_flag_4(), m.flag_4(), false),
      Field("flag_5", 13, m.has_flag_5(), m.flag_5(), false),
      Field("data_source_mask", 14, m.has_data_source_mask(),
            m.data_source_mask(), 0),
      Field("flag_6", 15, m.has_flag_6(), m.flag_6(), false),
      Field("aux_value", 16, m.has_aux_value(), m.aux_value(), 0),
  };
}

std::vector<ScalarField> CandidateListFields(const CandidateListStatus& m) {
  return {
      Field("start_vertex_index", 1, m.has_start_vertex_index(),
            m.start_vertex_index(), 0),
      Field("end_vertex_index", 2, m.has_end_vertex_index(),
            m.end_vertex_index(), 0),
      Field("score", 4, m.has_score(), m.score(), 0.0f),
  };
}

template <typename Table>
std::vector<ScalarField> VertexIndexField(const Table& m) {
  return {Field("vertex_index", 1, m.has_vertex_index(), m.vertex_index(), 0)};
}

TEST(RuntimeStatusTest, EveryScalarFieldHasItsNumberAndDefault) {
  ExpectScalarFieldTable(&InputEdgeFields);
  ExpectScalarFieldTable(&TokenValueFields);
  ExpectScalarFieldTable(&TokenEdgeFields);
  ExpectScalarFieldTable(&StateEdgeFields);
  ExpectScalarFieldTable(&CandidateStatusFields);
  ExpectScalarFieldTable(&CandidateListFields);
  ExpectScalarFieldTable(&VertexIndexField<InputTable>);
  ExpectScalarFieldTable(&VertexIndexField<TokenTable>);
  ExpectScalarFieldTable(&VertexIndexField<StateTable>);
}

TEST(RuntimeStatusTest, SubMessagesAndUnassignedFieldFive) {
  RuntimeStatus status;
  status.mutable_candidate_list_status();
  EXPECT_EQ(SerializedHex(status), "22 00");

  ASSERT_TRUE(ParseHex("2A 01 61 4A 00 0A 01 65", &status));
  EXPECT_TRUE(status.has_viterbi_status());
  EXPECT_EQ(SerializedHex(status), "0A 01 65 4A 00 2A 01 61");

  status.Clear();
  status.mutable_viterbi_status();
  status.mutable_state_lattice();
  status.mutable_token_lattice();
  status.mutable_input_lattice();
  status.mutable_setting_scheme();
  status.mutable_data_scheme();
  EXPECT_EQ(SerializedHex(status), "12 00 1A 00 32 00 3A 00 42 00 4A 00");
  status.clear_viterbi_status();
  status.clear_data_scheme();
  status.clear_setting_scheme();
  EXPECT_EQ(SerializedHex(status), "32 00 3A 00 42 00");
}

TEST(RuntimeStatusTest, LanguagesOutsideTheEnumerationStayUnknown) {
  InputEdge input;
  EXPECT_EQ(input.language(), UNKNOWN_LANGUAGE);
  ASSERT_TRUE(ParseHex("40 08 0A 01 61", &input));
  EXPECT_FALSE(input.has_language());
  EXPECT_EQ(input.language(), UNKNOWN_LANGUAGE);
  EXPECT_EQ(SerializedHex(input), "0A 01 61 40 08");

  TokenValue token;
  ASSERT_TRUE(ParseHex("10 08 08 05", &token));
  EXPECT_FALSE(token.has_language());
  EXPECT_EQ(token.language(), UNKNOWN_LANGUAGE);
  EXPECT_EQ(SerializedHex(token), "08 05 10 08");
  ASSERT_TRUE(ParseHex("10 09", &token));
  EXPECT_EQ(token.language(), KOREAN);
}

TEST(RuntimeStatusTest, CandidateTypeOutsideTheEnumerationStaysUnknown) {
  for (const std::string& value : {std::string("0B"),
                                   std::string(kMinusOneVarintHex)}) {
    CandidateStatus candidate;
    ASSERT_TRUE(ParseHex("48 " + value, &candidate)) << value;
    EXPECT_FALSE(candidate.has_type());
    EXPECT_EQ(candidate.type(), CandidateStatus::INVALID);
    EXPECT_EQ(SerializedHex(candidate), "48 " + value);
  }
  wire_hex_testing::ExpectEnumTable<CandidateStatus_Type>(
      {{0, "INVALID"},
       {1, "VITERBI"},
       {2, "STATE"},
       {3, "PHONETIC_MAPPING"},
       {4, "AUTO_COMPLETION"},
       {5, "PREDICTION"},
       {6, "VITERBI_AUTO_COMPLETION"},
       {7, "CONFIDENT_TOKEN_PATH"},
       {8, "EMODJI_CANDIDATE"},
       {9, "CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE"},
       {10, "UNKNOWN_STATE_CANDIDATE"}},
      &CandidateStatus_Type_IsValid,
      &CandidateStatus_Type_Name<CandidateStatus_Type>,
      &CandidateStatus_Type_Parse, 0, 15);
}

TEST(RuntimeStatusTest, TwoByteTagsAndUnpackedAddresses) {
  StateEdge state;
  state.set_flag_5(true);
  state.set_flag_6(true);
  state.set_flag_7(true);
  state.add_source_addresses(5);
  state.add_source_addresses(6);
  const char kStateHex[] = "80 01 01 88 01 01 90 01 01 98 01 05 98 01 06";
  EXPECT_EQ(SerializedHex(state), kStateHex);
  StateEdge parsed_state;
  ASSERT_TRUE(ParseHex(kStateHex, &parsed_state));
  EXPECT_TRUE(parsed_state.flag_5() && parsed_state.flag_6() &&
              parsed_state.flag_7());
  EXPECT_THAT(parsed_state.source_addresses(), ElementsAre(5u, 6u));
  // Packed addresses are read too, and written back unpacked.
  ASSERT_TRUE(ParseHex("9A 01 02 05 06", &parsed_state));
  EXPECT_EQ(SerializedHex(parsed_state), "98 01 05 98 01 06");

  CandidateStatus candidate;
  candidate.set_aux_value(7);
  candidate.add_state_paths()->add_addresses(1);
  EXPECT_EQ(SerializedHex(candidate), "2A 02 08 01 80 01 07");
  CandidateStatus parsed_candidate;
  ASSERT_TRUE(ParseHex("80 01 07", &parsed_candidate));
  EXPECT_EQ(parsed_candidate.aux_value(), 7);

  PtrList list;
  ASSERT_TRUE(ParseHex("0A 02 01 02 08 03", &list));
  EXPECT_THAT(list.addresses(), ElementsAre(1u, 2u, 3u));
  EXPECT_EQ(SerializedHex(list), "08 01 08 02 08 03");
}

TEST(RuntimeStatusTest, TokenEdgeWritesItsTokenValuesInOrder) {
  TokenEdge edge;
  edge.set_score(1.0f);
  edge.mutable_original_token_value()->set_id(2);
  edge.mutable_token_value()->set_id(1);
  edge.set_end_vertex_index(4);
  edge.set_text("t");
  edge.add_source_addresses(9);
  EXPECT_EQ(SerializedHex(edge),
            "0A 01 74 20 04 2A 02 08 01 32 02 08 02 3D 00 00 80 3F 60 09");
}

TEST(RuntimeStatusTest, IntegerWidths) {
  InputTable table;
  table.set_vertex_index(-1);
  EXPECT_EQ(SerializedHex(table), std::string("08 ") + kMinusOneVarintHex);
  StateEdge state;
  state.set_node_id(4294967295u);
  state.set_data_source_mask(4294967295u);
  EXPECT_EQ(SerializedHex(state), "30 FF FF FF FF 0F 38 FF FF FF FF 0F");
}

TEST(RuntimeStatusTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {RuntimeStatus::default_instance(),
       "i18n_input.engine.hmm.proto.RuntimeStatus"},
      {CandidateListStatus::default_instance(),
       "i18n_input.engine.hmm.proto.CandidateListStatus"},
      {CandidateStatus::default_instance(),
       "i18n_input.engine.hmm.proto.CandidateStatus"},
      {PtrList::default_instance(), "i18n_input.engine.hmm.proto.PtrList"},
      {InputLattice::default_instance(),
       "i18n_input.engine.hmm.proto.InputLattice"},
      {TokenLattice::default_instance(),
       "i18n_input.engine.hmm.proto.TokenLattice"},
      {StateLattice::default_instance(),
       "i18n_input.engine.hmm.proto.StateLattice"},
      {InputTable::default_instance(),
       "i18n_input.engine.hmm.proto.InputTable"},
      {TokenTable::default_instance(),
       "i18n_input.engine.hmm.proto.TokenTable"},
      {StateTable::default_instance(),
       "i18n_input.engine.hmm.proto.StateTable"},
      {InputEdge::default_instance(), "i18n_input.engine.hmm.proto.InputEdge"},
      {TokenEdge::default_instance(), "i18n_input.engine.hmm.proto.TokenEdge"},
      {TokenValue::default_instance(),
       "i18n_input.engine.hmm.proto.TokenValue"},
      {StateEdge::default_instance(), "i18n_input.engine.hmm.proto.StateEdge"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
