// What start-up registers for the tagger's word features and the toolkit's
// message extensions.
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/workspace.h"
#include "nlp/kelp/components/postags/mobile/word_features.h"
#include "nlp/kelp/mobile/reordering.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::IsSupersetOf;
using ::testing::NotNull;
using ::testing::WhenDynamicCastTo;

TEST(RegistrationsTest, SentenceFeatureRegistry) {
  std::vector<std::string> names;
  for (auto* entry = SentenceFeature::registry()->first(); entry != nullptr;
       entry = entry->next) {
    names.push_back(entry->name);
  }
  EXPECT_THAT(names, IsSupersetOf({"offset", "capitalization",
                                   "hashed-char-ngrams", "word-byte"}));
  const std::unique_ptr<SentenceFeature> capitalization(
      SentenceFeature::Create("capitalization"));
  EXPECT_THAT(capitalization.get(),
              WhenDynamicCastTo<Capitalization*>(NotNull()));
  const std::unique_ptr<SentenceFeature> ngrams(
      SentenceFeature::Create("hashed-char-ngrams"));
  EXPECT_THAT(ngrams.get(),
              WhenDynamicCastTo<HashedCharNgramsFunction*>(NotNull()));
  const std::unique_ptr<SentenceFeature> byte(
      SentenceFeature::Create("word-byte"));
  EXPECT_THAT(byte.get(), WhenDynamicCastTo<WordByte*>(NotNull()));
}

TEST(RegistrationsTest, WorkspaceTypeIdIsDrawn) {
  EXPECT_GE(TypeId<VectorIntWorkspace>::type_id, 0);
}

TEST(RegistrationsTest, MessageExtensionsParse) {
  EmbeddingNetworkProto network;
  TaskSpec::Parameter* parameter =
      network.MutableExtension(task_spec_in_embedding_network_proto)
          ->add_parameter();
  parameter->set_name("a");
  parameter->set_value("1");
  EmbeddingNetworkProto parsed_network;
  ASSERT_TRUE(parsed_network.ParseFromString(network.SerializeAsString()));
  ASSERT_TRUE(parsed_network.HasExtension(task_spec_in_embedding_network_proto));
  EXPECT_EQ(parsed_network.GetExtension(task_spec_in_embedding_network_proto)
                .parameter(0)
                .value(),
            "1");

  Sentence sentence;
  sentence.MutableExtension(reordering_for_sentence)
      ->add_predicted_reordered_text("b a");
  Sentence parsed_sentence;
  ASSERT_TRUE(parsed_sentence.ParseFromString(sentence.SerializeAsString()));
  ASSERT_TRUE(parsed_sentence.HasExtension(reordering_for_sentence));
  EXPECT_EQ(parsed_sentence.GetExtension(reordering_for_sentence)
                .predicted_reordered_text(0),
            "b a");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
