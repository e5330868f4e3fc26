#include <cstring>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(CompoundWeightsTest, DefaultsAndPresence) {
  CompoundWeights weights;
  EXPECT_FLOAT_EQ(weights.word_cost_offset(), 20.0f);
  EXPECT_FLOAT_EQ(weights.spare_weight(), 0.0f);
  EXPECT_FLOAT_EQ(weights.joint_morpheme_cost(), 0.0f);
  EXPECT_FLOAT_EQ(weights.substitution_cost(), 1.0f);
  EXPECT_FLOAT_EQ(weights.end_morpheme_cost(), 0.0f);
  EXPECT_EQ(weights.SerializeAsString(), "");
  weights.set_word_cost_offset(20.0f);
  EXPECT_EQ(weights.SerializeAsString(), Bytes({0x0D, 0x00, 0x00, 0xA0, 0x41}));
}

TEST(CompoundVocabularyTest, RequiredFieldsAndPackedLists) {
  CompoundVocabulary vocabulary;
  // Fields 1 and 4 only: field 3 is missing.
  EXPECT_FALSE(vocabulary.ParseFromString(Bytes({0x08, 0x05, 0x20, 0x09})));
  ASSERT_TRUE(
      vocabulary.ParseFromString(Bytes({0x08, 0x05, 0x18, 0x02, 0x20, 0x09})));
  EXPECT_EQ(vocabulary.language(), 5);
  EXPECT_FALSE(vocabulary.has_weights());
  EXPECT_FALSE(vocabulary.has_morphemes());
  EXPECT_FLOAT_EQ(vocabulary.weights().word_cost_offset(), 20.0f);

  const std::string required = Bytes({0x08, 0x05, 0x18, 0x02, 0x20, 0x09});
  CompoundVocabulary unpacked, packed;
  ASSERT_TRUE(unpacked.ParseFromString(
      required + Bytes({0x10, 0x01, 0x10, 0x80, 0x01, 0x50, 0x07})));
  ASSERT_TRUE(packed.ParseFromString(
      required + Bytes({0x12, 0x03, 0x01, 0x80, 0x01, 0x52, 0x01, 0x07})));
  EXPECT_THAT(unpacked.hashed_words(), ElementsAre(1u, 128u));
  EXPECT_THAT(unpacked.exception_fingerprints(), ElementsAre(7u));
  EXPECT_EQ(unpacked.SerializeAsString(), packed.SerializeAsString());
  // Written packed, in field-number order.
  EXPECT_EQ(unpacked.SerializeAsString(),
            Bytes({0x08, 0x05, 0x12, 0x03, 0x01, 0x80, 0x01, 0x18, 0x02, 0x20,
                   0x09, 0x52, 0x01, 0x07}));

  // Every element of the model must be initialised.
  CompoundVocabularies vocabularies;
  EXPECT_TRUE(vocabularies.ParseFromString(""));
  EXPECT_EQ(vocabularies.vocabulary_size(), 0);
  EXPECT_FALSE(vocabularies.ParseFromString(Bytes({0x0A, 0x02, 0x08, 0x05})));
  EXPECT_TRUE(vocabularies.ParseFromString(Bytes({0x0A, 0x06}) + required));
}

TEST(CompoundPhaseSpecTest, UnknownEnumValuesStayUnknown) {
  CompoundPhaseSpec spec;
  EXPECT_TRUE(spec.ParsePartialFromString(Bytes({0x08, 0x03})));
  EXPECT_FALSE(spec.has_phase_type());
  EXPECT_FALSE(spec.IsInitialized());
  EXPECT_EQ(spec.SerializePartialAsString(), Bytes({0x08, 0x03}));
  EXPECT_TRUE(CompoundPhaseSpec_CSPhaseTypes_IsValid(2));
  EXPECT_EQ(CompoundPhaseSpec_CSPhaseTypes_Name(CompoundPhaseSpec::CS_MERGE),
            "CS_MERGE");
}

TEST(CompoundParameterSpecTest, GroupsNeedTheirFields) {
  CompoundParameterSpec spec;
  spec.set_name("n");
  CompoundParameterSpec::Dictionaries* dictionaries = spec.add_dictionaries();
  dictionaries->set_opaque_string_21("a");
  EXPECT_FALSE(spec.IsInitialized());
  dictionaries->set_opaque_string_22("b");
  ASSERT_TRUE(spec.IsInitialized());
  EXPECT_EQ(spec.opaque_int_6(), 500);
  EXPECT_TRUE(spec.opaque_flag_10());
  EXPECT_EQ(spec.SerializeAsString(),
            Bytes({0x0A, 0x01, 'n', 0xA3, 0x01, 0xAA, 0x01, 0x01, 'a', 0xB2,
                   0x01, 0x01, 'b', 0xA4, 0x01}));

  CompoundFinalizeParameterSpec finalize;
  finalize.add_filters()->set_opaque_int_3(4);
  EXPECT_FALSE(finalize.IsInitialized());
  finalize.mutable_filters(0)->set_opaque_string_2("f");
  EXPECT_EQ(finalize.SerializeAsString(),
            Bytes({0x0B, 0x12, 0x01, 'f', 0x18, 0x04, 0x0C}));
  EXPECT_EQ(CompoundFinalizeParameterSpec::Filters().opaque_int_3(), 2);
}

}  // namespace
}  // namespace nlp
