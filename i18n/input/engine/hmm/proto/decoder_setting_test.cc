#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/correction_setting.pb.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/hmm/proto/script_model_params.pb.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::wire_hex_testing::AllAbsentAtDefaults;
using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::ExpectEnumTable;
using ::wire_hex_testing::ExpectScalarFieldTable;
using ::wire_hex_testing::Field;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

// The scalar fields of each message with their defaults, in number order.

std::vector<ScalarField> DecoderSettingFields(const DecoderSetting& m) {
  return {
      Field("flag_11", 11, m.has_flag_11(), m.flag_11(), false),
      Field("token_decoding_only", 12, m.has_token_decoding_only(),
            m.token_decoding_only(), false),
      Field("max_input_length", 13, m.has_max_input_length(),
            m.max_input_length(), 0),
      Field("max_input_lattice_in_edges", 14,
            m.has_max_input_lattice_in_edges(),
            m.max_input_lattice_in_edges(), 0),
      Field("max_token_lattice_in_edges", 15,
            m.has_max_token_lattice_in_edges(),
            m.max_token_lattice_in_edges(), 0),
      Field("max_state_lattice_in_edges", 16,
            m.has_max_state_lattice_in_edges(),
            m.max_state_lattice_in_edges(), 0),
      Field("prune_bulk_input_leaf_nodes", 17,
            m.has_prune_bulk_input_leaf_nodes(),
            m.prune_bulk_input_leaf_nodes(), false),
      Field("enable_least_initial_filter", 18,
            m.has_enable_least_initial_filter(),
            m.enable_least_initial_filter(), false),
      Field("dictionary_path_score_offset", 21,
            m.has_dictionary_path_score_offset(),
            m.dictionary_path_score_offset(), 0.0f),
      Field("max_inexact_tokens_per_path", 22,
            m.has_max_inexact_tokens_per_path(),
            m.max_inexact_tokens_per_path(), 0),
      Field("path_score_beam", 23, m.has_path_score_beam(),
            m.path_score_beam(), 0.0f),
      Field("max_candidate_count", 24, m.has_max_candidate_count(),
            m.max_candidate_count(), 1024),
      Field("keep_duplicates_across_ranges", 25,
            m.has_keep_duplicates_across_ranges(),
            m.keep_duplicates_across_ranges(), false),
      Field("admit_states_before_selection", 26,
            m.has_admit_states_before_selection(),
            m.admit_states_before_selection(), false),
      Field("max_multi_character_word_candidates", 27,
            m.has_max_multi_character_word_candidates(),
            m.max_multi_character_word_candidates(), 10000),
      Field("words_end_at_separators_only", 28,
            m.has_words_end_at_separators_only(),
            m.words_end_at_separators_only(), false),
      Field("prefer_single_state_viterbi", 29,
            m.has_prefer_single_state_viterbi(),
            m.prefer_single_state_viterbi(), false),
      Field("max_viterbi_candidates", 30, m.has_max_viterbi_candidates(),
            m.max_viterbi_candidates(), 0),
      Field("max_completion_candidates", 31,
            m.has_max_completion_candidates(), m.max_completion_candidates(),
            -1),
      Field("accept_partial_range_paths", 32,
            m.has_accept_partial_range_paths(),
            m.accept_partial_range_paths(), true),
      Field("mark_full_match_single_token", 33,
            m.has_mark_full_match_single_token(),
            m.mark_full_match_single_token(), false),
      Field("use_full_range_first_strategy", 34,
            m.has_use_full_range_first_strategy(),
            m.use_full_range_first_strategy(), true),
      Field("lm_interpolation_weight", 36, m.has_lm_interpolation_weight(),
            m.lm_interpolation_weight(), 0.0f),
      Field("state_score_offset", 37, m.has_state_score_offset(),
            m.state_score_offset(), 0.0f),
      Field("viterbi_nodes_per_vertex", 38, m.has_viterbi_nodes_per_vertex(),
            m.viterbi_nodes_per_vertex(), 0),
      Field("ngram_beam_width", 39, m.has_ngram_beam_width(),
            m.ngram_beam_width(), 77),
      Field("viterbi_prune_beam", 40, m.has_viterbi_prune_beam(),
            m.viterbi_prune_beam(), 0.0f),
      Field("max_states_per_vertex", 41, m.has_max_states_per_vertex(),
            m.max_states_per_vertex(), 0),
      Field("least_initial_filter_param", 42,
            m.has_least_initial_filter_param(),
            m.least_initial_filter_param(), 26),
      Field("segment_by_viterbi", 43, m.has_segment_by_viterbi(),
            m.segment_by_viterbi(), false),
      Field("full_match_single_token_min_score", 45,
            m.has_full_match_single_token_min_score(),
            m.full_match_single_token_min_score(), 0.0f),
      Field("strategy_boost_non_completion", 46,
            m.has_strategy_boost_non_completion(),
            m.strategy_boost_non_completion(), true),
      Field("compose_with_confident_state", 47,
            m.has_compose_with_confident_state(),
            m.compose_with_confident_state(), false),
      Field("composition_update_strategy", 48,
            m.has_composition_update_strategy(),
            m.composition_update_strategy(),
            DecoderSetting::COMPOSITION_UPDATE_HIGHLIGHTED_CANDIDATE),
      Field("candidate_highlight_strategy", 49,
            m.has_candidate_highlight_strategy(),
            m.candidate_highlight_strategy(),
            DecoderSetting::DEFAULT_HIGHLIGHT_FIRST_CANDIDATE),
      Field("clamp_range_to_decoded_input", 50,
            m.has_clamp_range_to_decoded_input(),
            m.clamp_range_to_decoded_input(), true),
      Field("confidence_promotion_threshold", 52,
            m.has_confidence_promotion_threshold(),
            m.confidence_promotion_threshold(), 0.0f),
      Field("bfs_dictionary_flag_3", 56, m.has_bfs_dictionary_flag_3(),
            m.bfs_dictionary_flag_3(), true),
      Field("single_data_source_flag", 57, m.has_single_data_source_flag(),
            m.single_data_source_flag(), false),
      Field("viterbi_prune_keeps_node_count", 58,
            m.has_viterbi_prune_keeps_node_count(),
            m.viterbi_prune_keeps_node_count(), false),
      Field("lm_score_combining_mode", 59, m.has_lm_score_combining_mode(),
            m.lm_score_combining_mode(), DecoderSetting::INTERPOLATION),
      Field("use_word_boundary_tags", 60, m.has_use_word_boundary_tags(),
            m.use_word_boundary_tags(), false),
      Field("max_oov_candidates", 61, m.has_max_oov_candidates(),
            m.max_oov_candidates(), -1),
      Field("prediction_interpolation_weight", 62,
            m.has_prediction_interpolation_weight(),
            m.prediction_interpolation_weight(), 0.1f),
      Field("emoji_arrangement_flag", 63, m.has_emoji_arrangement_flag(),
            m.emoji_arrangement_flag(), false),
      Field("strategy_boost_viterbi", 64, m.has_strategy_boost_viterbi(),
            m.strategy_boost_viterbi(), false),
      Field("secondary_viterbi_nodes", 65, m.has_secondary_viterbi_nodes(),
            m.secondary_viterbi_nodes(), 0),
      Field("promote_over_confident_candidate", 66,
            m.has_promote_over_confident_candidate(),
            m.promote_over_confident_candidate(), false),
      Field("flag_67", 67, m.has_flag_67(), m.flag_67(), false),
      Field("strategy_boost_confident_path", 68,
            m.has_strategy_boost_confident_path(),
            m.strategy_boost_confident_path(), true),
      Field("insert_word_boundary_tags", 69,
            m.has_insert_word_boundary_tags(), m.insert_word_boundary_tags(),
            false),
      Field("full_range_boost_confident_only", 70,
            m.has_full_range_boost_confident_only(),
            m.full_range_boost_confident_only(), false),
      Field("candidate_compare_strategy", 72,
            m.has_candidate_compare_strategy(),
            m.candidate_compare_strategy(),
            DecoderSetting::DEFAULT_CANDIDATE_COMPARE_STRATEGY),
      Field("pinyin_initial_optimization_level", 74,
            m.has_pinyin_initial_optimization_level(),
            m.pinyin_initial_optimization_level(), DecoderSetting::NONE),
      Field("rerank_viterbi_candidates", 75,
            m.has_rerank_viterbi_candidates(), m.rerank_viterbi_candidates(),
            false),
      Field("polyphone_fallback_factor", 77,
            m.has_polyphone_fallback_factor(), m.polyphone_fallback_factor(),
            0.0f),
      Field("use_rt13n_delegate", 78, m.has_use_rt13n_delegate(),
            m.use_rt13n_delegate(), false),
  };
}

std::vector<ScalarField> SuggestionFields(const SuggestionSetting& m) {
  return {
      Field("strategy_sorted_count", 1, m.has_strategy_sorted_count(),
            m.strategy_sorted_count(), 5),
      Field("max_non_confident_candidates", 2,
            m.has_max_non_confident_candidates(),
            m.max_non_confident_candidates(), 5),
      Field("max_initial_expansion_candidates", 3,
            m.has_max_initial_expansion_candidates(),
            m.max_initial_expansion_candidates(), 10),
      Field("highlight_score_threshold", 4,
            m.has_highlight_score_threshold(), m.highlight_score_threshold(),
            0.0f),
  };
}

std::vector<ScalarField> CandidateLimitFields(
    const CandidateLimitByDataSource& m) {
  return {Field("limit", 2, m.has_limit(), m.limit(), 0)};
}

std::vector<ScalarField> SubStateFields(const SubStateDecoderSetting& m) {
  return {
      Field("type", 1, m.has_type(), m.type(),
            SubStateDecoderSetting::UNKNOWN_STATE_DECODER_TYPE),
      Field("lookup_type", 2, m.has_lookup_type(), m.lookup_type(),
            SubStateDecoderSetting::EXACT_MATCH),
      Field("min_prefix_length", 3, m.has_min_prefix_length(),
            m.min_prefix_length(), 0),
      Field("max_prefix_count", 4, m.has_max_prefix_count(),
            m.max_prefix_count(), 65536),
      Field("completion_score_offset", 5, m.has_completion_score_offset(),
            m.completion_score_offset(), 0.0f),
      Field("generation_model_iterator_type", 6,
            m.has_generation_model_iterator_type(),
            m.generation_model_iterator_type(),
            SubStateDecoderSetting::TOKEN_ITERATOR),
      Field("accept_expanded_tokens", 7, m.has_accept_expanded_tokens(),
            m.accept_expanded_tokens(), true),
      Field("prefix_length_type", 9, m.has_prefix_length_type(),
            m.prefix_length_type(), SubStateDecoderSetting::TOKEN_COUNT),
      Field("confident_token_ratio", 10, m.has_confident_token_ratio(),
            m.confident_token_ratio(), 0.0f),
      Field("use_token_path_fallback", 11, m.has_use_token_path_fallback(),
            m.use_token_path_fallback(), true),
      Field("input_string_as_word", 13, m.has_input_string_as_word(),
            m.input_string_as_word(), false),
      Field("use_dictionary_states", 14, m.has_use_dictionary_states(),
            m.use_dictionary_states(), true),
      Field("incremental_decoding", 15, m.has_incremental_decoding(),
            m.incremental_decoding(), true),
      Field("token_path_state_mark", 16, m.has_token_path_state_mark(),
            m.token_path_state_mark(), false),
      Field("completion_length_weight", 17, m.has_completion_length_weight(),
            m.completion_length_weight(), 4.6f),
      Field("words_end_at_separators_only", 18,
            m.has_words_end_at_separators_only(),
            m.words_end_at_separators_only(), false),
      Field("max_states_per_span", 20, m.has_max_states_per_span(),
            m.max_states_per_span(), 0),
      Field("wildcard", 21, m.has_wildcard(), m.wildcard(), 0),
      Field("record_best_paths", 22, m.has_record_best_paths(),
            m.record_best_paths(), false),
      Field("first_label", 23, m.has_first_label(), m.first_label(), 0),
      Field("last_label", 24, m.has_last_label(), m.last_label(), 255),
  };
}

std::vector<ScalarField> SeparatorRuleFields(const CandidateSeparatorRule& m) {
  return {
      Field("previous_language", 1, m.has_previous_language(),
            m.previous_language(), 0),
      Field("next_language", 2, m.has_next_language(), m.next_language(), 0),
  };
}

std::vector<ScalarField> CorrectionModelFields(
    const CorrectionModelSetting& m) {
  return {
      Field("correction_penalty", 1, m.has_correction_penalty(),
            m.correction_penalty(), 0.0f),
      Field("enable_replacement_correction", 3,
            m.has_enable_replacement_correction(),
            m.enable_replacement_correction(), true),
      Field("enable_case_conversion", 4, m.has_enable_case_conversion(),
            m.enable_case_conversion(), false),
      Field("case_conversion_penalty", 5, m.has_case_conversion_penalty(),
            m.case_conversion_penalty(), 0.0f),
      Field("spare_score", 7, m.has_spare_score(), m.spare_score(), 0.0f),
      Field("rank_score_offset", 8, m.has_rank_score_offset(),
            m.rank_score_offset(), 0.0f),
      Field("beam_width", 9, m.has_beam_width(), m.beam_width(), 10),
      Field("viterbi_nodes_per_vertex", 10, m.has_viterbi_nodes_per_vertex(),
            m.viterbi_nodes_per_vertex(), 3),
  };
}

std::vector<ScalarField> CorrectorFields(const CorrectorSetting& m) {
  return {
      Field("correction_mode", 2, m.has_correction_mode(),
            m.correction_mode(), 0),
      Field("record_min_edit_distance", 3, m.has_record_min_edit_distance(),
            m.record_min_edit_distance(), false),
  };
}

std::vector<ScalarField> TokenDecoderFields(const TokenDecoderSetting& m) {
  return {
      Field("start_tokens_at_separators_only", 2,
            m.has_start_tokens_at_separators_only(),
            m.start_tokens_at_separators_only(), false),
      Field("use_least_unknown_filter", 3, m.has_use_least_unknown_filter(),
            m.use_least_unknown_filter(), false),
  };
}

std::vector<ScalarField> ScriptDistributionFields(
    const ScriptDistribution& m) {
  return {
      Field("float_1", 1, m.has_float_1(), m.float_1(), 0.0f),
      Field("float_2", 2, m.has_float_2(), m.float_2(), 0.0f),
      Field("float_3", 3, m.has_float_3(), m.float_3(), 0.0f),
  };
}

std::vector<ScalarField> ModeTransitionFields(const ModeTransitionParams& m) {
  return {
      Field("int_1", 1, m.has_int_1(), m.int_1(), 0),
      Field("float_3", 3, m.has_float_3(), m.float_3(), 0.0f),
      Field("float_4", 4, m.has_float_4(), m.float_4(), 0.0f),
      Field("flag_6", 6, m.has_flag_6(), m.flag_6(), false),
      Field("flag_7", 7, m.has_flag_7(), m.flag_7(), false),
  };
}

TEST(DecoderSettingTest, EveryScalarFieldHasItsNumberAndDefault) {
  ExpectScalarFieldTable(&DecoderSettingFields);
  ExpectScalarFieldTable(&SuggestionFields);
  ExpectScalarFieldTable(&CandidateLimitFields);
  ExpectScalarFieldTable(&SubStateFields);
  ExpectScalarFieldTable(&SeparatorRuleFields);
  ExpectScalarFieldTable(&CorrectionModelFields);
  ExpectScalarFieldTable(&CorrectorFields);
  ExpectScalarFieldTable(&TokenDecoderFields);
  ExpectScalarFieldTable(&ScriptDistributionFields);
  ExpectScalarFieldTable(&ModeTransitionFields);
}

TEST(DecoderSettingTest, EmptySettingReadsTheDefaults) {
  DecoderSetting setting;
  ASSERT_TRUE(setting.ParseFromString(""));
  EXPECT_TRUE(AllAbsentAtDefaults(DecoderSettingFields(setting)));
  EXPECT_FALSE(setting.has_suggestion_setting());
  EXPECT_TRUE(AllAbsentAtDefaults(
      SuggestionFields(setting.suggestion_setting())));
  EXPECT_FALSE(setting.has_token_decoder_setting());
  EXPECT_EQ(setting.token_decoder_setting().token_decoder_name(),
            "TokenDecoder");
  EXPECT_FALSE(setting.has_token_encoding());
  EXPECT_EQ(setting.token_encoding(), "");
  EXPECT_EQ(setting.polyphone_dictionary_data_id(), "");
  EXPECT_EQ(SerializedHex(setting), "");
}

TEST(DecoderSettingTest, EnumerationTables) {
  ExpectEnumTable<DecoderSetting_CompositionUpdateStrategy>(
      {{0, "COMPOSITION_UPDATE_HIGHLIGHTED_CANDIDATE"},
       {1, "COMPOSITION_UPDATE_FIRST_CANDIDATE"}},
      &DecoderSetting_CompositionUpdateStrategy_IsValid,
      &DecoderSetting_CompositionUpdateStrategy_Name<
          DecoderSetting_CompositionUpdateStrategy>,
      &DecoderSetting_CompositionUpdateStrategy_Parse, 0, 1);
  ExpectEnumTable<DecoderSetting_CandidateHighlightStrategy>(
      {{0, "DEFAULT_HIGHLIGHT_FIRST_CANDIDATE"},
       {1, "DEFAULT_HIGHLIGHT_HIGHEST_NORMALIZED_SCORE"}},
      &DecoderSetting_CandidateHighlightStrategy_IsValid,
      &DecoderSetting_CandidateHighlightStrategy_Name<
          DecoderSetting_CandidateHighlightStrategy>,
      &DecoderSetting_CandidateHighlightStrategy_Parse, 0, 1);
  ExpectEnumTable<DecoderSetting_LMScoreCombiningMode>(
      {{0, "INTERPOLATION"}, {1, "FALLBACK"}},
      &DecoderSetting_LMScoreCombiningMode_IsValid,
      &DecoderSetting_LMScoreCombiningMode_Name<
          DecoderSetting_LMScoreCombiningMode>,
      &DecoderSetting_LMScoreCombiningMode_Parse, 0, 1);
  ExpectEnumTable<DecoderSetting_CandidateCompareStrategy>(
      {{0, "DEFAULT_CANDIDATE_COMPARE_STRATEGY"},
       {1, "CANGJIE_COMPARE_STRATEGY"},
       {1, "CONFIDENT_FULL_RANGE_FIRST_COMPARE_STRATEGY"}},
      &DecoderSetting_CandidateCompareStrategy_IsValid,
      &DecoderSetting_CandidateCompareStrategy_Name<
          DecoderSetting_CandidateCompareStrategy>,
      &DecoderSetting_CandidateCompareStrategy_Parse, 0, 1);
  ExpectEnumTable<DecoderSetting_PinyinInitialOptimizationLevel>(
      {{0, "NONE"},
       {1, "LEGACY_LEAST_INITIAL_PRUNING"},
       {2, "MODERATE_OPTIMIZATION"},
       {3, "HIGH_OPTIMIZATION"}},
      &DecoderSetting_PinyinInitialOptimizationLevel_IsValid,
      &DecoderSetting_PinyinInitialOptimizationLevel_Name<
          DecoderSetting_PinyinInitialOptimizationLevel>,
      &DecoderSetting_PinyinInitialOptimizationLevel_Parse, 0, 3);
  ExpectEnumTable<SubStateDecoderSetting_SubStateDecoderType>(
      {{0, "UNKNOWN_STATE_DECODER_TYPE"},
       {1, "AUTO_COMPLETION_STATE_DECODER"},
       {2, "BFS_DICTIONARY_STATE_DECODER"},
       {3, "CONTEXT_STATE_DECODER"},
       {4, "DICTIONARY_STATE_DECODER"},
       {5, "PHONETIC_STATE_DECODER"},
       {6, "T13N_DICTIONARY_STATE_DECODER"},
       {7, "CONFIDENT_STATE_DECODER"},
       {8, "UNKNOWN_STATE_DECODER"}},
      &SubStateDecoderSetting_SubStateDecoderType_IsValid,
      &SubStateDecoderSetting_SubStateDecoderType_Name<
          SubStateDecoderSetting_SubStateDecoderType>,
      &SubStateDecoderSetting_SubStateDecoderType_Parse, 0, 15);
  ExpectEnumTable<SubStateDecoderSetting_LookupType>(
      {{0, "EXACT_MATCH"}, {1, "PREFIX"}},
      &SubStateDecoderSetting_LookupType_IsValid,
      &SubStateDecoderSetting_LookupType_Name<
          SubStateDecoderSetting_LookupType>,
      &SubStateDecoderSetting_LookupType_Parse, 0, 1);
  ExpectEnumTable<SubStateDecoderSetting_GenerationModelIteratorType>(
      {{0, "TOKEN_ITERATOR"}, {1, "WORD_ITERATOR"}},
      &SubStateDecoderSetting_GenerationModelIteratorType_IsValid,
      &SubStateDecoderSetting_GenerationModelIteratorType_Name<
          SubStateDecoderSetting_GenerationModelIteratorType>,
      &SubStateDecoderSetting_GenerationModelIteratorType_Parse, 0, 1);
  ExpectEnumTable<SubStateDecoderSetting_PrefixLengthType>(
      {{0, "TOKEN_COUNT"},
       {1, "INPUT_UNIT_COUNT"},
       {2, "ENCODING_STRING_LENGTH"}},
      &SubStateDecoderSetting_PrefixLengthType_IsValid,
      &SubStateDecoderSetting_PrefixLengthType_Name<
          SubStateDecoderSetting_PrefixLengthType>,
      &SubStateDecoderSetting_PrefixLengthType_Parse, 0, 3);
}

TEST(DecoderSettingTest, EnumValuesOutsideTheirEnumerationStayUnknown) {
  DecoderSetting setting;
  // Field 74 = 7, then field 72 = 1.
  ASSERT_TRUE(ParseHex("D0 04 07 C0 04 01", &setting));
  EXPECT_FALSE(setting.has_pinyin_initial_optimization_level());
  EXPECT_EQ(setting.pinyin_initial_optimization_level(), DecoderSetting::NONE);
  EXPECT_EQ(setting.candidate_compare_strategy(),
            DecoderSetting::CANGJIE_COMPARE_STRATEGY);
  EXPECT_EQ(SerializedHex(setting), "C0 04 01 D0 04 07");

  SubStateDecoderSetting sub_state;
  ASSERT_TRUE(ParseHex("08 09 48 03", &sub_state));
  EXPECT_FALSE(sub_state.has_type());
  EXPECT_FALSE(sub_state.has_prefix_length_type());
  EXPECT_EQ(SerializedHex(sub_state), "08 09 48 03");
}

TEST(DecoderSettingTest, RepeatedIntegersParsePackedAndWriteUnpacked) {
  DecoderSetting setting;
  ASSERT_TRUE(ParseHex("0A 03 09 1A 01 08 05", &setting));
  EXPECT_THAT(setting.no_token_candidate_languages(), ElementsAre(9, 26, 1, 5));
  EXPECT_EQ(SerializedHex(setting), "08 09 08 1A 08 01 08 05");

  SubStateDecoderSetting sub_state;
  ASSERT_TRUE(ParseHex("42 03 09 1A 01", &sub_state));
  EXPECT_THAT(sub_state.token_language(), ElementsAre(9, 26, 1));
  EXPECT_EQ(SerializedHex(sub_state), "40 09 40 1A 40 01");
  SubStateDecoderSetting unpacked;
  ASSERT_TRUE(ParseHex("40 09 40 1A 40 01", &unpacked));
  EXPECT_EQ(SerializedHex(unpacked), SerializedHex(sub_state));

  sub_state.add_removed_substring("'");
  sub_state.add_removed_substring("-");
  sub_state.set_path_pruner_name("P");
  EXPECT_EQ(SerializedHex(sub_state),
            "40 09 40 1A 40 01 62 01 50 9A 01 01 27 9A 01 01 2D");
}

TEST(DecoderSettingTest, EmbeddedMessagesHaveTheirNumbers) {
  DecoderSetting setting;
  setting.add_candidate_limit_by_data_source()->set_data_id("d");
  setting.add_candidate_separator_rule()->set_separator(" ");
  setting.add_sub_state_decoder_setting();
  setting.mutable_corrector_setting();
  setting.mutable_token_decoder_setting();
  setting.mutable_script_model_params();
  setting.mutable_mode_transition_params();
  setting.mutable_suggestion_setting();
  setting.set_token_encoding("E");
  setting.set_polyphone_dictionary_data_id("p");
  EXPECT_EQ(SerializedHex(setting),
            "1A 03 0A 01 64 22 03 1A 01 20 9A 02 00 9A 03 00 AA 03 00 "
            "B2 03 00 BA 03 00 BA 04 00 CA 04 01 45 E2 04 01 70");
}

TEST(DecoderSettingTest, CorrectionAndTokenDecoderSettings) {
  CorrectionModelSetting model;
  // fuzzy_rule "zh" -> "z", then "zh" -> "j".
  ASSERT_TRUE(ParseHex("32 07 0A 02 7A 68 12 01 7A 32 07 0A 02 7A 68 12 01 6A",
                       &model));
  EXPECT_THAT(model.fuzzy_rule(), ElementsAre(Pair("zh", "j")));
  EXPECT_EQ(SerializedHex(model), "32 07 0A 02 7A 68 12 01 6A");

  // Absent key and value read empty; other fields of an entry are dropped.
  ASSERT_TRUE(ParseHex("32 02 18 01", &model));
  EXPECT_THAT(model.fuzzy_rule(), ElementsAre(Pair("", "")));

  model.Clear();
  model.set_correction_chars("ab");
  model.set_spare_score(1.0f);
  (*model.mutable_fuzzy_rule())["a"] = "b";
  EXPECT_EQ(SerializedHex(model),
            "12 02 61 62 32 06 0A 01 61 12 01 62 3D 00 00 80 3F");

  CorrectorSetting corrector;
  corrector.set_correction_model_name("LatinCorrectionModel");
  corrector.mutable_correction_model_setting();
  EXPECT_EQ(SerializedHex(corrector),
            "0A 14 4C 61 74 69 6E 43 6F 72 72 65 63 74 69 6F 6E 4D 6F 64 65 "
            "6C 22 00");

  TokenDecoderSetting token_decoder;
  EXPECT_FALSE(token_decoder.has_token_decoder_name());
  EXPECT_EQ(token_decoder.token_decoder_name(), "TokenDecoder");
  EXPECT_EQ(SerializedHex(token_decoder), "");
  token_decoder.set_token_decoder_name("BFSTokenDecoder");
  token_decoder.Clear();
  EXPECT_EQ(token_decoder.token_decoder_name(), "TokenDecoder");
}

TEST(DecoderSettingTest, ScriptAndModeTransitionParams) {
  DecoderSetting setting;
  // Field 55 holding floats_2 packed: three floats.
  ASSERT_TRUE(ParseHex(
      "BA 03 0E 12 0C 00 00 80 3F 00 00 00 40 00 00 40 40", &setting));
  EXPECT_THAT(setting.mode_transition_params().floats_2(),
              ElementsAre(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(SerializedHex(setting),
            "BA 03 0F 15 00 00 80 3F 15 00 00 00 40 15 00 00 40 40");

  ScriptModelParams source;
  source.mutable_script_distrib_after_native()->set_float_2(0.5f);
  ScriptModelParams target;
  target.set_text_1("t");
  target.MergeFrom(source);
  EXPECT_TRUE(target.has_script_distrib_after_native());
  EXPECT_FALSE(target.has_prior_script_distrib());
  EXPECT_FALSE(target.script_distrib_after_native().has_float_1());
  EXPECT_EQ(target.script_distrib_after_native().float_2(), 0.5f);
  EXPECT_EQ(SerializedHex(target), "0A 01 74 1A 05 15 00 00 00 3F");

  ModeTransitionParams params;
  params.add_texts_5("a");
  params.add_texts_5("b");
  EXPECT_EQ(SerializedHex(params), "2A 01 61 2A 01 62");
}

TEST(DecoderSettingTest, BadInput) {
  DecoderSetting setting;
  // token_encoding whose length passes the end; an eleven-byte varint.
  EXPECT_FALSE(setting.ParseFromString(Bytes("CA 04 05 61 62")));
  EXPECT_FALSE(setting.ParseFromString(
      Bytes("68 FF FF FF FF FF FF FF FF FF FF 01")));
  // A known number with another wire type stays unknown.
  ASSERT_TRUE(ParseHex("6D 01 00 00 00 C0 01 01", &setting));
  EXPECT_FALSE(setting.has_max_input_length());
  EXPECT_EQ(setting.max_candidate_count(), 1);
  EXPECT_EQ(SerializedHex(setting), "C0 01 01 6D 01 00 00 00");
}

TEST(DecoderSettingTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {DecoderSetting::default_instance(),
       "i18n_input.engine.hmm.proto.DecoderSetting"},
      {SuggestionSetting::default_instance(),
       "i18n_input.engine.hmm.proto.SuggestionSetting"},
      {CandidateLimitByDataSource::default_instance(),
       "i18n_input.engine.hmm.proto.CandidateLimitByDataSource"},
      {SubStateDecoderSetting::default_instance(),
       "i18n_input.engine.hmm.proto.SubStateDecoderSetting"},
      {CandidateSeparatorRule::default_instance(),
       "i18n_input.engine.hmm.proto.CandidateSeparatorRule"},
      {CorrectorSetting::default_instance(),
       "i18n_input.engine.hmm.proto.CorrectorSetting"},
      {CorrectionModelSetting::default_instance(),
       "i18n_input.engine.hmm.proto.CorrectionModelSetting"},
      {TokenDecoderSetting::default_instance(),
       "i18n_input.engine.hmm.proto.TokenDecoderSetting"},
      {ScriptDistribution::default_instance(),
       "i18n_input.engine.hmm.proto.ScriptDistribution"},
      {ScriptModelParams::default_instance(),
       "i18n_input.engine.hmm.proto.ScriptModelParams"},
      {ModeTransitionParams::default_instance(),
       "i18n_input.engine.hmm.proto.ModeTransitionParams"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
